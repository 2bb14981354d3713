/*
 * Ties the contact list to the application: an adapter answers the view's questions from the
 * connections and chats and forwards its actions to the context, and the factory hands that
 * adapter to the view, which then owns it.
 */
#include "ui/contact_list/contact_list_part.h"

#include "platform/main_loop.h"
#include "storage/settings_store.h"
#include "ui/contact_list/contact_list_view.h"
#include "ui/contact_list/contact_menu.h"
#include "ui/main_window/connection_states.h"
#include "ui/panes/chat_pane.h"

namespace quillo::ui {

namespace {

class ContextListHost final : public ContactListHost {
  public:
    explicit ContextListHost(UiContext& context) : context_(context) {}

    bool IsConnected(int32_t service) const override {
        return context_.Connections().IsConnected(service);
    }
    void OpenChat(const ContactRecord& contact) override { context_.Chats().OpenChat(contact); }
    void ShowContactMenu(const ContactRecord& contact, QPoint position) override {
        ShowContactCommands(context_, contact, position);
    }
    void RunCommand(uint32_t command) override { context_.RunCommand(command); }
    // The list needs a yes or no, so a count of 3 becomes true and 0 becomes false.
    bool HasUnread(StrView8 id) const override { return context_.Chats().UnreadMessagesOf(id) > 0; }

  private:
    // Kept by reference, so the context has to outlive the view that owns this host.
    UiContext& context_;
};

}  // namespace

std::unique_ptr<ContactListPane> MakeContactListPart(UiContext& context) {
    return std::make_unique<ContactListView>(std::make_unique<ContextListHost>(context),
                                             context.Settings(), context.Loop().timers());
}

}  // namespace quillo::ui
