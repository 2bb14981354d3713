// The single-instance check: the first copy of the program listens on a local socket named after
// its window class; a later copy finds it there, asks it to come to the front, and ends.
//
// The socket is the user's own: under $XDG_RUNTIME_DIR when there is one, otherwise in the
// temporary folder with the user id in its name, and only the user may connect to it.
#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>

namespace quillo::platform {

inline constexpr char kWindowClassName[] = "QuilloContactListWindow";

class SingleInstance {
  public:
    enum class Claim {
        kFirst,           // no other copy runs; this one now answers later starts
        kOtherSignalled,  // another copy runs and was asked to come to the front
        kUnavailable,     // the check could not be made; the program may run unchecked
    };

    explicit SingleInstance(QString server_name = DefaultServerName());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The socket path for this user.
    static QString DefaultServerName();

    // Waits at most a second for a running copy.
    Claim TryClaim();
    // Called (from the event loop) when a later copy asks this one to come to the front.
    void SetActivationHandler(std::function<void()> handler) {
        on_activation_ = std::move(handler);
    }
    const QString& ServerName() const { return name_; }

  private:
    bool SignalRunningCopy();
    void AcceptPending();

    QString name_;
    QLocalServer server_;
    std::function<void()> on_activation_;
};

}  // namespace quillo::platform
