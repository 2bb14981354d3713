// Input that comes in a phase of the sign-on that does not take it: ignored with a log line,
// taken without any effect, or ending the sign-on with an event that says what came when.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "oscar_test_support.h"
#include "protocols/oscar/sign_on_step.h"

namespace quillo::oscar::test {
namespace {

enum class Handled {
    kIgnored,    // a log line with the text, nothing sent, the phase unchanged
    kNoEffect,   // read as it may come at that point: nothing sent, nothing logged
    kEndsLogin,  // a malformed-stream event with the text, then the connection counts as lost
};

struct WrongPhaseCase {
    const char* name;
    int32_t service;
    SignOnStep reached;  // where the sign-on stands when the input comes
    std::string input;
    Handled handled;
    const char* text;  // the log line or the event's text
};

const std::string kLastListPacket = Snac(0x13, 0x06, Bytes({0}) + U16(0) + U32(1));

class WrongPhase : public SessionFixture, public ::testing::WithParamInterface<WrongPhaseCase> {
  protected:
    // Plays the server's side up to the given step; the frames the client sent so far are taken.
    void Reach(int32_t service, SignOnStep step) {
        if (step == SignOnStep::kContactList || step == SignOnStep::kDone) {
            SignOn(service, "123456", "secret", step == SignOnStep::kDone);
            return;
        }
        Start(service, "123456", "secret");
        links.last().Open();
        links.last().Receive(Hello());
        if (step == SignOnStep::kLoginKey) return Settle(step);
        if (service == kAol) links.last().Receive(Snac(0x17, 0x07, U16(1) + "K"));
        if (step == SignOnStep::kLoginReply) return Settle(step);
        links.last().Receive(LoginReplyFrame());
        links.last().Open();
        links.last().Receive(Hello());
        if (step == SignOnStep::kVersions) links.last().Receive(Snac(0x01, 0x03));
        Settle(step);
    }
    void Settle(SignOnStep step) {
        ASSERT_EQ(session->reader()->awaiting(), step);
        links.last().TakeFrames();
    }
};

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongPhase,
    ::testing::Values(
        // Server-side list data before the list was asked for: the server would not send it
        // again, and the sign-on would wait in vain.
        WrongPhaseCase{"ListOnTheAuthorisationServer", kIcq, SignOnStep::kLoginReply,
                       kLastListPacket, Handled::kEndsLogin,
                       "ICQ server: SNAC (0x13,0x06) before the sign-on asked for it, while "
                       "waiting for the login reply"},
        WrongPhaseCase{"ListBeforeTheRates", kAol, SignOnStep::kVersions, kLastListPacket,
                       Handled::kEndsLogin,
                       "AOL server: SNAC (0x13,0x06) before the sign-on asked for it, while "
                       "waiting for the family versions (0x01,0x18)"},
        WrongPhaseCase{"ListUnchangedBeforeTheRates", kIcq, SignOnStep::kFamilies,
                       Snac(0x13, 0x0F, U32(1) + U16(0)), Handled::kEndsLogin,
                       "ICQ server: SNAC (0x13,0x0F) before the sign-on asked for it, while "
                       "waiting for the service families (0x01,0x03)"},
        // What comes again once client-ready went out never sends it a second time.
        WrongPhaseCase{"ListUnchangedAfterTheSignOn", kIcq, SignOnStep::kDone,
                       Snac(0x13, 0x0F, U32(1) + U16(0)), Handled::kIgnored,
                       "OSCAR: SNAC (0x13,0x0F) ignored after the sign-on"},
        WrongPhaseCase{"LastListPacketAfterTheSignOn", kAol, SignOnStep::kDone, kLastListPacket,
                       Handled::kNoEffect, ""},
        WrongPhaseCase{"RatesAfterTheSignOn", kIcq, SignOnStep::kDone, Snac(0x01, 0x07),
                       Handled::kNoEffect, ""},
        WrongPhaseCase{"VersionsOnceTheRatesCame", kIcq, SignOnStep::kContactList, Snac(0x01, 0x18),
                       Handled::kNoEffect, ""},
        WrongPhaseCase{"ListChangeResultWithNoChangePending", kIcq, SignOnStep::kDone,
                       Snac(0x13, 0x0E, U16(0)), Handled::kIgnored,
                       "OSCAR list change: a result with no change pending, ignored"},
        WrongPhaseCase{"ListChangeResultBeforeTheRates", kAol, SignOnStep::kFamilies,
                       Snac(0x13, 0x0E, U16(0)), Handled::kIgnored,
                       "OSCAR: SNAC (0x13,0x0E) ignored while waiting for the service families "
                       "(0x01,0x03)"},
        // The dialogue's own steps out of turn.
        WrongPhaseCase{"HelloAgainOnTheAuthorisationServer", kIcq, SignOnStep::kLoginReply, Hello(),
                       Handled::kIgnored,
                       "OSCAR: hello (channel 1) ignored while waiting for the login reply"},
        WrongPhaseCase{"HelloAgainOnTheMainServer", kAol, SignOnStep::kVersions, Hello(),
                       Handled::kIgnored,
                       "OSCAR: hello (channel 1) ignored while waiting for the family versions "
                       "(0x01,0x18)"},
        WrongPhaseCase{"SecondLoginKey", kAol, SignOnStep::kLoginReply,
                       Snac(0x17, 0x07, U16(1) + "K"), Handled::kIgnored,
                       "OSCAR: SNAC (0x17,0x07) ignored while waiting for the login reply"},
        WrongPhaseCase{
            "LoginReplyAfterTheSignOn", kAol, SignOnStep::kDone,
            Snac(0x17, 0x03,
                 Tlv(1, "nm") + Tlv(5, "other.example:5190") + Tlv(6, std::string(256, 'C'))),
            Handled::kIgnored, "OSCAR: SNAC (0x17,0x03) ignored after the sign-on"},
        WrongPhaseCase{"FamiliesAgain", kIcq, SignOnStep::kVersions, Snac(0x01, 0x03),
                       Handled::kIgnored,
                       "OSCAR: SNAC (0x01,0x03) ignored while waiting for the family versions "
                       "(0x01,0x18)"},
        WrongPhaseCase{"RatesOnTheAuthorisationServer", kIcq, SignOnStep::kLoginReply,
                       Snac(0x01, 0x07), Handled::kIgnored,
                       "OSCAR: SNAC (0x01,0x07) ignored while waiting for the login reply"},
        WrongPhaseCase{"MessageOnTheAuthorisationServer", kAol, SignOnStep::kLoginKey,
                       Flap(2, IncomingHeader("12345678", 1, "bob") + PlainMessageTlv("hi")),
                       Handled::kIgnored,
                       "OSCAR: SNAC (0x04,0x07) ignored while waiting for the login key "
                       "(0x17,0x07)"}),
    [](const auto& info) { return info.param.name; });

TEST_P(WrongPhase, IsHandledAsDecided) {
    const WrongPhaseCase& c = GetParam();
    Reach(c.service, c.reached);
    const size_t links_before = links.links.size();
    host.events.clear();

    links.last().Receive(c.input);

    EXPECT_EQ(links.links.size(), links_before);
    EXPECT_TRUE(links.last().TakeFrames().empty());  // no second client-ready, cookie or login
    EXPECT_EQ(host.Events(ImEvent::SignedIn).size(), 0u);
    const auto logged = host.Events(ImEvent::LogLine);
    const auto malformed = host.Events(ImEvent::MalformedStream);
    switch (c.handled) {
        case Handled::kIgnored:
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_EQ(logged[0].text, c.text);
            EXPECT_EQ(host.events.size(), 1u);
            EXPECT_EQ(session->reader()->awaiting(), c.reached);
            EXPECT_EQ(session->GetDisconnectionStatus(), 0);
            break;
        case Handled::kNoEffect:
            EXPECT_TRUE(host.events.empty());
            EXPECT_EQ(session->reader()->awaiting(), c.reached);
            EXPECT_EQ(session->GetDisconnectionStatus(), 0);
            break;
        case Handled::kEndsLogin:
            EXPECT_TRUE(logged.empty());
            ASSERT_EQ(malformed.size(), 1u);
            EXPECT_EQ(malformed[0].text, c.text);
            EXPECT_EQ(host.Events(ImEvent::ServiceOffline).size(), 1u);
            EXPECT_EQ(session->reader()->awaiting(), SignOnStep::kFailed);
            EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
            EXPECT_EQ(links.last().disconnects, 1);
            EXPECT_FALSE(session->ReadyToSend());
            break;
    }
}

// Once the sign-on ended, whatever the server still sends is dropped: no event, no frame, and the
// reason it ended with stands.
TEST_F(WrongPhase, NothingIsReadOnceTheSignOnEnded) {
    Reach(kIcq, SignOnStep::kLoginReply);
    links.last().Receive(Flap(4, Tlv(8, U16(5))));
    ASSERT_EQ(session->reader()->awaiting(), SignOnStep::kFailed);
    ASSERT_EQ(session->GetDisconnectionStatus(), kDisconnectLoginRefused);
    host.events.clear();
    links.last().Receive(Hello() + LoginReplyFrame() + Snac(0x01, 0x07) + kLastListPacket +
                         Snac(0x13, 0x0E, U16(0)) + Flap(4, ""));
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(links.last().TakeFrames().empty());
    EXPECT_EQ(links.links.size(), 1u);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectLoginRefused);
}

// A report of a list change is made once the change's state is settled: a change the host starts
// on it is the one that stays pending.
TEST_F(WrongPhase, AChangeStartedOnAListChangeReportStaysPending) {
    SignOn(kIcq, "123456", "secret");
    ContactRecord contact(kIcq);
    contact.id.Assign("777");
    contact.name.Assign("Seven");
    contact.ref.Assign("5");
    contact.item_id.Assign("8");
    host.List(contact);
    bool again = true;
    host.on_event = [&](const Record& r) {
        if (r.code == ImEvent::ListRenameFailed && std::exchange(again, false))
            session->RenameContact(contact);
    };
    session->RenameContact(contact);
    const uint32_t rename_request = links.last().TakeFrames().back().request_id();
    links.last().Receive(Snac(0x13, 0x0E, U16(0x000A), rename_request));
    EXPECT_EQ(host.Events(ImEvent::ListRenameFailed).size(), 1u);
    ASSERT_NE(session->pending_change(), nullptr);
    EXPECT_EQ(session->pending_change()->kind, SsiOperation::kRenameContact);
    const auto frames = links.last().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);  // the second rename's update
    EXPECT_TRUE(frames[0].Is(0x13, 0x09));
}

}  // namespace
}  // namespace quillo::oscar::test
