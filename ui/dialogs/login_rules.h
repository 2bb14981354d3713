// The rules a login (account dialog) and a contact id (add-contact dialog) must meet per
// service, on top of the login checks of the model. Both take the text already narrowed to
// 8-bit text.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::ui {

enum class IdCheck {
    kValid,
    kInvalid,         // breaks the service's rules for logins or ids
    kInvalidAddress,  // MSN and Google Talk: passes the rules but is no address
};

// A non-empty login of the account dialog.
//   ICQ: no blank, 5 to 10 characters, its leading digits a number from 10000 to 2147483646
//   AOL: a screen name with free characters allowed
//   Jabber: no blank and none of " \ ' & : < >
//   the others: no blank; MSN and Google Talk must be addresses
// Every service: at most its maximum login length.
IdCheck CheckAccountLogin(int32_t service, StrView8 login);

// A contact id of the add-contact dialog: not empty, at most the service's maximum (and what a
// contact can hold); AOL: a screen name with free characters; the others: no blank, Jabber none
// of " \ ' & : < > either; MSN and Google Talk must be addresses.
IdCheck CheckContactId(int32_t service, StrView8 id);

// A server host typed into the account dialog: empty (the service's default), or letters,
// digits, '.', '-' and '_' only, so that it is a name the resolver takes and nothing else.
bool IsValidHostText(StrView8 host);

}  // namespace quillo::ui
