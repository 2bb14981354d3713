#include "setup/folder_emptying.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/registry.h"
#include "setup/install_record.h"

namespace quillo::setup {
namespace {

struct CloseListing {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

}  // namespace

int DeleteFilesIn(const std::string& folder) {
    // The folder is opened once and every name is deleted relative to it, so a folder swapped
    // for a link after the checks is never followed.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    const std::unique_ptr<DIR, CloseListing> listing(::fdopendir(fd));
    if (!listing) {
        ::close(fd);
        return 0;
    }
    // Names first, deletions after: a folder changed while it is read may list names twice or not
    // at all.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    int removed = 0;
    for (const std::string& name : names) {
        // Without AT_REMOVEDIR a subfolder is refused, as intended.
        if (::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

Emptying EmptyRecordedInstallFolder(const std::string& registry_path,
                                    const std::string& default_folder) {
    const platform::RegistryStore registry(registry_path);
    const std::optional<std::string> recorded = RecordedInstallDir(registry);
    Emptying emptying;
    emptying.from_registry = recorded.has_value();
    emptying.folder = CheckExistingInstallFolder(recorded ? *recorded : default_folder);
    if (emptying.folder) emptying.removed = DeleteFilesIn(emptying.folder.folder);
    return emptying;
}

}  // namespace quillo::setup
