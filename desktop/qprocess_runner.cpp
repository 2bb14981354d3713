/*
 * Runs a child program to its end, blocking the calling thread, and folds a failed start and a
 * crash into one result, -1.
 */
#include "desktop/qprocess_runner.h"

#include <QProcess>
#include <QStringList>

namespace deskferry {

int QProcessRunner::Run(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& folder) {
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QString::fromStdString(program), args);
    if (!process.waitForStarted(-1)) return -1;
    // -1 lifts the default limit of 30 seconds, which an installer with dialogs can easily
    // outlast.
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace deskferry
