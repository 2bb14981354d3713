// Arbitrary server bytes through an XMPP session, with a few user commands mixed in, so that the
// session's reactions to every reader event are exercised along with the reader. The second
// byte chooses the start: signed in over the legacy login, or a current server's stream at its
// features (the STARTTLS upgrade is taken at once), where the login negotiation is fuzzed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/model/account_record.h"
#include "core/model/contact_array.h"
#include "core/model/protocol_id.h"
#include "core/session/session_host.h"
#include "protocols/xmpp/xmpp_session.h"

using namespace quillo;
using namespace quillo::xmpp;

namespace {

class NullHost : public SessionHost {
  public:
    void Notify(Record& record) override { (void)record; }
    void DisconnectionNoted() override {}
    const ContactRecord* FindContact(const ContactRecord& contact) const override {
        (void)contact;
        return nullptr;
    }
    const ContactArray& AppContacts() const override { return contacts_; }

  private:
    ContactArray contacts_;
};

class NullLink : public XmppLink {
  public:
    void SetTarget(StrView8, int32_t, bool) override {}
    bool Connect() override { return true; }
    int32_t Send(StrView8 bytes) override { return bytes.Length(); }
    bool StartTls() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    NullHost host;
    AccountRecord account(data[0] % 2 == 0 ? kJabber : kGoogleTalk, "example.com", 5222,
                          "Me@Example.com", "secret", kStatusAway, 3);
    XmppSession session(host, account, [](ConnectionListener&, int32_t) {
        return std::unique_ptr<XmppLink>(std::make_unique<NullLink>());
    });
    session.Connect();
    session.OnConnected();
    const bool modern = (data[1] & 0x80) != 0;
    const std::string start =
        modern ? "<stream:stream id='s' version='1.0'>"
               : "<stream:stream id='s'><iq type='result' id='QuilloPreauth'><query "
                 "xmlns='jabber:iq:auth'><password/><digest/></query></iq><iq type='result' "
                 "id='Quilloauth'/>";
    session.OnChunk(start);
    ContactRecord contact(account.protocol);
    contact.id = "ann@example.com";
    contact.name = "Ann";
    session.AddContact(contact);
    session.RemoveContact(contact);
    session.RenameContact(contact);

    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t piece = 1 + data[1] % XmppSession::kChunkSize;
    for (size_t at = 0; at < input.size(); at += piece) {
        const size_t n = std::min(piece, input.size() - at);
        session.OnChunk(StrView8(input.data() + at, static_cast<int32_t>(n)));
        // The end of a TLS upgrade, whenever one was asked for.
        session.OnConnected();
    }
    session.OnClosed(kClosedByPeer);
    return 0;
}
