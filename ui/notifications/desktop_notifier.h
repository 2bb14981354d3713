// Desktop notifications through the freedesktop notification service on the session bus
// ("org.freedesktop.Notifications"). A notification carries a title and a first line of text;
// clicking it runs the action given with it. Calls never wait: when no bus or no service answers,
// nothing is shown and nothing is reported.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace quillo::ui {

class DesktopNotifier final : public QObject {
    Q_OBJECT

  public:
    static constexpr char kService[] = "org.freedesktop.Notifications";
    static constexpr char kPath[] = "/org/freedesktop/Notifications";
    static constexpr char kInterface[] = "org.freedesktop.Notifications";
    // At most this many characters of a message's first line are shown.
    static constexpr int kMaxBodyChars = 200;

    explicit DesktopNotifier(QDBusConnection bus);
    ~DesktopNotifier() override;

    void Show(const QString& title, const QString& text, std::function<void()> on_click);

    // Notifications shown and not yet closed.
    size_t OpenCount() const { return clicks_.size(); }

  private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

  private:
    QDBusConnection bus_;
    std::unordered_map<uint, std::function<void()>> clicks_;
};

// The first line of a message, cut to the notification's length, as plain text for the body
// (which the service may read as markup).
QString NotificationBody(const QString& text);

}  // namespace quillo::ui
