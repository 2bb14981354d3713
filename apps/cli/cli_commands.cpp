/*
 * Turns one line of input into at most one command: the first word selects a handler, and the
 * handler takes the remaining words from left to right out of the same CommandWords. A handler
 * checks its words before it calls the session manager, the pump or the trust store, so a refused
 * line has no effect. The helpers that take or check words print the error themselves, which is
 * why handlers just return when one fails. Contacts pass through TakeContact, which prefers the
 * manager's own record over a bare one. Names missing from the table are offered to the history
 * commands before they are reported as unknown.
 */
#include "apps/cli/cli_commands.h"

#include <algorithm>
#include <array>
#include <utility>

#include "apps/cli/json_line.h"
#include "apps/cli/record_json.h"
#include "core/model/login_checks.h"
#include "core/model/message_record.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "core/text/utf8.h"
#include "net/tls/certificate_check.h"

namespace quillo::cli {
namespace {

// The wide service name is converted through a fixed buffer and returned as a std::string, so that
// callers can join it into a message with +.
std::string NameOf(int32_t service) {
    StrBuf8<32> name;
    Utf8FromWide(ServiceName(service), name);
    return name.ToStd();
}

}  // namespace

// conversations may be null: Read then marks nothing and Contacts leaves out the unread and typing
// fields. trust may be an empty function: Trust then reports that the certificate could not be
// stored.
CliCommands::CliCommands(SessionManager& manager, SettingsAccess& settings, LineOutput out,
                         Pump pump, TrustStore trust, ConversationStates* conversations)
    : manager_(manager),
      settings_(settings),
      out_(std::move(out)),
      pump_(std::move(pump)),
      trust_(std::move(trust)),
      conversations_(conversations) {}

void CliCommands::Error(std::string_view text) { out_(JsonLine().Text("error", text).Finish()); }

// Gives kQuit for a well-formed "quit" and kContinue otherwise. A failed command also gives
// kContinue, since its handler has already printed the error and the input should go on.
CliCommands::Outcome CliCommands::Execute(std::string_view line) {
    struct Entry {
        std::string_view name;
        Handler handler;
    };
    // The number must follow the list. Too small does not compile; too large leaves entries with
    // an empty name and a null handler, which the search below would still compare.
    static constexpr std::array<Entry, 15> kCommands = {{
        {"start", &CliCommands::Start},
        {"stop", &CliCommands::Stop},
        {"status", &CliCommands::Status},
        {"send", &CliCommands::Send},
        {"add", &CliCommands::Add},
        {"remove", &CliCommands::Remove},
        {"rename", &CliCommands::Rename},
        {"block", &CliCommands::Block},
        {"unblock", &CliCommands::Unblock},
        {"authorize", &CliCommands::Authorize},
        {"typing", &CliCommands::Typing},
        {"read", &CliCommands::Read},
        {"contacts", &CliCommands::Contacts},
        {"wait", &CliCommands::Wait},
        {"trust", &CliCommands::Trust},
    }};
    CommandWords words(line);
    const std::optional<std::string> name = words.Next();
    // No first word has two causes: a blank line, which is skipped silently, and a quote left open
    // in the first word, which is reported.
    if (!name) {
        if (words.Malformed()) Error("unterminated quote");
        return Outcome::kContinue;
    }
    if (name->front() == '#') return Outcome::kContinue;
    if (*name == "quit") {
        // Extra words cancel the quit: "quit now" prints an error and the client keeps running.
        if (!NoMoreWords(words, "quit")) return Outcome::kContinue;
        return Outcome::kQuit;
    }
    for (const Entry& entry : kCommands) {
        if (entry.name == *name) {
            (this->*entry.handler)(words);
            return Outcome::kContinue;
        }
    }
    // True means the name was a history command, even when that command failed and printed its own
    // error, so no second error follows here.
    if (history_ != nullptr && history_->Execute(*name, words)) return Outcome::kContinue;
    // This list is typed by hand, so a command added to the table above or to HistoryCommands has
    // to be added here too.
    Error("unknown command \"" + *name +
          "\" (commands: start stop status send add remove rename block unblock authorize typing "
          "read contacts trust wait quit history search clear export outbox)");
    return Outcome::kContinue;
}

// ---- Word helpers ----

std::optional<std::string> CliCommands::TakeWord(CommandWords& words, std::string_view usage) {
    std::optional<std::string> word = words.Next();
    // Next gives none both at the end of the line and for an open quote; Malformed tells the two
    // apart, so the user sees the usage only when a word is really missing.
    if (!word)
        Error(words.Malformed() ? std::string("unterminated quote")
                                : "usage: " + std::string(usage));
    return word;
}

// None means an error has been printed, either by TakeWord for a missing word or here for an
// unknown one, so callers must not print another.
std::optional<int32_t> CliCommands::TakeService(CommandWords& words, std::string_view usage) {
    const std::optional<std::string> word = TakeWord(words, usage);
    if (!word) return std::nullopt;
    const std::optional<int32_t> service = ParseService(*word);
    if (!service)
        Error("unknown service \"" + *word + "\" (1-6, icq, aol, msn, yahoo, jabber, google)");
    return service;
}

// Handlers call this before they act, so a line with a word too many is refused as a whole instead
// of being carried out in part.
bool CliCommands::NoMoreWords(CommandWords& words, std::string_view usage) {
    if (words.AtEnd()) return true;
    Error("too many words; usage: " + std::string(usage));
    return false;
}

// The limit counts bytes, not characters: "é" uses two in UTF-8. A value of exactly capacity bytes
// passes. Length is tested first, so a value that is both too long and malformed gives a single
// error.
bool CliCommands::Fits(std::string_view what, std::string_view value, int32_t capacity,
                       bool one_line) {
    if (value.size() > static_cast<size_t>(capacity)) {
        Error(std::string(what) + " is longer than " + std::to_string(capacity) + " bytes");
        return false;
    }
    return IsCleanText(what, value, one_line);
}

bool CliCommands::IsCleanText(std::string_view what, std::string_view value, bool one_line) {
    if (!IsValidUtf8(StrView8(value))) {
        Error(std::string(what) + " is not valid UTF-8");
        return false;
    }
    const bool control = one_line ? HasControlCharacters(StrView8(value))
                                  : std::any_of(value.begin(), value.end(), [](char c) {
                                        // The cast matters where char is signed: the byte 0xC3
                                        // that begins "é" would otherwise be -61, fall below 0x20
                                        // and make ordinary text count as control characters. A
                                        // line feed (0x0A) is refused, a tab passes.
                                        return static_cast<unsigned char>(c) < 0x20 && c != '\t';
                                    });
    if (control) {
        Error(std::string(what) + " holds control characters");
        return false;
    }
    return true;
}

bool CliCommands::RequireRunning(int32_t service) {
    if (manager_.IsRunning(service)) return true;
    Error(NameOf(service) + " is not running");
    return false;
}

// The service and id of a command about one contact: the listed contact when the service
// reported it (its server-side fields are what the session needs), otherwise a bare record.
std::optional<ContactRecord> CliCommands::TakeContact(CommandWords& words, std::string_view usage) {
    const std::optional<int32_t> service = TakeService(words, usage);
    if (!service) return std::nullopt;
    const std::optional<std::string> id = TakeWord(words, usage);
    // A missing id has been reported by TakeWord and a bad one by Fits, so both end here without
    // another message, before the id is looked up or copied into the record.
    if (!id || !Fits("the id", *id, decltype(ContactRecord::id)::kCapacity, true))
        return std::nullopt;
    if (const ContactRecord* known = manager_.FindServiceContact(*service, *id)) {
        // Works on a copy, so a name, group or code set by a command does not alter the manager's
        // record. The event code is cleared because it belongs to an earlier event; Authorize sets
        // its own afterwards.
        ContactRecord contact(*known);
        contact.code = ImEvent::None;
        return contact;
    }
    ContactRecord contact(*service);
    contact.id = StrView8(*id);
    return contact;
}

void CliCommands::ReportStart(int32_t service, StartResult result) {
    if (result != StartResult::kNoSession) return;  // 32 was printed as an event
    Error("cannot start " + NameOf(service) + ": this program has no " + NameOf(service) +
          " session built in");
}

// ---- Commands ----

void CliCommands::Start(CommandWords& words) {
    const std::optional<int32_t> service = TakeService(words, "start S");
    // The short circuit keeps it to one error: the rest of the line is not examined once the
    // service word has failed.
    if (!service || !NoMoreWords(words, "start S")) return;
    ReportStart(*service, manager_.Start(settings_.LoadAccount(*service)));
}

void CliCommands::Stop(CommandWords& words) {
    const std::optional<int32_t> service = TakeService(words, "stop S");
    if (!service || !NoMoreWords(words, "stop S") || !RequireRunning(*service)) return;
    manager_.Stop(*service);
}

// As the window's status menu does it: offline stops, a running service changes its status,
// any other is started from its saved account with that status.
void CliCommands::Status(CommandWords& words) {
    constexpr std::string_view kUsage = "status S CODE [TEXT] (CODE 0-6)";
    const std::optional<int32_t> service = TakeService(words, kUsage);
    if (!service) return;
    const std::optional<std::string> word = TakeWord(words, kUsage);
    if (!word) return;
    // ParseCount takes no sign, so "-1" already fails here, while a number outside the range, such
    // as 7, is left to IsValidStatus. Both end in the same usage line.
    const std::optional<int32_t> status = ParseCount(*word);
    if (!status || !IsValidStatus(*status)) {
        Error("usage: " + std::string(kUsage));
        return;
    }
    const std::string text = words.Rest();
    // Checked before the status is acted on, so a bad text leaves a running service alone even
    // when the code asks for offline.
    if (!Fits("the status text", text, decltype(AccountRecord::status_text)::kCapacity, true))
        return;
    if (*status == kStatusOffline) {
        if (RequireRunning(*service)) manager_.Stop(*service);
        return;
    }
    if (manager_.IsRunning(*service)) {
        manager_.SetStatus(*service, *status, text);
        return;
    }
    // Only this loaded copy gets the new status and text; nothing is written back to the settings
    // here. Without TEXT the copy's status text becomes empty, so the saved text is not used for
    // this start.
    AccountRecord account = settings_.LoadAccount(*service);
    account.status = *status;
    account.status_text = StrView8(text);
    ReportStart(*service, manager_.Start(account));
}

void CliCommands::Send(CommandWords& words) {
    std::optional<ContactRecord> contact = TakeContact(words, "send S ID TEXT");
    if (!contact) return;
    const std::string text = words.Rest();
    // There is no capacity check as for names and ids: whether the text can be held is decided by
    // SetText below.
    if (!IsCleanText("the message text", text, false)) return;
    MessageRecord message(*contact);
    if (!message.SetText(text)) {
        Error("the message text does not fit in memory");
        return;
    }
    // An empty text or id is the manager's to report (33, 34).
    if (!text.empty() && !contact->id.IsEmpty() && !RequireRunning(contact->protocol)) return;
    manager_.SendMessage(message);
}

void CliCommands::Add(CommandWords& words) {
    constexpr std::string_view kUsage = "add S ID [NAME [GROUP]]";
    std::optional<ContactRecord> contact = TakeContact(words, kUsage);
    if (!contact) return;
    std::optional<std::string> name = words.Next();
    std::optional<std::string> group = words.Next();
    // Next returns none for an absent word and for an open quote alike, so this one test after
    // both reads separates "no name given" from a broken line such as: add icq 123 "Ann
    if (words.Malformed()) {
        Error("unterminated quote");
        return;
    }
    if (!NoMoreWords(words, kUsage)) return;
    if (name && !Fits("the name", *name, decltype(ContactRecord::name)::kCapacity, true)) return;
    if (group && !Fits("the group", *group, decltype(ContactRecord::group)::kCapacity, true))
        return;
    // Without NAME the id serves as the name, also for a contact that is already listed under
    // another one. The group differs: left out, it stays as the record had it.
    contact->name = name ? StrView8(*name) : StrView8(contact->id);
    if (group) contact->group = StrView8(*group);
    if (!contact->id.IsEmpty() && !RequireRunning(contact->protocol)) return;
    manager_.AddContact(*contact);
}

// Remove, block and unblock differ only in their usage text and in the manager method, passed as a
// member pointer. The call is made after the whole line has been checked.
void CliCommands::ContactCommand(CommandWords& words, std::string_view usage,
                                 void (SessionManager::*command)(const ContactRecord&)) {
    std::optional<ContactRecord> contact = TakeContact(words, usage);
    if (!contact || !NoMoreWords(words, usage)) return;
    // An empty id is the manager's to report.
    if (!contact->id.IsEmpty() && !RequireRunning(contact->protocol)) return;
    (manager_.*command)(*contact);
}

void CliCommands::Remove(CommandWords& words) {
    ContactCommand(words, "remove S ID", &SessionManager::RemoveContact);
}

void CliCommands::Block(CommandWords& words) {
    ContactCommand(words, "block S ID", &SessionManager::BlockContact);
}

void CliCommands::Unblock(CommandWords& words) {
    ContactCommand(words, "unblock S ID", &SessionManager::UnblockContact);
}

void CliCommands::Rename(CommandWords& words) {
    std::optional<ContactRecord> contact = TakeContact(words, "rename S ID NAME");
    if (!contact) return;
    const std::string name = words.Rest();
    if (!Fits("the name", name, decltype(ContactRecord::name)::kCapacity, true)) return;
    contact->name = StrView8(name);
    // With an empty id or name the running check is skipped, so the request reaches the manager
    // even for a stopped service.
    if (!contact->id.IsEmpty() && !name.empty() && !RequireRunning(contact->protocol)) return;
    manager_.RenameContact(*contact);
}

void CliCommands::Authorize(CommandWords& words) {
    constexpr std::string_view kUsage = "authorize S ID yes|no";
    std::optional<ContactRecord> contact = TakeContact(words, kUsage);
    if (!contact) return;
    const std::optional<std::string> answer = TakeWord(words, kUsage);
    if (!answer || !NoMoreWords(words, kUsage)) return;
    // The comparison is exact, so "Yes" or "y" gets the usage line and is never taken as a
    // refusal.
    if (*answer != "yes" && *answer != "no") {
        Error("usage: " + std::string(kUsage));
        return;
    }
    if (!RequireRunning(contact->protocol)) return;
    // Grant and denial go through the same manager call; the code is what tells them apart, so it
    // must be set before the call.
    contact->code = *answer == "yes" ? ImEvent::AuthorisationGrant : ImEvent::AuthorisationDeny;
    manager_.AnswerAuthorisation(*contact);
}

void CliCommands::Typing(CommandWords& words) {
    const std::optional<ContactRecord> contact = TakeContact(words, "typing S ID");
    if (!contact || !NoMoreWords(words, "typing S ID") || !RequireRunning(contact->protocol))
        return;
    manager_.UserTyping(*contact);
}

void CliCommands::Read(CommandWords& words) {
    const std::optional<ContactRecord> contact = TakeContact(words, "read S ID");
    if (!contact || !NoMoreWords(words, "read S ID")) return;
    // Needs no running service, since only the local conversation states change.
    if (conversations_ != nullptr) conversations_->MarkRead(contact->protocol, contact->id);
}

void CliCommands::Contacts(CommandWords& words) {
    std::optional<int32_t> service;
    if (!words.AtEnd()) {
        service = TakeService(words, "contacts [S]");
        if (!service || !NoMoreWords(words, "contacts [S]")) return;
    }
    std::string list = "[";
    int64_t count = 0;
    manager_.AppContacts().ForEach([&](const ContactRecord& contact) {
        // Filtering comes before the count is raised, because count serves as both separator test
        // and total: with two matches among three contacts, one comma is written and 2 is
        // reported.
        if (service && contact.protocol != *service) return;
        if (count++ > 0) list += ", ";
        if (conversations_ == nullptr) {
            list += ContactJson(contact);
            return;
        }
        JsonLine entry;
        entry.Number("service", contact.protocol);
        AddContactFields(entry, contact);
        entry.Number("unread", conversations_->Unread(contact.protocol, contact.id))
            .Number("typing", conversations_->Typing(contact.protocol, contact.id));
        list += entry.Finish();
    });
    list += "]";
    // The list is already JSON text, so it is added with Json; Text would make it a string value.
    out_(JsonLine().Json("contacts", list).Number("count", count).Finish());
}

void CliCommands::Wait(CommandWords& words) {
    const std::optional<std::string> word = TakeWord(words, "wait MS");
    if (!word || !NoMoreWords(words, "wait MS")) return;
    // Zero is accepted, and a number too large for int32 gets the usage line rather than being cut
    // down.
    const std::optional<int32_t> ms = ParseCount(*word);
    if (!ms) {
        Error("usage: wait MS (a number of milliseconds)");
        return;
    }
    pump_(*ms);
}

// Only the certificate the service last refused can be trusted, and only by its exact
// fingerprint: the user confirms what was shown.
void CliCommands::Trust(CommandWords& words) {
    constexpr std::string_view kUsage = "trust S FINGERPRINT";
    const std::optional<int32_t> service = TakeService(words, kUsage);
    if (!service) return;
    const std::optional<std::string> typed = TakeWord(words, kUsage);
    if (!typed || !NoMoreWords(words, kUsage)) return;
    StrBuf8<100> fingerprint;
    // The typed fingerprint is brought to the normal form first, because the comparison below is
    // an exact one.
    if (!net::NormaliseFingerprint(StrView8(*typed), fingerprint)) {
        Error("usage: trust S FINGERPRINT (the SHA-256 fingerprint, 32 hex pairs)");
        return;
    }
    const ConnectionFault* offered = manager_.OfferedCertificate(*service);
    // Covers both cases in one message: the service has no refused certificate on record, or its
    // fingerprint differs from the typed one.
    if (offered == nullptr || !offered->fingerprint.Equals(fingerprint)) {
        Error("no certificate with that fingerprint was offered for " + NameOf(*service));
        return;
    }
    // The empty test must come first, as calling an empty std::function throws. The host is taken
    // from the refused connection, not from the user.
    if (!trust_ || !trust_(*service, offered->host, fingerprint)) {
        Error("could not store the trusted certificate");
        return;
    }
    out_(JsonLine()
             .Text("trusted", fingerprint)
             .Number("service", *service)
             .Text("host", offered->host)
             .Finish());
}

}  // namespace quillo::cli
