/*
 * Sets up the process-wide objects the benchmarks share, each built on first call and never freed;
 * EnsureQtApplication has to run before a widget is made or ProcessEvents is called.
 */
#include "bench_qt.h"

#include <QApplication>
#include <cstdio>
#include <string>

namespace quillo::bench {

void EnsureQtApplication() {
    // QApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "bench_ui";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr) return;
    // Must precede the QApplication constructor, which chooses its platform plugin from this
    // variable.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns about every dialog it shows; the table stays readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    new QApplication(argc, argv);  // lives as long as the program
}

void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

const lang::ResourceLibrary& EnglishLibrary() {
    static lang::ResourceLibrary* library = [] {
        auto* opened = new lang::ResourceLibrary;
        if (opened->Open(std::string(QUILLO_LANG_DIR) + "/reslib_eng.dll") !=
            lang::OpenResult::kOk) {
            std::fprintf(stderr, "cannot open the English language library\n");
        }
        return opened;
    }();
    return *library;
}

}  // namespace quillo::bench
