// The menu bars every language library carries: soft keys left to right, their popups, and the
// command numbers the program acts on. Structure is shared; captions are string numbers.
#pragma once

#include <array>

#include "lang/library/caption_ids.h"
#include "lang/library/layout_builders.h"
#include "lang/resource_ids.h"

namespace quillo::lang::library {

namespace menu {

using namespace quillo::res;
namespace cap = quillo::lang::caption;

// Status submenus: the program finds the items by position (online 0, away 1, not available 2,
// busy 3, invisible 4), so the order here is fixed.
constexpr std::array<QuilloMenuItem, 6> FullStatusItems(uint32_t online, uint32_t away,
                                                        uint32_t not_available, uint32_t busy,
                                                        uint32_t invisible, uint32_t offline) {
    // This list alone decides the positions; offline comes last, at 5. The parameters share one
    // type, so two swapped arguments compile and would put a command under the wrong caption.
    return {Command(online, cap::kOnline),
            Command(away, cap::kAway),
            Command(not_available, cap::kNotAvailable),
            Command(busy, cap::kBusy),
            Command(invisible, cap::kInvisible),
            Command(offline, cap::kOffline)};
}

// A named constant rather than a call inside kStatusPopup, because Popup stores the address of the
// items. The numbers do not follow the positions: offline is 40022 but sits at 5, while away is
// 40023 at 1.
inline constexpr auto kMsnStatus = FullStatusItems(kCmdMsnOnline, kCmdMsnAway, kCmdMsnNotAvailable,
                                                   kCmdMsnBusy, kCmdMsnInvisible, kCmdMsnOffline);
// Not available (40032) stands before busy (40031), so sorting these arguments by number would
// break the fixed positions.
inline constexpr auto kYahooStatus =
    FullStatusItems(kCmdYahooOnline, kCmdYahooAway, kCmdYahooNotAvailable, kCmdYahooBusy,
                    kCmdYahooInvisible, kCmdYahooOffline);
inline constexpr auto kIcqStatus = FullStatusItems(kCmdIcqOnline, kCmdIcqAway, kCmdIcqNotAvailable,
                                                   kCmdIcqBusy, kCmdIcqInvisible, kCmdIcqOffline);
inline constexpr auto kJabberStatus =
    FullStatusItems(kCmdJabberOnline, kCmdJabberAway, kCmdJabberNotAvailable, kCmdJabberBusy,
                    kCmdJabberInvisible, kCmdJabberOffline);
// This service has four entries, so the positions of the full list do not carry over: invisible is
// at 2 and offline at 3.
inline constexpr QuilloMenuItem kAolStatus[] = {
    Command(kCmdAolOnline, cap::kOnline),
    Command(kCmdAolAway, cap::kAway),
    Command(kCmdAolInvisible, cap::kInvisible),
    Command(kCmdAolOffline, cap::kOffline),
};
// Also four entries, but a different set: busy is at 2, offline at 3, and there is neither not
// available nor invisible.
inline constexpr QuilloMenuItem kGoogleStatus[] = {
    Command(kCmdGoogleOnline, cap::kOnline),
    Command(kCmdGoogleAway, cap::kAway),
    Command(kCmdGoogleBusy, cap::kBusy),
    Command(kCmdGoogleOffline, cap::kOffline),
};

// Service submenus at fixed positions: MSN 0, Yahoo 1, ICQ 2, AOL 3, Jabber 4, Google Talk 5.
inline constexpr QuilloMenuItem kStatusPopup[] = {
    Popup(0, cap::kMsn, kMsnStatus),
    Popup(0, cap::kYahoo, kYahooStatus),
    Popup(0, cap::kIcq, kIcqStatus),
    Popup(0, cap::kAol, kAolStatus),
    Popup(0, cap::kJabber, kJabberStatus),
    Popup(0, cap::kGoogleTalk, kGoogleStatus),
    Separator(),
    Command(kCmdAllOnline, cap::kAllOnline),
    Command(kCmdAllAway, cap::kAllAway),
    Command(kCmdAllNotAvailable, cap::kAllNotAvailable),
    Command(kCmdAllBusy, cap::kAllBusy),
    Command(kCmdAllInvisible, cap::kAllInvisible),
    Command(kCmdAllOffline, cap::kAllOffline),
};

// The services stand in another order than in kStatusPopup: ICQ is at 0 here and at 2 there. The
// kStatusPos constants therefore do not fit this popup.
inline constexpr QuilloMenuItem kAccountsPopup[] = {
    Command(kCmdAccountIcq, cap::kIcq),       Command(kCmdAccountAol, cap::kAol),
    Command(kCmdAccountMsn, cap::kMsn),       Command(kCmdAccountYahoo, cap::kYahoo),
    Command(kCmdAccountJabber, cap::kJabber), Command(kCmdAccountGoogle, cap::kGoogleTalk),
};

// Has no entry for ICQ, and its order again differs from the status popup, so the kStatusPos
// constants do not apply here either. The captions are the plain service names, shared with the
// other popups; one changed text shows in all of them.
inline constexpr QuilloMenuItem kCustomStatusesPopup[] = {
    Command(kCmdCustomMsn, cap::kMsn),           Command(kCmdCustomAol, cap::kAol),
    Command(kCmdCustomYahoo, cap::kYahoo),       Command(kCmdCustomJabber, cap::kJabber),
    Command(kCmdCustomGoogle, cap::kGoogleTalk),
};

// The history item takes its caption from the string that also titles the history window, so a
// translation has to suit both places. The two nested popups have id 0 because they are not among
// the popups found by number. Separators count as positions: the accounts popup is at 7, not 5.
inline constexpr QuilloMenuItem kMainPopup[] = {
    Command(kCmdChats, cap::kChats),
    Command(kCmdHistory, kStrHistoryTitle),
    Separator(),
    Command(kCmdAddContact, cap::kAddContact),
    Command(kCmdRenameContact, cap::kRenameContact),
    Command(kCmdRemoveContact, cap::kRemoveContact),
    Separator(),
    Popup(0, cap::kAccounts, kAccountsPopup),
    Popup(0, cap::kCustomStatuses, kCustomStatusesPopup),
    Command(kCmdOptions, cap::kOptions),
    Command(kCmdSounds, cap::kSounds),
    Command(kCmdToggleTimers, cap::kPauseTimers),
    Separator(),
    Command(kCmdAbout, cap::kAbout),
    Command(kCmdExit, cap::kExit),
};

// Only the status popup gets a number, 40004, by which the program finds it to reach the service
// submenus and to put custom status items in. The arrays are defined from the innermost outwards,
// since a popup can only point at an array already declared.
inline constexpr QuilloMenuItem kMainBar[] = {
    Popup(kPopupStatus, cap::kMenuStatus, kStatusPopup, QUILLO_MENU_SOFTKEY_LEFT),
    Popup(0, cap::kMenu, kMainPopup, QUILLO_MENU_SOFTKEY_RIGHT),
};

// The side of each key is given by its flag as well as by its place in the list, so swapping two
// keys means changing both.
inline constexpr QuilloMenuItem kOkCancelBar[] = {
    Command(kCmdOk, cap::kOk, QUILLO_MENU_SOFTKEY_LEFT),
    Command(kCmdCancel, cap::kCancel, QUILLO_MENU_SOFTKEY_RIGHT),
};

// History sends the same number, 45100, as the item in the main menu, so one command serves both
// windows. Close and hide likewise reuse the numbers that kChatListBar has directly on its keys.
inline constexpr QuilloMenuItem kChatComposePopup[] = {
    Command(kCmdChatListMode, cap::kChatList),
    Command(kCmdChatSmileys, cap::kSmileys),
    Command(kCmdHistory, kStrHistoryTitle),  // also Ctrl+F
    Separator(),
    Command(kCmdChatClose, cap::kCloseChat),
    Command(kCmdChatCloseWindow, cap::kHideChats),
};
// Sending stays one key press away, while the rarer commands sit in the popup on the right key.
inline constexpr QuilloMenuItem kChatComposeBar[] = {
    Command(kCmdChatSend, cap::kSend, QUILLO_MENU_SOFTKEY_LEFT),
    Popup(0, cap::kMenu, kChatComposePopup, QUILLO_MENU_SOFTKEY_RIGHT),
};

// Yes and no have numbers of their own, 40075 and 40078, apart from those for OK and cancel, so a
// handler for kCmdOk does not see them.
inline constexpr QuilloMenuItem kAuthorisationBar[] = {
    Command(kCmdYes, cap::kYes, QUILLO_MENU_SOFTKEY_LEFT),
    Command(kCmdNo, cap::kNo, QUILLO_MENU_SOFTKEY_RIGHT),
};

// One button only. It sends the same 40055 as the OK key of kOkCancelBar, so the number alone does
// not tell which bar it came from.
inline constexpr QuilloMenuItem kAboutBar[] = {
    Command(kCmdOk, cap::kOk, QUILLO_MENU_SOFTKEY_LEFT),
};

// While the chat list bar is shown, both keys act directly and there is no popup, so history,
// smileys and sending are not offered by this bar.
inline constexpr QuilloMenuItem kChatListBar[] = {
    Command(kCmdChatClose, cap::kCloseChat, QUILLO_MENU_SOFTKEY_LEFT),
    Command(kCmdChatCloseWindow, cap::kHideChats, QUILLO_MENU_SOFTKEY_RIGHT),
};

// Edit and delete sit at positions 1 and 2; the program removes them while no custom status is
// selected and puts them back (with strings 40249 and 40250) when one is.
inline constexpr QuilloMenuItem kCustomStatusesMenu[] = {
    Command(kCmdCustomAdd, cap::kAdd),
    Command(kCmdCustomEdit, kStrEditCustomStatus),
    Command(kCmdCustomDelete, kStrDeleteCustomStatus),
};
// The popup's number, 40234, is how the program finds this menu to take out and put back its edit
// and delete items. Without it those changes at run time would have no target. The menu's add item
// is at 0 and stays in place.
inline constexpr QuilloMenuItem kCustomStatusesBar[] = {
    Command(kCmdCustomDone, cap::kDone, QUILLO_MENU_SOFTKEY_LEFT),
    Popup(kPopupCustomStatusMenu, cap::kMenu, kCustomStatusesMenu, QUILLO_MENU_SOFTKEY_RIGHT),
};

}  // namespace menu

// Ascending ids, as the table requires.
inline constexpr QuilloMenuBar kMenuBars[] = {
    MenuBar(res::kMenuMain, menu::kMainBar),
    MenuBar(res::kMenuOkCancel, menu::kOkCancelBar),
    MenuBar(res::kMenuChatCompose, menu::kChatComposeBar),
    MenuBar(res::kMenuAuthorisation, menu::kAuthorisationBar),
    MenuBar(res::kMenuAbout, menu::kAboutBar),
    MenuBar(res::kMenuChatList, menu::kChatListBar),
    MenuBar(res::kMenuCustomStatuses, menu::kCustomStatusesBar),
};

}  // namespace quillo::lang::library
