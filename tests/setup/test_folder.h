// A temporary folder for one test, standing in for the user's home: HOME, XDG_CONFIG_HOME and
// XDG_DATA_HOME point into it while the fixture lives, so the registry store, the default install
// folder and the menu entries of the code under test all land inside it.
#pragma once

#include <string>
#include <string_view>

namespace quillo::setup::testing {

class TestHome {
  public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(std::string_view relative) const {
        return root_ + "/" + std::string(relative);
    }
    std::string RegistryPath() const { return Path(".config/Quillo/registry.ini"); }
    std::string DefaultInstallFolder() const { return Path(".local/opt/quillo"); }

  private:
    std::string root_;
};

// Small file helpers for the tests.
void WriteText(const std::string& path, std::string_view text);  // makes missing folders
std::string ReadText(const std::string& path);                   // empty when unreadable
bool Exists(const std::string& path);                            // also a dangling link
// The names of the entries directly in folder, sorted.
std::string ListFolder(const std::string& folder);
// The five language libraries of an install folder before Install_Exit, each holding its tag.
void WriteLanguageFiles(const std::string& folder);

}  // namespace quillo::setup::testing
