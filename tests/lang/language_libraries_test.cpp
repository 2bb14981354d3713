// Every language library, loaded as the program loads it, holds every string, dialog and menu bar
// the program asks for, with real texts in its own language.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lang/resource_library.h"
#include "qt_test_support.h"
#include "required_resources.h"

namespace quillo::testing {
namespace {

using lang::ControlKind;
using lang::MenuItemView;
using lang::ResourceLibrary;

// Checks each language library in kLanguageFiles against the tables of required strings, dialogs
// and menu bars, with the English library as the reference. The fixture opens both before each
// test, and GetParam() names the one under test. Fits matches a control's kind to the use the
// program makes of it, Walk and WalkBar visit menus depth first, and FindPopup picks one popup out
// of such a walk. The last test takes no parameter and opens the default library in the programs'
// directory.
bool Fits(Use use, ControlKind kind) {
    switch (use) {
        case Use::kText:
            return kind == ControlKind::kStatic;
        case Use::kEdit:
            return kind == ControlKind::kEdit;
        case Use::kCheck:
            return kind == ControlKind::kCheckBox;
        case Use::kList:
            return kind == ControlKind::kList || kind == ControlKind::kDropdown ||
                   kind == ControlKind::kSpinner;
        case Use::kTree:
            return kind == ControlKind::kTree;
        case Use::kAny:
            return true;
    }
    return false;
}

// Every item below (and including) item, depth first.
template <class Visit>
void Walk(const MenuItemView& item, const Visit& visit) {
    visit(item);
    // Item() returns an optional; i stays below ItemCount(), which is why it is dereferenced
    // without a check.
    for (int32_t i = 0; i < item.ItemCount(); ++i) Walk(*item.Item(i), visit);
}

// The buttons themselves are visited too, not just the items below them, so a popup that sits
// directly on the bar can be found.
template <class Visit>
void WalkBar(const lang::MenuBarView& bar, const Visit& visit) {
    for (int32_t i = 0; i < bar.ButtonCount(); ++i) Walk(*bar.Button(i), visit);
}

// Gives the first popup in depth-first order whose number is id, or nothing. The walk has no early
// exit, so the test of found keeps a later match from replacing the first. A plain item with the
// same number is passed over.
std::optional<MenuItemView> FindPopup(const lang::MenuBarView& bar, uint32_t id) {
    std::optional<MenuItemView> found;
    WalkBar(bar, [&](const MenuItemView& item) {
        if (!found && item.IsPopup() && item.Command() == id) found = item;
    });
    return found;
}

class LanguageLibraryTest : public ::testing::TestWithParam<LanguageFile> {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use both
        // libraries without checking them again.
        ASSERT_EQ(library.Open(LanguageLibraryPath(GetParam().file)), lang::OpenResult::kOk);
        ASSERT_EQ(english.Open(LanguageLibraryPath("reslib_eng.dll")), lang::OpenResult::kOk);
    }
    bool IsEnglish() const { return std::string(GetParam().tag) == "eng"; }

    ResourceLibrary library;
    ResourceLibrary english;
};

TEST_P(LanguageLibraryTest, NamesItsLanguage) { EXPECT_EQ(library.Language(), GetParam().tag); }

TEST_P(LanguageLibraryTest, HasEveryStringInItsOwnLanguage) {
    for (uint32_t id : kRequiredStrings) {
        SCOPED_TRACE(id);
        const QString text = ToQ(library.String(id));
        // Text made of blanks alone counts as missing.
        EXPECT_FALSE(text.trimmed().isEmpty());
        // Sentences and sentence pieces are translated (names such as "Online" may stay).
        const QString original = ToQ(english.String(id));
        // A space inside the trimmed English text marks it as a sentence or a piece of one.
        // "Without text" has one, so its translation must differ; "Online" has none and may stay
        // the same. English is left out because it would be compared with itself.
        if (!IsEnglish() && original.trimmed().contains(QLatin1Char(' '))) {
            EXPECT_NE(text, original);
        }
    }
}

TEST_P(LanguageLibraryTest, HoldsTheSameNumbersAsEnglish) {
    // Sets make the order of the strings irrelevant: a number found in just one of the two
    // libraries fails. Dialogs and menu bars are compared by count here; the required ones are
    // looked up by number in the tests below.
    std::set<uint32_t> ids, english_ids;
    for (const QuilloString& s : library.Strings()) ids.insert(s.id);
    for (const QuilloString& s : english.Strings()) english_ids.insert(s.id);
    EXPECT_EQ(ids, english_ids);
    EXPECT_EQ(library.Dialogs().size(), english.Dialogs().size());
    EXPECT_EQ(library.MenuBars().size(), english.MenuBars().size());
}

TEST_P(LanguageLibraryTest, HasEveryDialogWithTheControlsTheProgramFinds) {
    for (const RequiredDialog& required : kRequiredDialogs) {
        SCOPED_TRACE(required.id);
        const std::optional<lang::DialogView> dialog = library.Dialog(required.id);
        // Must be an ASSERT, since the dialog is dereferenced next; a missing one ends the test
        // for this language.
        ASSERT_TRUE(dialog.has_value());
        // All required dialogs share one caption, string 40122 of the same library.
        EXPECT_EQ(ToQ(dialog->Caption()), ToQ(library.String(40122)));
        for (const RequiredControl& want : required.controls) {
            SCOPED_TRACE(want.id);
            const std::optional<lang::ControlView> control = dialog->FindControl(want.id);
            ASSERT_TRUE(control.has_value());
            EXPECT_TRUE(Fits(want.use, control->Kind()));
        }
        // Starts empty for each dialog, so the same control number may appear again in another
        // dialog.
        std::set<int32_t> ids;
        for (int32_t i = 0; i < dialog->ControlCount(); ++i) {
            const lang::ControlView control = *dialog->Control(i);
            SCOPED_TRACE(control.Id());
            // Ids the program looks up are unique; every control lies inside the dialog.
            if (control.Id() >= 0) {
                // insert() reports false in second when the number is already in the set. Negative
                // numbers skip this check and may repeat.
                EXPECT_TRUE(ids.insert(control.Id()).second);
            }
            const lang::DialogRect r = control.Rect();
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            // Touching the edge is allowed: x 10 with width 90 fits a dialog 100 wide, width 91
            // does not.
            EXPECT_LE(r.x + r.width, dialog->Width());
            EXPECT_LE(r.y + r.height, dialog->Height());
            // Labels and check boxes carry their text.
            const bool needs_caption = control.Kind() == ControlKind::kCheckBox ||
                                       (control.Kind() == ControlKind::kStatic && control.Id() < 0);
            // A static control numbered 0 or higher may be empty; one with a negative number may
            // not.
            if (needs_caption) {
                EXPECT_FALSE(control.Caption().IsEmpty());
            }
        }
    }
}

TEST_P(LanguageLibraryTest, HasEveryMenuBarWithTheCommandsTheProgramActsOn) {
    for (const RequiredMenuBar& required : kRequiredMenuBars) {
        SCOPED_TRACE(required.id);
        const std::optional<lang::MenuBarView> bar = library.MenuBar(required.id);
        ASSERT_TRUE(bar.has_value());
        std::set<uint32_t> commands;
        WalkBar(*bar, [&](const MenuItemView& item) {
            // Leaves the lambda only; the walk goes on with the next item.
            if (item.IsSeparator()) return;
            EXPECT_FALSE(item.Caption().IsEmpty()) << "item " << item.Command();
            // Popup numbers are kept out, so a required command must belong to an item that can be
            // chosen, not to a submenu.
            if (!item.IsPopup()) commands.insert(item.Command());
        });
        // Commands beyond the required ones are accepted.
        for (uint32_t command : required.commands) EXPECT_TRUE(commands.count(command)) << command;
    }
}

TEST_P(LanguageLibraryTest, StatusPopupHasTheServicesAndStatusesAtTheirPositions) {
    const std::optional<MenuItemView> status = FindPopup(*library.MenuBar(100), kStatusPopup);
    ASSERT_TRUE(status.has_value());
    for (const StatusPosition& want : kStatusPositions) {
        SCOPED_TRACE(want.command);
        // Positions count from 0. The command must sit at exactly this place, so an item inserted
        // ahead of it fails the test even though its number is still in the menu.
        const std::optional<MenuItemView> service = status->Item(want.service_position);
        ASSERT_TRUE(service.has_value());
        ASSERT_TRUE(service->IsPopup());
        const std::optional<MenuItemView> item = service->Item(want.item_position);
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->Command(), want.command);
    }
}

TEST_P(LanguageLibraryTest, CustomStatusMenuCarriesEditAndDeleteAtOneAndTwo) {
    const std::optional<MenuItemView> menu = FindPopup(*library.MenuBar(276), kCustomStatusPopup);
    ASSERT_TRUE(menu.has_value());
    // Three items guarantee that positions 1 and 2 exist before they are dereferenced below.
    ASSERT_GE(menu->ItemCount(), 3);
    EXPECT_EQ(menu->Item(1)->Command(), 40236u);
    // The caption must equal a string of the same library, so a change to the wording has to be
    // made in both the menu and the string table.
    EXPECT_EQ(ToQ(menu->Item(1)->Caption()), ToQ(library.String(40249)));
    EXPECT_EQ(menu->Item(2)->Command(), 40237u);
    EXPECT_EQ(ToQ(menu->Item(2)->Caption()), ToQ(library.String(40250)));
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageLibraryTest, ::testing::ValuesIn(kLanguageFiles),
                         [](const ::testing::TestParamInfo<LanguageFile>& info) {
                             // The tag becomes the suffix of the test name, so gtest needs it to
                             // be unique and made of letters, digits or underscores.
                             return std::string(info.param.tag);
                         });

TEST(DefaultLanguageLibrary, IsTheEnglishOneBesideThePrograms) {
    ResourceLibrary library;
    // The std::string makes + join the two parts, which two plain literals cannot do.
    ASSERT_EQ(library.Open(std::string(QUILLO_APPS_DIR) + "/resourcelib.dll"),
              lang::OpenResult::kOk);
    EXPECT_EQ(library.Language(), "eng");
}

}  // namespace
}  // namespace quillo::testing
