/*
 * Writes registry values through one store, saves them and reads them back through a second store
 * on the same path, so the values must have passed through the file. Lookups must ignore letter
 * case and a leading backslash, while the root keys stay apart. The fixture gives a test its own
 * temporary folder and deletes it afterwards.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace quillo::platform {
namespace {

class RegistryTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/quillo-registry-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        // Nothing here creates "sub", so Save can succeed only if the store creates it.
        path_ = folder_ + "/sub/registry.ini";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
    std::string path_;
};

TEST_F(RegistryTest, ValuesSurviveSaveAndReload) {
    RegistryStore r(path_);
    EXPECT_FALSE(
        r.Get(RegistryStore::kLocalMachine, "Software\\Apps\\Brindlecor Quillo", "InstallDir"));
    ASSERT_TRUE(r.Set(RegistryStore::kLocalMachine, "Software\\Apps\\Brindlecor Quillo",
                      "InstallDir", "/opt/quillo with space"));
    // An empty value name is legal, and the '=' inside the value must come back intact.
    ASSERT_TRUE(r.Set(RegistryStore::kLocalMachine,
                      "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe", "",
                      "/x/inst=1"));
    ASSERT_TRUE(r.Save());
    RegistryStore again(path_);
    EXPECT_EQ(again.Get(RegistryStore::kLocalMachine, "\\software\\apps\\brindlecor quillo",
                        "installdir"),
              "/opt/quillo with space");
    EXPECT_EQ(
        again.Get(RegistryStore::kLocalMachine,
                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe", ""),
        "/x/inst=1");
    EXPECT_FALSE(
        again.Get(RegistryStore::kCurrentUser, "Software\\Apps\\Brindlecor Quillo", "InstallDir"));
}

TEST_F(RegistryTest, RefusesTextThatWouldChangeTheFileStructure) {
    RegistryStore r(path_);
    EXPECT_FALSE(r.Set(RegistryStore::kCurrentUser, "K", "a=b", "v"));
    // Written unchanged, the line break would turn the rest into a section header.
    EXPECT_FALSE(r.Set(RegistryStore::kCurrentUser, "K", "n", "line\n[HKEY_LOCAL_MACHINE\\x]"));
    EXPECT_FALSE(r.Set(RegistryStore::kCurrentUser, "K", "@", "v"));
    EXPECT_TRUE(r.Set(RegistryStore::kCurrentUser, "K", "n", "v"));
    EXPECT_TRUE(r.Remove(RegistryStore::kCurrentUser, "K", "N"));
    EXPECT_FALSE(r.Get(RegistryStore::kCurrentUser, "K", "n"));
}

}  // namespace
}  // namespace quillo::platform
