#pragma once

#include "core/model/contact_record.h"
#include "core/ptr_array.h"

namespace quillo {

// Adding copies the contact in; reading a slot beyond the end creates default contacts.
using ContactArray = PtrArray<ContactRecord>;

// The first contact whose id equals id exactly, whatever its service; null when none.
inline ContactRecord* FindContactById(const ContactArray& contacts, StrView8 id) {
    for (int32_t i = 0; i <= contacts.Top(); ++i) {
        ContactRecord* c = contacts.Get(i);
        if (c != nullptr && c->id.Equals(id)) return c;
    }
    return nullptr;
}

}  // namespace quillo
