// After the language is chosen: the chosen language library becomes the install folder's
// resourcelib.dll and the five language files are removed.
#pragma once

#include <string>

namespace quillo::setup {

struct Placement {
    int language = 0;     // the row that was placed
    bool copied = false;  // resourcelib.dll now holds it
    int removed = 0;      // language files deleted
};

// folder is the install folder without a trailing slash. An index outside the table places
// English. When the copy fails the language files stay, so that a later install can still place
// one; an old resourcelib.dll is replaced only by a complete copy.
Placement PlaceLanguageLibrary(const std::string& folder, int index);

}  // namespace quillo::setup
