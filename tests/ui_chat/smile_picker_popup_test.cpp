// The emoticon picker's pop-up: where it appears and how large, what it draws, and how keys,
// clicks and the loss of the focus end it.
#include "ui/picker/smile_picker_popup.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QTest>
#include <vector>

#include "core/model/protocol_id.h"
#include "presentation/emoticon_picture.h"
#include "ui/picker/smile_picker_window.h"
#include "ui_chat_support.h"

namespace quillo::ui {
namespace {

class RecordingTarget final : public TextInsertTarget {
  public:
    void insertText(StrView16 text) override { inserted.push_back(text.ToStd()); }
    std::vector<std::u16string> inserted;
};

class SmilePickerPopupTest : public ::testing::Test {
  protected:
    SmilePickerPopupTest() {
        owner.setGeometry(100, 100, 300, 200);
        owner.show();
    }

    QWidget& Shown(int32_t protocol) {
        picker.show(protocol);
        EXPECT_NE(picker.Window(), nullptr);
        return *picker.Window();
    }
    // Whether the pop-up has gone (it deletes itself once closed).
    bool Gone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return picker.Window() == nullptr;
    }
    // A click at a point of the grid, which starts inside the 1-pixel border.
    void ClickGrid(QWidget& window, int x, int y) {
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                          QPoint(x + SmilePickerWindow::kBorder, y + SmilePickerWindow::kBorder));
    }

    QWidget owner;
    RecordingTarget target;
    SmilePickerPopup picker{owner, target};
};

TEST_F(SmilePickerPopupTest, AppearsCentredOverItsOwnerWithTheWholeGrid) {
    QWidget& window = Shown(kMsn);
    EXPECT_EQ(window.size(), QSize(5 * 20 + 2, 5 * 20 + 2));
    // From the corner of the owner's window frame, by its client size.
    const QPoint corner = owner.frameGeometry().topLeft();
    EXPECT_EQ(window.pos(), corner + QPoint((300 - 102) / 2, (200 - 102) / 2));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SmilePickerPopupTest, DrawsThePicturesAndABlueFrameAroundTheSelection) {
    QWidget& window = Shown(kYahoo);
    const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const EmoticonPicture& amused = EmoticonPictures()[kAmusedSmile];
    const QImage picture =
        QImage::fromData(amused.png.data(), static_cast<int>(amused.png.size()), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    // Cell 0's picture sits 2 pixels inside its cell, the cell 1 pixel inside the border.
    EXPECT_EQ(drawn.copy(3, 3, 16, 16), picture);
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(Qt::blue));    // the frame's corner
    EXPECT_EQ(drawn.pixelColor(0, 50), QColor(Qt::black));  // the border
    EXPECT_EQ(drawn.pixelColor(21, 1), QColor(Qt::white));  // no frame around cell 1
}

TEST_F(SmilePickerPopupTest, ReturnInsertsTheServicesCodeForTheSelectionAndCloses) {
    QWidget& window = Shown(kMsn);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(target.inserted, (std::vector<std::u16string>{u":)"}));
    EXPECT_TRUE(Gone());
}

TEST_F(SmilePickerPopupTest, ArrowsMoveTheSelectionAroundTheGrid) {
    QWidget* window = &Shown(kIcq);
    QTest::keyClick(window, Qt::Key_Left);  // from cell 0 to cell 24
    QTest::keyClick(window, Qt::Key_Return);
    window = &Shown(kIcq);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Up);  // from cell 2 to cell 22
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(target.inserted, (std::vector<std::u16string>{u"*TIRED*", u">:o"}));
}

TEST_F(SmilePickerPopupTest, EscapeClosesOnItsReleaseWithoutChoosing) {
    QWidget& window = Shown(kJabber);
    QTest::keyPress(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    QTest::keyRelease(&window, Qt::Key_Escape);
    EXPECT_TRUE(target.inserted.empty());
    EXPECT_TRUE(Gone());
}

TEST_F(SmilePickerPopupTest, ClickChoosesTheCellUnderItAndAlwaysCloses) {
    ClickGrid(Shown(kJabber), 20 + 10, 5);  // cell 1
    EXPECT_TRUE(Gone());
    ClickGrid(Shown(kJabber), 0, 30);  // the first pixel column chooses nothing
    EXPECT_TRUE(Gone());
    ClickGrid(Shown(kJabber), 30, 0);  // nor does the first pixel row
    EXPECT_TRUE(Gone());
    EXPECT_EQ(target.inserted, (std::vector<std::u16string>{u":$"}));
}

TEST_F(SmilePickerPopupTest, LosingTheFocusClosesIt) {
    QWidget& window = Shown(kAol);
    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&window, &lost);
    EXPECT_TRUE(target.inserted.empty());
    EXPECT_TRUE(Gone());
}

}  // namespace
}  // namespace quillo::ui
