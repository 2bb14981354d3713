// The main window "Quillo": menu bar 100 of the language library, the contact list above the
// status bar with the service icons. Commands of the menu bar go to the command handler; the
// window tells its owner when it is activated from another program and when
// the user closes it.
#pragma once

#include <QMainWindow>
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

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    const lang::ResourceLibrary& library_;
    const ConnectionStates& states_;
    Handlers handlers_;
    std::unique_ptr<platform::CommandMenuBar> menu_bar_;
    ServiceStatusBar* status_bar_ = nullptr;  // owned by the window
    // Another program's window was active since the main window was last active.
    bool outside_active_ = false;
};

}  // namespace quillo::ui
