/*
 * Builds a login challenge from a chosen plan and works out the two answers that plan calls for.
 * The plan is the sole link between the two functions: the answers come from its key, depth and
 * count, not from the challenge text, so both calls must get the same plan.
 */
#include "tests/peers/ymsg_challenge_maker.h"

#include <vector>

#include "core/crypto/md5.h"
#include "protocols/yahoo/ymsg_login_tables.h"

namespace quillo::peers {

std::string MakeYmsgChallenge(const YmsgChallengePlan& plan, const YmsgChallengeStyle& style) {
    using namespace ymsg_login;
    // The count goes in low byte first, so 40 gives 0x28 0x00. Bits of count above 16 and of depth
    // above 8 do not reach the digest.
    const uint8_t seed[7] = {plan.key[0],
                             plan.key[1],
                             plan.key[2],
                             plan.key[3],
                             static_cast<uint8_t>(plan.count & 0xFF),
                             static_cast<uint8_t>((plan.count >> 8) & 0xFF),
                             static_cast<uint8_t>(plan.depth)};
    const Md5Digest target = Md5Raw(std::span<const uint8_t>(seed));
    std::vector<uint8_t> bytes(plan.key.begin(), plan.key.end());
    bytes.insert(bytes.end(), target.begin(), target.end());

    // The decoder starts at the second value; the first only feeds the mixing of the second.
    std::vector<uint32_t> mixed = {0x5A};
    // Four key bytes and a 16-byte digest make ten pairs, so i + 1 stays inside the vector. The
    // pair 0x12 0x34 is 0x1234 and becomes 0xE1 0x88 0xB4.
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const uint32_t v = uint32_t{bytes[i]} << 8 | bytes[i + 1];
        if (v < 0x80) {
            mixed.push_back(v);
        } else if (v < 0x800) {
            mixed.push_back(0xC0 | (v >> 6));
            mixed.push_back(0x80 | (v & 0x3F));
        } else {
            mixed.push_back(0xE0 | (v >> 12));
            mixed.push_back(0x80 | ((v >> 6) & 0x3F));
            mixed.push_back(0x80 | (v & 0x3F));
        }
    }
    mixed.push_back(0x33);  // the decoder stops one value before the end

    // Undo the backward mixing: each mixed value used the unmixed one below it.
    std::vector<uint32_t> magic = {mixed[0]};
    // Runs upwards because each step needs the unmixed value just before it. The mask keeps values
    // within a byte, which bounds the alphabet indexes below to 0..31 and 0..7.
    for (size_t x = 1; x < mixed.size(); ++x)
        magic.push_back((mixed[x] ^ ((magic[x - 1] * kMixingMultiplier) & 0xFF)) & 0xFF);

    std::string text;
    // No index is -1, so the first value writes its letter in either style.
    int32_t letter = -1;
    for (size_t i = 0; i < magic.size(); ++i) {
        // The top five bits pick the letter and the low three the operator: 0x5A gives letter
        // index 11 and operator index 2.
        const auto high = static_cast<int32_t>(magic[i] >> 3);
        if (style.parentheses && i % 3 == 0) text.push_back(i % 2 == 0 ? '(' : ')');
        if (high != letter || style.repeat_letters) text.push_back(kChallengeAlphabet.CharAt(high));
        letter = high;
        text.push_back(kOperatorAlphabet.CharAt(static_cast<int32_t>(magic[i] & 7)));
    }
    for (int32_t i = 0; i < style.extra_operators; ++i)
        text.push_back(kOperatorAlphabet.CharAt(i % 8));
    if (style.parentheses) text.push_back(')');
    return text;
}

YmsgExpectedAnswers ExpectedYmsgAnswers(const YmsgChallengePlan& plan, std::string_view password) {
    YahooSolvedChallenge solved;
    solved.key = TransformYahooKey(plan.key, plan.depth, plan.count);
    solved.depth = plan.depth;
    solved.count = plan.count;
    StrBuf8<kYahooAnswerLength> plain;
    StrBuf8<kYahooAnswerLength> crypt;
    YahooAnswer(solved, password, YahooAnswerVariant::kPasswordMd5, plain);
    YahooAnswer(solved, password, YahooAnswerVariant::kCryptMd5, crypt);
    return {plain.ToStd(), crypt.ToStd()};
}

}  // namespace quillo::peers
