// Every handled SNAC, and the sign-on and sign-off channels, dispatched to signed-on ICQ and AOL
// sessions with arbitrary bodies.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/model/contact_array.h"
#include "core/model/protocol_id.h"
#include "core/session/session_host.h"
#include "core/session/settings_access.h"
#include "platform/clock.h"
#include "platform/main_loop.h"
#include "protocols/oscar/oscar_session.h"

namespace {

using namespace quillo;

// Nothing here fills the contact list, so sessions work with an empty one.
struct Host : SessionHost {
    void Notify(Record&) override {}
    void DisconnectionNoted() override {}
    const ContactRecord* FindContact(const ContactRecord& c) const override {
        return FindContactById(contacts, c.id);
    }
    const ContactArray& AppContacts() const override { return contacts; }
    ContactArray contacts;
};

// Each integer setting reads as 1252, whatever its name, and writes are dropped, so no input
// changes the settings for the next.
struct Settings : SettingsAccess {
    int64_t GetInt(StrView8) const override { return 1252; }
    void SetInt(StrView8, int64_t) override {}
    void GetText(StrView8, EditStr8& out) const override { out.Zero(); }
    void SetText(StrView8, StrView8) override {}
    void SaveAccount(const AccountRecord&) override {}
    AccountRecord LoadAccount(int32_t s) const override {
        return AccountRecord(s, "", 0, "", "", 0, 0);
    }
};

// Accepts each send in full and claims to be connected; received bytes bypass it and go straight
// to the session's reader.
struct Link : oscar::OscarLink {
    bool Connect() override { return true; }
    void Disconnect() override {}
    int32_t Send(StrView8 b) override { return b.Length(); }
    bool IsConnected() const override { return true; }
};

// The header is the 0x2A marker, the channel, a sequence number left at zero and the body length,
// high byte first: 300 bytes give 0x01 0x2C.
std::string Frame(uint8_t channel, const std::string& body) {
    std::string f = {
        0x2A, static_cast<char>(channel),          0,
        0,    static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 0xFF)};
    return f + body;
}

// Family and subtype go high byte first, followed by six zero bytes for the flags and request id.
std::string Snac(uint16_t family, uint16_t subtype, const std::string& payload) {
    std::string b = {static_cast<char>(family >> 8),
                     static_cast<char>(family),
                     static_cast<char>(subtype >> 8),
                     static_cast<char>(subtype),
                     0,
                     0,
                     0,
                     0,
                     0,
                     0};
    return b + payload;
}

void Feed(oscar::OscarSession& s, const std::string& bytes) {
    // The reader is fetched anew for each byte because handling one may leave the session without
    // a reader; the remaining bytes are then dropped.
    for (char c : bytes)
        if (s.reader() != nullptr) s.reader()->OnByte(static_cast<uint8_t>(c));
}

struct Rig {
    explicit Rig(int32_t service)
        : loop(clock), account(service, "h", 1, "123456", "password12", 1, 0) {
        Restart();
    }
    // A fresh session brought to the ready state.
    void Restart() {
        // Destroys the old session before the new one is built, so two never share the host and
        // loop.
        session_ptr.reset();
        session_ptr = std::make_unique<oscar::OscarSession>(
            host, account, settings,
            [](ConnectionListener&, StrView8, int32_t) { return std::make_unique<Link>(); }, loop);
        oscar::OscarSession& session = *session_ptr;
        session.Connect();
        session.reader()->OnConnected();
        // The explicit length is needed because the literal contains NUL bytes.
        const std::string hello = Frame(1, std::string("\0\0\0\1", 4));
        Feed(session, hello);
        // AOL sign-on has a challenge step first: a two-byte length of 1, then the key "K".
        if (account.protocol == kAol)
            Feed(session, Frame(2, Snac(0x17, 0x07, std::string("\0\1K", 3))));
        std::string cookie(256, 'c');
        // Three type-length-value entries: type 1 holds "x", type 5 the next server "h:1", and
        // type 6 announces 0x0100 bytes, which the 256-byte cookie must match.
        std::string reply = std::string("\0\1\0\1x\0\5\0\3h:1\0\6\1\0", 16) + cookie;
        Feed(session,
             account.protocol == kIcq ? Frame(4, reply) : Frame(2, Snac(0x17, 0x03, reply)));
        // The login reply leads to a second connection, so connecting and the greeting are played
        // again before the last frame makes the session ready.
        session.reader()->OnConnected();
        Feed(session, hello);
        Feed(session, Frame(2, Snac(0x01, 0x07, "")));
    }
    oscar::OscarSession& session() { return *session_ptr; }
    // The loop is constructed from the clock, so the clock must be declared first. The session
    // comes last and is thus destroyed before what it uses.
    platform::ManualClock clock;
    platform::MainLoop loop;
    Host host;
    Settings settings;
    AccountRecord account;
    std::unique_ptr<oscar::OscarSession> session_ptr;
};

constexpr uint16_t kRoutes[][2] = {{0x01, 0x02}, {0x01, 0x03}, {0x01, 0x07}, {0x01, 0x13},
                                   {0x02, 0x06}, {0x03, 0x0B}, {0x03, 0x0C}, {0x04, 0x07},
                                   {0x04, 0x0A}, {0x13, 0x06}, {0x13, 0x0E}, {0x13, 0x19},
                                   {0x13, 0x1C}, {0x15, 0x03}, {0x17, 0x03}, {0x17, 0x07}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both sessions live as long as the process, so state from one input carries over to the next.
    static Rig icq(kIcq);
    static Rig aol(kAol);
    if (size < 2) return 0;
    Rig& rig = (data[0] & 1) != 0 ? icq : aol;
    const std::string payload(reinterpret_cast<const char*>(data + 2), size - 2);
    // The two picks past the 16 routes stand for raw frames: 16 uses channel 1 and 17 channel 4. A
    // byte of 35 gives 17.
    const size_t pick = data[1] % (std::size(kRoutes) + 2);
    if (pick < std::size(kRoutes)) {
        Feed(rig.session(), Frame(2, Snac(kRoutes[pick][0], kRoutes[pick][1], payload)));
    } else {
        // Raw sign-on or sign-off bodies; a session that ended starts over.
        Feed(rig.session(), Frame(pick == std::size(kRoutes) ? 1 : 4, payload));
    }
    if (rig.session().GetDisconnectionStatus() != 0 || rig.session().RelogPending()) rig.Restart();
    return 0;
}
