#include "ui/app/ui_application.h"

#include <QCoreApplication>

#include "core/model/protocol_id.h"
#include "net/connection_deadlines.h"
#include "net/tls/certificate_check.h"
#include "storage/trusted_certificates.h"

namespace quillo::ui {

UiApplication::UiApplication(UiSetup setup)
    : library_(*setup.library),
      loop_(*setup.loop),
      quit_(setup.quit ? std::move(setup.quit) : [] { QCoreApplication::quit(); }) {
    settings_ =
        std::make_unique<SettingsStore>(setup.settings_folder, std::move(setup.settings_options));
    net::ApplyConnectionDeadlines(*settings_);
    if (!settings_->Folder().empty()) {
        for (int32_t service = kFirstService; service <= kLastService; ++service) {
            for (const TrustedCertificate& trusted :
                 LoadTrustedCertificates(settings_->Folder(), service))
                net::TrustCertificate(trusted.host, trusted.fingerprint);
        }
    }
    manager_ = std::make_unique<SessionManager>(*settings_, loop_.timers());
    if (setup.register_sessions) setup.register_sessions(*manager_);
    MessagePresenter& presenter = setup.presenter != nullptr ? *setup.presenter : box_presenter_;
    messages_ = std::make_unique<UiMessages>(library_, *manager_, presenter);
    states_ = std::make_unique<ConnectionStates>(loop_.timers(), [this] {
        if (window_) window_->RepaintStatusBar();
    });
    requests_ = std::make_unique<StatusRequests>(*manager_, *settings_, *states_);
    window_ = std::make_unique<MainWindow>(library_, *states_);

    parts_ = setup.parts ? setup.parts(*this) : UiParts{};
    CompleteWithEmptyParts(parts_);
    sink_ = std::make_unique<WindowEventSink>(*this, *states_);
    manager_->SetUi(sink_.get());
    commands_ = std::make_unique<MainWindowCommands>(*this, *states_, *requests_, *sink_,
                                                     [this] { Exit(); });
    CreateWindow();
}

UiApplication::~UiApplication() {
    // Sessions destroyed from here on report to nobody.
    manager_->SetUi(nullptr);
    commands_.reset();
    sink_.reset();
    parts_ = UiParts{};
    custom_statuses_.reset();
    status_menu_.reset();
    window_.reset();
}

void UiApplication::CreateWindow() {
    MainWindow::Handlers handlers;
    handlers.command = [this](uint32_t command) { commands_->Run(command); };
    // Coming back to the program starts any held timer again. Leaving it holds nothing: on a
    // desktop the messenger keeps its connections alive (keep-alives, reconnects) while the user
    // works in another program; only the explicit timer command holds them.
    handlers.activated_from_outside = [this] { loop_.timers().ResumeAll(); };
    handlers.close = [this] { Exit(); };
    const bool list_created = window_->Create(*parts_.contact_list, std::move(handlers));
    if (window_->CommandBar() != nullptr) {
        status_menu_ = std::make_unique<CustomStatusMenu>(*window_->CommandBar(), library_);
    }
    // Without a settings folder there is no place for the custom statuses file either.
    if (!list_created || !status_menu_ || settings_->Folder().empty()) return;
    custom_statuses_ =
        std::make_unique<CustomStatusItems>(settings_->Folder(), *status_menu_, *messages_);
    custom_statuses_->Load();
}

void UiApplication::Start() {
    window_->show();
    ContactListPane& list = *parts_.contact_list;
    list.SetOnlineOnly(settings_->OnlineOnly());
    list.SetWithGroups(settings_->WithGroups());
    if (settings_->Autoconnect()) AutoConnect();
}

void UiApplication::AutoConnect() {
    sink_->SetPromptOnIncompleteAccount(false);
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        requests_->Request(service, settings_->LoadAccount(service).status);
    }
}

void UiApplication::BringToFront() {
    window_->BringToFront();
    if (!parts_.chats->BringToFront()) parts_.dialogs->BringOpenDialogToFront();
}

void UiApplication::Exit() {
    window_->hide();
    quit_();
}

}  // namespace quillo::ui
