/*
 * Judges typed logins, contact ids and host names by fixed rules, without keeping or changing any
 * state. The login and id checks go through the same stages: length and control characters, then
 * the service's own character rule, then the address rule. Only the last stage yields
 * kInvalidAddress, so a text that also breaks an earlier rule is reported as kInvalid.
 */
#include "ui/dialogs/login_rules.h"

#include "core/model/contact_record.h"
#include "core/model/login_checks.h"
#include "core/model/protocol_id.h"

namespace quillo::ui {

namespace {

constexpr int64_t kLowestIcqNumber = 10000;
constexpr int64_t kHighestIcqNumber = 2147483646;
constexpr int32_t kShortestIcqLogin = 5;
constexpr int32_t kLongestIcqLogin = 10;

bool HasBlank(StrView8 text) { return text.FindChar(' ') >= 0; }

// Characters that would break the XML stanzas and addresses of XMPP.
bool HasJabberForbidden(StrView8 text) {
    for (const char c : text.Sv()) {
        switch (c) {
            case ' ':
            case '"':
            case '\\':
            case '\'':
            case '&':
            case ':':
            case '<':
            case '>':
                return true;
            default:
                break;
        }
    }
    return false;
}

// The number formed by the leading decimal digits (0 when there are none).
int64_t LeadingNumber(StrView8 text) {
    int64_t value = 0;
    for (const char c : text.Sv()) {
        // Stopping once the value has passed the highest number keeps it far from overflowing 64
        // bits. "123ab" gives 123, and "99999999999" stops after ten digits at 9999999999, which
        // is still recognisably too high.
        if (c < '0' || c > '9' || value > kHighestIcqNumber) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Length and number are tested separately. "12345ab" passes with 7 characters and the number
// 12345; "01234" is long enough, but its 1234 is below 10000; "2147483647" has 10 characters but
// is one too high.
bool IsValidIcqNumber(StrView8 login) {
    if (HasBlank(login)) return false;
    if (login.Length() < kShortestIcqLogin || login.Length() > kLongestIcqLogin) return false;
    const int64_t number = LeadingNumber(login);
    return number >= kLowestIcqNumber && number <= kHighestIcqNumber;
}

bool NeedsAddress(int32_t service) { return service == kMsn || service == kGoogleTalk; }

IdCheck AddressRule(int32_t service, StrView8 text) {
    if (NeedsAddress(service) && !IsValidAddress(text)) return IdCheck::kInvalidAddress;
    return IdCheck::kValid;
}

}  // namespace

// The caller must rule out an empty login: an empty Jabber login has no forbidden character and
// would come out as valid.
IdCheck CheckAccountLogin(int32_t service, StrView8 login) {
    if (login.Length() > MaxLoginLength(service) || HasControlCharacters(login)) {
        return IdCheck::kInvalid;
    }
    bool valid = false;
    switch (service) {
        case kJabber:
            valid = !HasJabberForbidden(login);
            break;
        case kAol:
            valid = IsValidScreenName(login, kAol, true);
            break;
        case kIcq:
            valid = IsValidIcqNumber(login);
            break;
        default:
            valid = !HasBlank(login);
            break;
    }
    return valid ? AddressRule(service, login) : IdCheck::kInvalid;
}

IdCheck CheckContactId(int32_t service, StrView8 id) {
    // A contact keeps at most 80 bytes of its id; a longer one would be cut into another id.
    constexpr int32_t kStoredIdLength = decltype(ContactRecord::id)::kCapacity;
    if (id.IsEmpty() || id.Length() > MaxLoginLength(service) || id.Length() > kStoredIdLength ||
        HasControlCharacters(id)) {
        return IdCheck::kInvalid;
    }
    bool valid = false;
    switch (service) {
        case kAol:
            valid = IsValidScreenName(id, kAol, true);
            break;
        case kJabber:
            valid = !HasJabberForbidden(id);
            break;
        // ICQ falls in here as well, so the number range asked of an ICQ login is not asked of a
        // contact id.
        default:
            valid = !HasBlank(id);
            break;
    }
    return valid ? AddressRule(service, id) : IdCheck::kInvalid;
}

// An empty host passes because the loop never runs. A port cannot be typed along with the name,
// since "host:80" fails at the colon.
bool IsValidHostText(StrView8 host) {
    for (const char c : host.Sv()) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace quillo::ui
