// The built quillo-install, run on the package the build gathered, into folders of a test home.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "setup/install_record.h"
#include "tests/setup/program_run.h"
#include "tests/setup/test_folder.h"

namespace quillo::setup {
namespace {

using testing::Exists;
using ::testing::HasSubstr;
using testing::ListFolder;
using testing::ProgramRun;
using testing::ReadText;
using testing::RunProgram;
using testing::WithoutDisplay;
using testing::WriteText;

// The installer is started from the package folder, next to the files it installs.
const std::string kInstaller = std::string(QUILLO_PACKAGE_DIR) + "/quillo-install";

class InstallerProgram : public ::testing::Test {
  protected:
    // Without a language the installer would ask: these runs never have a display.
    ProgramRun Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return RunProgram(kInstaller, arguments, input, WithoutDisplay());
    }
    // Opens the registry anew on each call, so it sees what the installer, a separate process, has
    // written since. Gives nullopt when there is no record.
    std::optional<std::string> Recorded() const {
        return RecordedInstallDir(platform::RegistryStore(home_.RegistryPath()));
    }
    std::string Entry() const { return home_.Path(".local/share/applications/quillo.desktop"); }
    std::string Icon() const {
        return home_.Path(".local/share/icons/hicolor/48x48/apps/quillo.png");
    }

    // Built before the test body and so before any run, which is what brings the default folder,
    // the menu entry and the record into the test home.
    testing::TestHome home_;
};

TEST_F(InstallerProgram, InstallsAWorkingMessengerWithTheChosenLanguage) {
    const std::string folder = home_.Path("opt/quillo");
    const ProgramRun run = Run({"--prefix", folder, "--language", "it"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("Quillo is installed in " + folder));

    // The library of the chosen language is installed under the fixed name resourcelib.dll. The
    // reslib_ files of the package must not be left beside it.
    EXPECT_EQ(ReadText(folder + "/resourcelib.dll"), ReadText(RESLIB_IT_PATH));
    EXPECT_THAT(ListFolder(folder), ::testing::Not(HasSubstr("reslib_")));
    // These files have to arrive unchanged, so their whole contents are compared with the package.
    for (const char* name : {"quillo-cli", "quillo-install", "langpick.so", "quillo.png"})
        EXPECT_EQ(ReadText(folder + "/" + name),
                  ReadText(std::string(QUILLO_PACKAGE_DIR) + "/" + name))
            << name;
    // The uninstaller finds the folder through this record when it gets no --prefix.
    EXPECT_EQ(Recorded(), folder);
    EXPECT_THAT(ReadText(Entry()), HasSubstr("\nExec=\"" + folder + "/quillo\"\n"));
    EXPECT_EQ(ReadText(Icon()), ReadText(std::string(QUILLO_PACKAGE_DIR) + "/quillo.png"));

    // The installed client starts and ends at the end of its input.
    const ProgramRun cli =
        RunProgram(folder + "/quillo-cli", {"--config", home_.Path("cli-config")}, "quit\n",
                   {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
    // Exit code 0 shows that the installed copy can run, not just that its files arrived. The
    // session bus address is taken out of its environment, so the result does not depend on the
    // desktop the test runs on.
    EXPECT_EQ(cli.exit_code, 0) << cli.err;
}

TEST_F(InstallerProgram, WithoutADisplayTheLanguageIsAskedOnTheTerminal) {
    const std::string folder = home_.Path("opt/quillo");
    // The answer goes to the installer's input in advance. The third entry is French, after
    // English and Italian.
    const ProgramRun run = Run({"--prefix", folder}, "3\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Please, select language:\n  1  English\n"));
    EXPECT_EQ(ReadText(folder + "/resourcelib.dll"), ReadText(RESLIB_FR_PATH));
}

TEST_F(InstallerProgram, InstallsIntoTheDefaultFolderAndOverAnEarlierInstall) {
    // There is no --prefix, so the default folder is used.
    ASSERT_EQ(Run({"--language", "fr"}).exit_code, 0);
    const std::string folder = home_.DefaultInstallFolder();
    EXPECT_EQ(ReadText(folder + "/resourcelib.dll"), ReadText(RESLIB_FR_PATH));
    const ProgramRun again = Run({}, "\n");  // Enter: English
    ASSERT_EQ(again.exit_code, 0) << again.err;
    // The second run has to replace the French library; keeping an existing resourcelib.dll would
    // leave the old language in place.
    EXPECT_EQ(ReadText(folder + "/resourcelib.dll"), ReadText(RESLIB_ENG_PATH));
    EXPECT_THAT(ListFolder(folder), ::testing::Not(HasSubstr("reslib_")));
}

TEST_F(InstallerProgram, UninstallRemovesTheFolderTheMenuEntryAndTheRecord) {
    const std::string folder = home_.Path("opt/quillo");
    ASSERT_EQ(Run({"--prefix", folder, "--language", "eng"}).exit_code, 0);
    // This file was never part of the package. It must go as well, because uninstalling empties
    // the folder and does not work from a list of installed files.
    WriteText(folder + "/written-by-the-messenger.txt", "later");
    // The installed copy is run, so the program deletes its own file while running, which Linux
    // allows. The folder comes from the record, as no --prefix is given.
    const ProgramRun run =
        RunProgram(folder + "/quillo-install", {"--uninstall"}, "", WithoutDisplay());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_FALSE(Exists(folder));
    EXPECT_FALSE(Exists(Entry()));
    EXPECT_FALSE(Exists(Icon()));
    // With the record gone, a later uninstall can no longer be led to this folder.
    EXPECT_EQ(Recorded(), std::nullopt);
}

TEST_F(InstallerProgram, UninstallKeepsSubfoldersAndRefusesAnotherFolderThanTheRecordedOne) {
    const std::string folder = home_.Path("opt/quillo");
    ASSERT_EQ(Run({"--prefix", folder, "--language", "eng"}).exit_code, 0);
    WriteText(folder + "/plugins/kept", "k");
    // A --prefix that differs from the record is an error, and neither folder is touched. The
    // installed library is looked up afterwards to prove it.
    const ProgramRun other = Run({"--uninstall", "--prefix", home_.Path("opt/other")});
    EXPECT_EQ(other.exit_code, 1);
    EXPECT_THAT(other.err, HasSubstr("recorded as installed in"));
    EXPECT_TRUE(Exists(folder + "/resourcelib.dll"));

    ASSERT_EQ(Run({"--uninstall", "--prefix", folder}).exit_code, 0);
    // The files are gone, but the folder itself has to stay because the subfolder in it is kept.
    EXPECT_EQ(ListFolder(folder), "plugins");
    EXPECT_EQ(ReadText(folder + "/plugins/kept"), "k");
}

TEST_F(InstallerProgram, RefusesFoldersAndLanguagesItMustNotUse) {
    // Each of these is refused by the folder check: the root and /usr are too high, and the test's
    // root is the home folder.
    for (const std::string& folder : {std::string("/"), home_.Root(), std::string("/usr")}) {
        const ProgramRun run = Run({"--prefix", folder, "--language", "it"});
        EXPECT_EQ(run.exit_code, 1) << folder;
        EXPECT_THAT(run.err, HasSubstr("cannot install into")) << folder;
    }
    const ProgramRun bad_language = Run({"--prefix", home_.Path("opt/quillo"), "--language", "de"});
    // Exit code 2 stands for arguments that cannot be parsed, 1 for an install that was refused or
    // failed.
    EXPECT_EQ(bad_language.exit_code, 2);
    EXPECT_THAT(bad_language.err, HasSubstr("unknown language: de"));
    EXPECT_FALSE(Exists(home_.Path("opt/quillo")));
    // Looked at after the last run, so it covers the refused folders too: none of the four runs
    // may leave a record.
    EXPECT_EQ(Recorded(), std::nullopt);
}

TEST_F(InstallerProgram, AnIncompletePackageInstallsNothing) {
    const std::string package = home_.Path("package");
    // The wanted English library is there, but quillo-install and the Italian one are not. The
    // package has to be complete, not just sufficient for the chosen language.
    for (const char* name : {"quillo-cli", "langpick.so", "quillo.png", "reslib_eng.dll"})
        WriteText(package + "/" + name, "x");
    const ProgramRun run =
        Run({"--from", package, "--prefix", home_.Path("opt/quillo"), "--language", "eng"});
    EXPECT_EQ(run.exit_code, 1);
    // The match ends after the second name, so further missing files may follow in the message.
    EXPECT_THAT(run.err, HasSubstr("lacks: quillo-install reslib_it.dll"));
    // The package is checked before the target folder is created, so a refusal leaves no
    // half-filled install behind.
    EXPECT_FALSE(Exists(home_.Path("opt/quillo")));
}

}  // namespace
}  // namespace quillo::setup
