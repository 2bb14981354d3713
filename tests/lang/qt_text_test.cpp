// Text between the messenger's 16-bit strings and Qt, and plain captions in menus.
#include "platform/qt/qt_text.h"

#include <gtest/gtest.h>

namespace quillo::platform {
namespace {

TEST(QtTextTest, SixteenBitTextCrossesUnchangedAndIsCutToTheCapacity) {
    const StrView16 original = u"Grüße, Привет €";
    const QString q = ToQString(original);
    EXPECT_EQ(q, QStringLiteral("Grüße, Привет €"));
    StrBuf16<64> back;
    AssignFromQString(q, back);
    EXPECT_TRUE(back.Equals(original));
    StrBuf16<5> small;
    AssignFromQString(q, small);
    EXPECT_TRUE(small.Equals(u"Grüße"));
    AssignFromQString(QString(), small);
    EXPECT_TRUE(small.IsEmpty());
}

TEST(QtTextTest, MnemonicEscapingRoundTrips) {
    EXPECT_EQ(EscapeMnemonics(QStringLiteral("R&D && co")), QStringLiteral("R&&D &&&& co"));
    EXPECT_EQ(UnescapeMnemonics(EscapeMnemonics(QStringLiteral("R&D && co"))),
              QStringLiteral("R&D && co"));
}

}  // namespace
}  // namespace quillo::platform
