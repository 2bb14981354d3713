// Arbitrary installer arguments (NUL-separated): the parser must end with options or a reason,
// and the folders it gives must be absolute.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/installer/install_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\0', start), text.size());
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string error;
    const auto options = quillo::setup::ParseInstallOptions(arguments, "/home/user", error);
    if (!options) return 0;
    if (!options->prefix.empty() && options->prefix[0] != '/') __builtin_trap();
    if (!options->package.empty() && options->package[0] != '/') __builtin_trap();
    return 0;
}
