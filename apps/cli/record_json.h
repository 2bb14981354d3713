// The JSON forms of the records: one line per event, and the contact objects of a listing.
#pragma once

#include <string>

#include "apps/cli/json_line.h"
#include "core/model/contact_record.h"
#include "core/model/record.h"

namespace quillo::cli {

// The contact's fields (without the service number and code, which the caller writes).
// The direct-connection cookie is left out: it is a secret of the connection.
void AddContactFields(JsonLine& line, const ContactRecord& contact);

// {"code": .., "service": .., the record's fields}. A message's contact stands at the top level
// beside "text". An account never shows its password or its switchboard cookie.
std::string EventJson(const Record& record);

// {"service": .., the contact's fields}, as the contacts listing prints each entry.
std::string ContactJson(const ContactRecord& contact);

}  // namespace quillo::cli
