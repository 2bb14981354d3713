/*
 * Builds a small fixed-size form and turns a dropped file into one hand-off. A drop passes through
 * HandleDroppedUrls to ProcessPackage, which gives the window itself to HandOffPackage as its
 * message outlet and then ends the event loop. The Install item takes a separate route through
 * SelfInstall and leaves the program running.
 */
#include "desktop/deskferry_window.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QVBoxLayout>

namespace deskferry {

// The runner and ui are kept by reference and pointer, not owned, so both must outlive the window.
DeskferryWindow::DeskferryWindow(std::string running_program, SelfInstallPaths install_paths,
                                 InstallerRunner& runner, HandOffUi* ui)
    : running_program_(std::move(running_program)),
      install_paths_(std::move(install_paths)),
      runner_(runner),
      ui_(ui) {
    setWindowTitle("Deskferry");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Without this Qt delivers no drag or drop events to the window.
    setAcceptDrops(true);

    auto* central = new QWidget(this);  // owned by the window
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bevel = new QFrame(central);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(2);
    layout->addWidget(bevel);
    label_ = new QLabel("Drag CAB file here", central);
    label_->setAlignment(Qt::AlignCenter);
    // Barely visible against the form, as a hint rather than a heading.
    QPalette p = label_->palette();
    const QColor base = palette().color(QPalette::Window);
    // A factor of 115 divides the brightness by 1.15, so a window grey of 240 gives text of about
    // 209.
    p.setColor(QPalette::WindowText, base.darker(115));
    label_->setPalette(p);
    layout->addStretch();
    layout->addWidget(label_);
    layout->addStretch();
    setCentralWidget(central);

    install_ = menuBar()->addAction("&Install");
    connect(install_, &QAction::triggered, this, &DeskferryWindow::OnInstall);
    QAction* about = menuBar()->addAction("&About");
    connect(about, &QAction::triggered, this, &DeskferryWindow::OnAbout);
    install_->setEnabled(CanSelfInstall(running_program_, install_paths_));

    // The menu bar takes its height from the window, so it is added to the 68 pixels. The size
    // must be set before centring, which uses rect().
    setFixedSize(232, 68 + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void DeskferryWindow::ProcessPackage(const QString& path) {
    hide();
    label_->setText(QFileInfo(path).fileName());
    const quillo::platform::RegistryStore registry(quillo::platform::RegistryStore::DefaultPath());
    HandOffPackage(path.toStdString(), registry, runner_, *this);
    // exit() works only while the event loop is running, which is why main starts a command-line
    // package from a zero timer instead of calling this directly.
    QCoreApplication::exit(0);
}

void DeskferryWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends the drop event only if the drag was accepted here.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void DeskferryWindow::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    HandleDroppedUrls(event->mimeData()->urls());
}

void DeskferryWindow::HandleDroppedUrls(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        ProcessPackage(url.toLocalFile());
        // One package ends the program, so the remaining URLs are left alone.
        return;
    }
}

void DeskferryWindow::Inform(const std::string& text) {
    if (ui_ != nullptr) return ui_->Inform(text);
    // The box has no parent because the window is already hidden while a package is processed.
    QMessageBox::information(nullptr, windowTitle(), QString::fromStdString(text));
}

void DeskferryWindow::OnInstall() {
    // On failure the item stays enabled and can be chosen again.
    if (!SelfInstall(running_program_, install_paths_)) return;
    install_->setEnabled(false);
    if (ui_ != nullptr) return ui_->Inform(kInstalledMessage);
    QMessageBox::information(this, "Deskferry", kInstalledMessage);
}

void DeskferryWindow::OnAbout() {
    QMessageBox::information(
        this, "About",
        "Deskferry 1.1\n\nHands a device package to the application installer.\n"
        "Part of the Quillo messenger project.");
}

}  // namespace deskferry
