/*
 * Runs the picker's selection and input handling apart from any window. Open sets the service,
 * grid and selection that the input methods then rely on; keys and clicks end in choose, which
 * passes the code to the target, and the returned action tells the window what to do.
 */
#include "presentation/smile_picker.h"

#include "presentation/emoticon_picture.h"
#include "presentation/picker_codes.h"

namespace quillo {

void SmilePicker::Open(int32_t protocol) {
    // Every picture of the grid has the size of the first one.
    const EmoticonPicture& first = EmoticonPictures()[0];
    protocol_ = protocol;
    layout_ = PickerLayout(kPickerCells, first.width, first.height);
    selected_ = 0;
}

void SmilePicker::choose(int32_t cell) {
    if (cell == PickerLayout::kNoCell) return;
    const StrView16 code = PickerCode(protocol_, cell);
    if (!code.IsEmpty()) target_.insertText(code);
}

void SmilePicker::MoveSelection(int32_t step) {
    const int32_t cells = layout_.GridCells();
    if (cells == 0) return;
    // The remainder of a negative number is negative in C++, so the grid size is added once more:
    // with 25 positions, -1 from 0 gives 24.
    selected_ = ((selected_ + step) % cells + cells) % cells;
}

PickerAction SmilePicker::KeyDown(PickerKey key) {
    switch (key) {
        case PickerKey::kReturn:
            // The selection may rest on a grid position behind the last picture; Return then
            // closes without inserting.
            if (selected_ < layout_.Cells()) choose(selected_);
            return PickerAction::kClose;
        case PickerKey::kLeft:
            MoveSelection(-1);
            break;
        case PickerKey::kRight:
            MoveSelection(1);
            break;
        case PickerKey::kUp:
            MoveSelection(-layout_.Columns());
            break;
        case PickerKey::kDown:
            MoveSelection(layout_.Columns());
            break;
        default:
            break;
    }
    return PickerAction::kRepaint;
}

PickerAction SmilePicker::KeyUp(PickerKey key) {
    return key == PickerKey::kEscape ? PickerAction::kClose : PickerAction::kNone;
}

PickerAction SmilePicker::LeftButtonDown(int32_t x, int32_t y) {
    const int32_t cell = layout_.CellAt(x, y);
    if (cell != PickerLayout::kNoCell) choose(cell);
    return PickerAction::kClose;
}

}  // namespace quillo
