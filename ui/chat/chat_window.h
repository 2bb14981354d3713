// The chat window: one dialog (145 of the language library) showing one conversation at a time,
// with the compose box in compose mode and the list of open chats in list mode. The open chats
// and the conversations outlive the dialog; it is made when needed and goes when closed.
//
// In the compact layout the dialog covers the main window and shows either the compose box or
// the chat list; in the desktop layout it is a window of its own, titled with the contact's name
// and service, with the chat list at the side (each entry with its unread count), a header with
// the contact's status, the conversation and the compose box, and keys to move between chats.
//
// A conversation is drawn in full only when it comes on screen; after that each new line is
// appended on its own, so a long conversation costs no more per line than a short one.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/contact_record.h"
#include "core/text/str.h"
#include "platform/qt/deferred_calls.h"
#include "platform/qt/resource_dialog.h"
#include "presentation/smile_picker.h"
#include "ui/chat/conversation.h"
#include "ui/html_view/message_area.h"

namespace quillo::ui {

class ChatManager;
class SmilePickerPopup;

class ChatWindow final : public QObject, public TextInsertTarget {
  public:
    enum class Mode { kList = 0, kCompose = 1 };

    static constexpr int kComposeHeight = 40;
    static constexpr int kIconStrip = 16;
    // At most this many characters of the compose box are sent.
    static constexpr int kMaxComposeChars = 1022;

    explicit ChatWindow(ChatManager& manager);
    ~ChatWindow() override;

    // Makes the dialog when there is none (or brings it forward, laid out for the mode), then
    // draws the current conversation.
    void Show();
    // Destroys the dialog; the open chats and every conversation stay.
    void Close();
    bool Exists() const { return dialog_ != nullptr; }
    bool BringToFront();

    Mode CurrentMode() const { return mode_; }
    // Takes effect at the next layout.
    void SetMode(Mode mode) { mode_ = mode; }
    void Layout();

    // Opens the id's chat when it is not open and makes it current.
    void SwitchTo(StrView8 id);
    // Appends the id to the open chats (with its list entry) when it is not there.
    void AddOpenChat(StrView8 id);
    // Makes the chat of a list entry current (its selection).
    void ShowEntry(int row);
    void CloseChatAt(int row);
    void CloseChatOf(StrView8 id);

    // Whether the id's chat is in front: current in the active window.
    bool InFront(const std::string& id) const;
    // The chat's unread messages, as the manager's conversation states count them.
    int UnreadCount(StrView8 id) const;
    // Whether the layout in effect shows unread marks (the compact one does not).
    bool ShowsUnread() const;
    // Whether the dialog is a window of its own (desktop layout).
    bool IsDesktop() const { return desktop_; }
    // Desktop layout: the next (+1) or previous (-1) chat of the list becomes current.
    void Step(int direction);

    // The chat's unread count changed or its contact started or stopped typing: its list entry
    // and, when it is the current chat, the header show it.
    void StateChanged(int32_t service, StrView8 id);
    // Whether the list entry and header of the chat show the contact typing.
    bool ShowsTyping(StrView8 id) const;

    // Draws what the current conversation has gained since it was last drawn.
    void Render();
    // The same for lines that arrive one by one: the document takes them now, the display once
    // per turn of the event loop, so that a flood of messages costs one repaint per turn.
    void RenderArrivals();
    // A line already drawn changed (its delivery): the conversation is drawn again once, at the
    // end of this event loop turn, however many of its lines change meanwhile.
    void RenderChangedLines();
    // At the top of the conversation: the kept lines before it come in above, and what was on
    // screen stays where it was.
    void ShowEarlierKeptLines();
    void RedrawStatusIcon();

    // The picker's target: replaces the compose box's selection.
    void insertText(StrView16 text) override;

    // Menu commands: 40066 list mode, 40074 send, 40154 close the chat, 40155 close the window,
    // 40166 the emoticon picker.
    void RunCommand(uint32_t command);
    // Command 40074 and Return with "SendByEnter".
    void Send();

    const std::vector<std::string>& OpenChats() const { return open_chats_; }
    // The id of the conversation shown, if any.
    const std::optional<std::string>& CurrentId() const { return current_; }
    const ContactRecord* CurrentContact() const;

    // The dialog and its parts while the dialog exists, else null.
    platform::ResourceDialog* Dialog() const { return dialog_.get(); }
    QListWidget* ChatList() const { return list_.data(); }
    QPlainTextEdit* ComposeBox() const { return compose_.data(); }
    MessageArea* Area() const { return area_.get(); }
    QLabel* StatusIcon() const { return icon_.data(); }
    // Desktop layout: the header's two lines (name and service, status and status text).
    QLabel* HeaderName() const { return header_name_.data(); }
    QLabel* HeaderStatus() const { return header_status_.data(); }
    SmilePickerPopup* Picker() const { return picker_.get(); }

    // The conversation line the display shows at that point of its viewport; null when none
    // (or the display has not drawn the conversation's latest change yet).
    const ConversationLine* LineAt(QPoint position) const;
    // The conversation's menu at that point: the display's items, and cancel or send again
    // for one of the user's queued or failed lines there. Null without a display.
    std::unique_ptr<QMenu> ContextMenuAt(QPoint position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Adds the lines the current conversation gained to the document; false when no message area
    // shows a conversation.
    bool DrawNewLines();
    void RefreshDisplay();

    void Create();
    void CreateDesktopParts();
    void AddShortcuts();
    void PlaceControls();
    void PlaceDesktopControls();
    void UpdateHeader();
    void ShowEntryText(int index);
    // Tells the conversation states which chat is in front and focused, if any.
    void UpdateFocus();
    void SaveGeometry();
    void AddEntry(int index);
    int RowOfIndex(int index) const;
    void SelectEntryOf(int index);
    void MakeCurrent(const std::string& id);
    std::optional<int> IndexOf(StrView8 id) const;
    void ShowPicker();
    void ScrollPage(int direction);
    bool ComposeKey(QEvent& event);
    bool ListKey(QEvent& event);
    // The conversation's viewport: its menu and the tooltip of a queued line.
    bool ConversationEvent(QEvent& event);

    ChatManager& manager_;
    Mode mode_ = Mode::kCompose;
    Mode laid_out_mode_ = Mode::kCompose;  // the mode of the dialog's last layout
    std::vector<std::string> open_chats_;
    std::optional<std::string> current_;

    std::unique_ptr<platform::ResourceDialog> dialog_;
    QPointer<QListWidget> list_;
    QPointer<QWidget> corner_;
    QPointer<QPlainTextEdit> compose_;
    QPointer<QLabel> icon_;
    bool desktop_ = false;          // the layout the dialog was made in
    QPointer<QSplitter> splitter_;  // desktop: chat list | pane
    QPointer<QWidget> pane_;        // desktop: header, conversation, compose box
    QPointer<QLabel> header_name_;
    QPointer<QLabel> header_status_;
    std::unique_ptr<MessageArea> area_;
    std::unique_ptr<SmilePickerPopup> picker_;

    // What the message area shows: the first rendered_count_ lines of the conversation with
    // this serial (0: nothing known).
    uint64_t rendered_serial_ = 0;
    size_t rendered_count_ = 0;
    // Set while the window changes the list itself, so that its selection signals are not
    // taken for the user's.
    bool updating_list_ = false;
    // A display refresh is queued for the end of this event loop turn.
    bool refresh_queued_ = false;
    // A redraw of changed lines is queued for the end of this event loop turn.
    bool redraw_queued_ = false;
    platform::DeferredCalls deferred_;
};

}  // namespace quillo::ui
