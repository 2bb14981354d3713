// The main window "Quillo": menu bar 100 of the language library, the contact list above the
// status bar with the service icons. Commands of the menu bar go to the command handler; the
// window tells its owner when it is activated from another program and when
// the user closes it. In the desktop layout the list area shows a welcome pane instead of the
// list until an account exists, a click on a service's square opens its status menu, and
// Ctrl+Q exits.
#pragma once

#include <QMainWindow>
#include <QStackedWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "lang/resource_library.h"
#include "platform/qt/command_menu_bar.h"
#include "ui/main_window/connection_states.h"
#include "ui/main_window/service_status_bar.h"
#include "ui/panes/contact_list_pane.h"

namespace quillo::ui {

inline constexpr char kMainWindowTitle[] = "Quillo";

class MainWindow final : public QMainWindow {
  public:
    struct Handlers {
        std::function<void(uint32_t command)> command;
        std::function<void()> activated_from_outside;
        std::function<void()> close;
        // The welcome pane's button.
        std::function<void()> add_account;
        // Closing the window: true when it only hides (to the tray).
        std::function<bool()> hides_on_close;
    };

    MainWindow(const lang::ResourceLibrary& library, const ConnectionStates& states);
    ~MainWindow() override;

    // The window's creation: menu bar 100 (without it nothing more is made), the status bar,
    // then the contact list over the rest, which gets the focus. Returns whether the contact
    // list was made.
    bool Create(ContactListPane& contact_list, Handlers handlers);

    // Null when the library has no menu bar 100.
    platform::CommandMenuBar* CommandBar() const { return menu_bar_.get(); }
    // Null until Create has made it.
    ServiceStatusBar* ServiceBar() const { return status_bar_; }
    void RepaintStatusBar();

    // Back to the front from wherever it is (a later start of the program asks for this).
    void BringToFront();

    // Desktop layout: the welcome pane in place of the contact list, or the list again.
    void ShowWelcome(bool on);
    // Null in the compact layout.
    QWidget* WelcomePane() const { return welcome_; }
    bool ShowsWelcome() const;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* CreateWelcomePane();
    QString SquareTooltip(int32_t service) const;
    void ShowStatusMenu(int32_t service, QPoint position);

    const lang::ResourceLibrary& library_;
    const ConnectionStates& states_;
    Handlers handlers_;
    std::unique_ptr<platform::CommandMenuBar> menu_bar_;
    ServiceStatusBar* status_bar_ = nullptr;  // owned by the window
    QStackedWidget* list_area_ = nullptr;     // desktop: welcome pane | list; owned by the window
    QWidget* welcome_ = nullptr;              // owned by list_area_
    // Another program's window was active since the main window was last active.
    bool outside_active_ = false;
};

}  // namespace quillo::ui
