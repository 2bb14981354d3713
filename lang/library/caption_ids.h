// String numbers of the texts that only the library's own dialogs and menu bars show (labels,
// menu items). The program never asks for them by number; they sit above the program's range.
#pragma once

#include <cstdint>

namespace quillo::lang::caption {

// Dialog labels.
inline constexpr uint32_t kService = 61001;
inline constexpr uint32_t kLogin = 61002;
inline constexpr uint32_t kPassword = 61003;
inline constexpr uint32_t kServer = 61004;
inline constexpr uint32_t kPort = 61005;
// Labels the id in both the add-contact and the rename layouts, beside an edit field in one and a
// read-only text in the other, so one wording has to suit both.
inline constexpr uint32_t kContactId = 61006;
inline constexpr uint32_t kDisplayName = 61007;
inline constexpr uint32_t kGroup = 61008;
inline constexpr uint32_t kCurrentName = 61009;
inline constexpr uint32_t kNewName = 61010;
inline constexpr uint32_t kAddToList = 61011;
// Drawn centred in a box 24 units high with the multiline style, so a long text may wrap, while
// kAboutBuild gets a single row 10 units high and 70 wide.
inline constexpr uint32_t kAboutDescription = 61012;
inline constexpr uint32_t kAboutBuild = 61013;
inline constexpr uint32_t kAboutMaker = 61014;
inline constexpr uint32_t kStatus = 61015;
inline constexpr uint32_t kStatusText = 61016;
inline constexpr uint32_t kNewMessage = 61017;
inline constexpr uint32_t kContactOnline = 61018;
// Used twice in the sounds layout, as is kVibrate: once under kNewMessage and once under
// kContactOnline, so the wording must not name either event.
inline constexpr uint32_t kPlaySound = 61019;
inline constexpr uint32_t kVibrate = 61020;
inline constexpr uint32_t kShowGroups = 61021;
inline constexpr uint32_t kOnlineOnly = 61022;
inline constexpr uint32_t kAutoconnect = 61023;
inline constexpr uint32_t kSendByEnter = 61024;
// Its label is 100 units by 20 with the multiline style, so a longer translation can wrap beside
// the edit field.
inline constexpr uint32_t kAttempts = 61025;
inline constexpr uint32_t kCodepage = 61026;
inline constexpr uint32_t kAllowUnencrypted = 41100;

// Menu items.
inline constexpr uint32_t kMenuStatus = 61100;
inline constexpr uint32_t kMenu = 61101;
inline constexpr uint32_t kChats = 61102;
inline constexpr uint32_t kAddContact = 61103;
inline constexpr uint32_t kRenameContact = 61104;
inline constexpr uint32_t kRemoveContact = 61105;
inline constexpr uint32_t kAccounts = 61106;
inline constexpr uint32_t kCustomStatuses = 61107;
inline constexpr uint32_t kOptions = 61108;
inline constexpr uint32_t kSounds = 61109;
inline constexpr uint32_t kPauseTimers = 61110;
inline constexpr uint32_t kAbout = 61111;
inline constexpr uint32_t kExit = 61112;

// Starts on a fresh ten: 61113 to 61119 are unused here, so a menu item can follow kExit without
// renumbering the services.
inline constexpr uint32_t kIcq = 61120;
inline constexpr uint32_t kAol = 61121;
inline constexpr uint32_t kMsn = 61122;
inline constexpr uint32_t kYahoo = 61123;
inline constexpr uint32_t kJabber = 61124;
inline constexpr uint32_t kGoogleTalk = 61125;

inline constexpr uint32_t kOnline = 61130;
inline constexpr uint32_t kAway = 61131;
inline constexpr uint32_t kNotAvailable = 61132;
inline constexpr uint32_t kBusy = 61133;
inline constexpr uint32_t kInvisible = 61134;
inline constexpr uint32_t kOffline = 61135;

// The same states in the same order as the run above, each exactly 10 higher: kBusy is 61133 and
// kAllBusy 61143. A state added to one run needs the matching place in the other to keep this.
inline constexpr uint32_t kAllOnline = 61140;
inline constexpr uint32_t kAllAway = 61141;
inline constexpr uint32_t kAllNotAvailable = 61142;
inline constexpr uint32_t kAllBusy = 61143;
inline constexpr uint32_t kAllInvisible = 61144;
inline constexpr uint32_t kAllOffline = 61145;

inline constexpr uint32_t kOk = 61150;
inline constexpr uint32_t kCancel = 61151;
inline constexpr uint32_t kSend = 61160;
inline constexpr uint32_t kChatList = 61161;
inline constexpr uint32_t kSmileys = 61162;
inline constexpr uint32_t kCloseChat = 61163;
inline constexpr uint32_t kHideChats = 61164;
inline constexpr uint32_t kYes = 61170;
inline constexpr uint32_t kNo = 61171;
inline constexpr uint32_t kDone = 61180;
inline constexpr uint32_t kAdd = 61181;

}  // namespace quillo::lang::caption
