// The tool's small form: a label to drop a package on, and the Install and About menu items.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QUrl>

#include "desktop/package_handoff.h"
#include "desktop/self_install.h"

namespace deskferry {

class DeskferryWindow : public QMainWindow, private HandOffUi {
    Q_OBJECT

  public:
    // Messages go to ui when given (tests), otherwise to message boxes.
    DeskferryWindow(std::string running_program, SelfInstallPaths install_paths,
                    InstallerRunner& runner, HandOffUi* ui = nullptr);

    // Processes one package and ends the program (exit code 0, whatever happened).
    void ProcessPackage(const QString& path);

    // Only the first local file of a drop is taken.
    void HandleDroppedUrls(const QList<QUrl>& urls);

    QAction* installAction() const { return install_; }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void Inform(const std::string& text) override;
    void OnInstall();
    void OnAbout();

    std::string running_program_;
    SelfInstallPaths install_paths_;
    InstallerRunner& runner_;
    HandOffUi* ui_;
    QLabel* label_ = nullptr;
    QAction* install_ = nullptr;
};

}  // namespace deskferry
