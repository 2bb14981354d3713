// Desktop notifications stay silent where nothing answers: no bus at all, or a bus without a
// notification service; the text shown is the message's first line as plain text.
#include "ui/notifications/desktop_notifier.h"

#include <gtest/gtest.h>

#include "tests/lang/qt_test_support.h"
#include "tests/ui_chat/fake_notification_service.h"

namespace quillo::ui {
namespace {

TEST(DesktopNotifierTest, WithoutABusNothingIsShownOrReported) {
    DesktopNotifier notifier(QDBusConnection(QStringLiteral("quillo_no_bus")));
    bool clicked = false;
    notifier.Show(QStringLiteral("Bob"), QStringLiteral("hello"), [&clicked] { clicked = true; });
    testing::DrainEvents();
    EXPECT_EQ(notifier.OpenCount(), 0u);
    EXPECT_FALSE(clicked);
}

TEST(DesktopNotifierTest, ABusWithoutTheServiceAnswersWithAnErrorThatIsDropped) {
    testing::FakeNotificationService bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    bus.Withdraw();
    DesktopNotifier notifier(bus.ClientBus());
    notifier.Show(QStringLiteral("Bob"), QStringLiteral("hello"), {});
    // The error reply comes back through the event loop; nothing is kept for it.
    EXPECT_FALSE(testing::WaitUntil([&notifier] { return notifier.OpenCount() != 0; }, 300));
    EXPECT_TRUE(bus.shown.empty());
}

TEST(DesktopNotifierTest, TheBodyIsTheFirstLineAsPlainText) {
    EXPECT_EQ(NotificationBody(QStringLiteral("  <b>hi</b> & bye \nsecond")),
              QStringLiteral("&lt;b&gt;hi&lt;/b&gt; &amp; bye"));
    const QString body = NotificationBody(QString(500, QLatin1Char('x')));
    EXPECT_EQ(body.size(), DesktopNotifier::kMaxBodyChars + 1);
    EXPECT_TRUE(body.endsWith(QChar(0x2026)));
}

}  // namespace
}  // namespace quillo::ui
