/*
 * Calls the command builder and the challenge answer directly, with no session, and compares the
 * exact text. The transaction counter supplies the ids, starting at 1 and again after Reset.
 */
#include "protocols/msn/msn_command.h"

#include <gtest/gtest.h>

#include "protocols/msn/msn_challenge.h"

namespace quillo::msn {
namespace {

TEST(MsnCommand, LinesWithAndWithoutTransactionIds) {
    StrBuf8<1500> line;
    TransactionCounter ids;
    EXPECT_TRUE(BuildCommandLine(line, "VER", ids.Next(), "MSNP11 MSNP10 CVR0"));
    EXPECT_EQ(line.Sv(), "VER 1 MSNP11 MSNP10 CVR0\r\n");
    EXPECT_TRUE(BuildCommandLine(line, "SYN", ids.Next(), ""));
    EXPECT_EQ(line.Sv(), "SYN 2\r\n");
    // A negative id is left out, and an empty rest adds no trailing space.
    EXPECT_TRUE(BuildCommandLine(line, "PNG", -1, ""));
    EXPECT_EQ(line.Sv(), "PNG\r\n");
    // The body must end the bytes: its announced length is 3, so a closing CRLF would be read as
    // the next line.
    EXPECT_TRUE(BuildCommandLine(line, "MSG", ids.Next(), "U 3\r\nabc", LineEnd::kNone));
    EXPECT_EQ(line.Sv(), "MSG 3 U 3\r\nabc");
    ids.Reset();
    EXPECT_EQ(ids.Next(), 1);
}

TEST(MsnCommand, PieceThatDoesNotFitIsRefused) {
    StrBuf8<12> line;
    // The whole argument is dropped, not cut, and the line still gets its CRLF.
    EXPECT_FALSE(BuildCommandLine(line, "CHG", 7, "NLN 268435492"));
    EXPECT_EQ(line.Sv(), "CHG 7\r\n");
}

TEST(MsnChallenge, KnownAnswerAndFixedLength) {
    EXPECT_EQ(ChallengeAnswer("13038318816579321232"), "b01c13020e374d4fa20abfad6981b7a9");
    for (const char* c : {"22210219642164014968", "36914003231712012424", "1", ""})
        EXPECT_EQ(ChallengeAnswer(c).size(), 32u) << c;
}

}  // namespace
}  // namespace quillo::msn
