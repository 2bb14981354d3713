/*
 * Shows the open chats in one window with a chat list, a compose box, a conversation area and a
 * status icon, as a split window on the desktop or a full page in compact layout. The chats are
 * kept in open_chats_ and outlive the dialog, which Show builds and Close destroys. Choosing a
 * chat ends in MakeCurrent, which sets current_ and then refreshes focus, icon and conversation
 * from it. Typed text goes through Send to the manager, and lines come back through DrawNewLines,
 * which appends those not yet drawn. Work that may destroy or hide the widget raising an event is
 * posted through deferred_.
 */
#include "ui/chat/chat_window.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "platform/qt/program_icons.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_layout.h"
#include "ui/chat/chat_line_menu.h"
#include "ui/chat/chat_manager.h"
#include "ui/chat/conversation_renderer.h"
#include "ui/common/status_icons.h"
#include "ui/common/ui_text.h"
#include "ui/common/window_geometry.h"
#include "ui/picker/smile_picker_popup.h"

namespace quillo::ui {

namespace {

// The index is stored because rows and indexes can part. With chats A, B, C, closing A moves C to
// index 0 while its entry stays in the last row, so the rows then hold indexes 1 and 0.
constexpr int kIndexRole = Qt::UserRole;     // a chat list entry's index in the open chats
constexpr int kNameRole = Qt::UserRole + 1;  // the entry's text without its unread count
constexpr QSize kDefaultSize(320, 480);      // without a main window to cover
constexpr QSize kDesktopSize(600, 440);
constexpr int kDesktopListWidth = 150;
constexpr char kGeometryPrefix[] = "ChatWindow";
constexpr char kListWidthKey[] = "ChatListWidth";
constexpr int kHeaderPadding = 4;

// Key_Return is the main key and Key_Enter the one on the keypad; both count.
bool IsReturn(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}
bool IsUpOrDown(const QKeyEvent& key) {
    return key.key() == Qt::Key_Up || key.key() == Qt::Key_Down;
}

}  // namespace

ChatWindow::ChatWindow(ChatManager& manager) : manager_(manager) {}

// Close still calls the manager's host and states. This works because the manager declares them,
// and its chat contacts, before window_, so they are destroyed after it.
ChatWindow::~ChatWindow() { Close(); }

// An existing window is laid out again only if the mode changed since the last layout, as Layout
// also moves the focus. Creation or layout can fail and leave no dialog; BringToFront and Render
// then do nothing.
void ChatWindow::Show() {
    if (!dialog_) {
        Create();
    } else {
        if (laid_out_mode_ != mode_) Layout();
        BringToFront();
    }
    Render();
}

// Builds the dialog and its controls in an order that matters: the desktop pane before the icon
// that sits in it, the chat list entries before the list's signal is connected, and the
// conversation area before the final Layout.
void ChatWindow::Create() {
    ChatHost& host = manager_.Host();
    dialog_ = platform::ResourceDialog::Create(host.Library(), res::kDlgChat);
    if (!dialog_) return;
    platform::ResourceDialog& dialog = *dialog_;
    // Fixed for the life of this dialog: later code reads desktop_ instead of asking for the
    // layout again.
    desktop_ = !platform::IsCompactLayout();
    if (desktop_) {
        // A window of its own beside the main window, where the user last left it.
        if (SettingsAccess* settings = host.WindowSettings()) {
            RestoreWindowGeometry(dialog, *settings, kGeometryPrefix, kDesktopSize);
        } else {
            dialog.resize(kDesktopSize);
        }
    } else if (QWidget* main = host.MainWindow()) {
        // Compact layout: a full-window page over the main window, as large as it is.
        dialog.setParent(main, dialog.windowFlags() | Qt::Dialog);
        // The Qt::Dialog flag keeps the dialog a top-level window although it now has a parent, so
        // the main window's geometry can be taken over as it is.
        dialog.setGeometry(main->geometry());
    } else {
        dialog.resize(kDefaultSize);
    }
    dialog.setWindowTitle(LibraryText(host.Library(), res::kStrTitle));
    dialog.setObjectName(QStringLiteral("chat_window"));

    QWidget& client = *dialog.ClientArea();
    if (!desktop_) {
        client.setAutoFillBackground(true);
        QPalette white = client.palette();
        white.setColor(QPalette::Window, Qt::white);
        client.setPalette(white);
    }
    // The client area's Resize events lead to PlaceControls, which is how the controls follow the
    // window's size.
    client.installEventFilter(this);

    list_ = dialog.ControlAs<QListWidget>(res::kCtlChatList);
    corner_ = dialog.Control(res::kCtlChatCorner);
    compose_ = dialog.ControlAs<QPlainTextEdit>(res::kCtlChatCompose);
    if (desktop_) CreateDesktopParts();
    QWidget& icon_parent = pane_ ? *pane_ : client;
    icon_ = new QLabel(&icon_parent);
    icon_->setObjectName(QStringLiteral("chat_status_icon"));
    icon_->setGeometry(0, 0, kIconStrip, kIconStrip);
    dialog.installEventFilter(this);
    if (compose_) {
        compose_->installEventFilter(this);
        // Every change the user makes is typing; emptying the box after a send is not.
        connect(compose_, &QPlainTextEdit::textChanged, this, [this] {
            const ContactRecord* contact = CurrentContact();
            if (compose_ && contact != nullptr && !compose_->document()->isEmpty())
                manager_.Host().UserTyping(*contact);
        });
    }
    if (list_) {
        list_->installEventFilter(this);
        // open_chats_ survives Close, so a new dialog's list is filled from it, one entry for each
        // index.
        for (int index = 0; index < static_cast<int>(open_chats_.size()); ++index) AddEntry(index);
        // Row changes made by the code itself run with updating_list_ set and are ignored here;
        // the others switch the chat.
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!updating_list_) ShowEntry(row);
        });
    }
    dialog.SetCommandHandler([this](uint32_t command) { RunCommand(command); });
    // Escape acts on its release in the chat list (below); the Back key has no other use.
    dialog.SetEscapeHandler([] {});
    // Close destroys the dialog that is emitting this signal, so it is posted to run after the
    // signal has returned.
    connect(&dialog, &QDialog::rejected, this, [this] { deferred_.Post([this] { Close(); }); });
    AddShortcuts();
    dialog.show();

    // Showing the dialog can already bring Resize events while area_ is still null. PlaceControls
    // tests for that, and the Layout at the end gives the area its place.
    area_ = std::make_unique<MessageArea>(pane_ ? *pane_ : client);
    if (HtmlDisplay* display = area_->Display()) {
        display->viewport()->installEventFilter(this);
        QScrollBar* bar = display->verticalScrollBar();
        // Reaching the top asks for earlier lines. A conversation that fits without scrolling has
        // maximum equal to minimum and always stands at its top, so it is left out.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (value == bar->minimum() && bar->maximum() > bar->minimum())
                deferred_.Post([this] { ShowEarlierKeptLines(); });
        });
    }
    // The new area is empty, so nothing counts as drawn.
    rendered_serial_ = 0;
    rendered_count_ = 0;
    if (picker_) picker_ = std::make_unique<SmilePickerPopup>(dialog, *this);
    Layout();
}

// Moves the list and the compose box out of the dialog's own arrangement: the list becomes the
// splitter's left side, and the pane on the right takes the compose box and the header labels.
void ChatWindow::CreateDesktopParts() {
    QWidget& client = *dialog_->ClientArea();
    splitter_ = new QSplitter(Qt::Horizontal, &client);  // owned by the client area
    splitter_->setObjectName(QStringLiteral("chat_splitter"));
    splitter_->setChildrenCollapsible(false);
    if (corner_) corner_->hide();
    if (list_) splitter_->addWidget(list_);
    pane_ = new QWidget(splitter_);  // owned by the splitter
    pane_->setObjectName(QStringLiteral("chat_pane"));
    splitter_->addWidget(pane_);
    // Extra width goes to the pane, so the list keeps its width when the window grows.
    splitter_->setStretchFactor(1, 1);
    if (compose_) compose_->setParent(pane_);
    header_name_ = new QLabel(pane_);
    header_name_->setObjectName(QStringLiteral("chat_header_name"));
    header_name_->setTextFormat(Qt::PlainText);  // names come from the network
    QFont bold = header_name_->font();
    bold.setBold(true);
    header_name_->setFont(bold);
    header_status_ = new QLabel(pane_);
    header_status_->setObjectName(QStringLiteral("chat_header_status"));
    header_status_->setTextFormat(Qt::PlainText);
    // Dragging the splitter resizes the pane but not the client area, so the pane needs the filter
    // too.
    pane_->installEventFilter(this);
    const SettingsAccess* settings = manager_.Host().WindowSettings();
    const int list_width = settings != nullptr
                               ? StoredNumber(*settings, kListWidthKey, kDesktopListWidth)
                               : kDesktopListWidth;
    // A window 600 wide with a list of 150 leaves 450 for the pane. A stored list width of 700
    // would leave -100, which is raised to 1.
    splitter_->setSizes({list_width, std::max(1, dialog_->width() - list_width)});
}

void ChatWindow::AddShortcuts() {
    struct Key {
        QKeySequence sequence;
        int direction;  // 0: close the chat
    };
    // With Shift held, Qt reports the Tab key as Key_Backtab, hence that name in the backward
    // shortcut.
    const Key keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_W), 0},
    };
    for (const Key& key : keys) {
        auto* shortcut = new QShortcut(key.sequence, dialog_.get());  // owned by the dialog
        // The array is local to this method, so the lambda takes a copy of the number and not a
        // reference to the entry.
        const int direction = key.direction;
        connect(shortcut, &QShortcut::activated, this, [this, direction] {
            if (direction == 0) {
                // Closing the last chat destroys the dialog and with it this shortcut, so the
                // command waits until the signal has returned.
                deferred_.Post([this] { RunCommand(res::kCmdChatClose); });
            } else {
                Step(direction);
            }
        });
    }
}

// Moves by rows, in the order the user sees, and wraps at both ends. The second addition of count
// is needed because % keeps the sign: with 3 rows, going back from row 0 gives -1 % 3 = -1, then
// 2. No current row counts as row 0.
void ChatWindow::Step(int direction) {
    if (!list_ || list_->count() < 2) return;
    const int count = list_->count();
    const int row = std::max(0, list_->currentRow());
    ShowEntry(((row + direction) % count + count) % count);
}

// Needs the live dialog and splitter, so Close calls it before anything is torn down. The compact
// page takes its size from the main window and stores nothing.
void ChatWindow::SaveGeometry() {
    SettingsAccess* settings = manager_.Host().WindowSettings();
    if (!desktop_ || settings == nullptr || !dialog_) return;
    SaveWindowGeometry(*dialog_, *settings, kGeometryPrefix);
    // A list width of 0 is not stored, so the last usable one remains.
    if (splitter_ && !splitter_->sizes().isEmpty() && splitter_->sizes().front() > 0) {
        settings->SetInt(kListWidthKey, splitter_->sizes().front());
    }
}

// Does nothing without a dialog, so repeated calls do no harm. open_chats_ and mode_ are left as
// they are, and the next Show builds its list from them.
void ChatWindow::Close() {
    if (!dialog_) return;
    SaveGeometry();
    // The picker and the area were built on the dialog's widgets and go before it.
    picker_.reset();
    area_.reset();
    // From here on, neither commands nor the dialog's own events reach this object while the
    // dialog is taken down.
    dialog_->SetCommandHandler({});
    dialog_->removeEventFilter(this);
    dialog_.reset();
    current_.reset();
    // Runs after dialog_ and current_ are emptied, so it finds no chat in front and clears the
    // focus in the states.
    UpdateFocus();
    rendered_serial_ = 0;
    rendered_count_ = 0;
}

bool ChatWindow::BringToFront() {
    if (!dialog_) return false;
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    return true;
}

// Chooses the menu bar for the mode, places the controls and sets the focus. It may end with the
// window closed, so callers must not count on dialog_ afterwards.
void ChatWindow::Layout() {
    if (!dialog_) return;
    // The desktop window always shows the chat list beside the compose box.
    const uint32_t bar =
        mode_ == Mode::kList && !desktop_ ? res::kMenuChatList : res::kMenuChatCompose;
    if (!dialog_->SetMenuBar(bar)) {
        Close();
        return;
    }
    laid_out_mode_ = mode_;
    PlaceControls();
    // On the desktop the compose box gets no focus until a chat is chosen, since there is no one
    // to write to.
    if (mode_ == Mode::kList || (desktop_ && !current_)) {
        if (list_) list_->setFocus();
    } else if (compose_) {
        compose_->setFocus();
    }
}

// Runs on each layout and each resize, so it computes positions afresh from the current client
// size. In compact layout the list and the compose box share the top strip, one hidden while the
// other shows, and the left kIconStrip pixels stay free for the icon.
void ChatWindow::PlaceControls() {
    if (!dialog_) return;
    if (desktop_) {
        PlaceDesktopControls();
        return;
    }
    const QWidget& client = *dialog_->ClientArea();
    const int width = client.width();
    const int height = client.height();
    if (mode_ == Mode::kCompose) {
        if (list_) list_->hide();
        if (area_) area_->Move(0, kComposeHeight, width, height - kComposeHeight);
        if (compose_) {
            compose_->setGeometry(kIconStrip, 0, width - kIconStrip, kComposeHeight);
            compose_->show();
        }
    } else {
        if (compose_) compose_->hide();
        const QSize corner = corner_ ? corner_->size() : QSize(0, kComposeHeight);
        if (list_) {
            list_->setGeometry(kIconStrip, 0, width - corner.width() - kIconStrip, corner.height());
            list_->show();
        }
        if (corner_) corner_->move(width - corner.width(), 0);
        // The area starts one pixel above the strip's lower edge and ends one pixel below the
        // client area. With a corner 24 high and a client 300 high it starts at 23, is 278 high
        // and ends at 301.
        if (area_) area_->Move(0, corner.height() - 1, width, height - corner.height() + 2);
    }
    RedrawStatusIcon();
}

void ChatWindow::PlaceDesktopControls() {
    QWidget& client = *dialog_->ClientArea();
    // The splitter is sized first because the pane's width and height, read below, depend on it.
    if (splitter_) splitter_->setGeometry(client.rect());
    if (!pane_) return;
    const int width = pane_->width();
    const int height = pane_->height();
    const QFontMetrics metrics(pane_->font());
    const int line = metrics.height();
    // The header holds two text lines or the icon, whichever is taller, with padding above and
    // below. With a text line of 16 it is at least 32 + 8 = 40 high.
    const int header = std::max(kIconStrip, 2 * line) + 2 * kHeaderPadding;
    const int text_x = kHeaderPadding + kIconStrip + 2 * kHeaderPadding;
    if (icon_) icon_->move(kHeaderPadding, (header - kIconStrip) / 2);
    if (header_name_) {
        header_name_->setGeometry(text_x, kHeaderPadding, width - text_x - kHeaderPadding, line);
    }
    if (header_status_) {
        header_status_->setGeometry(text_x, kHeaderPadding + line, width - text_x - kHeaderPadding,
                                    line);
    }
    const int compose_height = 4 * line + 2 * kHeaderPadding;
    // The area takes what is left between header and compose box, less a gap of 2 pixels. In a
    // very low window the result would be negative, so it stops at 0.
    if (area_) area_->Move(0, header, width, std::max(0, height - header - compose_height - 2));
    if (compose_) {
        compose_->setGeometry(0, height - compose_height, width, compose_height);
        compose_->show();
    }
    if (list_) list_->show();
}

void ChatWindow::RedrawStatusIcon() {
    if (!icon_) return;
    const ContactRecord* contact = CurrentContact();
    icon_->setPixmap(contact != nullptr ? platform::ProgramPixmap(ContactStatusIcon(*contact))
                                        : QPixmap());
    // Keeps the icon above sibling widgets that may cover its place.
    icon_->raise();
    if (desktop_) UpdateHeader();
}

// The title reads name, then service in brackets. The status line starts with the status name and
// gains the contact's own status text and the typing note when there are such, each after a dash.
void ChatWindow::UpdateHeader() {
    const ContactRecord* contact = CurrentContact();
    if (!dialog_ || contact == nullptr) return;
    const bool typing = ShowsTyping(contact->id);
    const QString name = DisplayName(*contact);
    const QString service = ServiceNameText(contact->protocol);
    const QString title = name + QStringLiteral(" (") + service + QLatin1Char(')');
    dialog_->setWindowTitle(title);
    if (header_name_) header_name_->setText(title);
    if (header_status_) {
        QString status = StatusName(manager_.Host().Library(), contact->status);
        if (!contact->status_text.IsEmpty()) {
            status += QStringLiteral(" — ") + platform::ToQString(contact->status_text);
        }
        if (typing) {
            status +=
                QStringLiteral(" — ") + LibraryText(manager_.Host().Library(), res::kStrTyping);
        }
        header_status_->setText(status);
    }
}

// Null while no chat is chosen or when the manager does not know the contact. The record belongs
// to the manager, so copy it before a call that may change the chats, as Send does.
const ContactRecord* ChatWindow::CurrentContact() const {
    return current_ ? manager_.FindChatContact(*current_) : nullptr;
}

// Gives the position in open_chats_, which is not the list row; RowOfIndex turns one into the
// other.
std::optional<int> ChatWindow::IndexOf(StrView8 id) const {
    for (size_t i = 0; i < open_chats_.size(); ++i) {
        if (id.Equals(open_chats_[i])) return static_cast<int>(i);
    }
    return std::nullopt;
}

// An id already open is not added twice. This works without a window too: AddEntry then returns at
// once, and Create adds the entry later.
void ChatWindow::AddOpenChat(StrView8 id) {
    if (IndexOf(id)) return;
    open_chats_.emplace_back(id.Sv());
    AddEntry(static_cast<int>(open_chats_.size()) - 1);
}

void ChatWindow::AddEntry(int index) {
    if (!list_) return;
    const ContactRecord* contact =
        manager_.FindChatContact(open_chats_[static_cast<size_t>(index)]);
    // A contact the manager does not know is listed by its id.
    const QString text = contact != nullptr ? DisplayName(*contact)
                                            : FromUtf8(open_chats_[static_cast<size_t>(index)]);
    auto* entry = new QListWidgetItem(text);
    entry->setData(kIndexRole, index);
    entry->setData(kNameRole, text);
    // Adding an entry can change the list's current row, and that must not switch the chat.
    updating_list_ = true;
    list_->addItem(entry);
    updating_list_ = false;
    ShowEntryText(index);
}

// Builds the text anew from the stored name each time, so counts do not pile up: "Ann" with 3
// unread becomes "Ann (3)" in bold, and plain "Ann" again at 0.
void ChatWindow::ShowEntryText(int index) {
    const int row = RowOfIndex(index);
    QListWidgetItem* entry = (row >= 0 && list_) ? list_->item(row) : nullptr;
    if (entry == nullptr || index < 0 || index >= static_cast<int>(open_chats_.size())) return;
    const std::string& id = open_chats_[static_cast<size_t>(index)];
    const int unread = UnreadCount(id);
    const QString name = entry->data(kNameRole).toString();
    QString text = unread > 0 ? name + QStringLiteral(" (%1)").arg(unread) : name;
    if (ShowsTyping(id)) {
        text += QLatin1Char(' ') + LibraryText(manager_.Host().Library(), res::kStrTyping);
    }
    entry->setText(text);
    QFont font = entry->font();
    font.setBold(unread > 0);
    entry->setFont(font);
}

bool ChatWindow::ShowsTyping(StrView8 id) const {
    const ContactRecord* contact = manager_.FindChatContact(id);
    return contact != nullptr &&
           manager_.States().Typing(contact->protocol, id) == kChatStateComposing;
}

// The contact is looked up by id alone, so a change reported for another service's contact with
// the same id is dropped here.
void ChatWindow::StateChanged(int32_t service, StrView8 id) {
    const ContactRecord* contact = manager_.FindChatContact(id);
    if (contact == nullptr || contact->protocol != service) return;
    if (const std::optional<int> index = IndexOf(id)) ShowEntryText(*index);
    if (desktop_ && current_ && id.Equals(*current_)) UpdateHeader();
}

bool ChatWindow::InFront(const std::string& id) const {
    return dialog_ && current_ && *current_ == id && dialog_->isActiveWindow();
}

int ChatWindow::UnreadCount(StrView8 id) const {
    const ContactRecord* contact = manager_.FindChatContact(id);
    return contact != nullptr ? manager_.States().Unread(contact->protocol, id) : 0;
}

// With a window open, the way it was built decides; without one, the layout it would be built for
// now.
bool ChatWindow::ShowsUnread() const { return dialog_ ? desktop_ : !platform::IsCompactLayout(); }

// A chat has the focus only while it is current and the window is active. Call this after a change
// to current_, dialog_ or the window's activation, or the states keep the old chat as focused.
void ChatWindow::UpdateFocus() {
    ConversationStates& states = manager_.States();
    const ContactRecord* contact = CurrentContact();
    if (contact != nullptr && dialog_ && dialog_->isActiveWindow()) {
        states.SetFocused(contact->protocol, contact->id);
    } else {
        states.ClearFocus();
    }
}

// Returns -1 when there is no list or no entry with that index.
int ChatWindow::RowOfIndex(int index) const {
    if (!list_) return -1;
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(kIndexRole).toInt() == index) return row;
    }
    return -1;
}

// Selects without switching: the guard keeps the row change from calling ShowEntry, which itself
// calls this.
void ChatWindow::SelectEntryOf(int index) {
    if (!list_) return;
    updating_list_ = true;
    list_->setCurrentRow(RowOfIndex(index));
    updating_list_ = false;
}

void ChatWindow::SwitchTo(StrView8 id) {
    AddOpenChat(id);
    // AddOpenChat has just made sure that the id has an index, so the optional holds a value.
    SelectEntryOf(*IndexOf(id));
    MakeCurrent(std::string(id.Sv()));
}

// The way from a list row to a chat. A row outside the list, such as the -1 Qt reports when no
// entry is current, has no item and is ignored.
void ChatWindow::ShowEntry(int row) {
    const QListWidgetItem* entry = list_ ? list_->item(row) : nullptr;
    if (entry == nullptr) return;
    const int index = entry->data(kIndexRole).toInt();
    if (index < 0 || index >= static_cast<int>(open_chats_.size())) return;
    SelectEntryOf(index);
    MakeCurrent(open_chats_[static_cast<size_t>(index)]);
}

// current_ is set first because the three steps at the end read it. Asking for the conversation
// makes an empty one if needed; without it DrawNewLines would return early and leave the previous
// chat on screen.
void ChatWindow::MakeCurrent(const std::string& id) {
    current_ = id;
    manager_.ConversationOf(id);
    UpdateFocus();
    RedrawStatusIcon();
    Render();
}

void ChatWindow::Render() {
    if (DrawNewLines()) RefreshDisplay();
}

// Draws the new lines at once but refreshes the display once for a burst: ten messages arriving
// before the posted call runs cause ten draws and one refresh.
void ChatWindow::RenderArrivals() {
    if (!DrawNewLines() || refresh_queued_) return;
    refresh_queued_ = true;
    deferred_.Post([this] {
        refresh_queued_ = false;
        RefreshDisplay();
    });
}

// Several changes before the posted call runs lead to one Render.
void ChatWindow::RenderChangedLines() {
    if (redraw_queued_) return;
    redraw_queued_ = true;
    deferred_.Post([this] {
        redraw_queued_ = false;
        Render();
    });
}

// Appends when the same conversation is on screen: with 5 lines drawn and 7 present, it draws
// those at 5 and 6. A different serial, or fewer lines than were drawn, clears the view and starts
// at 0. True means there is a conversation to show, even if no line was new.
bool ChatWindow::DrawNewLines() {
    if (!area_ || !area_->Display() || !current_) return false;
    const Conversation* conversation = manager_.FindConversation(*current_);
    if (conversation == nullptr) return false;
    HtmlMessageView& view = area_->View();
    size_t from = 0;
    if (conversation->serial == rendered_serial_ && rendered_count_ <= conversation->lines.size()) {
        from = rendered_count_;  // the start is on screen already
    } else {
        view.clear(true);
    }
    for (size_t i = from; i < conversation->lines.size(); ++i) {
        RenderLine(view, conversation->lines[i], false);
    }
    rendered_serial_ = conversation->serial;
    rendered_count_ = conversation->lines.size();
    return true;
}

void ChatWindow::RefreshDisplay() {
    if (area_ && area_->Display()) area_->View().refresh();
}

void ChatWindow::ShowEarlierKeptLines() {
    HtmlDisplay* display = area_ ? area_->Display() : nullptr;
    if (display == nullptr) return;
    QScrollBar* bar = display->verticalScrollBar();
    // Lines added at the top push the old ones down, so the distance from the bottom is kept. At
    // the top of a range of 1000 it is 1000; if the range grows to 1600, the bar is set to 600 and
    // the same lines stay in view.
    const int from_bottom = bar->maximum() - bar->value();
    if (!manager_.ShowEarlierKeptLines()) return;
    rendered_serial_ = 0;  // lines came in at the start: draw it all again
    Render();
    bar->setValue(bar->maximum() - from_bottom);
}

// Takes a list row, not an index. The entry goes first, then the conversation, then the place in
// open_chats_, and another chat becomes current or, after the last one, the window closes.
void ChatWindow::CloseChatAt(int row) {
    QListWidgetItem* entry = list_ ? list_->item(row) : nullptr;
    if (entry == nullptr) return;
    const int index = entry->data(kIndexRole).toInt();
    updating_list_ = true;
    // Deleting an item takes it out of its list. That can move the current row, which must not
    // switch the chat while entries and indexes are out of step.
    delete entry;
    updating_list_ = false;
    if (index < 0 || index >= static_cast<int>(open_chats_.size())) return;
    manager_.CloseConversation(open_chats_[static_cast<size_t>(index)]);

    const int last = static_cast<int>(open_chats_.size()) - 1;
    if (last == 0) {
        open_chats_.clear();
        updating_list_ = true;
        list_->clear();
        updating_list_ = false;
        Close();
        return;
    }
    // Filling the gap with the last chat means one entry to renumber instead of all those after
    // it. Closing index 0 of A, B, C leaves C, B and shows C; closing C, the last index, leaves A,
    // B and shows A.
    if (index != last) {
        // The last chat takes the freed place, and its entry the freed index.
        open_chats_[static_cast<size_t>(index)] = std::move(open_chats_.back());
        // The moved chat's entry still carries its old index and is found by it.
        const int moved_row = RowOfIndex(last);
        if (moved_row >= 0) list_->item(moved_row)->setData(kIndexRole, index);
        open_chats_.pop_back();
        SwitchTo(open_chats_[static_cast<size_t>(index)]);
    } else {
        open_chats_.pop_back();
        SwitchTo(open_chats_.front());
    }
}

// With a window the entry has to go as well, so CloseChatAt does the work. An id that is not among
// the open chats still has its conversation closed in the manager.
void ChatWindow::CloseChatOf(StrView8 id) {
    const std::optional<int> index = IndexOf(id);
    if (index && dialog_) {
        const int row = RowOfIndex(*index);
        if (row >= 0) {
            CloseChatAt(row);
            return;
        }
    }
    // Without a window there are no list entries to keep in step with the indexes.
    if (index) open_chats_.erase(open_chats_.begin() + *index);
    manager_.CloseConversation(id);
}

void ChatWindow::insertText(StrView16 text) {
    if (!compose_) return;
    QTextCursor cursor = compose_->textCursor();
    // Inserting through the cursor replaces a selection, if there is one. The length is passed
    // along, so the text needs no terminator.
    cursor.insertText(QString::fromUtf16(text.Data(), text.Length()));
    compose_->setTextCursor(cursor);
    compose_->setFocus();
}

void ChatWindow::RunCommand(uint32_t command) {
    switch (command) {
        case res::kCmdHistory:
            manager_.Host().OpenConversationHistory();
            break;
        case res::kCmdChatListMode:
            mode_ = Mode::kList;
            Layout();
            if (desktop_ && list_) list_->setFocus();
            break;
        case res::kCmdChatSend:
            Send();
            break;
        case res::kCmdChatClose:
            // With no current row this passes -1, for which CloseChatAt finds no entry and
            // returns.
            if (list_) CloseChatAt(list_->currentRow());
            break;
        case res::kCmdChatCloseWindow:
            Close();
            break;
        case res::kCmdChatSmileys:
            ShowPicker();
            break;
        default:
            break;
    }
}

// The text stays in the compose box unless the manager took the message, so the user can try
// again.
void ChatWindow::Send() {
    const ContactRecord* current = CurrentContact();
    if (current == nullptr || !compose_) return;
    ChatHost& host = manager_.Host();
    if (current->protocol == kMsn && host.OwnStatus(kMsn) == kStatusInvisible) {
        host.ShowMessage(res::kStrInvisibleCannotSend, platform::MessageIcon::kStop);
        return;
    }
    const QString text = compose_->toPlainText().left(kMaxComposeChars);
    if (text.isEmpty()) return;
    const ContactRecord contact = *current;  // a message box may change the chats meanwhile
    if (!manager_.SendMessage(contact, text)) return;
    // A message box shown during the sending may have let the window close, so compose_ is tested
    // again.
    if (compose_) compose_->clear();
    Render();
}

void ChatWindow::ShowPicker() {
    const ContactRecord* contact = CurrentContact();
    if (!dialog_ || contact == nullptr || !IsValidService(contact->protocol)) return;
    // Made on first use and kept until Close.
    if (!picker_) picker_ = std::make_unique<SmilePickerPopup>(*dialog_, *this);
    picker_->show(contact->protocol);
}

void ChatWindow::ScrollPage(int direction) {
    if (area_ && area_->Display()) area_->View().scrollPage(direction);
}

// Sorts events by the widget they were sent to; returning true keeps an event from that widget.
bool ChatWindow::eventFilter(QObject* watched, QEvent* event) {
    // Close empties dialog_ before the dialog is destroyed, so events its widgets raise on the way
    // out stop here.
    if (!dialog_) return false;
    if (watched == compose_.data()) return ComposeKey(*event);
    if (watched == list_.data()) return ListKey(*event);
    // Mouse and tooltip events go to the display's viewport, not to the display itself, so that is
    // the object compared.
    if (area_ && area_->Display() && watched == area_->Display()->viewport())
        return ConversationEvent(*event);
    if (watched == dialog_->ClientArea() || (pane_ && watched == pane_.data())) {
        if (event->type() == QEvent::Resize) PlaceControls();
        return false;
    }
    if (watched == dialog_.get()) {
        // The chat in front is read while the window has the focus.
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            UpdateFocus();
        // Up and Down that nothing else took are swallowed.
        return event->type() == QEvent::KeyRelease && IsUpOrDown(*static_cast<QKeyEvent*>(event));
    }
    return false;
}

bool ChatWindow::ComposeKey(QEvent& event) {
    if (event.type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        // Shift+Return still breaks the line.
        if (IsReturn(key) && !(key.modifiers() & Qt::ShiftModifier) &&
            manager_.Host().SendByEnter()) {
            // The key is swallowed so that it adds no line break, and sending waits until the key
            // event is over.
            deferred_.Post([this] { Send(); });
            return true;
        }
        return false;
    }
    if (event.type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.key() == Qt::Key_Up) ScrollPage(1);
        if (key.key() == Qt::Key_Down) ScrollPage(-1);
    }
    return false;
}

bool ChatWindow::ListKey(QEvent& event) {
    if (event.type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (IsReturn(key)) {
            mode_ = Mode::kCompose;
            // In compact layout this hides the list, which is still handling the key, so the
            // layout is posted.
            deferred_.Post([this] { Layout(); });
            return true;
        }
        // The selection stays where it is: the keys scroll the conversation on their release.
        return IsUpOrDown(key);
    }
    if (event.type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.key() == Qt::Key_Escape && mode_ == Mode::kList) {
            deferred_.Post([this] { Close(); });
        } else if (key.key() == Qt::Key_Up) {
            ScrollPage(1);
        } else if (key.key() == Qt::Key_Down) {
            ScrollPage(-1);
        }
        // Key releases in the list stop here, whether or not they did something.
        return true;
    }
    return false;
}

// A differing serial means that the text on screen is not drawn from these lines, so no line can
// be named. The pointer leads into the conversation and must not be kept past a change to it.
const ConversationLine* ChatWindow::LineAt(QPoint position) const {
    const HtmlDisplay* display = area_ ? area_->Display() : nullptr;
    if (display == nullptr || !current_) return nullptr;
    const Conversation* conversation = manager_.FindConversation(*current_);
    if (conversation == nullptr || conversation->serial != rendered_serial_) return nullptr;
    return LineAtPoint(*display, conversation->lines, rendered_count_, position);
}

std::unique_ptr<QMenu> ChatWindow::ContextMenuAt(QPoint position) {
    HtmlDisplay* display = area_ ? area_->Display() : nullptr;
    if (display == nullptr) return nullptr;
    const ConversationLine* line = LineAt(position);
    // The line is named by its numbers: the conversation may change while the menu is open.
    const std::string id = current_.value_or(std::string());
    // Zero stands for no number, both when the point is on no line and when the line has none.
    const uint32_t local_id = line != nullptr ? line->local_id : 0;
    const int64_t outbox_id = line != nullptr ? line->outbox_id : 0;
    return MakeConversationMenu(*display, position, line, manager_.Host().Library(),
                                [this, id, local_id, outbox_id](uint32_t command) {
                                    if (command == res::kCmdCancelQueued)
                                        manager_.CancelQueued(id, outbox_id);
                                    else if (command == res::kCmdSendAgain)
                                        manager_.SendAgain(id, local_id, outbox_id);
                                });
}

bool ChatWindow::ConversationEvent(QEvent& event) {
    if (event.type() == QEvent::ContextMenu) {
        const auto& request = static_cast<const QContextMenuEvent&>(event);
        std::unique_ptr<QMenu> menu = ContextMenuAt(request.pos());
        if (!menu) return true;
        // The display owns the menu as well: when the window closes meanwhile, it deletes it.
        const QPointer<QMenu> open(menu.get());
        menu->exec(request.globalPos());
        // If the display deleted the menu while it was open, the QPointer is null, and the
        // unique_ptr must let go or it would delete the menu a second time.
        if (!open) (void)menu.release();
        return true;
    }
    if (event.type() == QEvent::ToolTip) {
        const auto& help = static_cast<const QHelpEvent&>(event);
        const ConversationLine* line = LineAt(help.pos());
        // Only the user's own queued lines have a tooltip, which shows their delivery note.
        if (line != nullptr && line->kind == LineKind::kOwn &&
            line->delivery == Delivery::kQueued) {
            QToolTip::showText(help.globalPos(), line->delivery_note, area_->Display()->viewport());
            return true;
        }
        QToolTip::hideText();  // one shown over a queued line goes with the pointer
        return false;
    }
    return false;
}

}  // namespace quillo::ui
