#include "ui/app/messenger_start.h"

#include <QApplication>

#include "lang/resource_library.h"
#include "platform/qt/message_box.h"
#include "platform/qt/qt_loop_bridge.h"
#include "platform/qt/single_instance.h"
#include "storage/files/settings_folder.h"
#include "storage/history/history.h"
#include "ui/app/qt_translations.h"
#include "ui/app/termination_signals.h"
#include "ui/app/ui_application.h"

namespace quillo::ui {

namespace {

// The application and its event loop, from the main window's creation to the settings written
// at the end. running points at the application while it exists.
int RunApplication(platform::MainLoop& loop, const lang::ResourceLibrary& library,
                   const std::function<void(SessionManager&)>& register_sessions,
                   platform::SingleInstance& instance, UiApplication*& running) {
    platform::QtLoopBridge bridge(loop);
    const QtTranslations qt_texts(library);
    UiSetup setup;
    setup.library = &library;
    setup.loop = &loop;
    setup.settings_folder = DefaultSettingsFolder();
    setup.register_sessions = register_sessions;
    setup.history_path = history::History::DefaultPath();
    UiApplication app(std::move(setup));
    running = &app;
    instance.SetActivationHandler([&app] { app.BringToFront(); });
    app.Start();
    const int code = QApplication::exec();
    instance.SetActivationHandler({});
    running = nullptr;
    return code;
}

}  // namespace

int RunMessenger(platform::MainLoop& loop,
                 const std::function<void(SessionManager&)>& register_sessions) {
    // Caught from the very start, so that a signal during start-up still ends the program the
    // ordinary way once its event loop runs.
    UiApplication* running = nullptr;
    TerminationSignals termination([&running] {
        if (running != nullptr) {
            running->Exit();
        } else {
            QCoreApplication::quit();
        }
    });

    platform::SingleInstance instance;
    if (instance.TryClaim() == platform::SingleInstance::Claim::kOtherSignalled) return 0;

    lang::ResourceLibrary library;
    if (library.OpenBesideProgram() != lang::OpenResult::kOk) {
        platform::ShowMessageBox(QStringLiteral("Can't load resourcelib.dll"),
                                 QStringLiteral("Error"), platform::MessageIcon::kStop);
        return 1;
    }
    return RunApplication(loop, library, register_sessions, instance, running);
}

}  // namespace quillo::ui
