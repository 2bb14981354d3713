// The loader: what it refuses to open, how lookups behave, and that a broken table is caught
// before anything reads it.
#include "lang/resource_library.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qt_test_support.h"

namespace quillo::lang {
namespace {

using testing::LanguageLibraryPath;

// Each refused source gives its own result but leaves the same state behind: the library is
// closed, String gives an empty text and Dialog an empty optional. A caller may therefore look
// things up after a failed Open without a crash or leftover data.
TEST(ResourceLibraryOpen, RefusesWhatIsNoLanguageLibrary) {
    const struct {
        std::string path;
        OpenResult expected;
    } cases[] = {
        {LanguageLibraryPath("no_such_library.dll"), OpenResult::kCannotOpen},
        // A bare name is never searched for on the library path.
        {"libm.so.6", OpenResult::kCannotOpen},
        {"reslib_eng.dll", OpenResult::kCannotOpen},
        {QUILLO_FIXTURE_NO_TABLE, OpenResult::kNoTable},
        {QUILLO_FIXTURE_OLD_TABLE, OpenResult::kWrongVersion},
    };
    // A new library for each case keeps one refusal from hiding what another leaves behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ResourceLibrary library;
        EXPECT_EQ(library.Open(c.path), c.expected);
        EXPECT_FALSE(library.IsOpen());
        EXPECT_TRUE(library.String(40122).IsEmpty());
        EXPECT_FALSE(library.Dialog(123).has_value());
    }
}

// Open doesn't fall back to the library it held. Once the second call fails, string 40122, which
// every language library must hold, reads as empty, so a failed switch of language leaves no texts
// at all until another Open succeeds.
TEST(ResourceLibraryOpen, AFailedOpenClosesTheLibraryOpenBefore) {
    ResourceLibrary library;
    ASSERT_EQ(library.Open(LanguageLibraryPath("reslib_eng.dll")), OpenResult::kOk);
    EXPECT_EQ(library.Open(QUILLO_FIXTURE_NO_TABLE), OpenResult::kNoTable);
    EXPECT_FALSE(library.IsOpen());
    EXPECT_TRUE(library.String(40122).IsEmpty());
}

// After the move only the target answers lookups. The language tag and a string are both read
// through it, which shows that the table still works under its new owner.
TEST(ResourceLibraryOpen, MovingHandsTheLibraryOver) {
    ResourceLibrary first;
    ASSERT_EQ(first.Open(LanguageLibraryPath("reslib_it.dll")), OpenResult::kOk);
    ResourceLibrary second = std::move(first);
    EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move):
                                   // moved-from is closed
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(second.Language(), "it");
    EXPECT_EQ(testing::ToQ(second.String(40122)), QStringLiteral("Quillo"));
}

// ---- lookups, on a small table linked into the test ----

const QuilloString kStrings[] = {
    {100, 5, u"Hello"},
    {200, 0, nullptr},
    {300, 11, u"Ciao, mondo"},
};
// The last field is the number of the caption string: 300 resolves to "Ciao, mondo", while 0 means
// no caption and reads as empty. The 20 after the edit kind is that control's text limit.
const QuilloDialogControl kControls[] = {
    {7, QUILLO_CONTROL_EDIT, 20, 1, 2, 30, 12, QUILLO_STYLE_PASSWORD, 0},
    {8, QUILLO_CONTROL_STATIC, 0, 1, 20, 30, 10, 0, 300},
};
// The 2 must match the length of kControls, because the pointer carries no length of its own. One
// 100 is the width, the other the caption's string number, which gives "Hello".
const QuilloDialogTemplate kDialogs[] = {{50, 100, 80, 100, 2, kControls}};
const QuilloMenuItem kPopupItems[] = {{9001, 100, 0, 0, nullptr},
                                      {0, 0, QUILLO_MENU_SEPARATOR, 0, nullptr}};
// The flags hold the kind of item and its soft key side together, so the second button is both a
// popup and the right key. Its count of 2 covers the plain item and the separator in kPopupItems.
const QuilloMenuItem kButtons[] = {
    {9000, 300, QUILLO_MENU_SOFTKEY_LEFT, 0, nullptr},
    {77, 100, QUILLO_MENU_POPUP | QUILLO_MENU_SOFTKEY_RIGHT, 2, kPopupItems},
};
const QuilloMenuBar kMenuBars[] = {{60, 2, kButtons}};
// Each count stands before its array: three strings, one dialog, one menu bar.
const QuilloResourceTable kSmallTable = {QUILLO_RESOURCE_MAGIC,
                                         QUILLO_RESOURCE_ABI_VERSION,
                                         "tst",
                                         3,
                                         kStrings,
                                         1,
                                         kDialogs,
                                         1,
                                         kMenuBars};

// Attach takes a table already in memory, so these lookups need no library file. The table is a
// constant at namespace scope and outlives each fixture.
class SmallTableTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(library.Attach(&kSmallTable), OpenResult::kOk); }
    ResourceLibrary library;
};

// A text longer than the buffer is cut and the result is the length stored: "Hello" in four units
// gives 4 and "Hell". A result of 0 can mean a missing number or an empty string; only HasString
// tells 200 (present) from a number that isn't there.
TEST_F(SmallTableTest, LoadStringCutsToTheBufferAndEmptiesItForMissingNumbers) {
    StrBuf16<4> small;
    EXPECT_EQ(library.LoadString(100, small), 4);
    EXPECT_EQ(testing::ToQ(small), QStringLiteral("Hell"));

    StrBuf16<64> big(u"left over");
    EXPECT_EQ(library.LoadString(300, big), 11);
    EXPECT_EQ(testing::ToQ(big), QStringLiteral("Ciao, mondo"));
    // The buffer still holds "Ciao, mondo" here, so this shows that a missing number clears old
    // text instead of leaving it on show.
    EXPECT_EQ(library.LoadString(101, big), 0);
    EXPECT_TRUE(big.IsEmpty());
    EXPECT_EQ(library.LoadString(200, big), 0);  // present but empty
    EXPECT_TRUE(library.HasString(200));
    EXPECT_FALSE(library.HasString(0));
}

// FindControl looks up by control number, Control by position. With two controls the valid
// positions are 0 and 1, so -1 and 2 both give an empty optional rather than a read outside the
// array.
TEST_F(SmallTableTest, DialogViewsResolveCaptionsAndStayInRange) {
    const std::optional<DialogView> dialog = library.Dialog(50);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(testing::ToQ(dialog->Caption()), QStringLiteral("Hello"));
    EXPECT_EQ(dialog->Width(), 100);
    ASSERT_EQ(dialog->ControlCount(), 2);
    const std::optional<ControlView> edit = dialog->FindControl(7);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->Kind(), ControlKind::kEdit);
    EXPECT_TRUE(edit->HasStyle(QUILLO_STYLE_PASSWORD));
    EXPECT_EQ(edit->Limit(), 20);
    EXPECT_TRUE(edit->Caption().IsEmpty());
    EXPECT_EQ(testing::ToQ(dialog->FindControl(8)->Caption()), QStringLiteral("Ciao, mondo"));
    EXPECT_FALSE(dialog->FindControl(9).has_value());
    EXPECT_FALSE(dialog->Control(-1).has_value());
    EXPECT_FALSE(dialog->Control(2).has_value());
    EXPECT_FALSE(library.Dialog(51).has_value());
}

// Popup items follow the same range rule as buttons: positions 0 and 1 exist, 2 gives none.
TEST_F(SmallTableTest, MenuBarViewsKeepCommandsAndPlacement) {
    const std::optional<MenuBarView> bar = library.MenuBar(60);
    ASSERT_TRUE(bar.has_value());
    ASSERT_EQ(bar->ButtonCount(), 2);
    EXPECT_EQ(bar->Button(0)->Command(), 9000u);
    EXPECT_EQ(bar->Button(0)->Placement(), SoftKey::kLeft);
    const MenuItemView popup = *bar->Button(1);
    EXPECT_TRUE(popup.IsPopup());
    EXPECT_EQ(popup.Placement(), SoftKey::kRight);
    EXPECT_EQ(popup.Item(0)->Command(), 9001u);
    EXPECT_TRUE(popup.Item(1)->IsSeparator());
    EXPECT_FALSE(popup.Item(2).has_value());
    EXPECT_FALSE(bar->Button(2).has_value());
    EXPECT_FALSE(library.MenuBar(61).has_value());
}

// ---- broken tables ----

// A writable copy of the small table that one case breaks.
struct TableCopy {
    // Copying the arrays doesn't redirect the pointers inside them: until Link runs, the copied
    // dialog, popup button and bar still lead to the shared constants.
    std::vector<QuilloString> strings{std::begin(kStrings), std::end(kStrings)};
    std::vector<QuilloDialogControl> controls{std::begin(kControls), std::end(kControls)};
    std::vector<QuilloDialogTemplate> dialogs{std::begin(kDialogs), std::end(kDialogs)};
    std::vector<QuilloMenuItem> popup_items{std::begin(kPopupItems), std::end(kPopupItems)};
    std::vector<QuilloMenuItem> buttons{std::begin(kButtons), std::end(kButtons)};
    std::vector<QuilloMenuBar> bars{std::begin(kMenuBars), std::end(kMenuBars)};
    QuilloResourceTable table = kSmallTable;
    bool no_string_array = false;  // keeps the count but gives no array

    // Points the table at the copies (after a case has changed them).
    const QuilloResourceTable* Link() {
        // Without this relinking a change to a control or menu item would go unseen, and the case
        // would test the intact table. The result points into this object, which must outlive its
        // use.
        dialogs[0].controls = controls.data();
        buttons[1].items = popup_items.data();
        bars[0].buttons = buttons.data();
        table.strings = no_string_array ? nullptr : strings.data();
        table.dialogs = dialogs.data();
        table.menu_bars = bars.data();
        return &table;
    }
};

TEST(ResourceLibraryAttach, CatchesBrokenTables) {
    // Each case breaks one thing, so the result can be traced to it. String numbers must rise
    // strictly: 300, 200, 100 fails, and so does 100, 100, 300. A null text is refused at length 5
    // but accepted at length 0, as string 200 shows in the intact case. Clearing the flags of
    // button 1 leaves its two items under an item that is no popup.
    const struct {
        const char* what;
        std::function<void(TableCopy&)> breaks;
        OpenResult expected;
    } cases[] = {
        {"intact", [](TableCopy&) {}, OpenResult::kOk},
        {"wrong magic", [](TableCopy& t) { t.table.magic ^= 1; }, OpenResult::kNoTable},
        {"other version", [](TableCopy& t) { t.table.abi_version = 2; }, OpenResult::kWrongVersion},
        {"strings out of order", [](TableCopy& t) { std::swap(t.strings[0], t.strings[2]); },
         OpenResult::kMalformed},
        {"string number twice", [](TableCopy& t) { t.strings[1].id = 100; },
         OpenResult::kMalformed},
        {"text missing", [](TableCopy& t) { t.strings[0].text = nullptr; }, OpenResult::kMalformed},
        {"count without array", [](TableCopy& t) { t.no_string_array = true; },
         OpenResult::kMalformed},
        {"unknown control kind", [](TableCopy& t) { t.controls[0].kind = 99; },
         OpenResult::kMalformed},
        {"unknown style", [](TableCopy& t) { t.controls[1].style = 0x80000000u; },
         OpenResult::kMalformed},
        {"negative size", [](TableCopy& t) { t.controls[1].width = -1; }, OpenResult::kMalformed},
        {"items under a plain item", [](TableCopy& t) { t.buttons[1].flags = 0; },
         OpenResult::kMalformed},
        {"separator popup", [](TableCopy& t) { t.buttons[1].flags |= QUILLO_MENU_SEPARATOR; },
         OpenResult::kMalformed},
        {"unknown menu flag", [](TableCopy& t) { t.popup_items[0].flags = 0x100; },
         OpenResult::kMalformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy is declared before the library, so it is destroyed after it and the attached
        // table stays valid throughout.
        TableCopy copy;
        c.breaks(copy);
        ResourceLibrary library;
        EXPECT_EQ(library.Attach(copy.Link()), c.expected);
        EXPECT_EQ(library.IsOpen(), c.expected == OpenResult::kOk);
    }
    ResourceLibrary library;
    EXPECT_EQ(library.Attach(nullptr), OpenResult::kNoTable);
}

TEST(ResourceLibraryAttach, RefusesMenusNestedWithoutEnd) {
    // An item whose popup is its own array: a walk would never end.
    QuilloMenuItem loop[1] = {{0, 0, QUILLO_MENU_POPUP, 1, nullptr}};
    // Flag, count and array agree at every level, so looking at one item at a time finds no fault;
    // only the endless depth gives it away.
    loop[0].items = loop;
    const QuilloMenuBar bars[] = {{1, 1, loop}};
    // Strings and dialogs are left empty so that the menu is the only content that can cause the
    // refusal.
    const QuilloResourceTable table = {
        QUILLO_RESOURCE_MAGIC, QUILLO_RESOURCE_ABI_VERSION, "x", 0, nullptr, 0, nullptr, 1, bars};
    ResourceLibrary library;
    EXPECT_EQ(library.Attach(&table), OpenResult::kMalformed);
}

}  // namespace
}  // namespace quillo::lang
