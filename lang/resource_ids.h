// The numbers by which the messenger asks its language library for texts, dialogs and menu bars,
// the control ids inside the dialogs and the command numbers the menu bars send. These numbers are
// the contract between the program and every language library.
#pragma once

#include <cstdint>

namespace quillo::res {

// ---- Strings ----
inline constexpr uint32_t kStrContactOffline =
    40104;  // also the second sentence of event MessageUndelivered
inline constexpr uint32_t kStrMessageNotDelivered = 40105;  // event MessageUndelivered
inline constexpr uint32_t kStrRenameNotOffered = 40120;     // rename asked for a Yahoo/AOL contact
inline constexpr uint32_t kStrServerListError = 40121;      // event ServerListError
inline constexpr uint32_t kStrTitle = 40122;                // title of every window and message box
inline constexpr uint32_t kStrConnectionLostBefore =
    40126;  // event ConnectionLost: before the service name
inline constexpr uint32_t kStrConnectionLostAfter = 40127;
inline constexpr uint32_t kStrLoginRefusedBefore =
    40128;  // event LoginRefusedOffline and LoginRefused
inline constexpr uint32_t kStrLoginRefusedAfter = 40129;
inline constexpr uint32_t kStrNoGroups = 40130;          // add contact: the group list is empty
inline constexpr uint32_t kStrInvalidContactId = 40131;  // add contact: bad id
inline constexpr uint32_t kStrServiceFailedAfter =
    40132;  // event ServiceFailed: after the service name
inline constexpr uint32_t kStrServiceFailedBefore = 40133;
inline constexpr uint32_t kStrAlreadyInList = 40153;  // event ContactAlreadyListed
inline constexpr uint32_t kStrMissedMessagesMiddle =
    40170;  // event MissedMessages: service + this + name
inline constexpr uint32_t kStrMissedMessagesAfter = 40172;
inline constexpr uint32_t kStrCannotAddSelf = 40220;
inline constexpr uint32_t kStrNoServiceConnected = 40221;
inline constexpr uint32_t kStrNoCompleteAccount = 40222;
inline constexpr uint32_t kStrServerBusy = 40223;  // event ServerBusy (as ServerBusyReported)
inline constexpr uint32_t kStrTooManyLogins =
    40224;  // event TooManyLogins (as TooManyLoginsReported)
inline constexpr uint32_t kStrRequestRejected =
    40225;  // event RequestRejected (as RequestRejectedReported)
inline constexpr uint32_t kStrSignedInElsewhere =
    40226;  // event SignedInElsewhere (as SignedInElsewhereReported)
inline constexpr uint32_t kStrIncompleteAccountBefore = 40227;  // event AccountIncomplete
inline constexpr uint32_t kStrIncompleteAccountAfter = 40228;
// Connection faults: what failed and why (events 130 to 133).
inline constexpr uint32_t kStrCouldNotConnect =
    41060;  // event CouldNotConnect: %1 service, %2 host:port, %3 reason
inline constexpr uint32_t kStrConnectTimedOut =
    41061;                                          // event StepTimedOut: %1 service, %2 host:port
inline constexpr uint32_t kStrTlsTimedOut = 41062;  // event StepTimedOut
inline constexpr uint32_t kStrSignInTimedOut = 41063;  // event StepTimedOut
inline constexpr uint32_t kStrTlsDropped = 41064;      // event TlsDropped
inline constexpr uint32_t kStrCertificateRejected =
    41065;  // event CertificateRejected: %1 service, %2 host, %3 reason
inline constexpr uint32_t kStrTrustCertificateQuestion =
    41066;  // event CertificateRejected, unknown issuer: %1 service, %2 host, %3 reason, %4
            // fingerprint, %5 and %6 validity
inline constexpr uint32_t kStrTrustedCertificateNotSaved = 41067;  // %1 the file
inline constexpr uint32_t kStrFaultRefused =
    41070;  // reasons of event CouldNotConnect and CertificateRejected
inline constexpr uint32_t kStrFaultUnknownHost = 41071;
inline constexpr uint32_t kStrFaultUnreachable = 41072;
inline constexpr uint32_t kStrFaultNetworkError = 41073;
inline constexpr uint32_t kStrFaultUntrustedIssuer = 41074;
inline constexpr uint32_t kStrFaultSelfSigned = 41075;
inline constexpr uint32_t kStrFaultExpired = 41076;
inline constexpr uint32_t kStrFaultNotYetValid = 41077;
inline constexpr uint32_t kStrFaultOtherHost = 41078;
inline constexpr uint32_t kStrFaultWeakKey = 41079;
inline constexpr uint32_t kStrFaultBadCertificate = 41080;

// Base status names of the custom statuses dialog and store. Event ServiceTrouble names the service
// between 40229 and 40231 as well; these numbers carry the status names.
inline constexpr uint32_t kStrStatusOnline = 40229;
inline constexpr uint32_t kStrStatusAway = 40230;
inline constexpr uint32_t kStrStatusBusy = 40231;
inline constexpr uint32_t kStrStatusNotAvailable = 40232;
inline constexpr uint32_t kStrStatusInvisible = 40233;
inline constexpr uint32_t kStrNoChatOpen = 40236;
inline constexpr uint32_t kStrCustomStatusEmpty = 40237;
inline constexpr uint32_t kStrCustomStatusesTitleBefore = 40238;  // + service name + 40246
inline constexpr uint32_t kStrInvalidLogin = 40239;
inline constexpr uint32_t kStrUnknownSenderBefore = 40241;  // + sender id + 40242
inline constexpr uint32_t kStrUnknownSenderAfter = 40242;
inline constexpr uint32_t kStrInvalidAddress = 40244;
inline constexpr uint32_t kStrInvalidName = 40245;
inline constexpr uint32_t kStrCustomStatusesTitleAfter = 40246;
inline constexpr uint32_t kStrInvisibleCannotSend = 40247;
inline constexpr uint32_t kStrEditCustomStatus = 40249;    // menu item text of command 40236
inline constexpr uint32_t kStrDeleteCustomStatus = 40250;  // menu item text of command 40237
inline constexpr uint32_t kStrPlainStatus = 40251;  // first item of a status's custom submenu
inline constexpr uint32_t kStrCustomStatusesTooLarge =
    40252;  // the custom statuses file would be too large
inline constexpr uint32_t kStrCustomStatusesNotSaved =
    40253;  // the custom statuses file could not be written
inline constexpr uint32_t kStrSettingsNotSaved = 41160;  // the settings file could not be written
// A new password could not be encrypted: the file keeps the old one, this run the new one.
inline constexpr uint32_t kStrPasswordNotStored = 41161;
inline constexpr uint32_t kStrPasswordUnreadableBefore = 41162;  // + service name + 41163
inline constexpr uint32_t kStrPasswordUnreadableAfter = 41163;
// Messages and list changes given while a service signed on that never reached it (event
// MessageNotSent and 101): the chat line and the box say why.
inline constexpr uint32_t kStrNotSentQueueFull = 41000;
inline constexpr uint32_t kStrNotSentSignOnEnded = 41001;
inline constexpr uint32_t kStrChangeNotMade = 41002;  // + the contact's id
// The desktop layout's texts: the layout option, status names, the welcome pane, the contact
// menu and its question, the about box's version, the tray.
inline constexpr uint32_t kStrCompactLayout = 41181;  // options: check box caption
inline constexpr uint32_t kStrStatusOffline = 41182;
inline constexpr uint32_t kStrStatusFreeForChat = 41183;
inline constexpr uint32_t kStrConnecting = 41184;            // status bar tooltip while connecting
inline constexpr uint32_t kStrWelcome = 41185;               // the list area before any account
inline constexpr uint32_t kStrAddAccount = 41186;            // the welcome pane's button
inline constexpr uint32_t kStrRemoveQuestionBefore = 41187;  // + the contact's name + 41188
inline constexpr uint32_t kStrRemoveQuestionAfter = 41188;
inline constexpr uint32_t kStrSendMessage = 41189;     // contact menu item of command 45000
inline constexpr uint32_t kStrBlock = 41190;           // 45001
inline constexpr uint32_t kStrUnblock = 41191;         // 45002
inline constexpr uint32_t kStrAuthorise = 41192;       // 45003
inline constexpr uint32_t kStrVersion = 41193;         // about: label before the version
inline constexpr uint32_t kStrShowHide = 41194;        // tray menu item of command 45004
inline constexpr uint32_t kStrUnreadMessages = 41195;  // tray tooltip: + the number of messages
// Chats: the contact is typing (header and chat list); a sent line's delivery.
inline constexpr uint32_t kStrTyping = 41240;
inline constexpr uint32_t kStrNotDelivered = 41241;
inline constexpr uint32_t kStrServerCouldNotDeliver = 41242;  // + the service's reason word
// Why a message never went (event MessageNotSent, reasons 5 and 6), and a sent one the server never
// confirmed (event 242).
inline constexpr uint32_t kStrNotSentSendFailed = 41262;
inline constexpr uint32_t kStrNotSentRefused = 41263;
inline constexpr uint32_t kStrMessageUnconfirmed = 41264;

// The history window (menu command 45100, Ctrl+F).
inline constexpr uint32_t kStrHistoryTitle = 41120;    // window title and menu item
inline constexpr uint32_t kStrHistoryFind = 41121;     // label of the search field
inline constexpr uint32_t kStrHistoryService = 41122;  // label of the service filter
inline constexpr uint32_t kStrHistoryAllServices = 41123;
inline constexpr uint32_t kStrHistoryContact = 41124;    // label of the contact filter
inline constexpr uint32_t kStrHistoryDatesFrom = 41125;  // check box before the first date
inline constexpr uint32_t kStrHistoryDatesTo = 41126;    // between the two dates
inline constexpr uint32_t kStrHistoryKeepNone = 41127;
inline constexpr uint32_t kStrHistoryClearConversation = 41128;
inline constexpr uint32_t kStrHistoryClearAll = 41129;
inline constexpr uint32_t kStrHistoryExportText = 41130;
inline constexpr uint32_t kStrHistoryExportHtml = 41131;
inline constexpr uint32_t kStrHistoryChooseConversation = 41132;  // clearing without the filters
inline constexpr uint32_t kStrHistoryClearConversationAsk = 41133;
inline constexpr uint32_t kStrHistoryClearAllAsk = 41134;
inline constexpr uint32_t kStrHistoryExportFailed = 41135;
inline constexpr uint32_t kStrHistoryUnavailable = 41136;  // the history file cannot be opened

// ---- Dialogs and their controls ----
inline constexpr uint32_t kDlgAccount = 123;
inline constexpr int32_t kCtlAccountService = 1002;
inline constexpr int32_t kCtlAccountLogin = 1010;
inline constexpr int32_t kCtlAccountPassword = 1011;
inline constexpr int32_t kCtlAccountHost = 1004;
inline constexpr int32_t kCtlAccountPort = 1007;
// Jabber and Google Talk: a server without encryption may be used.
inline constexpr int32_t kCtlAccountAllowUnencrypted = 41101;

inline constexpr uint32_t kDlgAddContact = 141;
inline constexpr int32_t kCtlAddService = 1000;
inline constexpr int32_t kCtlAddName = 1014;
inline constexpr int32_t kCtlAddId = 1013;
inline constexpr int32_t kCtlAddGroup = 1025;

inline constexpr uint32_t kDlgRename = 142;
inline constexpr int32_t kCtlRenameId = 1015;
inline constexpr int32_t kCtlRenameCurrentName = 1017;
inline constexpr int32_t kCtlRenameNewName = 1020;

inline constexpr uint32_t kDlgAuthorisation = 143;
inline constexpr int32_t kCtlAuthQuestion = 1021;
inline constexpr int32_t kCtlAuthAddToList = 1022;

inline constexpr uint32_t kDlgChat = 145;
inline constexpr int32_t kCtlChatList = 1031;
inline constexpr int32_t kCtlChatCorner = 1033;
inline constexpr int32_t kCtlChatCompose = 1024;

inline constexpr uint32_t kDlgAbout = 186;
inline constexpr int32_t kCtlAboutBuildDate = 1030;

inline constexpr uint32_t kDlgCustomStatuses = 277;
inline constexpr int32_t kCtlCustomTitle = 1064;
inline constexpr int32_t kCtlCustomTree = 1057;

inline constexpr uint32_t kDlgCustomEditor = 278;
inline constexpr int32_t kCtlEditorStatus = 1000;
inline constexpr int32_t kCtlEditorText = 1058;

inline constexpr uint32_t kDlgSounds = 279;
inline constexpr int32_t kCtlNewMsgSound = 1061;
inline constexpr int32_t kCtlUserOnlineSound = 1064;
inline constexpr int32_t kCtlNewMsgVibrate = 1063;
inline constexpr int32_t kCtlUserOnlineVibrate = 1066;
inline constexpr int32_t kCtlNewMsgSoundFile = 1000;
inline constexpr int32_t kCtlUserOnlineSoundFile = 1001;

inline constexpr uint32_t kDlgOptions = 292;
inline constexpr int32_t kCtlOptWithGroups = 1054;
inline constexpr int32_t kCtlOptOnlineOnly = 1055;
inline constexpr int32_t kCtlOptAutoconnect = 1034;
inline constexpr int32_t kCtlOptSendByEnter = 1060;
inline constexpr int32_t kCtlOptAttempts = 1035;
inline constexpr int32_t kCtlOptCodepage = 1000;

// ---- Controls of the desktop layout ----
inline constexpr int32_t kCtlOptCompactLayout = 41180;  // options: the layout check box
inline constexpr int32_t kCtlAboutVersion = 41196;      // about: the program's version

// ---- Menu bars ----
inline constexpr uint32_t kMenuMain = 100;
inline constexpr uint32_t kMenuOkCancel = 124;
inline constexpr uint32_t kMenuChatCompose = 144;
inline constexpr uint32_t kMenuAuthorisation = 185;
inline constexpr uint32_t kMenuAbout = 189;
inline constexpr uint32_t kMenuChatList = 198;
inline constexpr uint32_t kMenuCustomStatuses = 276;

// Popups found by number.
inline constexpr uint32_t kPopupStatus = 40004;            // in menu bar 100
inline constexpr uint32_t kPopupCustomStatusMenu = 40234;  // in menu bar 276

// Positions inside the status popup and inside each service's submenu.
inline constexpr int kStatusPosMsn = 0;
inline constexpr int kStatusPosYahoo = 1;
inline constexpr int kStatusPosIcq = 2;
inline constexpr int kStatusPosAol = 3;
inline constexpr int kStatusPosJabber = 4;
inline constexpr int kStatusPosGoogleTalk = 5;

// ---- Commands: main window (menu bar 100) ----
inline constexpr uint32_t kCmdExit = 40007;
inline constexpr uint32_t kCmdAbout = 40053;
inline constexpr uint32_t kCmdToggleTimers = 40086;
inline constexpr uint32_t kCmdChats = 40013;
inline constexpr uint32_t kCmdIcqOnline = 40035, kCmdIcqAway = 40036, kCmdIcqNotAvailable = 40037,
                          kCmdIcqBusy = 40038, kCmdIcqInvisible = 40039, kCmdIcqOffline = 40040;
inline constexpr uint32_t kCmdAolOnline = 40028, kCmdAolAway = 40186, kCmdAolInvisible = 40167,
                          kCmdAolOffline = 40027;
inline constexpr uint32_t kCmdMsnOnline = 40021, kCmdMsnAway = 40023, kCmdMsnNotAvailable = 40024,
                          kCmdMsnBusy = 40025, kCmdMsnInvisible = 40026, kCmdMsnOffline = 40022;
inline constexpr uint32_t kCmdYahooOnline = 40029, kCmdYahooAway = 40030,
                          kCmdYahooNotAvailable = 40032, kCmdYahooBusy = 40031,
                          kCmdYahooInvisible = 40033, kCmdYahooOffline = 40034;
inline constexpr uint32_t kCmdJabberOnline = 40159, kCmdJabberAway = 40160,
                          kCmdJabberNotAvailable = 40161, kCmdJabberBusy = 40162,
                          kCmdJabberInvisible = 40163, kCmdJabberOffline = 40164;
inline constexpr uint32_t kCmdGoogleOnline = 40176, kCmdGoogleAway = 40177, kCmdGoogleBusy = 40178,
                          kCmdGoogleOffline = 40179;
inline constexpr uint32_t kCmdAllOnline = 40089, kCmdAllAway = 40091, kCmdAllNotAvailable = 40092,
                          kCmdAllBusy = 40093, kCmdAllInvisible = 40094, kCmdAllOffline = 40090;
inline constexpr uint32_t kCmdAddContact = 40085;
inline constexpr uint32_t kCmdRenameContact = 40042;
inline constexpr uint32_t kCmdRemoveContact = 40043;
inline constexpr uint32_t kCmdAccountIcq = 40049, kCmdAccountAol = 40051, kCmdAccountMsn = 40046,
                          kCmdAccountYahoo = 40047, kCmdAccountJabber = 40165,
                          kCmdAccountGoogle = 40180;
inline constexpr uint32_t kCmdOptions = 40197;
inline constexpr uint32_t kCmdSounds = 40240;
inline constexpr uint32_t kCmdCustomMsn = 40243, kCmdCustomAol = 40239, kCmdCustomYahoo = 40242,
                          kCmdCustomJabber = 40238, kCmdCustomGoogle = 40241;

// ---- Commands: dialogs and the chat window ----
inline constexpr uint32_t kCmdOk = 40055;
inline constexpr uint32_t kCmdCancel = 40058;
inline constexpr uint32_t kCmdYes = 40075;
inline constexpr uint32_t kCmdNo = 40078;
inline constexpr uint32_t kCmdChatListMode = 40066;
inline constexpr uint32_t kCmdChatSend = 40074;
inline constexpr uint32_t kCmdChatClose = 40154;
inline constexpr uint32_t kCmdChatCloseWindow = 40155;
inline constexpr uint32_t kCmdChatSmileys = 40166;
inline constexpr uint32_t kCmdCustomDone = 40233;
inline constexpr uint32_t kCmdCustomAdd = 40235;
inline constexpr uint32_t kCmdCustomEdit = 40236;
inline constexpr uint32_t kCmdCustomDelete = 40237;
inline constexpr uint32_t kCmdHistory =
    45100;  // the history window, from the main window and chats

// ---- Commands: the contact list's menu and the tray ----
inline constexpr uint32_t kCmdSendMessage = 45000;  // open a chat with the selected contact
inline constexpr uint32_t kCmdBlock = 45001;
inline constexpr uint32_t kCmdUnblock = 45002;
inline constexpr uint32_t kCmdAuthorise = 45003;  // grant the selected contact authorisation
inline constexpr uint32_t kCmdShowHide = 45004;   // tray: show or hide the main window
inline constexpr uint32_t kCmdRemoveAsk = 45005;  // remove the selected contact after a question

// Command numbers of custom status items put into the status popup at run time.
inline constexpr uint32_t kFirstCustomCommand = 55555;

// Chats: the outbox. A queued line's mark (tooltip and text), why a message was not sent, the
// chat's menu items for a queued and a failed line (commands 45200, 45201).
inline constexpr uint32_t kStrQueuedMark = 41280;
inline constexpr uint32_t kStrNotSentExpired = 41281;
inline constexpr uint32_t kStrNotSentOutboxFull = 41282;
inline constexpr uint32_t kStrNotSent = 41283;  // a kept line that failed, reason not kept
inline constexpr uint32_t kStrCancelQueued = 41284;
inline constexpr uint32_t kStrSendAgain = 41285;
// Sign-in and stream notices (event SignOnStepMissing, RedirectLimit, RedirectUnusable,
// MalformedStream, ContactListCut): + service name, then the service's own words.
inline constexpr uint32_t kStrSignOnStepMissing = 41286;
inline constexpr uint32_t kStrRedirectLimit = 41287;
inline constexpr uint32_t kStrRedirectUnusable = 41288;
inline constexpr uint32_t kStrMalformedStream = 41289;
inline constexpr uint32_t kStrContactListCut = 41290;
inline constexpr uint32_t kCmdCancelQueued = 45200;  // the chat's menu: a queued line
inline constexpr uint32_t kCmdSendAgain = 45201;     // the chat's menu: a failed line

}  // namespace quillo::res
