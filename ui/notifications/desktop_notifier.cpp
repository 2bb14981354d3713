/*
 * Sends each notification as an asynchronous D-Bus call and remembers its click action under the
 * id that the service returns. Later signals from the service carry that id: an invoked action
 * looks the click up and runs it, a closed notification drops it. The table of clicks therefore
 * fills only from successful replies and empties only through the closed signal.
 */
#include "ui/notifications/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace quillo::ui {

namespace {

constexpr char kAppName[] = "Quillo";
constexpr char kDefaultAction[] = "default";
constexpr int kServerTimeout = -1;  // as the service decides

}  // namespace

QString NotificationBody(const QString& text) {
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Cutting comes before escaping, so an entity such as &amp; is never split and does not count
    // as several characters. A line of 200 characters stays whole; one of 201 becomes 200 and an
    // ellipsis.
    if (line.size() > DesktopNotifier::kMaxBodyChars) {
        line = line.left(DesktopNotifier::kMaxBodyChars) + QChar(0x2026);
    }
    return line.toHtmlEscaped();
}

DesktopNotifier::DesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // These string-based connections are matched at run time, so the slot names and argument types
    // here must agree with the declarations in the class.
    bus_.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                 QStringLiteral("ActionInvoked"), this, SLOT(OnActionInvoked(uint, QString)));
    bus_.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                 QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::Show(const QString& title, const QString& text,
                           std::function<void()> on_click) {
    if (!bus_.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    // The service reads this list in pairs of action key and label; the key comes back in
    // ActionInvoked.
    const QStringList actions{QLatin1String(kDefaultAction), title};
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // Order and types must match the signature of Notify. The uint matters, since a plain 0 would
    // go out as a signed integer; as the id to replace, 0 asks for a new notification.
    call << QLatin1String(kAppName) << uint(0) << QString() << title << NotificationBody(text)
         << actions << hints << kServerTimeout;
    // Asynchronous: a missing or hung service never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);  // deletes itself
    // The id is known only now, so the click waits inside the handler until the reply arrives.
    // With this as context, the handler no longer runs once the notifier is destroyed.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, click = std::move(on_click)](QDBusPendingCallWatcher* finished) mutable {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                if (reply.isError()) return;
                clicks_[reply.value()] = std::move(click);
            });
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    const auto found = clicks_.find(id);
    if (found == clicks_.end() || action != QLatin1String(kDefaultAction)) return;
    const std::function<void()> click = found->second;  // the click may close notifications
    if (click) click();
}

void DesktopNotifier::OnClosed(uint id, uint /*reason*/) { clicks_.erase(id); }

}  // namespace quillo::ui
