// A menu bar of the language library as Qt menus. Every item keeps its command number; choosing
// it calls the command handler with that number. The same bar can be shown as a window's QMenuBar
// or as a bottom bar of soft keys (left key at the left edge, right key at the right edge).
//
// Commands arrive from the event loop once the menu has closed, as window commands do, so a
// handler may destroy the bar, its window or its dialog.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "lang/resource_library.h"
#include "platform/qt/deferred_calls.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace quillo::platform {

class CommandMenuBar {
  public:
    using CommandHandler = std::function<void(uint32_t command)>;

    // None when the library has no menu bar of that number.
    static std::unique_ptr<CommandMenuBar> Create(const lang::ResourceLibrary& library,
                                                  uint32_t id);
    ~CommandMenuBar();
    CommandMenuBar(const CommandMenuBar&) = delete;
    CommandMenuBar& operator=(const CommandMenuBar&) = delete;

    uint32_t Id() const { return id_; }
    void SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

    // The bar's buttons, left to right: an action that sends its command, or the action of a
    // popup (its menu() is the popup).
    const std::vector<QAction*>& Buttons() const { return buttons_; }
    // Adds the buttons to a window's menu bar.
    void AddTo(QMenuBar& bar) const;
    // A new soft-key bar showing the buttons, owned by parent.
    QWidget* CreateSoftKeyBar(QWidget* parent) const;

    // The popup found by that number (for example the status menu), or null.
    QMenu* SubMenu(uint32_t id) const;
    // The first item that sends command, or null.
    QAction* FindCommand(uint32_t command) const;

    // Items added at run time; position is clamped to the end. Texts are plain (a '&' is shown).
    QAction* InsertCommand(QMenu& menu, int position, const QString& text, uint32_t command);
    QMenu* InsertSubMenu(QMenu& menu, int position, const QString& text, uint32_t id = 0);
    // Deletes an item: a command, or a submenu given by its action (with everything in it).
    void RemoveItem(QAction* item);
    // Deletes the first item that sends command; false when there is none.
    bool RemoveCommand(uint32_t command);
    // The command an item sends, or the number of the popup it opens (0 for none).
    static uint32_t CommandOf(const QAction& item);
    // The text of an item as the user sees it.
    static QString ItemText(const QAction& item);

    // Sends command to the handler as if its item had been chosen.
    void Send(uint32_t command);

  private:
    explicit CommandMenuBar(uint32_t id);
    // A plain text (a '&' is shown), or a library caption with its mnemonic.
    QAction* NewCommandAction(const QString& text, uint32_t command, bool enabled);
    QAction* NewLibraryAction(const QString& caption, uint32_t command, bool enabled);
    void Fill(QMenu& menu, const lang::MenuItemView& popup, int depth);

    uint32_t id_;
    CommandHandler handler_;
    DeferredCalls deferred_;
    // Parent of every command action. Declared before the popups so that the menus go first and
    // never show a deleted action.
    QObject context_;
    std::vector<std::unique_ptr<QMenu>>
        popups_;  // the buttons' popups; submenus are their children
    std::vector<QAction*> buttons_;
};

}  // namespace quillo::platform
