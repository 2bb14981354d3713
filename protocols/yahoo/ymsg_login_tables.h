// The constants of the YMSG challenge login. Their values belong to the service; the build
// generates the definitions from data/ymsg-login-constants.json (cmake/ymsg_login_tables.cmake),
// so nothing here is typed by hand.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::ymsg_login {

// Step types of the dispatch table.
enum StepType : uint32_t {
    kStepNone = 0,         // the value is returned unchanged
    kStepXor = 1,          // x ^= p1
    kStepMultiplyAdd = 2,  // x = x * p1 + p2
    kStepSubstitute = 3,   // every byte through substitution row p1
    kStepPermute = 4,      // bits through permutation row p1
    kStepPermuteAlt = 5,   // the same as 4
};

struct DispatchEntry {
    uint32_t type;
    uint32_t p1;
    uint32_t p2;
};

struct SubstitutionRow {
    uint32_t id;
    uint8_t bytes[256];
};

struct PermutationRow {
    uint32_t id;
    uint8_t bytes[32];
};

inline constexpr int32_t kDepthCount = 5;
inline constexpr int32_t kDispatchWidth = 96;

extern const StrView8 kChallengeAlphabet;  // 32 letters and digits
extern const StrView8 kOperatorAlphabet;   // 8 punctuation characters
extern const StrView8 kBase64Alphabet;     // 64 digits
extern const StrView8 kBase64Padding;      // 1 character
extern const StrView8 kCryptSalt;          // 8 characters
extern const StrView8 kAnswerAlphabet1;    // 32 characters
extern const StrView8 kAnswerAlphabet2;    // 32 characters
extern const StrView8 kAnswerDelimiters;   // 2 characters
extern const uint32_t kMixingMultiplier;   // one byte
extern const uint32_t kHashMultiplier;
extern const uint32_t kStepMultiplier;

extern const DispatchEntry kDispatch[kDepthCount][kDispatchWidth];

// Both row tables are sorted by id (the generator checks that ids are unique).
extern const SubstitutionRow kSubstitutionRows[];
extern const int32_t kSubstitutionRowCount;
extern const PermutationRow kPermutationRows[];
extern const int32_t kPermutationRowCount;

}  // namespace quillo::ymsg_login
