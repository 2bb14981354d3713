// The emoticon picker: a pop-up grid of the 25 pictures from which the user picks one; the
// picker then inserts the code that the current contact's service understands into the text
// being composed. This class holds everything but the window: the service, the grid, the
// selection and what each key and click does. The Qt pop-up derives from it, draws the grid
// from Layout() and Selected(), forwards input, and closes when an input answers kClose or
// when it loses the focus.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "presentation/picker_layout.h"

namespace quillo {

// The chat window's insert-text operation (it replaces the compose box's selection).
class TextInsertTarget {
  public:
    virtual ~TextInsertTarget() = default;
    virtual void insertText(StrView16 text) = 0;
};

enum class PickerKey { kReturn, kLeft, kRight, kUp, kDown, kEscape, kOther };

// What the window does after an input.
enum class PickerAction { kNone, kRepaint, kClose };

class SmilePicker {
  public:
    explicit SmilePicker(TextInsertTarget& target) : target_(target) {}
    SmilePicker(const SmilePicker&) = delete;
    SmilePicker& operator=(const SmilePicker&) = delete;

    // Inserts the shown service's code for the cell; -1, or a cell without a picture, inserts
    // nothing.
    virtual void choose(int32_t cell);
    virtual ~SmilePicker() = default;
    // Pops the grid up for a service (1 to 6); the window implementation calls Open first.
    virtual void show(int32_t protocol) = 0;

    int32_t Protocol() const { return protocol_; }
    const PickerLayout& Layout() const { return layout_; }
    int32_t Selected() const { return selected_; }

    // Return chooses the selected cell and closes; the arrows move the selection, wrapping
    // around the grid, and repaint; any other key repaints.
    PickerAction KeyDown(PickerKey key);
    // Escape closes without choosing.
    PickerAction KeyUp(PickerKey key);
    // Chooses the cell under the point, if any; closes in every case.
    PickerAction LeftButtonDown(int32_t x, int32_t y);

  protected:
    // Starts a showing: the service, the grid for the pictures' size, the selection on cell 0.
    void Open(int32_t protocol);

  private:
    void MoveSelection(int32_t step);

    TextInsertTarget& target_;
    int32_t protocol_ = 0;
    PickerLayout layout_;
    int32_t selected_ = 0;
};

}  // namespace quillo
