#include "setup/installer/install_options.h"

#include <gtest/gtest.h>

namespace quillo::setup {
namespace {

std::optional<InstallOptions> Parse(const std::vector<std::string_view>& arguments,
                                    std::string* error = nullptr) {
    std::string reason;
    std::optional<InstallOptions> options = ParseInstallOptions(arguments, "/work/here", reason);
    if (error != nullptr) *error = reason;
    return options;
}

TEST(InstallOptions, ArgumentsFillTheOptions) {
    const std::optional<InstallOptions> none = Parse({});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->action, InstallerAction::kInstall);
    EXPECT_EQ(none->prefix, "");
    EXPECT_FALSE(none->system);

    // A value may follow as the next argument or after an equals sign. The relative pkg is placed
    // under the working folder, while the absolute /opt/q stays as it is.
    const std::optional<InstallOptions> all =
        Parse({"--prefix", "/opt/q", "--language", "fr", "--from=pkg", "--system"});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->prefix, "/opt/q");
    EXPECT_EQ(all->language, "fr");
    EXPECT_EQ(all->package, "/work/here/pkg");
    EXPECT_TRUE(all->system);

    EXPECT_EQ(Parse({"--prefix=relative/q"})->prefix, "/work/here/relative/q");
    EXPECT_EQ(Parse({"--uninstall", "--prefix", "/opt/q"})->action, InstallerAction::kUninstall);
    // Help given first wins: the unknown argument behind it causes no refusal.
    EXPECT_EQ(Parse({"--help", "--bogus"})->action, InstallerAction::kHelp);
}

TEST(InstallOptions, ArgumentsOutsideTheUsageAreRefusedWithAReason) {
    // An empty value counts as a missing one. The language it is valid, yet refused beside
    // --uninstall, so the combination is checked as well as the single arguments.
    const struct {
        std::vector<std::string_view> arguments;
        const char* reason;
    } cases[] = {
        {{"--bogus"}, "unknown argument: --bogus"},
        {{"install"}, "unknown argument: install"},
        {{"--prefix"}, "--prefix needs a value"},
        {{"--prefix="}, "--prefix needs a value"},
        {{"--language", "de"}, "unknown language: de (eng, it, fr, rus or ger)"},
        {{"--uninstall", "--language", "it"}, "--uninstall takes only --prefix or --system"},
        {{"--uninstall", "--from", "/x"}, "--uninstall takes only --prefix or --system"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.arguments, &error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
}  // namespace quillo::setup
