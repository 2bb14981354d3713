/*
 * Gives the dialogs one place to ask for what the UI context holds. Most calls are forwarded at
 * once: contact changes go to the session manager, while group and known-contact queries go to the
 * contact list. Only the custom statuses need an object of their own, an adapter made on first
 * request and reused afterwards.
 */
#include "ui/dialogs/context_dialog_host.h"

#include "core/session/event_codes.h"
#include "core/session_manager/session_manager.h"
#include "ui/common/ui_messages.h"
#include "ui/main_window/connection_states.h"
#include "ui/status_menu/custom_status_items.h"

namespace quillo::ui {

// The main window's custom statuses, which keep the store and the status menu together.
class ContextDialogHost::MenuCustomStatuses final : public CustomStatusEditing {
  public:
    // The adapter keeps a reference and owns nothing, so it is usable only as long as the items
    // exist.
    explicit MenuCustomStatuses(CustomStatusItems& items) : items_(items) {}

    CustomStatusItems& Items() const { return items_; }
    int32_t Count(int32_t service) const override { return items_.Count(service); }
    CustomStatus* Entry(int32_t service, int32_t index) override {
        return items_.Entry(service, index);
    }
    CustomStatus* Add(int32_t service, int32_t kind, StrView16 text, int32_t item_id) override {
        return items_.Add(service, kind, text, item_id);
    }
    bool Remove(int32_t service, int32_t item_id) override {
        return items_.Remove(service, item_id);
    }
    bool Save() override { return items_.Save(); }

  private:
    CustomStatusItems& items_;
};

ContextDialogHost::ContextDialogHost(UiContext& context) : context_(context) {}

// Defined here because destroying the held adapter needs the complete MenuCustomStatuses type.
ContextDialogHost::~ContextDialogHost() = default;

void ContextDialogHost::Show(uint32_t string_id, platform::MessageIcon icon) {
    context_.Messages().Show(string_id, icon);
}

bool ContextDialogHost::IsConnected(int32_t service) const {
    return context_.Connections().IsConnected(service);
}

std::vector<ContactGroup> ContextDialogHost::Groups(int32_t service) const {
    return context_.ContactList().Groups(service);
}

bool ContextDialogHost::IsKnown(const ContactRecord& contact) const {
    return context_.ContactList().IsKnown(contact);
}

void ContextDialogHost::SetOnlineOnly(bool on) { context_.ContactList().SetOnlineOnly(on); }

void ContextDialogHost::SetWithGroups(bool on) { context_.ContactList().SetWithGroups(on); }

void ContextDialogHost::AddContact(const ContactRecord& contact) {
    context_.Manager().AddContact(contact);
}

void ContextDialogHost::RenameContact(const ContactRecord& contact) {
    context_.Manager().RenameContact(contact);
}

void ContextDialogHost::AnswerAuthorisation(const ContactRecord& contact) {
    context_.Manager().AnswerAuthorisation(contact);
}

void ContextDialogHost::ReportAlreadyListed(const ContactRecord& contact) {
    // Event ContactAlreadyListed takes the road of every event, so that the event sink shows its
    // message.
    ContactRecord event = contact;
    // Only the copy gets the event code; the caller's record stays as it was.
    event.code = ImEvent::ContactAlreadyListed;
    context_.Manager().Notify(event);
}

const lang::ResourceLibrary& ContextDialogHost::Library() const { return context_.Library(); }

SettingsStore& ContextDialogHost::Settings() { return context_.Settings(); }

CustomStatusEditing* ContextDialogHost::CustomStatuses() {
    CustomStatusItems* items = context_.CustomStatuses();
    // Callers must expect null here. An adapter made earlier stays stored but is not handed out.
    if (items == nullptr) return nullptr;
    // Comparing addresses detects that the context now returns another items object. The new
    // adapter then replaces the old one, so a pointer returned by an earlier call dangles; ask
    // again instead of keeping it.
    if (custom_statuses_ == nullptr || &custom_statuses_->Items() != items) {
        custom_statuses_ = std::make_unique<MenuCustomStatuses>(*items);
    }
    return custom_statuses_.get();
}

QWidget* ContextDialogHost::Anchor() { return context_.MainWindowWidget(); }

}  // namespace quillo::ui
