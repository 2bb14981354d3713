#include "ui/app/messenger_start.h"

#include <QApplication>

#include "lang/resource_library.h"
#include "platform/qt/message_box.h"
#include "platform/qt/qt_loop_bridge.h"
#include "platform/qt/single_instance.h"
#include "storage/files/settings_folder.h"
#include "ui/app/termination_signals.h"
#include "ui/app/ui_application.h"

namespace quillo::ui {

int RunMessenger(platform::MainLoop& loop,
                 const std::function<void(SessionManager&)>& register_sessions) {
    platform::SingleInstance instance;
    if (instance.TryClaim() == platform::SingleInstance::Claim::kOtherSignalled) return 0;

    lang::ResourceLibrary library;
    if (library.OpenBesideProgram() != lang::OpenResult::kOk) {
        platform::ShowMessageBox(QStringLiteral("Can't load resourcelib.dll"),
                                 QStringLiteral("Error"), platform::MessageIcon::kStop);
        return 1;
    }

    platform::QtLoopBridge bridge(loop);
    UiSetup setup;
    setup.library = &library;
    setup.loop = &loop;
    setup.settings_folder = DefaultSettingsFolder();
    setup.register_sessions = register_sessions;
    UiApplication app(std::move(setup));
    instance.SetActivationHandler([&app] { app.BringToFront(); });
    TerminationSignals termination([&app] { app.Exit(); });
    app.Start();
    return QApplication::exec();
}

}  // namespace quillo::ui
