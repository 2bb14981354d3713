// deskferry: hands a device package (cabinet file) to the application installer.
#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "desktop/deskferry_window.h"
#include "desktop/qprocess_runner.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Deskferry");
    deskferry::QProcessRunner runner;
    deskferry::DeskferryWindow window(QCoreApplication::applicationFilePath().toStdString(),
                                      deskferry::DefaultSelfInstallPaths(), runner);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && QFileInfo(args[1]).isFile()) {
        // A package on the command line is processed without showing the window.
        QTimer::singleShot(0, &window, [&window, path = args[1]] { window.ProcessPackage(path); });
        return QApplication::exec();
    }
    window.show();
    return QApplication::exec();
}
