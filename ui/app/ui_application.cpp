#include "ui/app/ui_application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QShortcut>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "net/connection_deadlines.h"
#include "net/tls/certificate_check.h"
#include "platform/qt/window_layout.h"
#include "storage/history/history_option.h"
#include "storage/trusted_certificates.h"
#include "ui/app/settings_save_notices.h"
#include "ui/common/layout_setting.h"
#include "ui/common/window_geometry.h"

namespace quillo::ui {

namespace {

// Saving and restoring must use the same prefix, or the stored place is not found again.
constexpr char kMainWindowPrefix[] = "MainWindow";
constexpr QSize kDesktopSize(300, 560);

// Stops at the first service with a login; a missing password makes no difference.
bool HasAnyLogin(const SettingsStore& settings) {
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        if (!settings.LoadAccount(service).login.IsEmpty()) return true;
    }
    return false;
}

}  // namespace

UiApplication::UiApplication(UiSetup setup)
    : library_(*setup.library),
      loop_(*setup.loop),
      layout_before_(platform::CurrentWindowLayout()),
      quit_(setup.quit ? std::move(setup.quit) : [] { QCoreApplication::quit(); }) {
    // Checked before the store exists and its setters run, as these may write the file. Without a
    // settings folder nothing counts as new.
    const bool new_settings = !setup.settings_folder.empty() &&
                              !QFileInfo::exists(QString::fromStdString(
                                  setup.settings_folder + "/" + SettingsStore::kFileName));
    settings_ =
        std::make_unique<SettingsStore>(setup.settings_folder, std::move(setup.settings_options));
    net::ApplyConnectionDeadlines(*settings_);
    // The stored certificates are handed over before any session is registered below.
    if (!settings_->Folder().empty()) {
        for (int32_t service = kFirstService; service <= kLastService; ++service) {
            for (const TrustedCertificate& trusted :
                 LoadTrustedCertificates(settings_->Folder(), service))
                net::TrustCertificate(trusted.host, trusted.fingerprint);
        }
    }
    if (new_settings) {
        // A desktop messenger's habits for a new user; a stored choice is left as it is.
        settings_->SetSendByEnter(true);
        settings_->SetNewMsgVibrate(true);
    }
    // The layout is set before the window is made, because CreateWindow and Start both branch on
    // it.
    platform::SetWindowLayout(StoredWindowLayout(*settings_));
    if (!setup.history_path.empty()) {
        history_ = std::make_unique<history::History>();
        if (history_->Open(setup.history_path)) {
            history_->Recorder().SetKeeping(history::KeepsHistory(*settings_));
        } else {
            // From here on a null history_ is the one sign that there is no history, whether no
            // path was given or the file did not open.
            history_.reset();
        }
    }
    manager_ = std::make_unique<SessionManager>(*settings_, loop_.timers());
    if (history_) manager_->SetMessageLog(&history_->Recorder());
    // Queued messages are rows of the history: without a history they wait in memory only.
    if (history_ && history_->Recorder().Keeping()) {
        history_->Outbox().SetMaxAgeDays(history::OutboxDays(*settings_));
        manager_->SetOutbox(&history_->Outbox());
    }
    if (setup.register_sessions) setup.register_sessions(*manager_);
    MessagePresenter& presenter = setup.presenter != nullptr ? *setup.presenter : box_presenter_;
    messages_ = std::make_unique<UiMessages>(library_, *manager_, presenter);
    autosave_ = std::make_unique<SettingsAutosave>(*settings_, loop_.timers(),
                                                   SaveFailureReport(*messages_));
    // The callback can run while the objects below are not made yet, and tray_ may stay null for
    // good, so it tests each pointer.
    states_ = std::make_unique<ConnectionStates>(loop_.timers(), [this] {
        if (window_) window_->RepaintStatusBar();
        if (tray_) tray_->Refresh(UnreadMessages());
        // A service that signs in has an account: the list takes the welcome pane's place.
        if (window_ && window_->ShowsWelcome() && states_ && states_->AnyConnected()) {
            window_->ShowWelcome(false);
        }
    });
    requests_ = std::make_unique<StatusRequests>(*manager_, *settings_, *states_);
    window_ = std::make_unique<MainWindow>(library_, *states_);

    // The factory receives a half-built application. Settings, manager, messages, requests and
    // window exist, but sink_ and commands_ are still null, so a part must not call RunCommand
    // while it is being made.
    parts_ = setup.parts ? setup.parts(*this) : UiParts{};
    // Later code dereferences the parts without a null check, so the gaps are filled first.
    CompleteWithEmptyParts(parts_);
    sink_ = std::make_unique<WindowEventSink>(*this, *states_);
    manager_->SetUi(sink_.get());
    commands_ = std::make_unique<MainWindowCommands>(*this, *states_, *requests_, *sink_,
                                                     [this] { Exit(); });
    CreateWindow();
}

UiApplication::~UiApplication() {
    // The place is read from the window, so this comes before anything is taken down.
    SaveWindowPlace();
    // Sessions destroyed from here on report to nobody.
    manager_->SetUi(nullptr);
    manager_->SetMessageLog(nullptr);
    manager_->SetOutbox(nullptr);
    // The main window is this one's Qt parent and would delete it too, so it has to go first.
    history_window_.reset();
    tray_.reset();
    commands_.reset();
    sink_.reset();
    parts_ = UiParts{};
    // The items refer to the status menu, and the menu to the window's menu bar, hence this order
    // of three.
    custom_statuses_.reset();
    status_menu_.reset();
    window_.reset();
    platform::SetWindowLayout(layout_before_);
}

void UiApplication::CreateWindow() {
    MainWindow::Handlers handlers;
    handlers.command = [this](uint32_t command) {
        commands_->Run(command);
        // An account dialog may have given an account its login.
        if (window_->ShowsWelcome()) UpdateWelcome();
    };
    // Coming back to the program starts any held timer again. Leaving it holds nothing: on a
    // desktop the messenger keeps its connections alive (keep-alives, reconnects) while the user
    // works in another program; only the explicit timer command holds them.
    handlers.activated_from_outside = [this] { loop_.timers().ResumeAll(); };
    handlers.close = [this] { Exit(); };
    handlers.add_account = [this] {
        commands_->Run(res::kCmdAccountIcq);
        UpdateWelcome();
    };
    // With a tray the messenger stays signed in behind its icon.
    handlers.hides_on_close = [this] { return tray_ != nullptr && tray_->Icon().isVisible(); };
    const bool list_created = window_->Create(*parts_.contact_list, std::move(handlers));
    // Ctrl+F opens the history from every window of the program: the main window and the chats.
    auto* find = new QShortcut(QKeySequence::Find, window_.get());
    // The default context would limit the shortcut to the main window.
    find->setContext(Qt::ApplicationShortcut);
    QObject::connect(find, &QShortcut::activated, window_.get(),
                     [this] { OpenConversationHistory(); });
    if (platform::CommandMenuBar* bar = window_->CommandBar()) {
        status_menu_ = std::make_unique<CustomStatusMenu>(*bar, library_);
        // The compact layout gets no tray, so tray_ stays null there and hides_on_close answers
        // false.
        if (!platform::IsCompactLayout()) {
            tray_ =
                TrayIcon::CreateIfAvailable(library_, *states_, bar->SubMenu(res::kPopupStatus),
                                            bar->FindCommand(res::kCmdExit),
                                            [this](uint32_t command) { commands_->Run(command); });
        }
    }
    // Without a settings folder there is no place for the custom statuses file either.
    if (!list_created || !status_menu_ || settings_->Folder().empty()) return;
    custom_statuses_ =
        std::make_unique<CustomStatusItems>(settings_->Folder(), *status_menu_, *messages_);
    custom_statuses_->Load();
}

void UiApplication::Start() {
    if (platform::IsCompactLayout()) {
        window_->show();
    } else {
        // The place is restored before the window is shown, so that it doesn't appear elsewhere
        // and then jump.
        RestoreWindowGeometry(*window_, *settings_, kMainWindowPrefix, kDesktopSize);
        UpdateWelcome();
        window_->show();
    }
    ContactListPane& list = *parts_.contact_list;
    list.SetOnlineOnly(settings_->OnlineOnly());
    list.SetWithGroups(settings_->WithGroups());
    ShowUnreadablePasswords(*settings_, *messages_);
    if (settings_->Autoconnect()) AutoConnect();
}

void UiApplication::AutoConnect() {
    // Each service is asked below, even one without a login, so the prompt is switched off before
    // the first request.
    sink_->SetPromptOnIncompleteAccount(false);
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        requests_->Request(service, settings_->LoadAccount(service).status);
    }
}

void UiApplication::BringToFront() {
    window_->BringToFront();
    // A dialog is raised only when no chat window could be.
    if (!parts_.chats->BringToFront()) parts_.dialogs->BringOpenDialogToFront();
}

void UiApplication::OpenConversationHistory() {
    if (!history_) {
        messages_->Show(res::kStrHistoryUnavailable, platform::MessageIcon::kInformation);
        return;
    }
    // The window is made on first use and then kept, so later calls show the same one again.
    if (!history_window_) {
        history_window_ =
            std::make_unique<HistoryWindow>(library_, *history_, *settings_, window_.get());
        // The flag makes it a window of its own in spite of its parent. Changing flags hides a
        // widget, so show has to come after.
        history_window_->setWindowFlag(Qt::Window);
    }
    history_window_->show();
    history_window_->raise();
    history_window_->activateWindow();
    history_window_->FindField()->setFocus();
}

void UiApplication::Exit() {
    // Saved while the window is still on screen; the destructor saves once more.
    SaveWindowPlace();
    window_->hide();
    quit_();
}

// One service with a login is enough to hide the welcome pane.
void UiApplication::UpdateWelcome() { window_->ShowWelcome(!HasAnyLogin(*settings_)); }

void UiApplication::SaveWindowPlace() {
    // Only a window that has been on screen has a place worth keeping.
    if (!window_ || platform::IsCompactLayout() || !window_->testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    SaveWindowGeometry(*window_, *settings_, kMainWindowPrefix);
}

int UiApplication::UnreadMessages() const {
    // The tray may ask before the parts exist.
    return parts_.chats ? parts_.chats->UnreadMessages() : 0;
}

void UiApplication::ChatUnreadChanged(StrView8 id) {
    parts_.contact_list->UnreadChanged(id);
    if (tray_) tray_->Refresh(UnreadMessages());
}

}  // namespace quillo::ui
