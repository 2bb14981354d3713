// A private session bus (its own dbus-daemon, stopped with the object) and on it a stand-in for
// the desktop's notification service that writes down every notification it is asked to show
// and can report a click on one.
#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "ui/notifications/desktop_notifier.h"

namespace quillo::testing {

struct ShownNotification {
    uint id;
    QString title;
    QString body;
    QStringList actions;
};

class FakeNotificationService final : public QDBusVirtualObject {
  public:
    // Starts the bus; Address() is empty when it could not be started.
    FakeNotificationService() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !folder_.isValid()) return;
        daemon_.setProgram(daemon);
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--nopidfile"), QStringLiteral("--print-address"),
                              QStringLiteral("--address=unix:dir=") + folder_.path()});
        daemon_.start();
        if (!daemon_.waitForStarted(10000)) return;
        // The daemon prints its address once it listens.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty()) return;
        QDBusConnection bus =
            QDBusConnection::connectToBus(address_, QLatin1String(kServiceConnection));
        if (!bus.isConnected() ||
            !bus.registerVirtualObject(QLatin1String(ui::DesktopNotifier::kPath), this) ||
            !bus.registerService(QLatin1String(ui::DesktopNotifier::kService))) {
            address_.clear();
        }
    }
    ~FakeNotificationService() override {
        QDBusConnection::connectToBus(address_, QLatin1String(kServiceConnection))
            .unregisterObject(QLatin1String(ui::DesktopNotifier::kPath));
        QDBusConnection::disconnectFromBus(QLatin1String(kServiceConnection));
        QDBusConnection::disconnectFromBus(QLatin1String(kClientConnection));
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(10000)) daemon_.kill();
            daemon_.waitForFinished(10000);
        }
    }

    const QString& Address() const { return address_; }
    // The program's side of the bus.
    QDBusConnection ClientBus() const {
        return QDBusConnection::connectToBus(address_, QLatin1String(kClientConnection));
    }

    // The service leaves the bus; the bus stays.
    void Withdraw() {
        QDBusConnection::connectToBus(address_, QLatin1String(kServiceConnection))
            .unregisterService(QLatin1String(ui::DesktopNotifier::kService));
    }

    // The user clicks the notification.
    void Click(uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QLatin1String(ui::DesktopNotifier::kPath),
            QLatin1String(ui::DesktopNotifier::kInterface), QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        QDBusConnection::connectToBus(address_, QLatin1String(kServiceConnection)).send(signal);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Notify") || message.arguments().size() != 8) {
            return false;
        }
        const QList<QVariant> args = message.arguments();
        const uint id = static_cast<uint>(shown.size()) + 1;
        shown.push_back({id, args[3].toString(), args[4].toString(), args[5].toStringList()});
        connection.send(message.createReply(QVariant::fromValue(id)));
        return true;
    }

    std::vector<ShownNotification> shown;

  private:
    static constexpr char kServiceConnection[] = "quillo_test_notification_service";
    static constexpr char kClientConnection[] = "quillo_test_notification_client";

    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

}  // namespace quillo::testing
