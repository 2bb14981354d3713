// A reader listener that writes every event as one line of text, so that tests compare whole
// event sequences.
#pragma once

#include <string>
#include <vector>

#include "core/model/contact_record.h"
#include "core/model/fault_record.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/session/event_codes.h"
#include "protocols/xmpp/xmpp_reader_listener.h"

namespace quillo::xmpp::testing {

// UTF-8 of UTF-16 text with surrogate pairs joined (the status texts the reader keeps).
inline std::string Utf8Of(StrView16 text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) {
        uint32_t c = text.CharAt(i);
        // The check on i + 1 keeps a high surrogate at the very end of the text from reading past
        // it.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.Length()) {
            // Each half carries ten bits, and ++i consumes the second one. For example, D83D DE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which the last branch below writes
            // as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text.CharAt(++i)) - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes hold 11 bits: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes hold 16 bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string Describe(const ContactRecord& c) {
    // Empty fields are left out of the line, while the id and status are always written. An
    // expected line without "name=" therefore also asserts that the name is empty.
    std::string line = "contact " + std::to_string(EventNumber(c.code)) + " id=" + c.id.ToStd();
    if (!c.name.IsEmpty()) line += " name=" + c.name.ToStd();
    if (!c.group.IsEmpty()) line += " group=" + c.group.ToStd();
    if (!c.ref.IsEmpty()) line += " ref=" + c.ref.ToStd();
    line += " status=" + std::to_string(c.status);
    // The status text is UTF-16, unlike the other fields, and needs the conversion above.
    if (!c.status_text.IsEmpty()) line += " text=" + Utf8Of(c.status_text);
    return line;
}

inline std::string Describe(const Record& record) {
    if (const auto* m = record.As<MessageRecord>()) {
        // Typing reports are MessageRecords too, so the code is tested before the general message
        // form, which would print the text instead of the chat state.
        if (m->code == ImEvent::Typing)
            return "typing from=" + m->contact.id.ToStd() +
                   " state=" + std::to_string(m->chat_state);
        return "message " + std::to_string(EventNumber(m->code)) +
               " from=" + m->contact.id.ToStd() + " text=" + m->text.ToStd() +
               (m->local_id != 0 ? " local_id=" + std::to_string(m->local_id) : "");
    }
    // The dereferenced pointer selects the ContactRecord overload; passing the record itself would
    // call this function again without end.
    if (const auto* c = record.As<ContactRecord>()) return Describe(*c);
    if (const auto* n = record.As<NoticeRecord>())
        return "notice " + std::to_string(EventNumber(n->code)) + " " + n->text.ToStd();
    if (const auto* f = record.As<FaultRecord>())
        return "fault " + std::to_string(EventNumber(f->code)) + " " + f->text.ToStd();
    // Other record types still leave a line with their event number, so an unexpected one shows up
    // in a comparison of the sequence.
    return "record " + std::to_string(EventNumber(record.code));
}

class RecordingListener : public XmppReaderListener {
  public:
    // The record is turned into text during the call, so nothing here depends on how long it lives
    // afterwards.
    void OnRecord(Record& record) override { events.push_back(Describe(record)); }
    void OnStreamHeader() override { events.push_back("header"); }
    void OnStreamFeatures(const XmppFeatures& f) override {
        // Only what was announced is added, in this fixed order whatever the order in the XML; a
        // set with nothing known in it is the bare word "features".
        std::string line = "features";
        if (f.starttls) line += " starttls";
        if (f.mechanisms != 0) line += " mechanisms=" + std::to_string(f.mechanisms);
        if (f.iq_auth) line += " iq-auth";
        if (f.bind) line += " bind";
        if (f.session) line += " session";
        if (f.stream_management) line += " sm";
        // The flag decides, not the value: a list that yields no known type prints "bindings=0",
        // while a missing list prints nothing.
        if (f.binding_types_listed) line += " bindings=" + std::to_string(f.binding_types);
        events.push_back(line);
    }
    void OnTlsProceed() override { events.push_back("tls proceed"); }
    void OnTlsFailure() override { events.push_back("tls failure"); }
    void OnSaslChallenge(StrView8 data) override { events.push_back("challenge " + data.ToStd()); }
    void OnSaslSuccess(StrView8 data) override { events.push_back("success " + data.ToStd()); }
    void OnSaslFailure() override { events.push_back("sasl failure"); }
    // The bool is promoted to int, so the line reads "bind 1" or "bind 0"; the session result
    // below works the same way.
    void OnBindResult(bool bound) override { events.push_back("bind " + std::to_string(bound)); }
    void OnSessionResult(bool established) override {
        events.push_back("session " + std::to_string(established));
    }
    void OnLoginFieldsOffered(uint32_t offered) override {
        events.push_back("offered " + std::to_string(offered));
    }
    void OnLoginAccepted() override { events.push_back("accepted"); }
    void OnLoginRefused() override { events.push_back("refused"); }
    void OnRosterEnd() override { events.push_back("roster end"); }
    void OnRosterChangeConfirmed(StrView8 id) override { events.push_back("change " + id.ToStd()); }
    void OnReceiptRequested(StrView8 to, StrView8 id) override {
        events.push_back("receipt asked to=" + to.ToStd() + " id=" + id.ToStd());
    }
    void OnReceipt(StrView8 from, StrView8 id) override {
        events.push_back("receipt from=" + from.ToStd() + " id=" + id.ToStd());
    }
    void OnMessageError(StrView8 from, StrView8 id, StrView8 condition) override {
        events.push_back("error from=" + from.ToStd() + " id=" + id.ToStd() +
                         " condition=" + condition.ToStd());
    }

    // One line per callback, in the order of the calls, so comparing the whole vector also checks
    // the order.
    std::vector<std::string> events;
};

}  // namespace quillo::xmpp::testing
