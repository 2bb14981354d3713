// The built langpick.so, loaded as the installer loads it.
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

#include "platform/registry.h"
#include "setup/install_record.h"
#include "setup/installer/setup_library.h"
#include "setup/language_table.h"
#include "setup/path_text.h"
#include "tests/setup/test_folder.h"

namespace quillo::setup {
namespace {

using testing::Exists;
using testing::ListFolder;
using testing::ReadText;
using testing::WriteText;

// A stream from popen has to be closed with pclose, which also waits for the child process.
// unique_ptr calls its deleter for a non-null pointer, so a popen that failed needs no check here.
struct ClosePipe {
    void operator()(FILE* pipe) const { ::pclose(pipe); }
};

const std::string kLibraryPath = std::string(QUILLO_PACKAGE_DIR) + "/" + QUILLO_SETUP_LIBRARY_NAME;

// Every test starts with a freshly loaded library and an install folder holding the five language
// files. home_ is constructed before SetUp runs, so HOME already points into the temporary folder
// when the library is loaded, and being declared first it is destroyed last, after the library is
// gone.
class LangpickLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        library_ = SetupLibrary::Load(kLibraryPath, error);
        ASSERT_TRUE(library_) << error;
        folder_ = home_.Path("opt/quillo");
        testing::WriteLanguageFiles(folder_);
        // A file that belongs to no language: the listings below show that placing a language
        // leaves it where it is.
        WriteText(folder_ + "/quillo-cli", "program");
    }
    std::u16string Folder() const { return *Utf16FromUtf8(folder_); }
    int32_t InstallExit(const std::u16string& folder) const {
        return library_->InstallExit(folder, {});
    }
    // Puts the folder into the registry file under the test home, where UninstallInit looks for
    // it. A failed ASSERT here ends this helper, not the test that called it.
    void Record(const std::string& folder) {
        platform::RegistryStore registry(home_.RegistryPath());
        ASSERT_TRUE(RecordInstallDir(registry, folder));
    }

    testing::TestHome home_;
    std::string folder_;
    std::unique_ptr<SetupLibrary> library_;
};

TEST_F(LangpickLibrary, ExportsTheEntryPointsAndNothingElse) {
    // nm -D lists the dynamic symbols, which are what a program loading the library can look up.
    // The single quotes keep a path with spaces in one piece.
    const std::unique_ptr<FILE, ClosePipe> listing(
        ::popen(("nm -D --defined-only '" + kLibraryPath + "'").c_str(), "r"));
    ASSERT_TRUE(listing);
    std::set<std::string> functions;
    char line[1024];
    while (std::fgets(line, sizeof line, listing.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // A line reads "address kind name". T is a global function and W a weak one, the kind that
        // inline and template C++ code gets, so a C++ function that slips out of the library fails
        // the comparison too.
        if (fields >> address >> kind >> name && (kind == "T" || kind == "W"))
            functions.insert(name);
    }
    // The toolchain's startup files can add these two. erase does nothing when they are absent.
    functions.erase("_init");
    functions.erase("_fini");
    EXPECT_EQ(functions,
              (std::set<std::string>{"Install_Init", "Install_Exit", "Install_SetLanguage",
                                     "Uninstall_Init", "Uninstall_Exit"}));
}

TEST_F(LangpickLibrary, InstallInitContinuesAndTouchesNothing) {
    // ListFolder gives names, so this catches files that were added, removed or renamed, not
    // changed contents.
    const std::string before = ListFolder(folder_);
    EXPECT_EQ(library_->InstallInit(false, Folder()), QUILLO_INSTALL_INIT_CONTINUE);
    EXPECT_EQ(library_->InstallInit(true, Folder()), QUILLO_INSTALL_INIT_CONTINUE);
    EXPECT_EQ(ListFolder(folder_), before);
}

TEST_F(LangpickLibrary, ANamedLanguageIsPlacedWithoutAsking) {
    // The return value is the table row, 3 for rus. The library keeps the choice until
    // InstallExit, which then has nothing to ask.
    EXPECT_EQ(library_->SetLanguage("rus"), 3);
    EXPECT_EQ(InstallExit(Folder()), QUILLO_INSTALL_EXIT_DONE);
    // Each language file holds its own tag, so the text of resourcelib.dll tells which one was
    // copied.
    EXPECT_EQ(ReadText(folder_ + "/resourcelib.dll"), "rus");
    EXPECT_EQ(ListFolder(folder_), "quillo-cli resourcelib.dll");
}

TEST_F(LangpickLibrary, WithoutADisplayOrAnAnswerEnglishIsPlaced) {
    // An unknown tag forgets the earlier choice, so the library asks: on the terminal, whose
    // input has ended.
    EXPECT_EQ(library_->SetLanguage("fr"), 2);
    EXPECT_EQ(library_->SetLanguage("klingon"), -1);
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
    // Reading /dev/null ends at once. Put on descriptor 0, it makes the question on the terminal
    // run out of input instead of waiting for whoever runs the test.
    const int nothing = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(nothing, 0);
    ASSERT_EQ(::dup2(nothing, 0), 0);
    ::close(nothing);
    EXPECT_EQ(InstallExit(Folder()), QUILLO_INSTALL_EXIT_DONE);
    EXPECT_EQ(ReadText(folder_ + "/resourcelib.dll"), "eng");
}

TEST_F(LangpickLibrary, InstallExitLeavesFoldersItMustNotTouchAlone) {
    // A language is chosen beforehand so that a missing answer cannot be the reason why nothing is
    // placed.
    library_->SetLanguage("it");
    // 0xD800 without a low surrogate after it has no UTF-8 form, so this folder name cannot be
    // converted. The final 0 ends the string for the u16string constructor.
    const char16_t lone_surrogate[] = {u'/', u'o', u'/', 0xD800, 0};
    for (const std::u16string& folder :
         {std::u16string(u""), std::u16string(u"/"), std::u16string(u"opt/quillo"),
          std::u16string(lone_surrogate), Folder() + u"/.."}) {
        // The refused folders are empty, the root, relative, malformed, and one that climbs to its
        // parent with "..". The installer still gets the normal result for each.
        EXPECT_EQ(InstallExit(folder), QUILLO_INSTALL_EXIT_DONE);
    }
    EXPECT_EQ(library_->InstallExit(std::u16string(), {}), QUILLO_INSTALL_EXIT_DONE);
    EXPECT_FALSE(Exists(folder_ + "/resourcelib.dll"));
    EXPECT_TRUE(Exists(folder_ + "/reslib_it.dll"));
}

TEST_F(LangpickLibrary, UninstallWithoutARecordEmptiesTheDefaultFolder) {
    WriteText(home_.DefaultInstallFolder() + "/resourcelib.dll", "lib");
    WriteText(home_.DefaultInstallFolder() + "/written-later.txt", "x");
    EXPECT_EQ(library_->UninstallInit(Folder()), QUILLO_UNINSTALL_INIT_CONTINUE);
    // ListFolder also returns an empty string for a folder that does not exist, so this holds
    // whether the folder was emptied or removed.
    EXPECT_EQ(ListFolder(home_.DefaultInstallFolder()), "");
    EXPECT_NE(ListFolder(folder_), "");  // the folder handed over is not what counts
    EXPECT_EQ(library_->UninstallExit(), QUILLO_UNINSTALL_EXIT_DONE);
}

TEST_F(LangpickLibrary, UninstallEmptiesTheRecordedFolder) {
    Record(folder_);
    // With a record present the default folder no longer counts; this file must survive.
    WriteText(home_.DefaultInstallFolder() + "/other", "x");
    EXPECT_EQ(library_->UninstallInit(u"/somewhere/else"), QUILLO_UNINSTALL_INIT_CONTINUE);
    EXPECT_EQ(ListFolder(folder_), "");
    EXPECT_TRUE(Exists(home_.DefaultInstallFolder() + "/other"));
}

TEST_F(LangpickLibrary, UninstallOfARecordedHomeFolderDeletesNothing) {
    WriteText(home_.Path("notes.txt"), "mine");
    // Root() is what HOME points to. Emptying it would take the user's own files, so the record is
    // not followed, yet uninstalling continues.
    Record(home_.Root());
    EXPECT_EQ(library_->UninstallInit(Folder()), QUILLO_UNINSTALL_INIT_CONTINUE);
    EXPECT_TRUE(Exists(home_.Path("notes.txt")));
}

}  // namespace
}  // namespace quillo::setup
