/*
 * Checks presence in both directions on a signed-on session: status changes made by the user are
 * read back as the frames they send, and contact packets fed in through the scripted link are read
 * back as host events. Each test signs on first and works on the last link. TakeFrames hands over
 * and empties what was sent, so a later call shows only newer frames.
 */
#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "oscar_test_support.h"

namespace quillo::oscar::test {
namespace {

class OscarPresence : public SessionFixture {
  protected:
    ScriptedLink& main() { return links.last(); }
    // Subtype 0x06 is put in family 0x02, other subtypes in family 0x03. The count is written as
    // given, so the caller has to match it to the number of TLVs in the string.
    static std::string Arrival(uint16_t subtype, std::string_view name, const std::string& tlvs,
                               uint16_t count) {
        return Snac(subtype == 0x06 ? 0x02 : 0x03, subtype,
                    ShortString(name) + U16(0) + U16(count) + tlvs);
    }
};

TEST_F(OscarPresence, IcqGoingInvisibleSendsPrivacyTwiceThenTheStatus) {
    SignOn(kIcq, "123456", "secret");
    session->SetStatus(kStatusInvisible);
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x09));
    EXPECT_TRUE(frames[1].Is(0x13, 0x09));
    EXPECT_EQ(frames[2].body.substr(10), Tlv(6, U16(0x0101) + U16(0x0100)));
    session->SetStatus(kStatusOnline);
    const auto back = main().TakeFrames();
    ASSERT_EQ(back.size(), 3u);
    // The high halves of the ids, 0x00E6 and 0x00E5, tell the two frames apart and so pin their
    // order on the way back.
    EXPECT_EQ(back[1].request_id(), 0x00E60009u);
    EXPECT_EQ(back[2].request_id(), 0x00E50009u);
}

TEST_F(OscarPresence, IcqPresenceValueMapsToTheCommonStatus) {
    SignOn(kIcq, "123456", "secret");
    main().Receive(Arrival(0x0B, "4242", Tlv(6, U32(0x00000011)), 1));
    ASSERT_EQ(host.Events(ImEvent::ContactStatus).size(), 1u);
    EXPECT_EQ(host.Events(ImEvent::ContactStatus)[0].status, kStatusBusy);
    main().Receive(Snac(0x03, 0x0C, ShortString("4242")));
    EXPECT_EQ(host.Events(ImEvent::ContactStatus).back().status, kStatusOffline);
}

TEST_F(OscarPresence, AolAwayWithoutTextSendsTheDefaultWrapped) {
    SignOn(kAol, "me", "secret");
    session->SetStatusWithText(kStatusAway, "");
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(FindTlv(frames[0].body, 10, 3), "text/aolrtf; charset=\"us-ascii\"");
    EXPECT_EQ(FindTlv(frames[0].body, 10, 4),
              "<HTML><BODY BGCOLOR=\"#ffffff\"><FONT LANG=\"0\">I'm away right now.\nConnected "
              "from mobile with "
              "Quillo</FONT></BODY></HTML>");
    EXPECT_TRUE(frames[1].Is(0x01, 0x11));
}

TEST_F(OscarPresence, AccentedAwayTextLabels) {
    SignOn(kIcq, "123456", "secret");
    session->SetStatusWithText(kStatusAway, "caf\xC3\xA9");
    auto frames = main().TakeFrames();
    EXPECT_EQ(FindTlv(frames[1].body, 10, 3), "text/x-aolrtf; charset=\"unicode-2-0\"");
    // Four characters at two bytes each make 8. The length is given because the literal holds zero
    // bytes.
    EXPECT_EQ(FindTlv(frames[1].body, 10, 4), std::string("\0c\0a\0f\0\xE9", 8));
}

TEST_F(OscarPresence, TwelveAwayAolContactsAreAskedForInBatches) {
    SignOn(kAol, "me", "secret");
    for (int i = 0; i < 12; ++i)
        main().Receive(Arrival(0x0B, "buddy" + std::to_string(i), Tlv(1, U16(0x20)), 1));
    const auto count = [&] {
        // Taking the frames makes each count cover only the time since the previous one.
        int n = 0;
        for (const auto& f : main().TakeFrames()) n += f.Is(0x02, 0x05) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(), 1);
    const auto advance = [&](int64_t ms) {
        // The timers act only on a tick, so one big jump would give a single tick where several
        // periods may be due.
        for (int64_t t = 0; t < ms; t += 100) {
            clock.Advance(100);
            loop.timers().Tick();
        }
    };
    advance(14100);
    EXPECT_EQ(count(), 5);
    advance(14000);
    EXPECT_EQ(count(), 0);  // a period fires once start + interval has been passed
    advance(100);
    EXPECT_EQ(count(), 5);
    advance(14100);
    // The last contact of twelve: 1 at once, then 5, 5 and 1.
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(session->writer().fetch_busy());
    advance(30000);
    EXPECT_EQ(count(), 0);
}

TEST_F(OscarPresence, AolAwayTextComesFromUserInformationOnly) {
    SignOn(kAol, "me", "secret");
    // The id comes out in lower case without the space. Tags are dropped, while the escaped
    // less-than sign stays as text.
    main().Receive(Arrival(0x06, "Buddy One", Tlv(1, U16(0x20)) + Tlv(4, "<b>out</b> &lt;3"), 2));
    auto events = host.Events(ImEvent::StatusTextChanged);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, "buddyone");
    EXPECT_EQ(events[0].status, kStatusAway);
    EXPECT_EQ(events[0].status_text, u"out <3");
    main().Receive(Arrival(0x0B, "Buddy One", Tlv(1, U16(0x20)) + Tlv(4, "ignored"), 2));
    EXPECT_TRUE(host.Events(ImEvent::StatusTextChanged).back().status_text.empty());
}

}  // namespace
}  // namespace quillo::oscar::test
