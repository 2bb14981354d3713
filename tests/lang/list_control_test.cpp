// The shared list operations on every list kind, and the spinner's wrap-around.
#include "platform/qt/list_control.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/spinner_list.h"

namespace quillo::platform {
namespace {

// Runs the same list operations on a QListWidget, a QComboBox and a SpinnerList, so that a kind
// that behaves differently fails under its own name. Kind is the test parameter; MakeList turns it
// into an empty widget, which the fixture holds as a plain QWidget and hands to the List
// functions. Separate tests cover a widget that is no list and the arrow keys of SpinnerList.
enum class Kind { kListBox, kDropdown, kSpinner };

std::unique_ptr<QWidget> MakeList(Kind kind) {
    switch (kind) {
        case Kind::kListBox:
            return std::make_unique<QListWidget>();
        case Kind::kDropdown:
            return std::make_unique<QComboBox>();
        case Kind::kSpinner:
            return std::make_unique<SpinnerList>();
    }
    return nullptr;
}

class ListControlTest : public ::testing::TestWithParam<Kind> {
  protected:
    // gtest builds a new fixture for each test and sets the parameter first, so GetParam() works
    // here and each test starts with an empty list.
    std::unique_ptr<QWidget> list = MakeList(GetParam());
};

TEST_P(ListControlTest, EntriesKeepTextAndData) {
    EXPECT_EQ(ListAdd(list.get(), QStringLiteral("ICQ"), 1), 0);
    EXPECT_EQ(ListAdd(list.get(), QStringLiteral("Google Talk"), 6), 1);
    // Needs 41 bits, so data cut to 32 bits on the way would come back as 0.
    EXPECT_EQ(ListAdd(list.get(), QStringLiteral("big"), int64_t{1} << 40), 2);
    EXPECT_EQ(ListCount(list.get()), 3);
    EXPECT_EQ(ListText(list.get(), 1), QStringLiteral("Google Talk"));
    EXPECT_EQ(ListData(list.get(), 1), 6);
    EXPECT_EQ(ListData(list.get(), 2), int64_t{1} << 40);
    EXPECT_EQ(ListFind(list.get(), QStringLiteral("ICQ")), 0);
    EXPECT_EQ(ListFind(list.get(), QStringLiteral("icq")), -1);  // exact comparison
    // One past the last of three entries: a bad index gives an empty text, or 0 as data, instead
    // of failing.
    EXPECT_EQ(ListText(list.get(), 3), QString());
    EXPECT_EQ(ListData(list.get(), -1), 0);
    EXPECT_TRUE(ListRemove(list.get(), 0));
    EXPECT_FALSE(ListRemove(list.get(), 5));
    // The entries after a removed one move up, here from 1 to 0.
    EXPECT_EQ(ListText(list.get(), 0), QStringLiteral("Google Talk"));
    ListClear(list.get());
    EXPECT_EQ(ListCount(list.get()), 0);
}

TEST_P(ListControlTest, SelectionIsReportedToTheHandler) {
    for (const char* name : {"a", "b", "c"}) ListAdd(list.get(), QString::fromLatin1(name));
    std::vector<int> seen;
    // Set after the entries are added, because a QComboBox selects its first entry by itself and
    // an early 0 could then come before the 2.
    OnListSelectionChanged(list.get(), [&](int index) { seen.push_back(index); });
    ListSelect(list.get(), 2);
    EXPECT_EQ(ListSelection(list.get()), 2);
    ListSelect(list.get(), 7);  // out of range clears
    EXPECT_EQ(ListSelection(list.get()), -1);
    ListSelect(list.get(), 0);
    // Only the first and last reports are fixed; how many come between is left open.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 2);
    EXPECT_EQ(seen.back(), 0);
}

TEST_P(ListControlTest, SortedListsInsertInOrder) {
    SetListSorted(list.get(), true);
    ListAdd(list.get(), QStringLiteral("pear"), 1);
    ListAdd(list.get(), QStringLiteral("Apple"), 2);
    // ListAdd returns where the entry landed, not the end of the list: "banana" goes to 1, between
    // "Apple" at 0 and "pear", which moves to 2 and keeps its data.
    EXPECT_EQ(ListAdd(list.get(), QStringLiteral("banana"), 3), 1);
    EXPECT_EQ(ListText(list.get(), 0), QStringLiteral("Apple"));
    EXPECT_EQ(ListText(list.get(), 2), QStringLiteral("pear"));
    EXPECT_EQ(ListData(list.get(), 1), 3);
}

INSTANTIATE_TEST_SUITE_P(AllListKinds, ListControlTest,
                         ::testing::Values(Kind::kListBox, Kind::kDropdown, Kind::kSpinner),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             switch (info.param) {
                                 case Kind::kListBox:
                                     return std::string("ListBox");
                                 case Kind::kDropdown:
                                     return std::string("Dropdown");
                                 case Kind::kSpinner:
                                     return std::string("Spinner");
                             }
                             return std::string("Unknown");
                         });

TEST(ListControlOtherWidgets, AreLeftAlone) {
    QLabel label;
    // A QLabel is no list, so adding reports -1, the same value that stands for no selection.
    EXPECT_EQ(ListAdd(&label, QStringLiteral("x")), -1);
    EXPECT_EQ(ListCount(&label), 0);
    EXPECT_EQ(ListSelection(&label), -1);
}

TEST(SpinnerListTest, LeftAndRightStepAndWrapAround) {
    SpinnerList spinner;
    for (const char* name : {"English", "Italian", "French"}) {
        spinner.addItem(QString::fromLatin1(name));
    }
    const auto press = [&spinner](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent handles the key before it returns, so the index read next is already the new
        // one.
        QCoreApplication::sendEvent(&spinner, &event);
        return spinner.currentIndex();
    };
    ASSERT_EQ(spinner.currentIndex(), 0);
    EXPECT_EQ(press(Qt::Key_Left), 2);
    EXPECT_EQ(press(Qt::Key_Right), 0);
    EXPECT_EQ(press(Qt::Key_Right), 1);
    spinner.setCurrentIndex(-1);
    // With nothing selected, Left goes to the last entry, 2; plain wrapping, (-1 - 1 + 3) % 3,
    // would give 1.
    EXPECT_EQ(press(Qt::Key_Left), 2);
}

}  // namespace
}  // namespace quillo::platform
