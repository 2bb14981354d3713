// What makes a language library out of a text table: build-time checks that the table is complete
// (every text of the English reference, every caption the shared layouts show, no number twice)
// and the one exported function.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lang/library/dialog_layouts.h"
#include "lang/library/layout_builders.h"
#include "lang/library/menu_layouts.h"
#include "lang/resource_table.h"

namespace quillo::lang::library {

// The text table in ascending numbers, as the exported table requires.
template <size_t N>
consteval std::array<QuilloString, N> Sorted(std::array<QuilloString, N> texts) {
    // The array came in by value, so the caller's table stays as written. Sorting also puts equal
    // numbers side by side, and FirstDuplicateId relies on that because it compares neighbours
    // only. std::sort leaves the order among equal numbers open, which does not matter since the
    // macro rejects duplicates.
    std::sort(texts.begin(), texts.end(),
              [](const QuilloString& a, const QuilloString& b) { return a.id < b.id; });
    return texts;
}

// Bisects by number alone: the probe entry carries only the id, and the comparison ignores length
// and text. The span must already be in ascending order, so pass tables made by Sorted; an
// unsorted one can give a wrong answer. An empty span gives false.
consteval bool HasText(std::span<const QuilloString> texts, uint32_t id) {
    return std::binary_search(
        texts.begin(), texts.end(), QuilloString{id, 0, nullptr},
        [](const QuilloString& a, const QuilloString& b) { return a.id < b.id; });
}

// The checks return the first offending number, or 0, so that a failing static_assert shows it.
consteval uint32_t FirstDuplicateId(std::span<const QuilloString> texts) {
    // Starts at 1 so that an entry before it exists; a table with no entry or just one passes at
    // once. With numbers 40104, 40105, 40105 the match comes at i = 2 and 40105 is returned.
    for (size_t i = 1; i < texts.size(); ++i) {
        if (texts[i].id == texts[i - 1].id) return texts[i].id;
    }
    return 0;
}

// Checks one direction only: extra entries in texts go unnoticed. The macro therefore calls it
// twice with the arguments swapped, which together prove that both tables hold the same numbers.
// Either table is searched in one of the two calls, so both must be sorted.
consteval uint32_t FirstIdMissingFrom(std::span<const QuilloString> reference,
                                      std::span<const QuilloString> texts) {
    for (const QuilloString& entry : reference) {
        if (!HasText(texts, entry.id)) return entry.id;
    }
    return 0;
}

// Walks a menu depth first, so a popup's own caption is tested before those of its entries. The
// first missing number ends the whole walk, as each level hands a nonzero result straight up.
consteval uint32_t FirstMissingMenuCaption(std::span<const QuilloString> texts,
                                           const QuilloMenuItem* items, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const QuilloMenuItem& item = items[i];
        // Caption 0 means the item shows no text, as with separators, so it is not looked up.
        if (item.caption != 0 && !HasText(texts, item.caption)) return item.caption;
        // Recurses for every item without testing the popup flag. Commands and separators have an
        // item count of 0, so the inner loop never touches their null pointer and the recursion
        // ends there.
        if (const uint32_t missing = FirstMissingMenuCaption(texts, item.items, item.item_count))
            return missing;
    }
    return 0;
}

// Checks the same kDialogs and kMenuBars that MakeTable exports, so a caption added to a shared
// layout breaks the build of each language library using the macro until its table has the text.
// Dialogs come first; a menu caption is reported only once all dialog captions are found.
consteval uint32_t FirstMissingCaption(std::span<const QuilloString> texts) {
    for (const QuilloDialogTemplate& dialog : kDialogs) {
        if (dialog.caption != 0 && !HasText(texts, dialog.caption)) return dialog.caption;
        for (uint32_t i = 0; i < dialog.control_count; ++i) {
            // Controls built without a caption, such as edit fields and lists, carry 0 here and
            // are passed over.
            const uint32_t caption = dialog.controls[i].caption;
            if (caption != 0 && !HasText(texts, caption)) return caption;
        }
    }
    for (const QuilloMenuBar& bar : kMenuBars) {
        if (const uint32_t missing = FirstMissingMenuCaption(texts, bar.buttons, bar.button_count))
            return missing;
    }
    return 0;
}

// The table keeps pointers to the language tag and the texts, not copies. Both need static
// storage, or the constexpr kTable in the macro would not compile; hence the demand for a
// namespace-scope constant.
template <size_t N>
consteval QuilloResourceTable MakeTable(const char* language,
                                        const std::array<QuilloString, N>& texts) {
    // The values are matched to members by position, so their order must follow the declaration of
    // QuilloResourceTable. Each count is taken from the array it describes and cannot drift from
    // it.
    return QuilloResourceTable{QUILLO_RESOURCE_MAGIC,
                               QUILLO_RESOURCE_ABI_VERSION,
                               language,
                               static_cast<uint32_t>(N),
                               texts.data(),
                               static_cast<uint32_t>(std::size(kDialogs)),
                               kDialogs,
                               static_cast<uint32_t>(std::size(kMenuBars)),
                               kMenuBars};
}

}  // namespace quillo::lang::library

// Defines the library's export for a text table `texts` (a namespace-scope constant made with
// Sorted) compared against the English reference `reference`.
#define QUILLO_LANGUAGE_LIBRARY(language_tag, texts, reference)                       \
    static_assert(::quillo::lang::library::FirstDuplicateId(texts) == 0,              \
                  "a string number appears twice");                                   \
    static_assert(::quillo::lang::library::FirstMissingCaption(texts) == 0,           \
                  "a dialog or menu caption has no text");                            \
    static_assert(::quillo::lang::library::FirstIdMissingFrom(reference, texts) == 0, \
                  "a text of the English library is missing");                        \
    static_assert(::quillo::lang::library::FirstIdMissingFrom(texts, reference) == 0, \
                  "a text that the English library does not have");                   \
    extern "C" __attribute__((visibility("default"))) const QuilloResourceTable*      \
    quillo_resource_table(void) {                                                     \
        static constexpr QuilloResourceTable kTable =                                 \
            ::quillo::lang::library::MakeTable(language_tag, texts);                  \
        return &kTable;                                                               \
    }
