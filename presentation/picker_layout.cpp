/*
 * Works out the picker's grid once, in the constructor, and answers later questions from it:
 * drawing goes from a cell to a point, a click from a point back to a cell.
 */
#include "presentation/picker_layout.h"

#include <algorithm>

namespace quillo {
namespace {

// Counting up in integers keeps exact squares exact: 25 gives 5, 26 gives 6, 0 gives 0.
int32_t CeilSqrt(int32_t n) {
    int32_t root = 0;
    while (root * root < n) ++root;
    return root;
}

int32_t CeilDiv(int32_t a, int32_t b) { return a / b + (a % b > 0 ? 1 : 0); }

}  // namespace

// Members are initialised in declaration order, and rows_ needs columns_, which needs cells_.
PickerLayout::PickerLayout(int32_t cells, int32_t picture_width, int32_t picture_height)
    : cells_(std::max(cells, 0)),
      columns_(CeilSqrt(cells_)),
      rows_(columns_ == 0 ? 0 : CeilDiv(cells_, columns_)),
      picture_width_(std::max(picture_width, 0)),
      picture_height_(std::max(picture_height, 0)) {}

PickerPoint PickerLayout::PictureOrigin(int32_t cell) const {
    const PickerPoint frame = FrameOrigin(cell);
    return {frame.x + 2, frame.y + 2};
}

PickerPoint PickerLayout::FrameOrigin(int32_t cell) const {
    if (columns_ == 0) return {};
    return {(cell % columns_) * StepX(), (cell / columns_) * StepY()};
}

int32_t PickerLayout::CellAt(int32_t x, int32_t y) const {
    if (x <= 0 || y <= 0) return kNoCell;
    const int32_t column = CeilDiv(x, StepX());
    const int32_t row = CeilDiv(y, StepY());
    if (column > columns_ || row > rows_) return kNoCell;
    // Column and row count from 1 here: with 5 columns, row 2 and column 3 give cell 7.
    const int32_t cell = (row - 1) * columns_ + column - 1;
    return cell < cells_ ? cell : kNoCell;
}

PickerPoint PickerLayout::CentredOver(int32_t owner_left, int32_t owner_top,
                                      int32_t owner_client_width,
                                      int32_t owner_client_height) const {
    return {owner_left + (owner_client_width - WindowWidth()) / 2,
            owner_top + (owner_client_height - WindowHeight()) / 2};
}

}  // namespace quillo
