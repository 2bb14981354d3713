// Text between the messenger's 16-bit strings and Qt, and plain captions in menus.
#include "platform/qt/qt_text.h"

#include <gtest/gtest.h>

namespace quillo::platform {
namespace {

TEST(QtTextTest, SixteenBitTextCrossesUnchangedAndIsCutToTheCapacity) {
    // The text mixes Latin, Cyrillic and the euro sign, so a conversion that passed through an
    // 8-bit code page would lose part of it.
    const StrView16 original = u"Grüße, Привет €";
    const QString q = ToQString(original);
    EXPECT_EQ(q, QStringLiteral("Grüße, Привет €"));
    StrBuf16<64> back;
    AssignFromQString(q, back);
    EXPECT_TRUE(back.Equals(original));
    // The capacity counts text only, not a terminator: StrBuf16<5> keeps all five characters of
    // "Grüße" out of the fifteen in q.
    StrBuf16<5> small;
    AssignFromQString(q, small);
    EXPECT_TRUE(small.Equals(u"Grüße"));
    // small still holds "Grüße" here, so this shows that a null QString clears the buffer instead
    // of leaving old text.
    AssignFromQString(QString(), small);
    EXPECT_TRUE(small.IsEmpty());
}

TEST(QtTextTest, MnemonicEscapingRoundTrips) {
    // Each '&' is doubled by itself, so an existing pair becomes four.
    EXPECT_EQ(EscapeMnemonics(QStringLiteral("R&D && co")), QStringLiteral("R&&D &&&& co"));
    EXPECT_EQ(UnescapeMnemonics(EscapeMnemonics(QStringLiteral("R&D && co"))),
              QStringLiteral("R&D && co"));
}

TEST(QtTextTest, StrippingMnemonicsLeavesWhatTheUserSees) {
    struct Case {
        const char* caption;
        const char* shown;
    };
    // A doubled '&' stands for one shown '&', and a last '&' with no letter after it stays.
    for (const Case& c : {Case{"&Status", "Status"}, Case{"R&&D", "R&D"}, Case{"E&xit", "Exit"},
                          Case{"tail&", "tail&"}, Case{"", ""}}) {
        EXPECT_EQ(StripMnemonics(QString::fromUtf8(c.caption)), QString::fromUtf8(c.shown))
            << c.caption;
    }
}

}  // namespace
}  // namespace quillo::platform
