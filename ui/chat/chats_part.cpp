/*
 * Connects the chat manager to the rest of the application: what the manager asks of its host is
 * answered here from the UiContext. Answers are fetched from the context at the time of the call
 * and nothing is cached, so a changed setting or contact list is seen at the next call. The
 * factory at the end puts the host into a new manager and hands that out as a ChatPane.
 */
#include "ui/chat/chats_part.h"

#include "core/model/protocol_id.h"
#include "core/session_manager/session_manager.h"
#include "platform/main_loop.h"
#include "storage/settings_keys.h"
#include "storage/settings_store.h"
#include "ui/chat/chat_host.h"
#include "ui/chat/chat_manager.h"
#include "ui/common/ui_messages.h"
#include "ui/common/ui_text.h"
#include "ui/panes/contact_list_pane.h"
#include "ui/panes/dialog_launcher.h"
#include "ui/panes/notifier.h"

namespace quillo::ui {

namespace {

class ContextChatHost final : public ChatHost {
  public:
    explicit ContextChatHost(UiContext& context) : context_(context) {}

    const lang::ResourceLibrary& Library() const override { return context_.Library(); }
    QWidget* MainWindow() override { return context_.MainWindowWidget(); }
    const ContactRecord* FindListContact(StrView8 id) const override {
        return context_.ContactList().FindContact(id);
    }
    // True means only that the message was handed to the session manager; what becomes of it
    // afterwards is not known here.
    bool SendMessage(const MessageRecord& message) override {
        // What the manager refuses (and reports as an event) stays in the compose box.
        if (message.text.IsEmpty() || message.contact.id.IsEmpty()) return false;
        context_.Manager().SendMessage(message);
        return true;
    }
    void ShowMessage(uint32_t string_id, platform::MessageIcon icon) override {
        context_.Messages().Show(string_id, icon);
    }
    // Any answer other than yes counts as no.
    bool Ask(const QString& question) override {
        return context_.Messages().Ask(question) == platform::MessageAnswer::kYes;
    }
    void OfferToAdd(const ContactRecord& contact) override {
        context_.Dialogs().AddContact(&contact);
    }
    void NewMessageArrived() override { context_.Notifications().NewMessage(); }
    bool SendByEnter() const override { return context_.Settings().SendByEnter(); }
    void UnreadChanged(StrView8 id, int unread) override { context_.ChatUnreadChanged(id, unread); }
    // The callback handed to the notifier may run long after this call, when the chat could be
    // gone. It therefore carries the id and looks the contact up again, doing nothing when no chat
    // is found.
    void NotifyInBackground(const ContactRecord& contact, const QString& text) override {
        // An owned copy, because the callback can outlive the contact passed in.
        const std::string id(contact.id.Sv());
        // Capturing this reference instead of the host keeps the callback independent of the
        // host's lifetime; the context itself must still exist when it runs.
        UiContext& context = context_;
        context_.Notifications().MessageInBackground(DisplayName(contact), text, [&context, id] {
            const ContactRecord* chat = context.Chats().FindChatContact(id);
            if (chat == nullptr) return;
            const ContactRecord copy = *chat;  // opening may change the chats
            context.Chats().OpenChat(copy);
            context.Chats().BringToFront();
        });
    }
    SettingsAccess* WindowSettings() override { return &context_.Settings(); }
    // The status comes from the account's stored setting, not from the session; a service without
    // a settings entry counts as offline.
    int32_t OwnStatus(int32_t service) const override {
        const ServiceSettings* settings = FindServiceSettings(service);
        if (settings == nullptr) return kStatusOffline;
        return static_cast<int32_t>(
            context_.Settings().GetInt(AccountKey(*settings, account_field::kStatus)));
    }
    platform::LocalTime Now() const override { return context_.Loop().clock().Now(); }
    void UserTyping(const ContactRecord& contact) override {
        context_.Manager().UserTyping(contact);
    }
    platform::Timers& LoopTimers() override { return context_.Loop().timers(); }
    history::History* ConversationHistory() override { return context_.ConversationHistory(); }
    void OpenConversationHistory() override { context_.OpenConversationHistory(); }
    bool CancelQueued(int64_t outbox_id) override {
        return context_.Manager().CancelQueued(outbox_id);
    }
    bool SendAgain(int32_t service, int64_t outbox_id) override {
        return context_.Manager().SendAgain(service, outbox_id);
    }
    uint32_t NewMessageNumber() override { return context_.Manager().NewMessageNumber(); }

  private:
    // Not owned: the context must outlive the host, and so the pane made from it.
    UiContext& context_;
};

}  // namespace

// The manager takes ownership of the host, and the caller owns the manager through the returned
// pane.
std::unique_ptr<ChatPane> MakeChatsPart(UiContext& context) {
    return std::make_unique<ChatManager>(std::make_unique<ContextChatHost>(context));
}

}  // namespace quillo::ui
