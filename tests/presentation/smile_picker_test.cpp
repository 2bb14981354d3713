/*
 * Tests the emoticon picker without a window: the code table, the grid geometry, and the key and
 * mouse handling that ends in text inserted into a target. The fixture opens the picker for ICQ,
 * and its cases read the result from the returned action and from what the recording target
 * received. Opening sets the protocol and puts the selection back on the first cell, which the
 * cases rely on when they reopen the same picker.
 */
#include "presentation/smile_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "presentation/emoticon_store.h"
#include "presentation/html_escape.h"
#include "presentation/picker_codes.h"
#include "tests/presentation/reference_substitution.h"
#include "tests/presentation/test_text.h"

namespace quillo {
namespace {

using testing::ImageTag;
using testing::Str;

class RecordingTarget : public TextInsertTarget {
  public:
    void insertText(StrView16 text) override { inserted.push_back(Str(text)); }
    std::vector<std::u16string> inserted;
};

// The picker without a window: showing only starts the model.
class WindowlessPicker : public SmilePicker {
  public:
    using SmilePicker::SmilePicker;
    void show(int32_t protocol) override { Open(protocol); }
};

TEST(PickerCodes, EveryCodeShowsItsOwnPictureAgain) {
    EmoticonStore store;
    for (int32_t protocol = kFirstService; protocol <= kLastService; ++protocol) {
        for (int32_t cell = 0; cell < kPickerCells; ++cell) {
            // Follows a code the way a shown message goes, escaped first and then substituted, so
            // a picker code has to survive both steps and yield one image tag and nothing else.
            const StrView16 code = PickerCode(protocol, cell);
            ASSERT_FALSE(code.IsEmpty()) << protocol << " " << cell;
            GrowingText16 escaped;
            GrowingText16 shown;
            ASSERT_TRUE(AppendEscapedHtml(code, escaped));
            ASSERT_TRUE(store.substitute(escaped, protocol, shown));
            // Jabber's own table reads its picker code for WickedSmile as CryingSmile.
            const int32_t picture =
                protocol == kJabber && cell == kWickedSmile ? kCryingSmile : PickerPicture(cell);
            EXPECT_EQ(Str(shown), ImageTag(EmoticonName(picture).Sv()))
                << protocol << " cell " << cell << " code " << code.Length();
        }
    }
}

TEST(PickerCodes, GoogleTalkSharesMsnsCodesAndOtherNumbersHaveNone) {
    for (int32_t cell = 0; cell < kPickerCells; ++cell)
        EXPECT_EQ(Str(PickerCode(kGoogleTalk, cell)), Str(PickerCode(kMsn, cell)));
    // Valid cells run from 0 to kPickerCells - 1; outside them, or for an unknown protocol, the
    // code is empty.
    EXPECT_TRUE(PickerCode(0, 0).IsEmpty());
    EXPECT_TRUE(PickerCode(7, 0).IsEmpty());
    EXPECT_TRUE(PickerCode(kMsn, -1).IsEmpty());
    EXPECT_TRUE(PickerCode(kMsn, kPickerCells).IsEmpty());
    // Plain text: the compose box gets the characters, not entities.
    EXPECT_EQ(Str(PickerCode(kYahoo, kAblushSmile)), u":\">");
    EXPECT_EQ(Str(PickerCode(kIcq, kRoseSmile)), u"@}->--");
}

TEST(PickerLayout, GridAndWindowFollowThePictureSize) {
    // Cells repeat every 20 pixels, 16 of picture and 4 of spacing, and 2 more close the grid: 5 *
    // 20 + 2 = 102. Cell 7 is row 1, column 2, so its picture starts at 2 + 40 and 2 + 20, and its
    // frame 2 pixels before that.
    const PickerLayout grid(kPickerCells, 16, 16);
    EXPECT_EQ(grid.Columns(), 5);
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.WindowWidth(), 102);
    EXPECT_EQ(grid.WindowHeight(), 102);
    EXPECT_EQ(grid.PictureOrigin(0), (PickerPoint{2, 2}));
    EXPECT_EQ(grid.PictureOrigin(7), (PickerPoint{42, 22}));
    EXPECT_EQ(grid.PictureOrigin(24), (PickerPoint{82, 82}));
    EXPECT_EQ(grid.FrameOrigin(7), (PickerPoint{40, 20}));
    EXPECT_EQ(grid.FrameWidth(), 19);
    EXPECT_EQ(grid.FrameHeight(), 19);

    const PickerLayout wide(kPickerCells, 20, 10);
    EXPECT_EQ(wide.WindowWidth(), 5 * 24 + 2);
    EXPECT_EQ(wide.WindowHeight(), 5 * 14 + 2);
    const PickerLayout ten(10, 16, 16);  // 4 columns, 3 rows, two empty grid positions
    EXPECT_EQ(ten.Columns(), 4);
    EXPECT_EQ(ten.Rows(), 3);
    EXPECT_EQ(ten.CellAt(60, 50), PickerLayout::kNoCell);  // row 3, column 3: cell 10
    // 40 / 20 is 2 and 50 / 20 rounds up to 3, counted from 1, so the cell is 2 * 4 + 1 = 9, the
    // last one.
    EXPECT_EQ(ten.CellAt(40, 50), 9);
}

TEST(PickerLayout, WindowIsCentredOverTheOwner) {
    const PickerLayout grid(kPickerCells, 16, 16);
    // (240 - 102) / 2 is 69, and (301 - 102) / 2 is 99 with the half dropped.
    EXPECT_EQ(grid.CentredOver(10, 20, 240, 301), (PickerPoint{10 + 69, 20 + 99}));
    // A small owner: integer division rounds towards zero.
    EXPECT_EQ(grid.CentredOver(10, 20, 51, 100), (PickerPoint{10 - 25, 20 - 1}));
}

class SmilePickerTest : public ::testing::Test {
  protected:
    void SetUp() override { picker_.show(kIcq); }
    void Press(PickerKey key, int times = 1) {
        // Expects a repaint for each press, so it cannot stand in for Return, which closes.
        for (int i = 0; i < times; ++i) EXPECT_EQ(picker_.KeyDown(key), PickerAction::kRepaint);
    }

    // Must precede picker_, which is constructed from it.
    RecordingTarget target_;
    WindowlessPicker picker_{target_};
};

TEST_F(SmilePickerTest, SelectionMovesAndWrapsAroundTheGrid) {
    struct Case {
        int32_t from;
        PickerKey key;
        int32_t to;
    };
    const Case cases[] = {
        {0, PickerKey::kLeft, 24}, {2, PickerKey::kUp, 22},   {24, PickerKey::kRight, 0},
        {22, PickerKey::kDown, 2}, {7, PickerKey::kRight, 8}, {7, PickerKey::kLeft, 6},
        {7, PickerKey::kUp, 2},    {7, PickerKey::kDown, 12}, {4, PickerKey::kRight, 5},
        {7, PickerKey::kOther, 7},
    };
    for (const Case& c : cases) {
        picker_.show(kIcq);
        // Starting from cell 0, c.from presses to the right reach cell c.from; zero presses leave
        // the first cell.
        Press(PickerKey::kRight, c.from);
        ASSERT_EQ(picker_.Selected(), c.from);
        Press(c.key);
        EXPECT_EQ(picker_.Selected(), c.to) << c.from;
    }
    EXPECT_TRUE(target_.inserted.empty());
}

TEST_F(SmilePickerTest, ReturnInsertsTheSelectedCodeAndCloses) {
    Press(PickerKey::kRight, 2);
    EXPECT_EQ(picker_.KeyDown(PickerKey::kReturn), PickerAction::kClose);
    EXPECT_EQ(target_.inserted, std::vector<std::u16string>{u"O:-)"});
}

TEST_F(SmilePickerTest, ShowingStartsOnTheFirstCellWithTheServicesCodes) {
    // Moves off cell 0 first, or the check below would pass without a reset.
    Press(PickerKey::kDown);
    picker_.show(kYahoo);
    EXPECT_EQ(picker_.Selected(), 0);
    EXPECT_EQ(picker_.Protocol(), kYahoo);
    picker_.choose(kCryingSmile);
    picker_.show(kGoogleTalk);
    picker_.choose(kHelloSmile);
    EXPECT_EQ(target_.inserted, (std::vector<std::u16string>{u":((", u"(h)"}));
}

TEST_F(SmilePickerTest, EscapeClosesOnKeyUpWithoutChoosing) {
    // Return acts on key down and Escape on key up, so the other half of each press must neither
    // close nor insert.
    EXPECT_EQ(picker_.KeyUp(PickerKey::kEscape), PickerAction::kClose);
    EXPECT_EQ(picker_.KeyUp(PickerKey::kReturn), PickerAction::kNone);
    EXPECT_EQ(picker_.KeyDown(PickerKey::kEscape), PickerAction::kRepaint);
    EXPECT_TRUE(target_.inserted.empty());
}

TEST_F(SmilePickerTest, ChoosingNothingInsertsNothing) {
    picker_.choose(-1);
    picker_.choose(kPickerCells);
    EXPECT_TRUE(target_.inserted.empty());
}

TEST_F(SmilePickerTest, ClickChoosesTheCellUnderItAndEdgesChooseNothing) {
    struct Case {
        int32_t x;
        int32_t y;
        int32_t cell;  // kNoCell: nothing inserted
    };
    // The column is x / 20 rounded up and counted from 1, the row likewise: (45, 30) is column 3,
    // row 2, so 1 * 5 + 2 = 7. A quotient of 0 or above 5 is no cell, as 101 gives 6.
    const Case cases[] = {
        {0, 10, PickerLayout::kNoCell},  // left edge pixel column
        {10, 0, PickerLayout::kNoCell},  // top edge pixel row
        {0, 0, PickerLayout::kNoCell},
        {1, 1, 0},
        {20, 20, 0},  // 20 / 20 rounded up is still the first column
        {21, 1, 1},
        {45, 30, 7},
        {100, 100, 24},
        {101, 50, PickerLayout::kNoCell},  // right border
        {50, 101, PickerLayout::kNoCell},  // bottom border
        {-5, 10, PickerLayout::kNoCell},
    };
    for (const Case& c : cases) {
        target_.inserted.clear();
        // A click closes the picker whether or not it hit a cell.
        EXPECT_EQ(picker_.LeftButtonDown(c.x, c.y), PickerAction::kClose);
        if (c.cell == PickerLayout::kNoCell) {
            EXPECT_TRUE(target_.inserted.empty()) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(target_.inserted, std::vector<std::u16string>{Str(PickerCode(kIcq, c.cell))})
                << c.x << "," << c.y;
        }
    }
}

}  // namespace
}  // namespace quillo
