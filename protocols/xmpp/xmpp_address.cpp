/*
 * Reduces stream addresses to their bare form for contact ids, and matches a bare address against
 * the account's user and domain.
 */
#include "protocols/xmpp/xmpp_address.h"

#include "protocols/xmpp/xmpp_text.h"

namespace quillo::xmpp {

StrView8 BareAddress(StrView8 from) {
    if (Utf16Length(from) <= 4) return from;
    const int32_t slash = from.FindLastChar('/');
    return slash >= 0 ? from.Left(slash) : from;
}

void SetIdFromAddress(ContactRecord& contact, StrView8 from) {
    const StrView8 bare = BareAddress(from);
    const int32_t units = Utf16Length(bare);
    // Cleared before the length check, so an empty or overlong address does not leave the previous
    // id in place.
    contact.id.Zero();
    if (units >= 1 && units <= contact.id.Capacity()) AssignUtf8Cut(contact.id, bare);
}

bool IsOwnAddress(StrView8 bare, StrView8 user, StrView8 domain) {
    const int32_t at = bare.FindChar('@');
    return at >= 0 && bare.Left(at).EqualsNoCase(user) && bare.From(at + 1).EqualsNoCase(domain);
}

}  // namespace quillo::xmpp
