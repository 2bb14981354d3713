// The dialog templates every language library carries. Layouts are shared; the captions are string
// numbers that each language's text table fills. Sizes suit a full-screen portrait dialog.
#pragma once

#include "lang/library/caption_ids.h"
#include "lang/library/layout_builders.h"
#include "lang/resource_ids.h"

namespace quillo::lang::library {

// Many boxes below have this width worked into their literals: 152 is 160 less a margin of 4 on
// each side, and the chat columns add up as 16 + 124 + 20. Changing it here alone moves none of
// them.
inline constexpr int16_t kDialogWidth = 160;
inline constexpr int16_t kDialogHeight = 170;

namespace layout {

using namespace quillo::res;

// Label column and field column of the form-like dialogs.
inline constexpr int16_t kLabelX = 4, kLabelWidth = 72, kFieldX = 78, kFieldWidth = 78;
// A step of 18 leaves 5 units free between one field and the next.
inline constexpr int16_t kRowHeight = 13, kRowStep = 18;

// Sits 2 units lower than the field of the same row, as it is 10 high against 13: in row 2 the
// label spans 42 to 52 and the field 40 to 53. The sum is an int, which braces won't narrow to
// int16_t without the cast.
constexpr Box LabelBox(int row) {
    return Box{kLabelX, static_cast<int16_t>(6 + row * kRowStep), kLabelWidth, 10};
}
// A smaller width keeps the left edge, so the field still lines up with its column. The default
// ends at 78 + 78 = 156, which leaves the same margin of 4 as the labels have on the left.
constexpr Box FieldBox(int row, int16_t width = kFieldWidth) {
    return Box{kFieldX, static_cast<int16_t>(4 + row * kRowStep), width, kRowHeight};
}

// The check box takes row 5, at 6 + 5 * 18 = 96, but spans both columns because it carries its own
// caption.
inline constexpr QuilloDialogControl kAccount[] = {
    Label(LabelBox(0), caption::kService),
    Dropdown(kCtlAccountService, FieldBox(0)),
    Label(LabelBox(1), caption::kLogin),
    Edit(kCtlAccountLogin, FieldBox(1), 105),
    Label(LabelBox(2), caption::kPassword),
    Edit(kCtlAccountPassword, FieldBox(2), 35, QUILLO_STYLE_PASSWORD),
    Label(LabelBox(3), caption::kServer),
    Edit(kCtlAccountHost, FieldBox(3), 35),
    Label(LabelBox(4), caption::kPort),
    Edit(kCtlAccountPort, FieldBox(4, 40), 5, QUILLO_STYLE_NUMBER),
    CheckBox(kCtlAccountAllowUnencrypted, Box{4, 6 + 5 * kRowStep, 152, 12},
             caption::kAllowUnencrypted),
};

inline constexpr QuilloDialogControl kAddContact[] = {
    Label(LabelBox(0), caption::kService),     Dropdown(kCtlAddService, FieldBox(0)),
    Label(LabelBox(1), caption::kContactId),   Edit(kCtlAddId, FieldBox(1), 150),
    Label(LabelBox(2), caption::kDisplayName), Edit(kCtlAddName, FieldBox(2), 150),
    Label(LabelBox(3), caption::kGroup),       Dropdown(kCtlAddGroup, FieldBox(3)),
};

// The id and the current name are shown, not edited. Their boxes repeat the top and height of
// LabelBox(0) and LabelBox(1) in the field column, so that the text is level with its label; a
// change to LabelBox has to be made here too.
inline constexpr QuilloDialogControl kRename[] = {
    Label(LabelBox(0), caption::kContactId),
    Static(kCtlRenameId, Box{kFieldX, 6, kFieldWidth, 10}),
    Label(LabelBox(1), caption::kCurrentName),
    Static(kCtlRenameCurrentName, Box{kFieldX, 6 + kRowStep, kFieldWidth, 10}),
    Label(LabelBox(2), caption::kNewName),
    Edit(kCtlRenameNewName, FieldBox(2), 105),
};

inline constexpr QuilloDialogControl kAuthorisation[] = {
    Static(kCtlAuthQuestion, Box{4, 8, 152, 40}, QUILLO_STYLE_MULTILINE),
    CheckBox(kCtlAuthAddToList, Box{4, 54, 152, 12}, caption::kAddToList),
};

// The program lays the chat window out itself; the template gives the controls and the size of
// 1033, whose height is the height of the chat list in list mode.
inline constexpr QuilloDialogControl kChat[] = {
    ListBox(kCtlChatList, Box{16, 0, 124, 60}),
    Static(kCtlChatCorner, Box{140, 0, 20, 60}),
    Edit(kCtlChatCompose, Box{16, 0, 144, 24}, 1022, QUILLO_STYLE_MULTILINE),
};

// The title is fixed text, so its id is -1; the build date and version have real ids and no
// caption here, which leaves their text to be set at run time.
inline constexpr QuilloDialogControl kAbout[] = {
    Static(-1, Box{0, 20, 160, 14}, QUILLO_STYLE_CENTER | QUILLO_STYLE_BOLD, kStrTitle),
    Label(Box{4, 40, 152, 24}, caption::kAboutDescription,
          QUILLO_STYLE_CENTER | QUILLO_STYLE_MULTILINE),
    Label(Box{4, 72, 70, 10}, caption::kAboutBuild),
    Static(kCtlAboutBuildDate, Box{76, 72, 80, 10}),
    Label(Box{4, 84, 70, 10}, kStrVersion),
    Static(kCtlAboutVersion, Box{76, 84, 80, 10}),
    Label(Box{4, 104, 152, 10}, caption::kAboutMaker, QUILLO_STYLE_CENTER),
};

// The tree takes what the title leaves: 14 + 156 = 170, the bottom edge. It follows the dialog
// constants if they change.
inline constexpr QuilloDialogControl kCustomStatuses[] = {
    Static(kCtlCustomTitle, Box{4, 2, 152, 10}, QUILLO_STYLE_BOLD),
    Tree(kCtlCustomTree, Box{0, 14, kDialogWidth, kDialogHeight - 14}),
};

// The text field goes on row 2, under its label instead of beside it, to get the full 152 units.
// Its top, 4 + 2 * 18 = 40, is that of FieldBox(2).
inline constexpr QuilloDialogControl kCustomEditor[] = {
    Label(LabelBox(0), caption::kStatus),
    Dropdown(kCtlEditorStatus, FieldBox(0)),
    Label(LabelBox(1), caption::kStatusText),
    Edit(kCtlEditorText, Box{4, 4 + 2 * kRowStep, 152, kRowHeight}, 255),
};

// Two equal halves, the second 78 units below the first: headings at 4 and 82, check boxes at 16
// and 94, lists at 30 and 108. Moving a control in one half means moving its twin; the last list
// ends at 152 of 170.
inline constexpr QuilloDialogControl kSounds[] = {
    Label(Box{4, 4, 152, 10}, caption::kNewMessage, QUILLO_STYLE_BOLD),
    CheckBox(kCtlNewMsgSound, Box{8, 16, 72, 12}, caption::kPlaySound),
    CheckBox(kCtlNewMsgVibrate, Box{82, 16, 74, 12}, caption::kVibrate),
    ListBox(kCtlNewMsgSoundFile, Box{8, 30, 148, 44}),
    Label(Box{4, 82, 152, 10}, caption::kContactOnline, QUILLO_STYLE_BOLD),
    CheckBox(kCtlUserOnlineSound, Box{8, 94, 72, 12}, caption::kPlaySound),
    CheckBox(kCtlUserOnlineVibrate, Box{82, 94, 74, 12}, caption::kVibrate),
    ListBox(kCtlUserOnlineSoundFile, Box{8, 108, 148, 44}),
};

// The first four check boxes step by 14. The rest is placed by hand around the taller attempts
// label, so a new row means shifting each box below it.
inline constexpr QuilloDialogControl kOptions[] = {
    CheckBox(kCtlOptWithGroups, Box{4, 4, 152, 12}, caption::kShowGroups),
    CheckBox(kCtlOptOnlineOnly, Box{4, 18, 152, 12}, caption::kOnlineOnly),
    CheckBox(kCtlOptAutoconnect, Box{4, 32, 152, 12}, caption::kAutoconnect),
    CheckBox(kCtlOptSendByEnter, Box{4, 46, 152, 12}, caption::kSendByEnter),
    Label(Box{4, 62, 100, 20}, caption::kAttempts, QUILLO_STYLE_MULTILINE),
    Edit(kCtlOptAttempts, Box{108, 62, 48, kRowHeight}, 9),
    Label(Box{4, 84, 152, 10}, caption::kCodepage),
    Dropdown(kCtlOptCodepage, Box{4, 96, 152, kRowHeight}),
    CheckBox(kCtlOptCompactLayout, Box{4, 114, 152, 12}, kStrCompactLayout),
};

}  // namespace layout

// Ascending ids, as the table requires.
inline constexpr QuilloDialogTemplate kDialogs[] = {
    Dialog(res::kDlgAccount, kDialogWidth, kDialogHeight, res::kStrTitle, layout::kAccount),
    Dialog(res::kDlgAddContact, kDialogWidth, kDialogHeight, res::kStrTitle, layout::kAddContact),
    Dialog(res::kDlgRename, kDialogWidth, kDialogHeight, res::kStrTitle, layout::kRename),
    Dialog(res::kDlgAuthorisation, kDialogWidth, kDialogHeight, res::kStrTitle,
           layout::kAuthorisation),
    Dialog(res::kDlgChat, kDialogWidth, kDialogHeight, res::kStrTitle, layout::kChat),
    Dialog(res::kDlgAbout, kDialogWidth, kDialogHeight, res::kStrTitle, layout::kAbout),
    Dialog(res::kDlgCustomStatuses, kDialogWidth, kDialogHeight, res::kStrTitle,
           layout::kCustomStatuses),
    Dialog(res::kDlgCustomEditor, kDialogWidth, kDialogHeight, res::kStrTitle,
           layout::kCustomEditor),
    Dialog(res::kDlgSounds, kDialogWidth, kDialogHeight, res::kStrTitle, layout::kSounds),
    Dialog(res::kDlgOptions, kDialogWidth, kDialogHeight, res::kStrTitle, layout::kOptions),
};

}  // namespace quillo::lang::library
