// What the emoticon picker inserts into the compose box: for each of its 25 cells (the pictures
// in table order, without the empty bitmap) the plain-text code that the service understands.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "presentation/emoticon_picture.h"

namespace quillo {

constexpr int32_t kPickerCells = kEmoticonFaceCount;

// The code for a cell; empty for a cell or number that is none (Google Talk shares MSN's codes).
StrView16 PickerCode(int32_t protocol, int32_t cell);

// The picture a cell shows (its EmoticonId); kEmptyBitmap for a cell that is none.
int32_t PickerPicture(int32_t cell);

}  // namespace quillo
