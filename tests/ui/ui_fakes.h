// Stand-ins for the window tests: a session that writes down what it is asked, a presenter that
// writes down the message boxes instead of showing them, and parts that write down their calls.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/model/account_record.h"
#include "core/session/im_session.h"
#include "core/session_manager/session_manager.h"
#include "tests/support/posted_reactions.h"
#include "ui/common/message_presenter.h"
#include "ui/panes/empty_panes.h"

namespace quillo::testing {

// One line per call, e.g. "start 3 5 In a meeting" or "list add 3 bob".
using UiLog = std::vector<std::string>;

// Several sessions share one log, so each line names its service number right after the verb. The
// log is held by reference and must outlive the session.
class LoggingSession final : public ImSession {
  public:
    LoggingSession(SessionHost& host, AccountRecord& account, UiLog& log)
        : ImSession(host, account), log_(log) {}
    void Connect() override {
        // The status and its text are read from the account at the moment of the call. With an
        // empty text the line still ends in a space, as in "start 3 5 ".
        log_.push_back("start " + std::to_string(service()) + " " +
                       std::to_string(account().status) + " " + account().status_text.ToStd());
        // Only readiness is reported here. The test raises SignedIn itself, so a service can be
        // held in the connecting state for as long as a test needs. The log line is written first,
        // so it stands before anything this report sets off.
        ReportReadyToSend();
    }
    // Both status calls begin their lines with "status"; the one with a text has a further field,
    // or just a trailing space when the text is empty.
    void SetStatusWithText(int32_t status, StrView8 text) override {
        log_.push_back("status " + std::to_string(service()) + " " + std::to_string(status) + " " +
                       text.ToStd());
    }
    void SetStatus(int32_t status) override {
        log_.push_back("status " + std::to_string(service()) + " " + std::to_string(status));
    }
    // A send leaves no line in the log and reports success at once, so a test cannot find a sent
    // message there.
    SendResult SendMessage(const MessageRecord&) override { return SendResult::kSent; }
    void RemoveContact(const ContactRecord& contact) override {
        log_.push_back("remove " + std::to_string(service()) + " " + contact.id.ToStd());
    }

  private:
    UiLog& log_;
};

// Every service gets a LoggingSession.
inline void RegisterLoggingSessions(SessionManager& manager, UiLog& log) {
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        // The factory may run long after this function has returned. Its capture refers to the
        // caller's log itself, which must therefore live for as long as the manager can make
        // sessions.
        manager.RegisterFactory(service,
                                [&log](SessionHost& host, AccountRecord& account,
                                       SettingsAccess&) -> std::unique_ptr<ImSession> {
                                    return std::make_unique<LoggingSession>(host, account, log);
                                });
    }
}

struct ShownMessage {
    QString text;
    QString caption;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
};

class RecordingPresenter final : public ui::MessagePresenter {
  public:
    platform::MessageAnswer Present(const QString& text, const QString& caption,
                                    platform::MessageIcon icon,
                                    platform::MessageButtons buttons) override {
        shown_.push_back(ShownMessage{text, caption, icon, buttons});
        // Returns at once instead of waiting for a user. A test that wants another answer must set
        // it before the action that asks.
        return answer;
    }

    // What has been shown once the reactions waiting in the loop have run.
    std::vector<ShownMessage>& Shown() {
        // A box may be asked for by a reaction that is still waiting, so those run before the list
        // is handed out. The list can be changed through the reference, which lets a test empty it
        // between steps.
        RunPostedReactions();
        return shown_;
    }
    // What has been shown without running anything that waits in the loop.
    const std::vector<ShownMessage>& ShownSoFar() const { return shown_; }
    std::vector<QString> Texts() {
        std::vector<QString> texts;
        // Shown() is called once for the whole loop, so the waiting reactions run before the first
        // text is copied.
        for (const ShownMessage& m : Shown()) texts.push_back(m.text);
        return texts;
    }

    platform::MessageAnswer answer = platform::MessageAnswer::kOk;

  private:
    std::vector<ShownMessage> shown_;
};

inline std::string Line(const char* what, const ContactRecord& contact) {
    return std::string(what) + " " + std::to_string(contact.protocol) + " " + contact.id.ToStd();
}

class LoggingContactList final : public ui::EmptyContactListPane {
  public:
    explicit LoggingContactList(UiLog& log) : log_(log) {}
    bool Create(QWidget& parent) override {
        // With create_result false the base pane is not created at all, which plays a list that
        // fails to open.
        return create_result && ui::EmptyContactListPane::Create(parent);
    }
    void AddContact(const ContactRecord& c) override { log_.push_back(Line("list add", c)); }
    void RemoveContact(const ContactRecord& c) override { log_.push_back(Line("list remove", c)); }
    // The new status number comes last, as in "list status 3 bob 5". A search by the prefix "list
    // status" also finds the "list status text" lines.
    void UpdateContactStatus(const ContactRecord& c) override {
        log_.push_back(Line("list status", c) + " " + std::to_string(c.status));
    }
    void RenameContact(const ContactRecord& c) override { log_.push_back(Line("list rename", c)); }
    void UpdateStatusText(const ContactRecord& c) override {
        log_.push_back(Line("list status text", c));
    }
    void ClearService(int32_t service) override {
        log_.push_back("list clear " + std::to_string(service));
    }
    void RefreshList() override { log_.push_back("list refresh"); }
    void SetOnlineOnly(bool on) override {
        log_.push_back(std::string("list online only ") + (on ? "1" : "0"));
    }
    void SetWithGroups(bool on) override {
        log_.push_back(std::string("list groups ") + (on ? "1" : "0"));
    }
    // The pointer leads into the optional member, so it holds only until a test resets or destroys
    // it; with nothing selected it is null.
    const ContactRecord* SelectedContact() const override {
        return selected ? &*selected : nullptr;
    }

    // Read when Create runs, so it has to be set while the parts are being made, before the window
    // creates the list.
    bool create_result = true;
    std::optional<ContactRecord> selected;

  private:
    UiLog& log_;
};

class LoggingChats final : public ui::EmptyChatPane {
  public:
    explicit LoggingChats(UiLog& log) : log_(log) {}
    void ReceiveMessage(const MessageRecord& m) override {
        log_.push_back(Line("chat message", m.contact) + " " + m.text.ToStd());
    }
    void ShowChats() override { log_.push_back("chat show"); }
    void ContactStatusChanged(const ContactRecord& c) override {
        log_.push_back(Line("chat status", c));
    }
    void ContactRenamed(const ContactRecord& c) override { log_.push_back(Line("chat rename", c)); }
    void ServiceDisconnected(int32_t service) override {
        log_.push_back("chat disconnected " + std::to_string(service));
    }
    // The attempt is logged whether or not a chat counts as open; the open field decides only the
    // answer.
    bool BringToFront() override {
        log_.push_back("chat front");
        return open;
    }
    // The outbox id ends both this line and the later "chat queued sent" line, so a test can pair
    // them. The prefix "chat queued" matches both.
    void MessageQueued(const MessageRecord& m) override {
        log_.push_back(Line("chat queued", m.contact) + " " + std::to_string(m.outbox_id));
    }
    void QueuedMessageSent(const MessageRecord& m) override {
        log_.push_back(Line("chat queued sent", m.contact) + " " + std::to_string(m.outbox_id));
    }

    bool open = false;

  private:
    UiLog& log_;
};

class LoggingDialogs final : public ui::EmptyDialogLauncher {
  public:
    explicit LoggingDialogs(UiLog& log) : log_(log) {}
    void About() override { log_.push_back("dialog about"); }
    void AccountSettings(int32_t service) override {
        log_.push_back("dialog account " + std::to_string(service));
    }
    // A null contact means that none was given, and the line is then a bare "dialog add" without
    // service or id.
    void AddContact(const ContactRecord* c) override {
        log_.push_back(c != nullptr ? Line("dialog add", *c) : std::string("dialog add"));
    }
    void RenameContact(const ContactRecord& c) override {
        log_.push_back(Line("dialog rename", c));
    }
    void AuthorisationQuestion(const ContactRecord& c) override {
        log_.push_back(Line("dialog authorise", c));
    }
    void CustomStatuses(int32_t service) override {
        log_.push_back("dialog custom " + std::to_string(service));
    }
    void Options() override { log_.push_back("dialog options"); }
    // Answers that no dialog is open, so the caller carries on as if there were none, while the
    // log shows that it asked.
    bool BringOpenDialogToFront() override {
        log_.push_back("dialog front");
        return false;
    }

  private:
    UiLog& log_;
};

class LoggingNotifier final : public ui::EmptyNotifier {
  public:
    explicit LoggingNotifier(UiLog& log) : log_(log) {}
    void UserOnline() override { log_.push_back("notify online"); }
    // Logged under "dialog" although it comes from the notifier, so taking the "dialog" lines
    // finds it beside those of the launcher.
    void SoundsDialog() override { log_.push_back("dialog sounds"); }

  private:
    UiLog& log_;
};

}  // namespace quillo::testing
