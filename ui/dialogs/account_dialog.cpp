/*
 * Edits the login data of one service at a time: choosing a service in the list loads its account
 * from the settings into the boxes, and OK checks the boxes and writes them back. Store does the
 * checks and returns 0 or the string id of the refusal to show. The settings are saved only after
 * Store has succeeded, and the dialog closes only once that save succeeds too; otherwise it stays
 * open with the typed text.
 */
#include "ui/dialogs/account_dialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include "core/model/account_record.h"
#include "core/model/login_checks.h"
#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/qt/list_control.h"
#include "protocols/xmpp/xmpp_settings.h"
#include "storage/settings_store.h"
#include "ui/dialogs/login_rules.h"
#include "ui/dialogs/service_names.h"
#include "ui/dialogs/settings_save.h"
#include "ui/dialogs/typed_text.h"

namespace quillo::ui {

namespace {

// Digits only: the box's validator keeps letters out, so anything else reads as no port.
int32_t PortFromText(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // An empty box gives 0. So does 3000000000, which fits a uint but not an int32_t, and
    // 5000000000, where toUInt itself fails.
    return ok && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

// Host names and logins go to the wire as ASCII.
bool NarrowAscii(const QString& text, EditStr8& out) {
    // The check comes first, so text with other characters is refused before out is touched.
    return IsPrintableAscii(text) && NarrowTypedText(text, out);
}

}  // namespace

// A service number outside the valid range opens the dialog on ICQ.
AccountDialog::AccountDialog(const lang::ResourceLibrary& library, SettingsStore& settings,
                             DialogMessages& messages, int32_t service)
    : ModalDialog(library, res::kDlgAccount, res::kMenuOkCancel),
      settings_(settings),
      messages_(messages),
      service_(IsValidService(service) ? service : kIcq) {}

void AccountDialog::Fill() {
    QWidget* list = Control(res::kCtlAccountService);
    // Entries go in by ascending service number, which is what lets the selection below use
    // service_ - kFirstService as its position.
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        AddServiceEntry(list, service);
    }
    platform::ListSelect(list, service_ - kFirstService);
    ShowAccount(service_);
    // Connected after the first selection and ShowAccount, so opening the dialog does not load the
    // account twice.
    platform::OnListSelectionChanged(list, [this, list](int) {
        const int32_t service = SelectedService(list);
        // 0 stands for no service selected; the boxes then keep what they show.
        if (service != 0) ShowAccount(service);
    });
    if (list != nullptr) list->setFocus();
}

// Replaces the content of all boxes with the stored account, so text typed for the previously
// chosen service is dropped unless OK stored it.
void AccountDialog::ShowAccount(int32_t service) {
    const AccountRecord account = settings_.LoadAccount(service);
    if (auto* login = ControlAs<QLineEdit>(res::kCtlAccountLogin)) {
        login->setText(WidenBytes(account.login));
        // ICQ logins are numbers: the input method offers digits.
        login->setInputMethodHints(service == kIcq ? Qt::ImhDigitsOnly : Qt::ImhNone);
    }
    if (auto* password = ControlAs<QLineEdit>(res::kCtlAccountPassword)) {
        password->setText(WidenBytes(account.password));
    }
    if (auto* host = ControlAs<QLineEdit>(res::kCtlAccountHost)) {
        host->setText(WidenBytes(account.host));
    }
    if (auto* port = ControlAs<QLineEdit>(res::kCtlAccountPort)) {
        port->setText(QString::number(account.port));
    }
    // Only the XMPP sessions can choose between an encrypted and a plain stream.
    if (auto* allow = ControlAs<QCheckBox>(res::kCtlAccountAllowUnencrypted)) {
        const bool xmpp = service == kJabber || service == kGoogleTalk;
        allow->setVisible(xmpp);
        // Only a stored 1 ticks the box; for the other services it is hidden and also cleared.
        allow->setChecked(xmpp && settings_.GetInt(xmpp::AllowUnencryptedKey(service)) == 1);
    }
}

void AccountDialog::OnCommand(uint32_t command) {
    if (command == res::kCmdCancel) {
        Reject();
        return;
    }
    if (command != res::kCmdOk) return;
    const uint32_t refusal = Store();
    if (refusal != 0) {
        messages_.Show(refusal, platform::MessageIcon::kExclamation);
        return;
    }
    const bool saved = SaveSettingsFromDialog(
        settings_, [this](uint32_t id, platform::MessageIcon icon) { messages_.Show(id, icon); });
    if (saved) Accept();
}

// Works on a local copy of the account and returns at the first refusal, so a bad password or host
// leaves the stored login unchanged as well.
uint32_t AccountDialog::Store() {
    const int32_t service = SelectedService(Control(res::kCtlAccountService));
    if (!IsValidService(service)) return res::kStrInvalidLogin;
    const auto text_of = [this](int32_t id) {
        const auto* box = ControlAs<QLineEdit>(id);
        return box != nullptr ? box->text() : QString();
    };

    // An empty login is stored as it is: the account is then simply not used.
    const QString login_text = text_of(res::kCtlAccountLogin);
    // Starting from the stored record keeps any field that has no box here.
    AccountRecord account = settings_.LoadAccount(service);
    if (login_text.isEmpty()) {
        account.login.Zero();
    } else {
        // The length is tested on the typed text before it is narrowed into the login.
        if (login_text.size() > MaxLoginLength(service) ||
            !NarrowAscii(login_text, account.login)) {
            return res::kStrInvalidLogin;
        }
        // Each kind of failure has its own message: a malformed address is reported apart from
        // other invalid logins.
        switch (CheckAccountLogin(service, account.login)) {
            case IdCheck::kValid:
                break;
            case IdCheck::kInvalid:
                return res::kStrInvalidLogin;
            case IdCheck::kInvalidAddress:
                return res::kStrInvalidAddress;
        }
    }
    // The password and the host end up in protocol lines as well: no control characters, and
    // the host a plain name.
    if (!NarrowTypedText(text_of(res::kCtlAccountPassword), account.password) ||
        !NarrowAscii(text_of(res::kCtlAccountHost), account.host) ||
        !IsValidHostText(account.host)) {
        return res::kStrInvalidLogin;
    }
    account.port = PortFromText(text_of(res::kCtlAccountPort));
    // Follows from the service alone, whatever the stored record held: 1 for Google Talk, 0 for
    // the rest.
    account.secure = service == kGoogleTalk ? 1 : 0;
    settings_.SaveAccount(account);
    // The option is kept outside the account record under a key per service, so it needs its own
    // write; a missing box counts as not ticked.
    if (service == kJabber || service == kGoogleTalk) {
        const auto* allow = ControlAs<QCheckBox>(res::kCtlAccountAllowUnencrypted);
        settings_.SetInt(xmpp::AllowUnencryptedKey(service),
                         allow != nullptr && allow->isChecked() ? 1 : 0);
    }
    return 0;
}

}  // namespace quillo::ui
