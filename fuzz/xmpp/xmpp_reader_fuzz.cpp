// Arbitrary bytes through the XMPP stream reader, cut into pieces the way the connection
// delivers them. The first byte chooses the piece size; a valid stream opening is put in front
// of every other input so that the fuzzer spends its time inside stanzas.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/xmpp/xmpp_stream_reader.h"

using namespace quillo;
using namespace quillo::xmpp;

namespace {

class CheckingListener : public XmppReaderListener {
  public:
    void OnRecord(Record& record) override {
        if (const auto* m = record.As<MessageRecord>()) {
            if (m->text.Length() > XmppStreamReader::kMaxBodyBytes) __builtin_trap();
        } else if (const auto* n = record.As<NoticeRecord>()) {
            // Only the log line of an address refused for its length.
            if (n->code != ImEvent::LogLine) __builtin_trap();
        } else if (record.As<ContactRecord>() == nullptr) {
            __builtin_trap();
        }
    }
    void OnStreamHeader() override {}
    void OnStreamFeatures(const XmppFeatures& features) override {
        constexpr uint32_t kKnown = kMechanismScramSha1 | kMechanismPlain | kMechanismScramSha256 |
                                    kMechanismScramSha1Plus | kMechanismScramSha256Plus;
        if ((features.mechanisms & ~kKnown) != 0) __builtin_trap();
    }
    void OnTlsProceed() override {}
    void OnTlsFailure() override {}
    void OnSaslChallenge(StrView8 data) override { CheckSaslText(data); }
    void OnSaslSuccess(StrView8 data) override { CheckSaslText(data); }
    void OnSaslFailure() override {}
    void OnBindResult(bool) override {}
    void OnSessionResult(bool) override {}
    void OnLoginFieldsOffered(uint32_t offered) override {
        if (offered > (kOfferPassword | kOfferDigest)) __builtin_trap();
    }
    void OnLoginAccepted() override {}
    void OnLoginRefused() override {}
    void OnRosterEnd() override {}
    void OnRosterChangeConfirmed(StrView8 id) override {
        if (id.Length() <= 4) __builtin_trap();
    }

  private:
    static void CheckSaslText(StrView8 data) {
        if (data.Length() > XmppStreamReader::kMaxSaslText) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 255;
    std::string input;
    if ((data[0] & 1) != 0)
        input = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' id='f' version='1.0'>";
    input.append(reinterpret_cast<const char*>(data + 1), size - 1);

    CheckingListener listener;
    ExpatLimits limits;
    limits.reset_after_bytes = 512;  // renew often, so that renewals are fuzzed too
    XmppStreamReader reader(listener, kJabber, limits);
    for (size_t at = 0; at < input.size(); at += piece) {
        const size_t n = std::min(piece, input.size() - at);
        reader.Feed(StrView8(input.data() + at, static_cast<int32_t>(n)));
    }
    return 0;
}
