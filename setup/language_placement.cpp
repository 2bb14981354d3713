/*
 * Copies the chosen language's library to resourcelib.dll and, only once that has succeeded,
 * deletes the language files, the copy's source among them.
 */
#include "setup/language_placement.h"

#include <unistd.h>

#include "setup/file_copy.h"
#include "setup/language_table.h"

namespace quillo::setup {

Placement PlaceLanguageLibrary(const std::string& folder, int index) {
    Placement placement;
    placement.language = LanguageOrEnglish(index);
    const std::string source = JoinPath(folder, kLanguages[placement.language].file_name);
    placement.copied = CopyFileReplacing(source, JoinPath(folder, kResourceLibraryName));
    if (!placement.copied) return placement;
    for (const LanguageRow& row : kLanguages) {
        // A file that is already gone makes unlink fail and is not counted.
        if (::unlink(JoinPath(folder, row.file_name).c_str()) == 0) ++placement.removed;
    }
    return placement;
}

}  // namespace quillo::setup
