#include "platform/qt/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <utility>

namespace quillo::platform {

namespace {

// The one request a later copy sends.
constexpr char kRaiseRequest[] = "raise\n";
constexpr qint64 kRaiseRequestLength = sizeof(kRaiseRequest) - 1;
constexpr int kWaitMs = 1000;

}  // namespace

SingleInstance::SingleInstance(QString server_name) : name_(std::move(server_name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { AcceptPending(); });
}

SingleInstance::~SingleInstance() { server_.close(); }

QString SingleInstance::DefaultServerName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        return runtime + QLatin1Char('/') + QLatin1String(kWindowClassName);
    }
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(kWindowClassName) +
           QLatin1Char('-') + QString::number(getuid());
}

SingleInstance::Claim SingleInstance::TryClaim() {
    if (server_.isListening()) return Claim::kFirst;
    if (SignalRunningCopy()) return Claim::kOtherSignalled;
    if (server_.listen(name_)) return Claim::kFirst;
    if (server_.serverError() != QAbstractSocket::AddressInUseError) return Claim::kUnavailable;
    // Nobody answered on the name, so the socket file is left from a copy that did not end
    // cleanly. A file that is not ours cannot be removed, and then the check is unavailable.
    QLocalServer::removeServer(name_);
    return server_.listen(name_) ? Claim::kFirst : Claim::kUnavailable;
}

bool SingleInstance::SignalRunningCopy() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWaitMs)) return false;
    // A copy answers on the socket; even if the request does not get through, it is running.
    socket.write(kRaiseRequest, kRaiseRequestLength);
    socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::AcceptPending() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {  // owned by server_
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
            // Only the fixed request is read; anything else ends the conversation.
            if (peer->bytesAvailable() < kRaiseRequestLength) return;
            const QByteArray request = peer->read(kRaiseRequestLength);
            peer->abort();
            peer->deleteLater();
            const std::function<void()> handler = on_activation_;
            if (request == QByteArray(kRaiseRequest, kRaiseRequestLength) && handler) handler();
        });
    }
}

}  // namespace quillo::platform
