/*
 * Builds the program's main window in two steps: the constructor keeps its references and sets
 * title and size, then Create adds the menu bar, the status bar and the contact list, which the
 * desktop layout stacks with a welcome pane. User actions leave through the callbacks in
 * handlers_, each tested before it is called. Hovering over or clicking a service square comes
 * back from the status bar into SquareTooltip and ShowStatusMenu. The flag outside_active_ is set
 * when the program loses activation and used up when this window is next activated.
 */
#include "ui/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/qt/single_instance.h"
#include "platform/qt/window_layout.h"
#include "ui/common/ui_text.h"
#include "ui/main_window/status_commands.h"

namespace quillo::ui {

namespace {

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 480;

}  // namespace

// Both arguments are kept as references, so they must outlive the window.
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
    // Without the menu the status bar pointer stays null, which is why RepaintStatusBar tests it.
    if (!menu_bar_) return false;
    menu_bar_->SetCommandHandler([this](uint32_t command) {
        if (handlers_.command) handlers_.command(command);
    });
    menu_bar_->AddTo(*menuBar());
    if (QAction* exit = menu_bar_->FindCommand(res::kCmdExit)) {
        exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        // The soft keys' menus belong to no window: the window carries the shortcut itself.
        addAction(exit);
    }

    status_bar_ = new ServiceStatusBar(states_, this);  // owned by the window
    setStatusBar(status_bar_);
    status_bar_->SetTooltipText([this](int32_t service) { return SquareTooltip(service); });
    status_bar_->SetClickHandler(
        [this](int32_t service, QPoint position) { ShowStatusMenu(service, position); });

    if (platform::IsCompactLayout()) {
        if (!contact_list.Create(*this) || contact_list.Widget() == nullptr) return false;
        setCentralWidget(contact_list.Widget());
    } else {
        list_area_ = new QStackedWidget(this);  // owned by the window
        list_area_->setObjectName(QStringLiteral("list_area"));
        if (!contact_list.Create(*list_area_) || contact_list.Widget() == nullptr) {
            delete list_area_;
            // Reset along with the delete, so that ShowWelcome and ShowsWelcome see no list area
            // instead of a dangling pointer.
            list_area_ = nullptr;
            return false;
        }
        welcome_ = CreateWelcomePane();
        // The list must go in first: ShowWelcome finds it again as widget 0.
        list_area_->addWidget(contact_list.Widget());
        list_area_->addWidget(welcome_);
        list_area_->setCurrentWidget(contact_list.Widget());
        setCentralWidget(list_area_);
    }
    contact_list.Widget()->setFocus();
    return true;
}

QWidget* MainWindow::CreateWelcomePane() {
    auto* pane = new QWidget(list_area_);  // owned by the list area
    pane->setObjectName(QStringLiteral("welcome_pane"));
    auto* column = new QVBoxLayout(pane);  // owned by the pane
    auto* text = new QLabel(LibraryText(library_, res::kStrWelcome), pane);
    text->setObjectName(QStringLiteral("welcome_text"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(LibraryText(library_, res::kStrAddAccount), pane);
    button->setObjectName(QStringLiteral("welcome_add_account"));
    connect(button, &QPushButton::clicked, this, [this] {
        if (handlers_.add_account) handlers_.add_account();
    });
    // The stretches share the spare height 1 to 2: with 300 spare pixels about 100 go above the
    // text and 200 below the button.
    column->addStretch(1);
    column->addWidget(text);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return pane;
}

void MainWindow::ShowWelcome(bool on) {
    // Does nothing in the compact layout, where neither widget is made, or before Create has made
    // them.
    if (list_area_ == nullptr || welcome_ == nullptr) return;
    QWidget* list = list_area_->widget(0);
    list_area_->setCurrentWidget(on ? welcome_ : list);
    (on ? welcome_ : list)->setFocus();
}

bool MainWindow::ShowsWelcome() const {
    return list_area_ != nullptr && list_area_->currentWidget() == welcome_;
}

// Reads the states at each call, so the tooltip follows the connection. While connected it names
// the requested status; any state other than connecting or connected reads as offline.
QString MainWindow::SquareTooltip(int32_t service) const {
    QString state;
    switch (states_.StateOf(service)) {
        case ConnectionState::kConnecting:
            state = LibraryText(library_, res::kStrConnecting);
            break;
        case ConnectionState::kConnected:
            state = StatusName(library_, states_.RequestedStatus(service));
            break;
        default:
            state = StatusName(library_, kStatusOffline);
            break;
    }
    return ServiceNameText(service) + QStringLiteral(": ") + state;
}

void MainWindow::ShowStatusMenu(int32_t service, QPoint position) {
    QMenu* status = menu_bar_ ? menu_bar_->SubMenu(res::kPopupStatus) : nullptr;
    const int index = StatusMenuPosition(service);
    // An unknown service gives index -1, and a loaded menu may hold fewer entries than expected;
    // both end here before the list is indexed.
    if (status == nullptr || index < 0 || index >= status->actions().size()) return;
    if (QMenu* menu = status->actions()[index]->menu()) {
        // Above the square: the status bar sits at the bottom of the window.
        const QSize size = menu->sizeHint();
        // The position is the square's bottom left corner on the screen. With y 700, a bar 22 high
        // and a menu 150 high, the menu starts at 528 and ends just above the bar.
        menu->popup(QPoint(position.x(), position.y() - status_bar_->height() - size.height()));
    }
}

void MainWindow::RepaintStatusBar() {
    if (status_bar_ != nullptr) status_bar_->update();
}

void MainWindow::BringToFront() {
    // show() alone would leave a minimized window minimized.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    if (QWidget* list = centralWidget()) list->setFocus();
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Moving between the program's own windows leaves the flag false, so the handler runs only
        // after a stay outside.
        if (outside_active_ && handlers_.activated_from_outside) handlers_.activated_from_outside();
        outside_active_ = false;
    } else if (event->type() == QEvent::WindowDeactivate) {
        // No window of the program is active any more: another program's window is.
        if (QApplication::activeWindow() == nullptr) outside_active_ = true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Asked anew at each close. With no handler, or the answer false, the window really closes and
    // the close handler is told.
    if (handlers_.hides_on_close && handlers_.hides_on_close()) {
        // An event left accepted would let Qt go on with the close.
        event->ignore();
        hide();
        return;
    }
    event->accept();
    if (handlers_.close) handlers_.close();
}

}  // namespace quillo::ui
