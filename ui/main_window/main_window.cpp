#include "ui/main_window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

#include "lang/resource_ids.h"
#include "platform/qt/single_instance.h"

namespace quillo::ui {

namespace {

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 480;

}  // namespace

MainWindow::MainWindow(const lang::ResourceLibrary& library, const ConnectionStates& states)
    : library_(library), states_(states) {
    setObjectName(QLatin1String(platform::kWindowClassName));
    setWindowTitle(QLatin1String(kMainWindowTitle));
    resize(kDefaultWidth, kDefaultHeight);
    // Leaving the program for another one counts even while one of its own dialogs was active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) outside_active_ = true;
    });
}

MainWindow::~MainWindow() = default;

bool MainWindow::Create(ContactListPane& contact_list, Handlers handlers) {
    handlers_ = std::move(handlers);
    menu_bar_ = platform::CommandMenuBar::Create(library_, res::kMenuMain);
    if (!menu_bar_) return false;
    menu_bar_->SetCommandHandler([this](uint32_t command) {
        if (handlers_.command) handlers_.command(command);
    });
    menu_bar_->AddTo(*menuBar());

    status_bar_ = new ServiceStatusBar(states_, this);  // owned by the window
    setStatusBar(status_bar_);

    if (!contact_list.Create(*this) || contact_list.Widget() == nullptr) return false;
    setCentralWidget(contact_list.Widget());
    contact_list.Widget()->setFocus();
    return true;
}

void MainWindow::RepaintStatusBar() {
    if (status_bar_ != nullptr) status_bar_->update();
}

void MainWindow::BringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    if (QWidget* list = centralWidget()) list->setFocus();
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        if (outside_active_ && handlers_.activated_from_outside) handlers_.activated_from_outside();
        outside_active_ = false;
    } else if (event->type() == QEvent::WindowDeactivate) {
        // No window of the program is active any more: another program's window is.
        if (QApplication::activeWindow() == nullptr) outside_active_ = true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (handlers_.close) handlers_.close();
}

}  // namespace quillo::ui
