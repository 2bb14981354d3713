/*
 * Checks how a WinCE cabinet is handed to the desktop installer, through the hand-off function,
 * the window and the finished program. The fixture builds a temporary folder with a registry and a
 * shell script in the installer's place; the script writes down its working folder, arguments and
 * description file, and the tests compare those records with what they expect. XDG_CONFIG_HOME
 * ties the parts together: it is set before a registry is opened, and a separately started program
 * inherits it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/deskferry_window.h"
#include "desktop/package_handoff.h"
#include "desktop/qprocess_runner.h"
#include "platform/files.h"

namespace deskferry {
namespace {

namespace fs = std::filesystem;
using quillo::platform::RegistryStore;

// Keeps messages in order instead of showing them, so a test can demand silence as well as an
// exact text.
struct RecordingUi : HandOffUi {
    void Inform(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Binary mode keeps the \r\n pairs for exact comparison. A file that cannot be opened reads as an
// empty string, so its absence shows up as a failed comparison.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder with a registry pointing at a stand-in installer that records how it was started.
class HandOffTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // literal pointer.
        char pattern[] = "/tmp/quillo-deskferry-XXXXXX";
        root_ = ::mkdtemp(pattern);
        installer_dir_ = root_ / "Application Manager";
        fs::create_directories(installer_dir_);
        installer_ = installer_dir_ / "ceappmgr";
        // The first redirection truncates record.txt and the second appends, so the file describes
        // the latest run: working folder, argument count, then one argument per line. The
        // temporary stream closes at the end of the statement, so the script is complete before it
        // can be started.
        std::ofstream(installer_) << "#!/bin/sh\n"
                                     "d=$(dirname \"$0\")\n"
                                     "pwd > \"$d/record.txt\"\n"
                                     "printf '%s\\n' \"$#\" \"$@\" >> \"$d/record.txt\"\n"
                                     "cp \"$1\" \"$d/record.ini\"\n";
        // A newly written file has no execute permission; without this the script could not be
        // started.
        fs::permissions(installer_, fs::perms::owner_all);
        config_ = root_ / "config";
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        RegistryStore registry(RegistryStore::DefaultPath());
        registry.Set(RegistryStore::kLocalMachine, kInstallerKey, "", installer_.string());
        // The tests open their own RegistryStore from the default path, so the entry has to be on
        // disk and not just in this object.
        ASSERT_TRUE(registry.Save());
    }
    void TearDown() override { fs::remove_all(root_); }

    // The content is the same for each name, so when one package is refused and another accepted,
    // the name made the difference.
    fs::path Package(const std::string& name) {
        fs::path p = root_ / name;
        std::ofstream(p) << "MSCF package bytes";
        return p;
    }

    fs::path root_, installer_dir_, installer_, config_;
};

TEST_F(HandOffTest, PreparesComponentFolderAndRunsInstallerWithOneArgument) {
    RecordingUi ui;
    QProcessRunner runner;
    const RegistryStore registry(RegistryStore::DefaultPath());
    const fs::path package = Package("Big Game.1.CAB");
    EXPECT_EQ(HandOffPackage(package.string(), registry, runner, ui), HandOffResult::kHandedOver);
    EXPECT_TRUE(ui.messages.empty());
    // The blank is dropped and the component ends at the first dot: "Big Game.1.CAB" gives the
    // component BigGame and the cabinet BigGame.1.CAB.
    const fs::path folder = installer_dir_ / "BigGame";
    EXPECT_EQ(ReadAll(folder / "BigGame.1.CAB"), "MSCF package bytes");
    const std::string ini = ReadAll(folder / "BigGame.ini");
    // Lines end in \r\n, but the last one has no line end.
    EXPECT_EQ(ini,
              "[CEAppManager]\r\nVersion = 1.0\r\nComponent = BigGame\r\n\r\n[BigGame]\r\n"
              "Description = BigGame\r\nCabFiles = BigGame.1.CAB");
    // The script made this copy while it ran, so equality shows that the description was complete
    // before the installer started. The records are read without waiting, which relies on the
    // hand-off returning after the script has ended.
    EXPECT_EQ(ReadAll(installer_dir_ / "record.ini"), ini);
    // Started in the component folder with the description file as its single argument, even
    // though the installer's own folder name has a blank in it.
    EXPECT_EQ(ReadAll(installer_dir_ / "record.txt"),
              folder.string() + "\n1\n" + (folder / "BigGame.ini").string() + "\n");
}

TEST_F(HandOffTest, RefusesFilesThatAreNotCabinets) {
    RecordingUi ui;
    QProcessRunner runner;
    const RegistryStore registry(RegistryStore::DefaultPath());
    EXPECT_EQ(HandOffPackage(Package("notes.txt").string(), registry, runner, ui),
              HandOffResult::kNotCab);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"It's not WinCE CAB file."});
    // This has to come before the accepted package below, whose installer run creates record.txt.
    EXPECT_FALSE(fs::exists(installer_dir_ / "record.txt"));
    // The name ends in "cab" without a dot and still counts as a cabinet.
    EXPECT_EQ(HandOffPackage(Package("archivecab").string(), registry, runner, ui),
              HandOffResult::kHandedOver);
}

TEST_F(HandOffTest, MissingInstallerIsReported) {
    RecordingUi ui;
    QProcessRunner runner;
    // No such file was written, so this registry has no installer entry. The second half covers
    // the other cause: the entry exists but the file it names is gone. Both give the same result
    // and message.
    RegistryStore empty((root_ / "none.ini").string());
    EXPECT_EQ(HandOffPackage(Package("a.cab").string(), empty, runner, ui),
              HandOffResult::kNoInstaller);
    fs::remove(installer_);
    const RegistryStore registry(RegistryStore::DefaultPath());
    EXPECT_EQ(HandOffPackage(Package("a.cab").string(), registry, runner, ui),
              HandOffResult::kNoInstaller);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>(2,
                                       "Can't find Application Manager, Please install "
                                       "Microsoft ActiveSync."));
}

TEST_F(HandOffTest, WindowTakesOnlyTheFirstDroppedFile) {
    // QApplication keeps referring to argc and argv, so they are declared first and outlive it.
    int argc = 1;
    char name[] = "deskferry";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    RecordingUi ui;
    QProcessRunner runner;
    DeskferryWindow window(
        "/nonexistent/deskferry",
        {(root_ / "bin/deskferry").string(), (root_ / "apps/deskferry.desktop").string()}, runner,
        &ui);
    window.HandleDroppedUrls(
        {QUrl::fromLocalFile(QString::fromStdString(Package("first.cab").string())),
         QUrl::fromLocalFile(QString::fromStdString(Package("second.cab").string()))});
    EXPECT_TRUE(fs::exists(installer_dir_ / "first" / "first.ini"))
        << (ui.messages.empty() ? "" : ui.messages[0]);
    EXPECT_FALSE(fs::exists(installer_dir_ / "second"));

    // Self-install: a copy and a desktop entry for cabinet files, then Install is disabled.
    EXPECT_TRUE(window.installAction()->isEnabled());
    const fs::path program = root_ / "fake-deskferry";
    std::ofstream(program) << "binary";
    DeskferryWindow installer_window(
        program.string(),
        {(root_ / "bin/deskferry").string(), (root_ / "apps/deskferry.desktop").string()}, runner,
        &ui);
    installer_window.installAction()->trigger();
    EXPECT_FALSE(installer_window.installAction()->isEnabled());
    EXPECT_EQ(ReadAll(root_ / "bin/deskferry"), "binary");
    EXPECT_NE(ReadAll(root_ / "apps/deskferry.desktop")
                  .find("MimeType=application/vnd.ms-cab-compressed;"),
              std::string::npos);
    EXPECT_EQ(ui.messages.back(), kInstalledMessage);
    EXPECT_FALSE(CanSelfInstall(program.string(), {(root_ / "bin/deskferry").string(), ""}));
}

TEST_F(HandOffTest, ProgramProcessesItsArgumentAndExitsWithZero) {
    const fs::path package = Package("Tool Kit.cab");
    // The command goes through a shell, so the quotes keep the blank in "Tool Kit.cab" inside one
    // argument. The offscreen platform lets the program run without a display.
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen '") + DESKFERRY_BINARY +
                                "' '" + package.string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only after a
    // normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(installer_dir_ / "ToolKit" / "ToolKit.ini"));
}

}  // namespace
}  // namespace deskferry
