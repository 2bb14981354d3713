// The setup library's own resources, linked into it: the language dialog 101 and its soft-key
// bar 102, in the language library's table format so that the platform's dialog layer builds them.
// They are English only: they are shown before any language is chosen.
#pragma once

#include <cstdint>

#include "lang/resource_table.h"

namespace quillo::setup {

inline constexpr uint32_t kLanguageDialogId = 101;
inline constexpr int32_t kLanguageListId = 1015;  // one line, stepped with Left and Right
inline constexpr uint32_t kSoftKeyBarId = 102;
inline constexpr uint32_t kOkCommand = 40001;

inline constexpr uint32_t kPromptTextId = 40002;
inline constexpr uint32_t kOkTextId = 40003;
inline constexpr uint32_t kTitleTextId = 40004;

const QuilloResourceTable& SetupResources();

}  // namespace quillo::setup
