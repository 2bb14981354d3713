/*
 * Turns the command line into InstallOptions in one pass from left to right. Options that take a
 * value are first brought from either spelling to a name and a value, so the checks for unknown
 * names and missing or empty values are written once. The rule that spans several options is
 * tested after the loop, which makes it independent of their order.
 */
#include "setup/installer/install_options.h"

#include "setup/file_copy.h"
#include "setup/language_table.h"

namespace quillo::setup {
namespace {

// path must not be empty, since front() is read; the parser rejects empty values before it calls
// this.
std::string Absolute(std::string_view path, const std::string& current_folder) {
    return path.front() == '/' ? std::string(path) : JoinPath(current_folder, path);
}

}  // namespace

std::optional<InstallOptions> ParseInstallOptions(const std::vector<std::string_view>& arguments,
                                                  const std::string& current_folder,
                                                  std::string& error) {
    InstallOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            // Help ends the parsing at once: later arguments are not looked at, while an error in
            // an earlier one has already been returned.
            options.action = InstallerAction::kHelp;
            return options;
        }
        if (argument == "--uninstall") {
            options.action = InstallerAction::kUninstall;
            continue;
        }
        if (argument == "--system") {
            options.system = true;
            continue;
        }
        // The options that take a value, as "--name VALUE" or "--name=VALUE".
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Splits at the first '=', so the value may contain more of them: "--prefix=/a=b" gives
        // "/a=b".
        if (const size_t eq = argument.find('=');
            argument.starts_with("--") && eq != std::string_view::npos) {
            name = argument.substr(0, eq);
            value = argument.substr(eq + 1);
        }
        if (name != "--prefix" && name != "--language" && name != "--from") {
            error = "unknown argument: " + std::string(argument);
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            // Moving i on keeps the loop from reading the value as an option of its own.
            value = arguments[++i];
        }
        if (value->empty()) {
            error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        if (name == "--prefix") {
            options.prefix = Absolute(*value, current_folder);
        } else if (name == "--from") {
            options.package = Absolute(*value, current_folder);
        } else if (LanguageIndexByTag(*value) < 0) {
            error = "unknown language: " + std::string(*value) + " (eng, it, fr, rus or ger)";
            return std::nullopt;
        } else {
            options.language = std::string(*value);
        }
    }
    // Empty values were rejected above, so a non-empty field means that its option was given.
    if (options.action == InstallerAction::kUninstall &&
        (!options.language.empty() || !options.package.empty())) {
        error = "--uninstall takes only --prefix or --system";
        return std::nullopt;
    }
    return options;
}

}  // namespace quillo::setup
