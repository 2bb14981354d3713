// Helpers of the chat and contact list tests: the English language library, contacts and
// messages, Qt's pending events, and a chat host that writes down what the chats ask of it.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "lang/resource_library.h"
#include "storage/history/history.h"
#include "tests/lang/qt_test_support.h"
#include "ui/chat/chat_host.h"
#include "ui/common/ui_text.h"

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace quillo::testing {

// Opened on the first call and shared by every later one, so a failed open is reported in the test
// that happens to call first. The library is never deleted, which keeps the reference valid even
// while other static objects are torn down.
inline const lang::ResourceLibrary& EnglishLibrary() {
    static const lang::ResourceLibrary* library = [] {
        auto* opened = new lang::ResourceLibrary;  // lives for the whole test program
        EXPECT_EQ(opened->Open(LanguageLibraryPath("reslib_eng.dll")), lang::OpenResult::kOk);
        return opened;
    }();
    return *library;
}

inline QString LibraryString(uint32_t id) { return ui::LibraryText(EnglishLibrary(), id); }

// Designated initialisers must follow this field order; a test names the fields it needs and the
// rest keep their defaults.
struct ContactSpec {
    int32_t service = 5;
    const char* id = "";
    const char* name = "";
    const char* group = "";
    const char* ref = "";
    int32_t status = 0;
};

// The record's event code stays as the constructor left it. Code that needs a particular event
// sets it on the result or passes it separately.
inline ContactRecord MakeContact(const ContactSpec& spec) {
    ContactRecord contact(spec.service);
    contact.id = StrView8::FromCString(spec.id);
    contact.name = StrView8::FromCString(spec.name);
    contact.group = StrView8::FromCString(spec.group);
    contact.ref = StrView8::FromCString(spec.ref);
    contact.status = spec.status;
    return contact;
}

// The code is set explicitly so that the record counts as a message event, whatever event the
// contact was last used for.
inline MessageRecord MakeMessage(const ContactRecord& from, const char* text) {
    MessageRecord message(from);
    message.code = ImEvent::Message;
    message.SetText(StrView8::FromCString(text));
    return message;
}

// Questions are answered from the public fields, which a test sets beforehand, and requests are
// appended to the vectors in the order they arrive.
class RecordingChatHost final : public ui::ChatHost {
  public:
    // Keeps the resource id rather than the text, so tests compare messages without depending on
    // their wording.
    struct Shown {
        uint32_t id;
        platform::MessageIcon icon;
    };

    const lang::ResourceLibrary& Library() const override { return EnglishLibrary(); }
    QWidget* MainWindow() override { return main_window; }
    // Looked up by id alone, so contacts of two services with the same id share one entry. The
    // pointer leads into the map and stays valid while other contacts are listed; null means the
    // contact is not listed.
    const ContactRecord* FindListContact(StrView8 id) const override {
        const auto found = listed.find(id.ToStd());
        return found == listed.end() ? nullptr : &found->second;
    }
    // An empty text or an empty recipient is refused with false and leaves no trace in the sent
    // list.
    bool SendMessage(const MessageRecord& message) override {
        if (message.text.IsEmpty() || message.contact.id.IsEmpty()) return false;
        sent.push_back(message);
        // The message is recorded first, so the hook already finds it in the list, and the hook
        // ends before the chat learns that sending succeeded.
        if (while_sending) while_sending(message);
        return true;
    }
    void ShowMessage(uint32_t id, platform::MessageIcon icon) override {
        shown.push_back({id, icon});
    }
    bool Ask(const QString& question) override {
        questions.push_back(question);
        return answer_yes;
    }
    void OfferToAdd(const ContactRecord& contact) override { offered.push_back(contact); }
    void NewMessageArrived() override { ++notifications; }
    bool SendByEnter() const override { return send_by_enter; }
    // A service without an entry reports 1, so a test fills the map only for the services whose
    // own status matters to it.
    int32_t OwnStatus(int32_t service) const override {
        const auto found = own_status.find(service);
        return found == own_status.end() ? 1 : found->second;
    }
    platform::LocalTime Now() const override { return now; }
    history::History* ConversationHistory() override { return history; }
    void OpenConversationHistory() override { ++history_opened; }

    // Listing the same id again overwrites the stored record in place, so pointers handed out by
    // FindListContact then show the new data.
    void List(const ContactRecord& contact) { listed[contact.id.ToStd()] = contact; }

    QWidget* main_window = nullptr;
    std::map<std::string, ContactRecord> listed;
    std::vector<MessageRecord> sent;
    std::vector<Shown> shown;
    std::vector<QString> questions;
    bool answer_yes = false;
    std::vector<ContactRecord> offered;
    int notifications = 0;
    bool send_by_enter = true;
    std::map<int32_t, int32_t> own_status;
    // A fixed clock keeps the times shown in chats the same on every run: 14:03 on 1 May 2024.
    platform::LocalTime now{.year = 2024, .month = 5, .day = 1, .hour = 14, .minute = 3};
    // Not owned. It stays null unless a test supplies a history, which must then outlive its use
    // here.
    history::History* history = nullptr;
    int history_opened = 0;

    // The id is recorded whatever the answer, and SendAgain gives the same configured answer.
    bool CancelQueued(int64_t outbox_id) override {
        cancelled.push_back(outbox_id);
        return outbox_answer;
    }
    bool SendAgain(int32_t /*service*/, int64_t outbox_id) override {
        sent_again.push_back(outbox_id);
        return outbox_answer;
    }
    // Zero stays zero however often it is asked. Starting from 7, the calls return 7, 8, 9 and so
    // on.
    uint32_t NewMessageNumber() override { return next_number == 0 ? 0 : next_number++; }
    // The session manager's count of message numbers; 0: none, the chats count their own.
    uint32_t next_number = 0;
    // Runs inside SendMessage, as the events the session manager raises for a message do.
    std::function<void(const MessageRecord&)> while_sending;
    std::vector<int64_t> cancelled;
    std::vector<int64_t> sent_again;
    bool outbox_answer = true;
};

}  // namespace quillo::testing
