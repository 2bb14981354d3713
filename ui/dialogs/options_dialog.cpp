/*
 * Loads the program's options into check boxes, a number box and a code page list, and writes them
 * back on OK. OK first reads the attempts, the one input that can be refused, then stores every
 * option, then saves the settings, and closes only when the save worked. The two contact list
 * options go through list_options_, because the list has to be rebuilt for them; the others go
 * straight to settings_.
 */
#include "ui/dialogs/options_dialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include "core/text/codepage.h"
#include "lang/resource_ids.h"
#include "platform/qt/list_control.h"
#include "storage/settings_store.h"
#include "ui/common/layout_setting.h"
#include "ui/dialogs/code_page_names.h"
#include "ui/dialogs/settings_save.h"

namespace quillo::ui {

namespace {

// One above the maximum, put into the box by ReadAttempts when the number typed was too high.
constexpr int32_t kAttemptsTooMany = OptionsDialog::kMaxAttempts + 1;

void SetChecked(QCheckBox* box, bool on) {
    if (box != nullptr) box->setChecked(on);
}
// A missing box reads as off, so the template's lack of a control does not stop the dialog.
bool IsChecked(const QCheckBox* box) { return box != nullptr && box->isChecked(); }

}  // namespace

OptionsDialog::OptionsDialog(const lang::ResourceLibrary& library, SettingsStore& settings,
                             ListOptions& list_options, DialogMessages& messages)
    : ModalDialog(library, res::kDlgOptions, res::kMenuOkCancel),
      settings_(settings),
      messages_(messages),
      list_options_(list_options) {}

void OptionsDialog::Fill() {
    // Kept so that Store can tell whether the user changed the option and the list needs a rebuild
    // for it.
    online_only_at_open_ = settings_.OnlineOnly();
    SetChecked(ControlAs<QCheckBox>(res::kCtlOptWithGroups), settings_.WithGroups());
    SetChecked(ControlAs<QCheckBox>(res::kCtlOptOnlineOnly), online_only_at_open_);
    SetChecked(ControlAs<QCheckBox>(res::kCtlOptAutoconnect), settings_.Autoconnect());
    SetChecked(ControlAs<QCheckBox>(res::kCtlOptSendByEnter), settings_.SendByEnter());
    SetChecked(ControlAs<QCheckBox>(res::kCtlOptCompactLayout),
               StoredWindowLayout(settings_) == platform::WindowLayout::kCompact);
    if (auto* attempts = ControlAs<QLineEdit>(res::kCtlOptAttempts)) {
        attempts->setText(QString::number(settings_.Attempts()));
    }
    FillCodePages();
    if (QWidget* first = Control(res::kCtlOptWithGroups)) first->setFocus();
}

void OptionsDialog::FillCodePages() {
    QWidget* list = Control(res::kCtlOptCodepage);
    const int32_t setting = settings_.Codepage();
    // A setting of 0 stands for the system's own page, so on a system with page 1252 the list
    // shows 1252 as selected.
    const int32_t wanted = setting == 0 ? SystemAnsiCodePage() : setting;
    // Stays -1 when the wanted page is not among those offered. Store writes a code page only for
    // a selection of 0 or more.
    int selection = -1;
    // Only the pages this system can convert are offered.
    for (const CodePageName& page : CodePageNames()) {
        if (!IsCodePageSupported(page.number)) continue;
        const int index = platform::ListAdd(list, QString::fromUtf16(page.name), page.number);
        if (page.number == wanted) selection = index;
    }
    platform::ListSelect(list, selection);
}

void OptionsDialog::OnCommand(uint32_t command) {
    if (command == res::kCmdCancel) {
        Reject();
        return;
    }
    if (command != res::kCmdOk) return;
    // This comes before Store, so a refused number leaves all the options as they were.
    const std::optional<int32_t> attempts = ReadAttempts();
    if (!attempts) return;
    Store(*attempts);
    const bool saved = SaveSettingsFromDialog(
        settings_, [this](uint32_t id, platform::MessageIcon icon) { messages_.Show(id, icon); });
    // The new values are already in settings_ by now. After a failed save the dialog stays open,
    // and OK can be pressed again to retry.
    if (saved) Accept();
}

std::optional<int32_t> OptionsDialog::ReadAttempts() {
    auto* box = ControlAs<QLineEdit>(res::kCtlOptAttempts);
    // Without the box the stored number is handed back, so Store writes the same value again.
    if (box == nullptr) return settings_.Attempts();
    bool ok = false;
    // Parsing as 64 bits lets a number such as 3000000000, too large for int32_t, still be
    // recognised as too high; the cast below is made only after the range check.
    const qlonglong value = box->text().trimmed().toLongLong(&ok);
    if (ok && value >= 0 && value <= kMaxAttempts) return static_cast<int32_t>(value);
    // Anything that is no number counts as too few.
    box->setText(QString::number(ok && value > kMaxAttempts ? kAttemptsTooMany : 0));
    box->setFocus();
    return std::nullopt;
}

void OptionsDialog::Store(int32_t attempts) {
    const bool online_only = IsChecked(ControlAs<QCheckBox>(res::kCtlOptOnlineOnly));
    // The list rebuilds (and saves the option) only when it changed; grouping always rebuilds.
    if (online_only != online_only_at_open_) {
        list_options_.SetOnlineOnly(online_only);
    } else {
        // The value is unchanged, so it goes to the settings directly and the list is spared a
        // rebuild.
        settings_.SetOnlineOnly(online_only);
    }
    // Called after the online-only option is settled, so that the rebuild it causes comes with
    // that option already in place.
    list_options_.SetWithGroups(IsChecked(ControlAs<QCheckBox>(res::kCtlOptWithGroups)));
    settings_.SetAutoconnect(IsChecked(ControlAs<QCheckBox>(res::kCtlOptAutoconnect)));
    QWidget* code_pages = Control(res::kCtlOptCodepage);
    const int selected = platform::ListSelection(code_pages);
    // With no page selected the stored code page is kept.
    if (selected >= 0) {
        settings_.SetCodepage(static_cast<int32_t>(platform::ListData(code_pages, selected)));
    }
    settings_.SetSendByEnter(IsChecked(ControlAs<QCheckBox>(res::kCtlOptSendByEnter)));
    // Windows made from now on follow the layout; the main window at the next start.
    StoreWindowLayout(settings_, IsChecked(ControlAs<QCheckBox>(res::kCtlOptCompactLayout))
                                     ? platform::WindowLayout::kCompact
                                     : platform::WindowLayout::kDesktop);
    settings_.SetAttempts(attempts);
}

}  // namespace quillo::ui
