// The scripted OSCAR service's strict reading of what a client sends on channel 2: every SNAC a
// client may send has its expected layout in a table (fixed sizes, TLV blocks whose lengths must
// cover the body exactly, which TLVs may be empty and which must stand together). A SNAC that is
// not in the table or does not match its layout is malformed; the service then ends the
// connection, as real servers do.
#pragma once

#include <string>
#include <string_view>

namespace quillo::peers {

// Empty when the SNAC body (header included) is well-formed; otherwise what is wrong with it.
std::string CheckClientSnac(std::string_view body);

}  // namespace quillo::peers
