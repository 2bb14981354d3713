// The quillo binary from its start to its end, each run with its own settings and runtime
// folders on the offscreen platform.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <filesystem>

#include "platform/qt/single_instance.h"
#include "tests/lang/qt_test_support.h"
#include "tests/storage/temp_folder.h"

namespace quillo::testing {
namespace {

constexpr int kProcessTimeoutMs = 30000;

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* sub : {"cfg", "run", "bin"}) {
            std::filesystem::create_directory(folder_.Path(sub));
        }
        std::filesystem::permissions(folder_.Path("run"), std::filesystem::perms::owner_all);
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder_.Path("cfg")));
        env.insert("XDG_DATA_HOME", QString::fromStdString(folder_.Path("cfg")));  // the history
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_.Path("run")));
        return env;
    }

    // Starts the program; false when it does not start.
    bool Start(QProcess& process, const QString& program, const QProcessEnvironment& env) const {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        return process.waitForStarted(kProcessTimeoutMs);
    }

    // Waits until a running copy answers later starts (its socket is there).
    bool WaitForRunningCopy() const {
        const QString socket = QString::fromStdString(folder_.Path("run")) + QLatin1Char('/') +
                               QLatin1String(platform::kWindowClassName);
        QFileSystemWatcher watcher({QString::fromStdString(folder_.Path("run"))});
        return WaitUntil([&] { return QFile::exists(socket); }, kProcessTimeoutMs);
    }

    std::string SettingsFile() const { return folder_.Path("cfg") + "/Quillo/quillo.cfg"; }

    TempFolder folder_;
};

TEST_F(ProgramTest, WithoutTheLanguageLibraryItSaysSoAndEnds) {
    // A copy of the program in a folder without resourcelib.dll.
    const std::string program = folder_.Path("bin") + "/quillo";
    std::filesystem::copy_file(QUILLO_BINARY, program);
    const std::string messages = folder_.Path("messages.txt");
    QProcessEnvironment env = Environment();
    env.insert("LD_PRELOAD", QUILLO_MESSAGE_BOX_HOOK);
    env.insert("QUILLO_TEST_MESSAGE_LOG", QString::fromStdString(messages));
    // The hook comes before the sanitizer runtime in a sanitizer build.
    env.insert("ASAN_OPTIONS", "verify_asan_link_order=0");

    QProcess quillo;
    ASSERT_TRUE(Start(quillo, QString::fromStdString(program), env));
    ASSERT_TRUE(quillo.waitForFinished(kProcessTimeoutMs));
    EXPECT_EQ(quillo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillo.exitCode(), 1);
    EXPECT_EQ(ReadAll(messages), "Error\tCan't load resourcelib.dll\n");
    // It ended before making its settings.
    EXPECT_FALSE(Exists(folder_.Path("cfg") + "/Quillo"));
}

TEST_F(ProgramTest, ASecondStartEndsAtOnceAndTheFirstSavesItsSettingsWhenTerminated) {
    QProcess first;
    ASSERT_TRUE(Start(first, QUILLO_BINARY, Environment()));
    ASSERT_TRUE(WaitForRunningCopy());

    QProcess second;
    ASSERT_TRUE(Start(second, QUILLO_BINARY, Environment()));
    ASSERT_TRUE(second.waitForFinished(kProcessTimeoutMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The settings file is there from the start, empty; the end writes the whole table.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(kProcessTimeoutMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_NE(ReadAll(SettingsFile()).find("Codepage:"), std::string::npos);
}

}  // namespace
}  // namespace quillo::testing
