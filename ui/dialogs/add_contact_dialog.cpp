/*
 * Runs the add-contact dialog from the first fill of its boxes to a finished contact record. Fill
 * lists the connected services and then calls ServiceChanged, which reloads the groups and adapts
 * the boxes each time another service is chosen. OK goes through MakeContact, which either returns
 * a refusal, shown while the dialog stays open, or fills contact_ and lets the dialog accept. The
 * group list and groups_ are rebuilt together, so a row number in the list is also an index into
 * groups_.
 */
#include "ui/dialogs/add_contact_dialog.h"

#include <QLineEdit>

#include "core/model/login_checks.h"
#include "core/model/protocol_id.h"
#include "core/session/settings_access.h"
#include "lang/resource_ids.h"
#include "platform/qt/list_control.h"
#include "ui/common/ui_text.h"
#include "ui/dialogs/login_rules.h"
#include "ui/dialogs/service_names.h"
#include "ui/dialogs/typed_text.h"

namespace quillo::ui {

namespace {

using platform::MessageIcon;

// Decides whether the name box is enabled. For any other service the box is greyed, and an empty
// name then becomes the id in MakeContact.
bool HasNameBox(int32_t service) {
    return service == kIcq || service == kMsn || service == kJabber || service == kGoogleTalk;
}

}  // namespace

AddContactDialog::AddContactDialog(const lang::ResourceLibrary& library, DialogMessages& messages,
                                   const ContactDirectory& directory,
                                   const SettingsAccess& settings, const ContactRecord* given)
    : ModalDialog(library, res::kDlgAddContact, res::kMenuOkCancel),
      messages_(messages),
      directory_(directory),
      settings_(settings) {
    // Copied, so the dialog doesn't depend on the caller's record while it runs.
    if (given != nullptr) given_ = *given;
}

void AddContactDialog::Fill() {
    QWidget* list = Control(res::kCtlAddService);
    int selection = 0;
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        // Services that aren't connected get no row, so a row number is not a service number;
        // SelectedService does the translation back.
        if (!directory_.IsConnected(service)) continue;
        const int index = AddServiceEntry(list, service);
        // If the given contact's service isn't connected, selection stays 0 and the first listed
        // service is chosen, while the id is still filled in below.
        if (given_ && given_->protocol == service) selection = index;
    }
    if (given_) {
        if (auto* id = ControlAs<QLineEdit>(res::kCtlAddId)) id->setText(WidenBytes(given_->id));
    }
    platform::ListSelect(list, selection);
    // Called directly because the change handler is attached only afterwards; without this call
    // the group list would start empty.
    ServiceChanged();
    platform::OnListSelectionChanged(list, [this](int) { ServiceChanged(); });
}

void AddContactDialog::ServiceChanged() {
    const int32_t service = SelectedService(Control(res::kCtlAddService));
    if (auto* id = ControlAs<QLineEdit>(res::kCtlAddId)) {
        // This is only a hint to on-screen input methods and stops no other characters;
        // CheckContactId decides in the end.
        id->setInputMethodHints(service == kIcq ? Qt::ImhDigitsOnly : Qt::ImhNone);
    }
    if (QWidget* name = Control(res::kCtlAddName)) name->setEnabled(HasNameBox(service));
    QWidget* group_list = Control(res::kCtlAddGroup);
    platform::ListClear(group_list);
    // Service 0 stands for no selection. The groups then stay empty, and MakeContact refuses with
    // kStrNoGroups.
    groups_ = service != 0 ? directory_.Groups(service) : std::vector<ContactGroup>{};
    for (size_t i = 0; i < groups_.size(); ++i) {
        platform::ListAdd(group_list, groups_[i].name, static_cast<int64_t>(i));
    }
    platform::ListSelect(group_list, 0);
}

void AddContactDialog::OnCommand(uint32_t command) {
    if (command == res::kCmdCancel) {
        Reject();
        return;
    }
    if (command != res::kCmdOk) return;
    // A refusal leaves the dialog open with the typed text in place, so the user can correct it
    // and press OK again.
    if (const std::optional<Refusal> refusal = MakeContact()) {
        messages_.Show(refusal->string_id, refusal->icon);
        return;
    }
    Accept();
}

// Checks in a fixed order: group, id, name, then the user's own login. The first failure decides
// the message. contact_ is written only after all checks have passed, so a refused attempt doesn't
// change it.
std::optional<AddContactDialog::Refusal> AddContactDialog::MakeContact() {
    QWidget* group_list = Control(res::kCtlAddGroup);
    const int group_index = platform::ListSelection(group_list);
    // This check guards the indexing of groups_ further down; a list without a selected row must
    // not get that far.
    if (groups_.empty() || group_index < 0 || group_index >= static_cast<int>(groups_.size())) {
        return Refusal{res::kStrNoGroups, MessageIcon::kStop};
    }
    const int32_t service = SelectedService(Control(res::kCtlAddService));
    const auto text_of = [this](int32_t id) {
        const auto* box = ControlAs<QLineEdit>(id);
        return box != nullptr ? box->text() : QString();
    };
    const QString id_text = text_of(res::kCtlAddId);
    QString name = text_of(res::kCtlAddName);

    ContactRecord contact(service);
    // The order matters: length and character set are checked on the typed text before it is
    // narrowed into contact.id, which the later checks read.
    if (id_text.size() > MaxLoginLength(service) || !IsPrintableAscii(id_text) ||
        !NarrowTypedText(id_text, contact.id)) {
        return Refusal{res::kStrInvalidContactId, MessageIcon::kStop};
    }
    switch (CheckContactId(service, contact.id)) {
        case IdCheck::kValid:
            break;
        case IdCheck::kInvalid:
            return Refusal{res::kStrInvalidContactId, MessageIcon::kStop};
        case IdCheck::kInvalidAddress:
            return Refusal{res::kStrInvalidAddress, MessageIcon::kExclamation};
    }
    // An empty name falls back to the id, which then passes through the same name check as a typed
    // one.
    if (name.isEmpty()) name = id_text;
    if (name.size() > MaxLoginLength(service) || HasControlCharacter(name)) {
        return Refusal{res::kStrInvalidName, MessageIcon::kExclamation};
    }
    // The services compare their own login without regard to case.
    if (settings_.LoadAccount(service).login.EqualsNoCase(contact.id)) {
        return Refusal{res::kStrCannotAddSelf, MessageIcon::kExclamation};
    }

    const ContactGroup& group = groups_[static_cast<size_t>(group_index)];
    AssignUtf8(name, contact.name);
    // ref takes the group's key for every service; what goes into group differs. With a group of
    // key "7" shown as "Work", Yahoo gets group "7", ICQ gets "Work", and MSN leaves group as the
    // record was created.
    contact.ref = group.key;
    switch (service) {
        case kYahoo:
        case kJabber:
        case kGoogleTalk:
            contact.group = group.key;
            break;
        case kIcq:
        case kAol:
            AssignUtf8(platform::ListText(group_list, group_index), contact.group);
            break;
        default:
            break;  // MSN finds the group by its id alone
    }
    contact_ = contact;
    return std::nullopt;
}

}  // namespace quillo::ui
