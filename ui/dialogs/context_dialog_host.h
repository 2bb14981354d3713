// The dialogs' host in the window program: messages through the user interface's messages,
// connection states from the main window, the contact list pane, the session manager's commands
// and the custom statuses with their status menu items.
#pragma once

#include <memory>

#include "ui/dialogs/dialog_host.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

class ContextDialogHost final : public DialogHost {
  public:
    // The context outlives the host; its parts and main window are reached only when used.
    explicit ContextDialogHost(UiContext& context);
    ~ContextDialogHost() override;

    void Show(uint32_t string_id, platform::MessageIcon icon) override;
    bool IsConnected(int32_t service) const override;
    std::vector<ContactGroup> Groups(int32_t service) const override;
    bool IsKnown(const ContactRecord& contact) const override;
    void SetOnlineOnly(bool on) override;
    void SetWithGroups(bool on) override;
    void AddContact(const ContactRecord& contact) override;
    void RenameContact(const ContactRecord& contact) override;
    void AnswerAuthorisation(const ContactRecord& contact) override;
    void ReportAlreadyListed(const ContactRecord& contact) override;
    const lang::ResourceLibrary& Library() const override;
    SettingsStore& Settings() override;
    CustomStatusEditing* CustomStatuses() override;
    QWidget* Anchor() override;

  private:
    class MenuCustomStatuses;

    UiContext& context_;
    std::unique_ptr<MenuCustomStatuses> custom_statuses_;  // made once the window has them
};

}  // namespace quillo::ui
