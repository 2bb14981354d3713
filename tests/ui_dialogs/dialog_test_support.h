// What the dialog tests share: the English language library, settings in a fresh folder, a host
// that records what the dialogs ask of the rest of the program, and helpers that drive a dialog
// through its controls and menu commands.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lang/resource_library.h"
#include "platform/qt/command_menu_bar.h"
#include "platform/qt/list_control.h"
#include "storage/custom_status_store.h"
#include "storage/settings_store.h"
#include "tests/lang/qt_test_support.h"
#include "tests/storage/temp_folder.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/modal_dialog.h"

namespace quillo::testing {

// Defaulted equality lets a test compare the whole list of messages at once, which also catches
// extra ones.
struct DialogMessage {
    uint32_t string_id;
    platform::MessageIcon icon;
    bool operator==(const DialogMessage&) const = default;
};

// The custom statuses of the tests: a real store in the test folder, without a status menu.
class StoreCustomStatuses final : public ui::CustomStatusEditing {
  public:
    explicit StoreCustomStatuses(std::string folder) : store(std::move(folder)) {}

    int32_t Count(int32_t service) const override { return store.Count(service); }
    // The entry belongs to the store, so a change made through the pointer changes the store at
    // once. A service without a list gives null.
    CustomStatus* Entry(int32_t service, int32_t index) override {
        const PtrArray<CustomStatus>* list = store.List(service);
        return list != nullptr ? list->Get(index) : nullptr;
    }
    CustomStatus* Add(int32_t service, int32_t kind, StrView16 text, int32_t item_id) override {
        return store.Add(service, kind, text, item_id);
    }
    // Entries are removed by item id, not by position; the result tells whether the store took one
    // out.
    bool Remove(int32_t service, int32_t item_id) override {
        return store.Remove(service, item_id).has_value();
    }
    // Counted before writing, so an attempt that fails is counted too.
    bool Save() override {
        ++saves;
        return store.Save() == CustomStatusStore::SaveResult::kSaved;
    }

    CustomStatusStore store;
    int saves = 0;
};

// Questions are answered from sets and maps a test fills in. Most requests are written as short
// strings into one list, so their order across different methods can be checked.
class FakeDialogHost final : public ui::DialogHost {
  public:
    // The library and the settings are kept by reference and must outlive the host.
    FakeDialogHost(const lang::ResourceLibrary& library, SettingsStore& settings,
                   const std::string& folder)
        : custom_statuses(folder), library_(library), settings_(settings) {}

    // DialogMessages
    void Show(uint32_t string_id, platform::MessageIcon icon) override {
        messages.push_back({string_id, icon});
    }
    // ContactDirectory
    bool IsConnected(int32_t service) const override { return connected.count(service) != 0; }
    // Returns a copy; a service without groups gives an empty list rather than an error.
    std::vector<ui::ContactGroup> Groups(int32_t service) const override {
        const auto it = groups.find(service);
        return it != groups.end() ? it->second : std::vector<ui::ContactGroup>{};
    }
    // Service and id together identify a contact, so the same id on another service is unknown,
    // and the name plays no part.
    bool IsKnown(const ContactRecord& contact) const override {
        return known.count({contact.protocol, contact.id.ToStd()}) != 0;
    }
    // ListOptions
    void SetOnlineOnly(bool on) override {
        // Logged as "online-only:1" or "online-only:0" and then applied to the real settings, so a
        // test can check both the request and the stored value.
        calls.push_back(std::string("online-only:") + (on ? "1" : "0"));
        settings_.SetOnlineOnly(on);
    }
    void SetWithGroups(bool on) override {
        calls.push_back(std::string("with-groups:") + (on ? "1" : "0"));
        settings_.SetWithGroups(on);
    }
    // ContactCommands
    void AddContact(const ContactRecord& contact) override {
        calls.push_back("add:" + contact.id.ToStd());
        added.push_back(contact);
    }
    // Only logged, for example as "rename:ann@x:Ann"; the known contacts and the groups stay as
    // they are.
    void RenameContact(const ContactRecord& contact) override {
        calls.push_back("rename:" + contact.id.ToStd() + ":" + contact.name.ToStd());
    }
    void AnswerAuthorisation(const ContactRecord& contact) override {
        // The answer is logged by its event number, so granting and refusing give different
        // strings.
        calls.push_back("answer:" + contact.id.ToStd() + ":" +
                        std::to_string(EventNumber(contact.code)));
    }
    void ReportAlreadyListed(const ContactRecord& contact) override {
        calls.push_back("listed:" + contact.id.ToStd());
    }
    // DialogHost
    const lang::ResourceLibrary& Library() const override { return library_; }
    SettingsStore& Settings() override { return settings_; }
    ui::CustomStatusEditing* CustomStatuses() override { return &custom_statuses; }
    // Without a main window in these tests, the dialogs get no parent to place themselves against.
    QWidget* Anchor() override { return nullptr; }

    // Groups keep the order in which they are added; the first one for a service creates its list.
    void AddGroup(int32_t service, const char* name, const char* key) {
        ui::ContactGroup group;
        group.name = QString::fromUtf8(name);
        group.key = StrView8::FromCString(key);
        groups[service].push_back(group);
    }

    std::vector<DialogMessage> messages;
    std::vector<std::string> calls;
    // The full records behind the "add:" entries of the call list, for checking fields other than
    // the id.
    std::vector<ContactRecord> added;
    // Empty at the start, so every service counts as offline until a test inserts it.
    std::set<int32_t> connected;
    std::map<int32_t, std::vector<ui::ContactGroup>> groups;
    std::set<std::pair<int32_t, std::string>> known;
    StoreCustomStatuses custom_statuses;

  private:
    const lang::ResourceLibrary& library_;
    SettingsStore& settings_;
};

// With disk_full: every write of the settings file fails while *disk_full is set.
inline SettingsStoreOptions TestSettingsOptions(const bool* disk_full = nullptr) {
    SettingsStoreOptions options;
    // Keeps the tests independent of the desktop's secret service, which may be absent or already
    // hold passwords.
    options.use_secret_service = false;
    if (disk_full != nullptr) {
        // The flag is read through the pointer at each file step, so a test can fill and free the
        // disk after the store is built; the flag must outlive the store. False makes a step fail:
        // with the flag set, writing fails while the other steps go ahead.
        options.file_fault = [disk_full](platform::FileStep step) {
            return !(*disk_full && step == platform::FileStep::kWrite);
        };
    }
    return options;
}

// The order of the members matters. Settings need the folder and the disk flag, and the host needs
// the library, the settings and the folder, so each is declared after what it uses and destroyed
// before it.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(library.Open(LanguageLibraryPath("reslib_eng.dll")), lang::OpenResult::kOk);
        ASSERT_FALSE(folder.root().empty());
    }

    // Settings as a later start of the program reads them back from the file.
    std::unique_ptr<SettingsStore> ReloadSettings() const {
        // Built without the disk fault, so the file can be read back even while the test's own
        // store cannot write. Each call gives a new store that shares no memory with the
        // fixture's.
        return std::make_unique<SettingsStore>(folder.root(), TestSettingsOptions());
    }

    lang::ResourceLibrary library;
    TempFolder folder;
    bool disk_full = false;  // the settings file cannot be written while set
    std::unique_ptr<SettingsStore> settings =
        std::make_unique<SettingsStore>(folder.root(), TestSettingsOptions(&disk_full));
    FakeDialogHost host{library, *settings, folder.root()};
};

// Sends a menu command to an open dialog and lets it act.
inline void Command(ui::ModalDialog& dialog, uint32_t command) {
    // A failed ASSERT ends only this helper; the calling test records the failure but goes on.
    ASSERT_NE(dialog.Dialog(), nullptr);
    dialog.Dialog()->MenuBar()->Send(command);
    // Work the command queued, such as closing the dialog, is done before the test looks at the
    // result.
    DrainEvents();
}

// Gives null for a dialog that is not open, so callers must check before using the control.
template <class W>
W* ControlOf(const ui::ModalDialog& dialog, int32_t id) {
    return dialog.Dialog() != nullptr ? dialog.Dialog()->ControlAs<W>(id) : nullptr;
}

inline void Type(const ui::ModalDialog& dialog, int32_t id, const QString& text) {
    auto* box = ControlOf<QLineEdit>(dialog, id);
    ASSERT_NE(box, nullptr) << id;
    // Replaces the whole text in one step instead of typing key by key, so earlier contents never
    // mix with the new.
    box->setText(text);
}

// A closed dialog or a missing box reads as an empty string instead of failing the test.
inline QString TextOf(const ui::ModalDialog& dialog, int32_t id) {
    auto* box = ControlOf<QLineEdit>(dialog, id);
    return box != nullptr ? box->text() : QString();
}

inline void Check(const ui::ModalDialog& dialog, int32_t id, bool on) {
    auto* box = ControlOf<QCheckBox>(dialog, id);
    ASSERT_NE(box, nullptr) << id;
    // Qt signals a change only when the state really differs, so checking a box that is already
    // checked triggers nothing in the dialog.
    box->setChecked(on);
}

// The texts of a list control's entries.
inline std::vector<QString> Entries(const ui::ModalDialog& dialog, int32_t id) {
    std::vector<QString> texts;
    QWidget* list = dialog.Dialog() != nullptr ? dialog.Dialog()->Control(id) : nullptr;
    // Texts come in list order, so a position in the result is also the index by which the entry
    // can be selected.
    for (int i = 0; i < platform::ListCount(list); ++i)
        texts.push_back(platform::ListText(list, i));
    return texts;
}

}  // namespace quillo::testing
