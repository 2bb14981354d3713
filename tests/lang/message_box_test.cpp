// Message boxes: the icon of each classic number, plain text, and the answers of the buttons.
#include "platform/qt/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

namespace quillo::platform {
namespace {

// Checks the boxes in two ways: MakeMessageBox builds one that is examined without being shown,
// and ShowMessageBox runs one until a button closes it. MessageIconFromCode supplies the icon for
// a number, and AnswerOf reads the answer from a box.
TEST(MessageBoxTest, ClassicNumbersGiveTheirIcons) {
    const struct {
        int32_t code;
        QMessageBox::Icon icon;
    } cases[] = {
        {16, QMessageBox::Critical},    {32, QMessageBox::Question}, {48, QMessageBox::Warning},
        {64, QMessageBox::Information}, {0, QMessageBox::NoIcon},    {17, QMessageBox::NoIcon},
    };
    // Numbers are matched whole, not bit by bit: 17 is 16 + 1, yet it gives no icon.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto box =
            MakeMessageBox(QStringLiteral("t"), QStringLiteral("c"), MessageIconFromCode(c.code));
        EXPECT_EQ(box->icon(), c.icon);
    }
}

TEST(MessageBoxTest, ShowsTheTextAsWrittenWithoutOwner) {
    // Markup on purpose: read as rich text, the tags would vanish from view and change the look of
    // the message.
    const QString text = QStringLiteral("<b>bob</b> & <img src=x>");
    const auto box = MakeMessageBox(text, QStringLiteral("Quillo"), MessageIcon::kStop);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Quillo"));
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
}

TEST(MessageBoxTest, YesNoAnswersByTheButtonAndNoByEscape) {
    const auto box = MakeMessageBox(QStringLiteral("Add?"), QStringLiteral("Quillo"),
                                    MessageIcon::kQuestion, MessageButtons::kYesNo);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
    // The box was never shown, so no button was clicked and the answer falls to No.
    EXPECT_EQ(AnswerOf(*box), MessageAnswer::kNo);  // closed without a click
}

TEST(MessageBoxTest, ShowRunsModallyAndReturnsTheClickedAnswer) {
    // Queued before the call because ShowMessageBox blocks; the timer fires inside the box's own
    // event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Add?"), QStringLiteral("Quillo"),
                             MessageIcon::kQuestion, MessageButtons::kYesNo),
              MessageAnswer::kYes);
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Hi"), QStringLiteral("Quillo"), MessageIcon::kNone),
              MessageAnswer::kOk);
}

}  // namespace
}  // namespace quillo::platform
