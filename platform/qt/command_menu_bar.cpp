/*
 * Builds Qt menus and soft keys from a menu bar in the resource library and sends their commands
 * to one handler. Create makes the buttons and Fill walks down the popups; AddTo and
 * CreateSoftKeyBar then show the same actions in a menu bar or a row of tool buttons. Items carry
 * their numbers as dynamic properties, which the lookups search. Command actions belong to
 * context_, top-level popups to popups_ and submenus to their parent menu, and removal has to tell
 * these apart.
 */
#include "platform/qt/command_menu_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "lang/table_check.h"
#include "platform/qt/qt_text.h"

namespace quillo::platform {

namespace {

constexpr char kCommandProperty[] = "quilloCommand";
constexpr char kPopupProperty[] = "quilloPopup";
constexpr char kSoftKeyProperty[] = "quilloSoftKey";

// Null for a position out of range. insertAction takes a null "before" as "append", so such a
// position adds at the end.
QAction* ActionAt(QMenu& menu, int position) {
    const QList<QAction*> actions = menu.actions();
    return (position >= 0 && position < actions.size()) ? actions[position] : nullptr;
}

// Searches depth first, starting with the menu itself. A menu without the property reads as 0,
// which is why SubMenu turns id 0 away.
QMenu* FindPopupIn(QMenu& menu, uint32_t id) {
    if (menu.property(kPopupProperty).toUInt() == id) return &menu;
    for (QAction* action : menu.actions()) {
        if (action->menu() == nullptr) continue;
        if (QMenu* found = FindPopupIn(*action->menu(), id)) return found;
    }
    return nullptr;
}

QToolButton* NewSoftKey(QWidget& bar, QAction* action, const char* name) {
    auto* key = new QToolButton(&bar);  // owned by the bar
    key->setObjectName(QLatin1String(name));
    // The button takes its text and enabled state from the action and follows later changes to it.
    key->setDefaultAction(action);
    key->setPopupMode(QToolButton::InstantPopup);
    key->setToolButtonStyle(Qt::ToolButtonTextOnly);
    key->setAutoRaise(true);
    return key;
}

}  // namespace

CommandMenuBar::CommandMenuBar(uint32_t id) : id_(id) {}

CommandMenuBar::~CommandMenuBar() = default;

// Returns null when the library has no bar with this id. A popup button is represented by the
// menuAction of its QMenu, any other by a command action, so buttons_ can hold both kinds in their
// order.
std::unique_ptr<CommandMenuBar> CommandMenuBar::Create(const lang::ResourceLibrary& library,
                                                       uint32_t id) {
    const std::optional<lang::MenuBarView> view = library.MenuBar(id);
    if (!view) return nullptr;
    std::unique_ptr<CommandMenuBar> bar(new CommandMenuBar(id));
    for (int32_t i = 0; i < view->ButtonCount(); ++i) {
        const lang::MenuItemView button = *view->Button(i);
        if (button.IsSeparator()) continue;
        const QString text = ToQString(button.Caption());
        QAction* action = nullptr;
        if (button.IsPopup()) {
            auto popup = std::make_unique<QMenu>(text);
            popup->setProperty(kPopupProperty, button.Command());
            bar->Fill(*popup, button, 1);
            // This action belongs to the QMenu. Moving the unique_ptr into popups_ does not move
            // the menu, so the pointer stays valid.
            action = popup->menuAction();
            action->setEnabled(!button.IsGrayed());
            bar->popups_.push_back(std::move(popup));
        } else {
            action = bar->NewLibraryAction(text, button.Command(), !button.IsGrayed());
        }
        // CreateSoftKeyBar reads this back to choose the button's side.
        action->setProperty(kSoftKeyProperty, static_cast<int>(button.Placement()));
        bar->buttons_.push_back(action);
    }
    return bar;
}

// depth is the level of the menu being filled, starting at 1. A submenu found at kMaxMenuDepth is
// still added but stays empty.
void CommandMenuBar::Fill(QMenu& menu, const lang::MenuItemView& popup, int depth) {
    for (int32_t i = 0; i < popup.ItemCount(); ++i) {
        const lang::MenuItemView item = *popup.Item(i);
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (item.IsPopup()) {
            QMenu* sub = menu.addMenu(ToQString(item.Caption()));
            sub->setProperty(kPopupProperty, item.Command());
            sub->menuAction()->setEnabled(!item.IsGrayed());
            // The table check bounds the depth; this keeps the walk finite whatever it is given.
            if (depth < lang::kMaxMenuDepth) Fill(*sub, item, depth + 1);
        } else {
            menu.addAction(
                NewLibraryAction(ToQString(item.Caption()), item.Command(), !item.IsGrayed()));
        }
    }
}

// For text that is to appear as given. Captions from the library go straight to NewLibraryAction,
// where Qt reads an '&' as a mnemonic mark.
QAction* CommandMenuBar::NewCommandAction(const QString& text, uint32_t command, bool enabled) {
    return NewLibraryAction(EscapeMnemonics(text), command, enabled);
}

QAction* CommandMenuBar::NewLibraryAction(const QString& caption, uint32_t command, bool enabled) {
    auto* action = new QAction(caption, &context_);  // owned by context_
    action->setProperty(kCommandProperty, command);
    action->setEnabled(enabled);
    // With context_ as the receiver, the connection ends when context_ is destroyed, so a later
    // trigger cannot use this object.
    QObject::connect(action, &QAction::triggered, &context_, [this, command] { Send(command); });
    return action;
}

// The menu bar does not own these actions; Qt takes them out of it when they are destroyed.
void CommandMenuBar::AddTo(QMenuBar& bar) const {
    for (QAction* button : buttons_) bar.addAction(button);
}

// The first button marked left and the first marked right get the edges. The others go to the
// middle in their order, including a second one marked left or right.
QWidget* CommandMenuBar::CreateSoftKeyBar(QWidget* parent) const {
    auto* bar = new QWidget(parent);  // owned by parent
    bar->setObjectName(QStringLiteral("softkeys"));
    auto* row = new QHBoxLayout(bar);  // owned by bar
    row->setContentsMargins(2, 2, 2, 2);
    QAction* left = nullptr;
    QAction* right = nullptr;
    std::vector<QAction*> middle;
    for (QAction* button : buttons_) {
        const auto key = static_cast<lang::SoftKey>(button->property(kSoftKeyProperty).toInt());
        if (key == lang::SoftKey::kLeft && left == nullptr) {
            left = button;
        } else if (key == lang::SoftKey::kRight && right == nullptr) {
            right = button;
        } else {
            middle.push_back(button);
        }
    }
    if (left != nullptr) row->addWidget(NewSoftKey(*bar, left, "softkey_left"));
    row->addStretch(1);
    for (QAction* button : middle) row->addWidget(NewSoftKey(*bar, button, "softkey_middle"));
    // The second stretch centres the middle group. With no middle buttons, the one above already
    // pushes left and right apart.
    if (!middle.empty()) row->addStretch(1);
    if (right != nullptr) row->addWidget(NewSoftKey(*bar, right, "softkey_right"));
    return bar;
}

QMenu* CommandMenuBar::SubMenu(uint32_t id) const {
    if (id == 0) return nullptr;
    for (const std::unique_ptr<QMenu>& popup : popups_) {
        if (QMenu* found = FindPopupIn(*popup, id)) return found;
    }
    return nullptr;
}

// Searches the children of context_ and not the menus, so a command is found wherever it is shown,
// while popups are never returned.
QAction* CommandMenuBar::FindCommand(uint32_t command) const {
    for (QAction* action : context_.findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (action->property(kCommandProperty).toUInt() == command) return action;
    }
    return nullptr;
}

// In a menu of three items, position 2 inserts before the third, while 3 or -1 appends.
QAction* CommandMenuBar::InsertCommand(QMenu& menu, int position, const QString& text,
                                       uint32_t command) {
    QAction* action = NewCommandAction(text, command, true);
    menu.insertAction(ActionAt(menu, position), action);
    return action;
}

QMenu* CommandMenuBar::InsertSubMenu(QMenu& menu, int position, const QString& text, uint32_t id) {
    // Looked up before addMenu adds an item; afterwards, a position equal to the old count would
    // find the new submenu itself.
    QAction* before = ActionAt(menu, position);
    QMenu* sub = menu.addMenu(EscapeMnemonics(text));  // owned by menu
    sub->setProperty(kPopupProperty, id);
    if (before != nullptr) {
        // addMenu has put the entry at the end, so it is moved. Only the action changes place; the
        // submenu keeps its parent.
        menu.removeAction(sub->menuAction());
        menu.insertAction(before, sub->menuAction());
    }
    return sub;
}

void CommandMenuBar::RemoveItem(QAction* item) {
    if (item == nullptr) return;
    // Top-level popups are owned by popups_ and have no parent menu, so they are left alone here.
    if (QMenu* sub = item->menu()) {
        // Only submenus inside the bar's menus are deleted, with the commands they hold.
        if (qobject_cast<QMenu*>(sub->parent()) == nullptr) return;
        // Commands belong to context_, so deleting just the submenu would leave them behind for
        // FindCommand to return. actions() gives a list of its own, which removals do not disturb.
        for (QAction* inner : sub->actions()) RemoveItem(inner);
        // The menu's own action, which is item, is destroyed with it and must not be used after
        // this.
        std::unique_ptr<QMenu>(sub).reset();
        return;
    }
    // Separators and actions from elsewhere have another parent and are left to it. Destroying an
    // action also takes it out of the menus that show it.
    if (item->parent() == &context_) std::unique_ptr<QAction>(item).reset();
}

bool CommandMenuBar::RemoveCommand(uint32_t command) {
    QAction* action = FindCommand(command);
    if (action == nullptr) return false;
    RemoveItem(action);
    return true;
}

// A submenu gives its popup id and a command its number; an item without either property, such as
// a separator, gives 0.
uint32_t CommandMenuBar::CommandOf(const QAction& item) {
    if (item.menu() != nullptr) return item.menu()->property(kPopupProperty).toUInt();
    return item.property(kCommandProperty).toUInt();
}

QString CommandMenuBar::ItemText(const QAction& item) { return StripMnemonics(item.text()); }

// handler_ is read when the posted call runs, not when the item is triggered, so the handler set
// at that moment gets the command. With none set, the command is dropped.
void CommandMenuBar::Send(uint32_t command) {
    deferred_.Post([this, command] {
        const CommandHandler handler = handler_;  // the handler may replace or destroy the bar
        if (handler) handler(command);
    });
}

}  // namespace quillo::platform
