#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "protocols/yahoo/challenge_transform.h"
#include "protocols/yahoo/yahoo_auth.h"
#include "protocols/yahoo/yahoo_base64.h"
#include "protocols/yahoo/ymsg_login_tables.h"
#include "tests/peers/ymsg_challenge_maker.h"

namespace quillo {
namespace {

using peers::MakeYmsgChallenge;
using peers::YmsgChallengePlan;

// Worked through by a separate implementation of the same login scheme.
struct Vector {
    // The text as the server sends it. It is the only input, apart from the password, that the
    // one-call form gets.
    const char* challenge;
    const char* password;
    // The key before the transform. KnownAnswers feeds it to TransformYahooKey directly, so that
    // step is checked without the solver.
    YahooKey key;
    int32_t depth;
    int32_t count;
    // The key after the transform for this depth and count. In the rows of depth 0 and 1 it equals
    // the key above.
    YahooKey transformed;
    // The answer for kPasswordMd5. The field below holds the one for kCryptMd5, made from the same
    // solved challenge.
    const char* plain;
    const char* crypt;
};

// The rows cover each depth from 0 to 4, counts from 0 to 65534, an empty password and one with
// bytes above 0x7F. In that last one the escape \xa4 ends before the s because s is no hex digit;
// a following letter from a to f would be read as part of the escape.
const Vector kVectors[] = {
    {"u|j|a-8-x-g|g&r&1+g%q*v&5+t&u%3%f%f*1^a|h&l|t%8/q+8+p|g|x*g|",
     "secret",
     {0x01, 0x02, 0x03, 0x04},
     0,
     0,
     {0x01, 0x02, 0x03, 0x04},
     "G=fm;L=3k,A=7i,k=E4;r=5e,L=pA;N=7A,w=13;K=fC,B=bE,",
     "I=eC,J=6a,w=7h,W=d2;r=fk,O=dD;p=ed;T=2i,R=41,h=oA,"},
    {"u|s+n&3-x+q%j+i%h/2*m+b&x^p-l%5%e&j|p&z^w|z/a^5+2&k*t|o*x-y|p|e*",
     "secret",
     {0xde, 0xad, 0xbe, 0xef},
     1,
     5,
     {0xde, 0xad, 0xbe, 0xef},
     "p=ik;C=An,A=mB,Q=3g,O=8n,F=Fe;M=0k,N=eD;w=jE;Z=nl,",
     "G=bk;I=nc,J=ff;H=76;w=4m,O=4F,Q=Cc,m=1D,Z=C6;R=EA;"},
    {"u|v/r/v/c-1&t&m/r*f|1^a&5-n*l^2&n|o-8&y|p-1^3/x&v+2/a/o|4%c^f-w%",
     "p\xc3\xa4ssword",
     {0x10, 0x20, 0x30, 0x40},
     2,
     300,
     {0x0f, 0x6e, 0x22, 0x5f},
     "L=El;S=nl,p=FB;E=6e;h=hd,E=fF,S=cg,M=aF,p=C4;w=1l;",
     "Q=9E,G=D8,T=l8,N=CE,M=20;D=2m;J=i9;M=20;L=Fd;N=c0,"},
    {"u|s/b&8&5*q/h&z*k%m&d*2&f^o&g-r-1+4*8%z/b*y-2^j-o&y/y*h-q/h/b+a+",
     "x",
     {0x99, 0x88, 0x77, 0x66},
     3,
     1000,
     {0xfa, 0x57, 0xd6, 0xc1},
     "U=3n,K=Do,S=3n;S=Fd,F=e1,B=CA,h=F4;r=A7;G=19;M=le;",
     "E=0m,Q=5F,w=Ag,P=be;A=di,Z=f9,X=B0,K=g2,T=FC;U=9k;"},
    {"u|s&u*5-n/x%4%l&j+g%1%n|p%m+z|x%5^j-p|y|l|z%t-e^e&w^e-5*a*e*m*d|",
     "hunter2",
     {0xff, 0xfe, 0xfd, 0xfc},
     4,
     65534,
     {0x72, 0xb2, 0xe3, 0xb5},
     "P=hb;I=2h,W=kb;V=Bk,T=Cg;Q=1h,B=gm;S=72;m=n0;A=cb,",
     "m=4A;r=ci;V=6A,m=34;L=F6;k=2p;P=13;N=i8,V=lm;E=j3;"},
    {"u|z*p|y&r&t|3^3^z^k/r|a^h|w^3/s&u/j-2&4|p-z%m-n%g^x/m^a^",
     "",
     {0x00, 0x00, 0x00, 0x00},
     3,
     0,
     {0x00, 0x00, 0x00, 0x00},
     "J=6F;F=ah;F=ao,C=0n,E=0o;L=99;D=cf;E=lF,Y=83,M=69,",
     "K=b2,U=4b,C=b7,U=Ak;M=dj,M=0o,Z=i5;m=Eb,V=bd;r=8o,"},
    {"u|v/a/1+y*d+b+h|h*i^p/y+f+c&r|p-q&t/8%q&3&i*2/1%s&e^z&h-q%5-g^2^",
     "abc",
     {0x12, 0x34, 0x56, 0x78},
     4,
     1,
     {0x1e, 0xab, 0x63, 0xaa},
     "U=gj;I=hA;Q=fb;p=1h;r=n4,Z=A6;X=jn;Q=cf;O=k3,h=0e,",
     "r=Cj,V=EF;T=o1;L=84;O=eF;J=p4,W=1g;K=gf;T=BF,X=Bp,"},
};

// Uses EXPECT rather than ASSERT because a fatal assertion needs a function that returns void. A
// refused challenge therefore marks the test as failed and still returns whatever is in the
// buffer.
std::string Answer(StrView8 password, StrView8 challenge, YahooAnswerVariant variant) {
    StrBuf8<kYahooAnswerLength> out;
    EXPECT_TRUE(YahooAuthResponse(password, challenge, variant, out));
    return out.ToStd();
}

// The stages are compared in the order they are computed, so the first mismatch shows where a
// result goes wrong: solving, transforming or building the answer. The ASSERT has to come before
// solved is dereferenced.
TEST(YahooAuth, KnownAnswers) {
    for (const Vector& v : kVectors) {
        const auto solved = SolveYahooChallenge(StrView8::FromCString(v.challenge));
        ASSERT_TRUE(solved) << v.challenge;
        EXPECT_EQ(solved->depth, v.depth);
        EXPECT_EQ(solved->count, v.count);
        EXPECT_EQ(solved->key, v.transformed);
        EXPECT_EQ(TransformYahooKey(v.key, v.depth, v.count), v.transformed);
        StrBuf8<kYahooAnswerLength> plain;
        StrBuf8<kYahooAnswerLength> crypt;
        YahooAnswer(*solved, StrView8::FromCString(v.password), YahooAnswerVariant::kPasswordMd5,
                    plain);
        YahooAnswer(*solved, StrView8::FromCString(v.password), YahooAnswerVariant::kCryptMd5,
                    crypt);
        EXPECT_EQ(plain.ToStd(), v.plain);
        EXPECT_EQ(crypt.ToStd(), v.crypt);
    }
    // The whole computation in one call.
    EXPECT_EQ(Answer("secret", StrView8::FromCString(kVectors[1].challenge),
                     YahooAnswerVariant::kCryptMd5),
              kVectors[1].crypt);
}

// The first four decoded bytes are the key and the bytes after them are the target computed from
// key, depth and count. The challenge does not spell out depth and count, so the solver must
// recover exactly the planned pair.
TEST(YahooAuth, MadeChallengesDecodeToTheirPlan) {
    for (const YmsgChallengePlan& plan :
         {YmsgChallengePlan{{0, 0, 0, 0}, 0, 0}, YmsgChallengePlan{{0x7F, 0x00, 0x07, 0xFF}, 2, 77},
          YmsgChallengePlan{{0xFF, 0xFF, 0x80, 0x00}, 4, 999}}) {
        for (bool repeat : {false, true}) {
            const std::string challenge = MakeYmsgChallenge(plan, {.repeat_letters = repeat});
            const YahooDecodedChallenge decoded = DecodeYahooChallenge(challenge);
            // This must be fatal: the three-iterator std::equal below reads as many decoded bytes
            // as the target has and does no bounds check of its own.
            ASSERT_EQ(decoded.length, kYahooDecodedLength);
            EXPECT_EQ(
                YahooKey({decoded.bytes[0], decoded.bytes[1], decoded.bytes[2], decoded.bytes[3]}),
                plan.key);
            const auto target = YahooChallengeTarget(plan.key, plan.depth, plan.count);
            EXPECT_TRUE(std::equal(target.begin(), target.end(), decoded.bytes.begin() + 4));
            const auto solved = SolveYahooChallenge(challenge);
            ASSERT_TRUE(solved);
            EXPECT_EQ(solved->depth, plan.depth);
            EXPECT_EQ(solved->count, plan.count);
        }
    }
}

TEST(YahooAuth, ParenthesesAreIgnored) {
    const YmsgChallengePlan plan{{0x31, 0x41, 0x59, 0x26}, 3, 12};
    const std::string plain = MakeYmsgChallenge(plan);
    const std::string with = MakeYmsgChallenge(plan, {.parentheses = true});
    // Without this check the test would prove nothing if the maker ignored the option and returned
    // the same text twice.
    ASSERT_NE(plain, with);
    for (auto variant : {YahooAnswerVariant::kPasswordMd5, YahooAnswerVariant::kCryptMd5})
        EXPECT_EQ(Answer("pw", plain, variant), Answer("pw", with, variant));
}

TEST(YahooAuth, OnlyTheFirst64OperatorsCount) {
    const YmsgChallengePlan plan{{0x27, 0x18, 0x28, 0x18}, 2, 3};
    const std::string base = MakeYmsgChallenge(plan);
    int32_t operators = 0;
    // The conditional binds more loosely than the || before it, so the sum grows by one for each
    // character that is neither a digit nor a lower-case letter. For "u|s+n" it gives 2.
    for (char c : base) operators += (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ? 0 : 1;
    // Keeps the number of extra operators below positive. A base with 40 operators, say, gets 24
    // more and lands exactly on 64.
    ASSERT_LT(operators, 64);
    const std::string at_limit = MakeYmsgChallenge(plan, {.extra_operators = 64 - operators});
    // Adds eight operators and four letters. If even one were read, the decoded bytes or their
    // length could change.
    const std::string beyond = at_limit + "q*e&%^m/-+z|";  // letters and operators after the 64th
    const YahooDecodedChallenge a = DecodeYahooChallenge(at_limit);
    const YahooDecodedChallenge b = DecodeYahooChallenge(beyond);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(Answer("pw", at_limit, YahooAnswerVariant::kPasswordMd5),
              Answer("pw", beyond, YahooAnswerVariant::kPasswordMd5));
}

TEST(YahooAuth, ChallengeWithoutAnswer) {
    // The buffer starts with text in it, so finding it empty afterwards proves that a refused
    // challenge clears old output.
    StrBuf8<kYahooAnswerLength> out("stale");
    // Too short to give 20 bytes.
    EXPECT_FALSE(YahooAuthResponse("pw", "a+b-c*", YahooAnswerVariant::kPasswordMd5, out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(SolveYahooChallenge(""));
    EXPECT_FALSE(SolveYahooChallenge("(((())))"));
    // A third value missing at the end of the text stops the decoding inside its bounds.
    EXPECT_LT(DecodeYahooChallenge("y-y-y-").length, kYahooDecodedLength);
}

// The count of 500 shows that an unchanged key at depth 1 does not come from a lack of
// repetitions.
TEST(YahooAuth, DepthOneKeepsTheKey) {
    const YahooKey key{0xAB, 0xCD, 0xEF, 0x01};
    EXPECT_EQ(TransformYahooKey(key, 1, 500), key);
    // Depth 0 has no steps at all; 2, 3 and 4 scramble.
    EXPECT_EQ(TransformYahooKey(key, 0, 500), key);
    for (int32_t depth : {2, 3, 4}) EXPECT_NE(TransformYahooKey(key, depth, 500), key) << depth;
}

// The key is the same in every case: only the first digest's length field depends on depth.
TEST(YahooAuth, ShortenedLengthFieldAtDepthThreeAndFourOnly) {
    auto answer = [](int32_t depth) {
        StrBuf8<kYahooAnswerLength> out;
        // The solved challenge is filled in by hand, skipping the solver, so the key stays 1, 2,
        // 3, 4 while only the depth varies.
        YahooAnswer(YahooSolvedChallenge{{1, 2, 3, 4}, depth, 9}, "pw",
                    YahooAnswerVariant::kPasswordMd5, out);
        return out.ToStd();
    };
    // Together the four checks split the depths into two groups, 0 to 2 and 3 to 4, each with a
    // single answer.
    EXPECT_EQ(answer(0), answer(1));
    EXPECT_EQ(answer(1), answer(2));
    EXPECT_EQ(answer(3), answer(4));
    EXPECT_NE(answer(2), answer(3));
}

TEST(YahooAuth, AnswerShape) {
    const std::string challenge = MakeYmsgChallenge({{9, 8, 7, 6}, 4, 321});
    const std::string plain = Answer("pw", challenge, YahooAnswerVariant::kPasswordMd5);
    const std::string crypt = Answer("pw", challenge, YahooAnswerVariant::kCryptMd5);
    EXPECT_NE(plain, crypt);
    for (const std::string& a : {plain, crypt}) {
        // Fatal because the loop below indexes up to position 49.
        ASSERT_EQ(a.size(), 50u);
        // Ten groups of five characters, such as "G=fm;". Group 2 starts at position 10, so its
        // equals sign is at 11 and its separator at 14.
        for (size_t g = 0; g < 10; ++g) {
            EXPECT_EQ(a[5 * g + 1], '=') << a;
            EXPECT_TRUE(a[5 * g + 4] == ',' || a[5 * g + 4] == ';') << a;
        }
    }
}

TEST(YahooBase64, Padding) {
    uint8_t sixteen[16];
    for (uint8_t i = 0; i < 16; ++i) sixteen[i] = i;
    // Sixteen bytes give 22 characters and two pad characters, which fills this buffer to the last
    // place.
    StrBuf8<24> out;
    ASSERT_TRUE(YahooBase64(sixteen, out));
    EXPECT_EQ(out.ToStd(), "AAECAwQFBgcICQoLDA0ODw--");
    StrBuf8<8> small;
    const uint8_t ff[3] = {0xFF, 0xEE, 0xFF};
    // One byte 0xFF splits into the six-bit values 63 and 48, which are written _ and w, and two
    // dashes pad the group to four. With 0xEE added the values are 63, 62 and 56, hence "_.4-".
    YahooBase64(std::span<const uint8_t>(ff, 1), small);
    EXPECT_EQ(small.ToStd(), "_w--");
    YahooBase64(std::span<const uint8_t>(ff, 2), small);
    EXPECT_EQ(small.ToStd(), "_.4-");
    // The buffer still holds the previous result, so this also shows that empty input replaces old
    // text with nothing.
    YahooBase64(std::span<const uint8_t>(ff, 0), small);
    EXPECT_TRUE(small.IsEmpty());
    StrBuf8<3> tiny;
    // Even a single byte needs four characters, so a buffer for three is refused.
    EXPECT_FALSE(YahooBase64(std::span<const uint8_t>(ff, 1), tiny));
}

TEST(ChallengeTransform, CountsZeroAndOneApplyOneStep) {
    // Depth 0 is left out because it has no steps, which would make the comparison say nothing.
    for (int32_t depth = 1; depth <= 4; ++depth) {
        for (uint32_t x : {0u, 1u, 95u, 96u, 0xDEADBEEFu}) {
            EXPECT_EQ(ChallengeTransform(x, kChallengeDivisor, depth, 0),
                      ChallengeTransform(x, kChallengeDivisor, depth, 1));
        }
    }
}

TEST(ChallengeTransform, RefusesWhatTheTableCannotServe) {
    // Depths run from 0 to 4, so -1 and 5 are out of range, as are the divisors 0 and 97. In each
    // case the input value comes back unchanged instead of an error, so a caller cannot tell a
    // refusal from the result alone.
    EXPECT_EQ(ChallengeTransform(12345, kChallengeDivisor, -1, 5), 12345u);
    EXPECT_EQ(ChallengeTransform(12345, kChallengeDivisor, 5, 5), 12345u);
    EXPECT_EQ(ChallengeTransform(12345, 0, 2, 5), 12345u);
    EXPECT_EQ(ChallengeTransform(12345, 97, 2, 5), 12345u);
    EXPECT_EQ(SubstitutionLookup(0x12345678, 0), 0);
    EXPECT_EQ(PermutationLookup(0x12345678, 0), 0);
    // Row 768 exists, but a word has only bits 0 to 31, so position 32 gives 0 as an unknown row
    // does.
    EXPECT_EQ(PermutationLookup(768, 32), 0);
}

TEST(ChallengeTransform, StepTypes) {
    // The arguments are step type, two parameters and the value. Type 1 is an exclusive or. Type 2
    // multiplies by the first parameter and adds the second modulo 2^32: 0x80000000 times 3 keeps
    // 0x80000000 in the low 32 bits, and 7 is added. Type 0 passes the value through.
    EXPECT_EQ(TransformStep(1, 0xF0F0F0F0, 0, 0x0FF00FF0), 0xFF00FF00u);
    EXPECT_EQ(TransformStep(2, 3, 7, 0x80000000), 0x80000007u);
    EXPECT_EQ(TransformStep(0, 3, 7, 42), 42u);
    // A permutation row moves every bit somewhere and loses none.
    const uint32_t permuted = TransformStep(4, 768, 0, 0xFFFFFFFF);
    // If two bits were sent to the same place, some other place would stay 0 and the result could
    // not be all ones.
    EXPECT_EQ(permuted, 0xFFFFFFFFu);
    EXPECT_EQ(TransformStep(4, 768, 0, 0x12345678), TransformStep(5, 768, 0, 0x12345678));
    // Each byte goes through the same row on its own.
    const uint32_t same_bytes = TransformStep(3, 256, 0, 0x41414141);
    // Equal input bytes must give equal output bytes; the lowest and the highest are compared
    // here.
    EXPECT_EQ(same_bytes & 0xFF, (same_bytes >> 24) & 0xFF);
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// The generated tables: rows sorted by id (lookups bisect), and every row the dispatch table
// names is there.
TEST(YmsgLoginTables, RowsAreSortedAndComplete) {
    using namespace ymsg_login;
    // The strict comparison also rules out two rows with the same id.
    for (int32_t i = 1; i < kSubstitutionRowCount; ++i)
        EXPECT_LT(kSubstitutionRows[i - 1].id, kSubstitutionRows[i].id);
    for (int32_t i = 1; i < kPermutationRowCount; ++i)
        EXPECT_LT(kPermutationRows[i - 1].id, kPermutationRows[i].id);
    for (int32_t depth = 0; depth < kDepthCount; ++depth) {
        for (const DispatchEntry& e : kDispatch[depth]) {
            // Only these step types use p1 as a row id. For the arithmetic types it is an operand,
            // so there is no row to look for.
            if (e.type == kStepSubstitute) {
                // A plain scan finds the row whatever the sort order, so a missing row and a
                // wrongly placed one show up as separate failures. Completeness matters because a
                // lookup of an unknown id quietly returns 0.
                EXPECT_TRUE(std::any_of(kSubstitutionRows,
                                        kSubstitutionRows + kSubstitutionRowCount,
                                        [&](const SubstitutionRow& r) { return r.id == e.p1; }))
                    << e.p1;
            } else if (e.type == kStepPermute || e.type == kStepPermuteAlt) {
                EXPECT_TRUE(std::any_of(kPermutationRows, kPermutationRows + kPermutationRowCount,
                                        [&](const PermutationRow& r) { return r.id == e.p1; }))
                    << e.p1;
            }
        }
    }
    // A character from 32 carries five bits and one from 64 carries six, so a missing or extra
    // character would shift the values.
    EXPECT_EQ(kChallengeAlphabet.Length(), 32);
    EXPECT_EQ(kBase64Alphabet.Length(), 64);
}

}  // namespace
}  // namespace quillo
