// The geometry of the emoticon picker's grid: as many columns as the square root of the cell
// count rounded up, rows to hold every cell, each cell the picture plus a 2-pixel margin on
// every side, and a 1-pixel border around the whole.
#pragma once

#include <cstdint>

namespace quillo {

struct PickerPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PickerPoint&) const = default;
};

class PickerLayout {
  public:
    static constexpr int32_t kNoCell = -1;

    PickerLayout() = default;
    PickerLayout(int32_t cells, int32_t picture_width, int32_t picture_height);

    int32_t Cells() const { return cells_; }
    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    int32_t PictureWidth() const { return picture_width_; }
    int32_t PictureHeight() const { return picture_height_; }
    int32_t WindowWidth() const { return columns_ * StepX() + 2; }
    int32_t WindowHeight() const { return rows_ * StepY() + 2; }
    // Positions the selection wraps over: the whole grid, empty cells included.
    int32_t GridCells() const { return rows_ * columns_; }

    // Where the cell's picture is drawn.
    PickerPoint PictureOrigin(int32_t cell) const;
    // The top-left corner of the selection frame around a cell; the frame is a closed line
    // through it and the corners FrameWidth() and FrameHeight() further on.
    PickerPoint FrameOrigin(int32_t cell) const;
    int32_t FrameWidth() const { return picture_width_ + 3; }
    int32_t FrameHeight() const { return picture_height_ + 3; }

    // The cell under a click at (x, y) inside the window: column and row are x / step and
    // y / step rounded up, counted from 1, so the border row and column choose nothing, as do
    // points past the last column or row and grid positions without a picture.
    int32_t CellAt(int32_t x, int32_t y) const;

    // The window's top-left corner centred over an owner window (integer division).
    PickerPoint CentredOver(int32_t owner_left, int32_t owner_top, int32_t owner_client_width,
                            int32_t owner_client_height) const;

  private:
    int32_t StepX() const { return picture_width_ + 4; }
    int32_t StepY() const { return picture_height_ + 4; }

    int32_t cells_ = 0;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    int32_t picture_width_ = 0;
    int32_t picture_height_ = 0;
};

}  // namespace quillo
