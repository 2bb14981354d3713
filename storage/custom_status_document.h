// The text of "CustomStatuses.xml": UTF-16 little-endian, no byte-order mark, no line breaks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/ptr_array.h"
#include "storage/custom_status.h"

namespace quillo {

// The whole document, terminator included, must fit in this many code units.
constexpr size_t kCustomStatusDocumentLimit = 5000;

using CustomStatusLists = std::function<const PtrArray<CustomStatus>*(int32_t service)>;

// The document for the given lists (services in the order AOL, Jabber, Google Talk, Yahoo, MSN,
// those with entries only).
std::u16string BuildCustomStatusDocument(const CustomStatusLists& lists);

// Parses a document and calls add for each entry of a known transport and kind, in document
// order. Returns false when the document does not parse (entries seen before the error are
// not reported: a broken file loads nothing).
bool ParseCustomStatusDocument(
    std::u16string_view document,
    const std::function<void(int32_t service, int32_t kind, StrView16 text)>& add);

}  // namespace quillo
