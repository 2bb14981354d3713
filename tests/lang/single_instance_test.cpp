// The single-instance check: a second copy signals the first and steps back; a socket left by a
// copy that died does not block the next start; nothing but the fixed request brings it forward.
#include "platform/qt/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <cstring>

#include "qt_test_support.h"

namespace quillo::platform {
namespace {

using testing::WaitUntil;

class SingleInstanceTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // Built from dir, which must therefore stay declared first. The fresh directory gives each
    // test its own socket, apart from that of a running messenger.
    QString name = dir.path() + QStringLiteral("/instance");
};

TEST_F(SingleInstanceTest, ASecondCopySignalsTheFirst) {
    SingleInstance first(name);
    int activations = 0;
    first.SetActivationHandler([&] { ++activations; });
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::kFirst);

    SingleInstance second(name);
    EXPECT_EQ(second.TryClaim(), SingleInstance::Claim::kOtherSignalled);
    // Both copies share this process, so the event loop has to run here for the first to take the
    // request.
    EXPECT_TRUE(WaitUntil([&] { return activations == 1; }));
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainWhenTheFirstEnds) {
    {
        // The inner scope ends the first copy before the next one tries, so the claim is released
        // by the destructor.
        SingleInstance first(name);
        ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::kFirst);
    }
    SingleInstance next(name);
    EXPECT_EQ(next.TryClaim(), SingleInstance::Claim::kFirst);
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadCopyDoesNotBlock) {
    // A bound socket nobody listens on, as a crashed copy leaves it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = name.toLocal8Bit();
    // The strict comparison leaves room for the terminating zero, which the zeroed address already
    // supplies after the copied path.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closing the descriptor does not remove the socket file that bind() created. The path stays
    // taken although nobody answers there, and TryClaim must get past that.
    close(fd);

    SingleInstance first(name);
    EXPECT_EQ(first.TryClaim(), SingleInstance::Claim::kFirst);
}

TEST_F(SingleInstanceTest, OnlyTheFixedRequestBringsItForward) {
    SingleInstance first(name);
    int activations = 0;
    first.SetActivationHandler([&] { ++activations; });
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::kFirst);

    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(5000));
    // Any program that can reach the socket may write to it, so a connection alone, or other text,
    // must not count as a request.
    stranger.write("hello?\n");
    ASSERT_TRUE(stranger.waitForBytesWritten(5000));
    // The first copy hangs up on it without coming forward.
    EXPECT_TRUE(WaitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(activations, 0);

    SingleInstance second(name);
    EXPECT_EQ(second.TryClaim(), SingleInstance::Claim::kOtherSignalled);
    // Exactly one activation, after the stranger's visit, shows that the first copy still answers
    // real requests and that the stranger added nothing to the count.
    EXPECT_TRUE(WaitUntil([&] { return activations == 1; }));
}

TEST(SingleInstanceName, IsTheUsersOwn) {
    // qgetenv() returns a null array for an unset variable and an empty one for a variable set to
    // nothing, so the last line can restore either state.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(SingleInstance::DefaultServerName(),
              runtime.path() + QStringLiteral("/QuilloContactListWindow"));
    qunsetenv("XDG_RUNTIME_DIR");
    // Without a runtime directory of the user's own, the user id goes into the name to keep the
    // users of one machine apart.
    EXPECT_TRUE(SingleInstance::DefaultServerName().endsWith(
        QStringLiteral("/QuilloContactListWindow-") + QString::number(getuid())));
    if (!saved.isNull()) qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
}  // namespace quillo::platform
