// The phase of an OSCAR sign-on: the packet it waits for next, from the authorisation server's
// hello to the server-side list that lets the client send client-ready. A sign-on that does not
// get through in time is reported with the step it was stuck at.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/text/str.h"

namespace quillo::oscar {

enum class SignOnStep : int32_t {
    kAuthHello,    // the authorisation server's hello
    kLoginKey,     // AOL: the login key (0x17, 0x07)
    kLoginReply,   // the login reply (channel 4 for ICQ, 0x17, 0x03 for AOL)
    kMainHello,    // the main server's hello
    kFamilies,     // the server's families (0x01, 0x03)
    kVersions,     // the family versions reply (0x01, 0x18)
    kRates,        // the rate information (0x01, 0x07)
    kContactList,  // the last packet of the server-side list (0x13, 0x06) or 0x13, 0x0F; skipped
                   // when the server's families do not name the list
    kDone,         // client-ready was sent
    kFailed,       // the sign-on was ended and said why; nothing the server sends is read
};

// What the step waits for, as a log text ("rate information (0x01,0x07)").
inline StrView8 SignOnStepName(SignOnStep step) {
    switch (step) {
        case SignOnStep::kAuthHello:
            return "authorisation server hello";
        case SignOnStep::kLoginKey:
            return "login key (0x17,0x07)";
        case SignOnStep::kLoginReply:
            return "login reply";
        case SignOnStep::kMainHello:
            return "main server hello";
        case SignOnStep::kFamilies:
            return "service families (0x01,0x03)";
        case SignOnStep::kVersions:
            return "family versions (0x01,0x18)";
        case SignOnStep::kRates:
            return "rate information (0x01,0x07)";
        case SignOnStep::kContactList:
            return "server-side contact list (0x13,0x06)";
        case SignOnStep::kDone:
        case SignOnStep::kFailed:
            break;
    }
    return "";
}

// A set of steps, for the phases in which an input is taken.
class SignOnSteps {
  public:
    constexpr SignOnSteps(std::initializer_list<SignOnStep> steps) {
        for (const SignOnStep step : steps) bits_ |= Bit(step);
    }
    // Every step from first to last.
    static constexpr SignOnSteps Range(SignOnStep first, SignOnStep last) {
        SignOnSteps steps{};
        for (auto s = static_cast<int32_t>(first); s <= static_cast<int32_t>(last); ++s)
            steps.bits_ |= Bit(static_cast<SignOnStep>(s));
        return steps;
    }
    constexpr bool Holds(SignOnStep step) const { return (bits_ & Bit(step)) != 0; }
    // The step comes before every step of the set.
    constexpr bool Precedes(SignOnStep step) const { return bits_ != 0 && Bit(step) < LowestBit(); }

  private:
    static constexpr uint32_t Bit(SignOnStep step) {
        return uint32_t{1} << static_cast<uint32_t>(step);
    }
    constexpr uint32_t LowestBit() const { return bits_ & (~bits_ + 1); }

    uint32_t bits_ = 0;
};

}  // namespace quillo::oscar
