/*
 * Builds the language dialog's resource table from constants: strings, a dialog and a menu bar are
 * gathered in kTable, which SetupResources hands out by reference. Controls and soft keys name
 * their texts by string id, so a changed id has to match an entry of kStrings. The counts come
 * from std::size and follow the arrays.
 */
#include "setup/dialog/setup_resources.h"

#include <iterator>
#include <string_view>

namespace quillo::setup {
namespace {

constexpr std::u16string_view kPrompt = u"Please, select language:";
constexpr std::u16string_view kOk = u"OK";
constexpr std::u16string_view kTitle = u"Quillo";

// Each length counts UTF-16 code units without a terminator: kOk gives 2.
constexpr QuilloString kStrings[] = {
    {kPromptTextId, static_cast<uint32_t>(kPrompt.size()), kPrompt.data()},
    {kOkTextId, static_cast<uint32_t>(kOk.size()), kOk.data()},
    {kTitleTextId, static_cast<uint32_t>(kTitle.size()), kTitle.data()},
};

// 222 x 163 dialog units. The list and its up-down arrows are one spinner control, so the
// arrows need no id of their own.
constexpr QuilloDialogControl kLanguageControls[] = {
    {-1, QUILLO_CONTROL_STATIC, 0, 5, 7, 89, 8, 0, kPromptTextId},
    {kLanguageListId, QUILLO_CONTROL_SPINNER, 0, 5, 18, 89, 9, 0, 0},
};

constexpr QuilloDialogTemplate kDialogs[] = {
    {kLanguageDialogId, 222, 163, kTitleTextId, static_cast<uint32_t>(std::size(kLanguageControls)),
     kLanguageControls},
};

// The key sends kOkCommand, the command on which RunLanguageDialog's handler accepts the dialog.
constexpr QuilloMenuItem kSoftKeys[] = {
    {kOkCommand, kOkTextId, QUILLO_MENU_SOFTKEY_LEFT, 0, nullptr},
};

constexpr QuilloMenuBar kMenuBars[] = {
    {kSoftKeyBarId, static_cast<uint32_t>(std::size(kSoftKeys)), kSoftKeys},
};

// The arrays have static storage, so the pointers kept here stay valid as long as the table.
constexpr QuilloResourceTable kTable = {
    QUILLO_RESOURCE_MAGIC,
    QUILLO_RESOURCE_ABI_VERSION,
    "eng",
    static_cast<uint32_t>(std::size(kStrings)),
    kStrings,
    static_cast<uint32_t>(std::size(kDialogs)),
    kDialogs,
    static_cast<uint32_t>(std::size(kMenuBars)),
    kMenuBars,
};

}  // namespace

const QuilloResourceTable& SetupResources() { return kTable; }

}  // namespace quillo::setup
