/*
 * The language library's exported table: every user-visible text, dialog template and menu bar of
 * the messenger, found by number. A language library is a shared object that exports one function,
 * quillo_resource_table, returning a pointer to a static QuilloResourceTable. The data stays valid
 * for as long as the library is loaded.
 *
 * Texts are UTF-16 code units, not terminated; every text is given with its length. Dialog
 * controls and menu items name their texts by string number, so the layouts are the same in every
 * language and only the string table differs.
 *
 * Positions and sizes of dialog controls are dialog units: a horizontal unit is a quarter of the
 * dialog font's average character width, a vertical unit an eighth of its line height.
 */
#ifndef QUILLO_LANG_RESOURCE_TABLE_H
#define QUILLO_LANG_RESOURCE_TABLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t QuilloChar16;
#else
typedef uint_least16_t QuilloChar16;
#endif

#define QUILLO_RESOURCE_MAGIC 0x51524C42u /* "QRLB" */
#define QUILLO_RESOURCE_ABI_VERSION 1u
#define QUILLO_RESOURCE_TABLE_SYMBOL "quillo_resource_table"

/* Control kinds. */
#define QUILLO_CONTROL_STATIC 1u   /* text label; the program may change its text */
#define QUILLO_CONTROL_BUTTON 2u   /* push button; a click is the command of the control's id */
#define QUILLO_CONTROL_CHECKBOX 3u /* check box with its caption */
#define QUILLO_CONTROL_EDIT 4u     /* text box */
#define QUILLO_CONTROL_LIST 5u     /* list box showing several lines */
#define QUILLO_CONTROL_DROPDOWN 6u /* one-line list that opens downwards */
#define QUILLO_CONTROL_SPINNER 7u  /* one-line list stepped through with left and right */
#define QUILLO_CONTROL_TREE 8u     /* tree of items */
#define QUILLO_CONTROL_LAST_KIND QUILLO_CONTROL_TREE

/* Control styles (bits). */
#define QUILLO_STYLE_DISABLED 0x0001u  /* starts disabled */
#define QUILLO_STYLE_HIDDEN 0x0002u    /* starts hidden */
#define QUILLO_STYLE_PASSWORD 0x0004u  /* edit: characters are masked */
#define QUILLO_STYLE_NUMBER 0x0008u    /* edit: digits only */
#define QUILLO_STYLE_MULTILINE 0x0010u /* edit: several lines; static: words wrap */
#define QUILLO_STYLE_READONLY 0x0020u  /* edit: shown but not changed by the user */
#define QUILLO_STYLE_SORTED 0x0040u    /* list kinds: entries kept in alphabetical order */
#define QUILLO_STYLE_CENTER 0x0080u    /* static: centred text */
#define QUILLO_STYLE_BOLD 0x0100u      /* static: bold text */
#define QUILLO_STYLE_DEFAULT 0x0200u   /* button: the dialog's default button */
#define QUILLO_STYLE_KNOWN_BITS 0x03FFu

/* Menu item flags (bits). */
#define QUILLO_MENU_SEPARATOR 0x0001u     /* a separator line; no text, no command */
#define QUILLO_MENU_POPUP 0x0002u         /* opens the item's child items */
#define QUILLO_MENU_GRAYED 0x0004u        /* shown disabled */
#define QUILLO_MENU_SOFTKEY_LEFT 0x0010u  /* menu bar button: the left soft key */
#define QUILLO_MENU_SOFTKEY_RIGHT 0x0020u /* menu bar button: the right soft key */
#define QUILLO_MENU_KNOWN_BITS 0x0037u

typedef struct QuilloString {
    uint32_t id;
    uint32_t length; /* code units */
    const QuilloChar16* text;
} QuilloString;

typedef struct QuilloDialogControl {
    int32_t id;     /* -1 for a label nobody looks up */
    uint16_t kind;  /* QUILLO_CONTROL_* */
    uint16_t limit; /* edit: most characters the user can type; 0 = no limit */
    int16_t x;      /* dialog units */
    int16_t y;
    int16_t width;
    int16_t height;
    uint32_t style;   /* QUILLO_STYLE_* */
    uint32_t caption; /* string number of the caption, 0 = none */
} QuilloDialogControl;

typedef struct QuilloDialogTemplate {
    uint32_t id;
    int16_t width; /* dialog units */
    int16_t height;
    uint32_t caption; /* string number of the title, 0 = none */
    uint32_t control_count;
    const QuilloDialogControl* controls; /* in tab order */
} QuilloDialogTemplate;

typedef struct QuilloMenuItem {
    /* The command number sent when the item is chosen; for a popup the number it is found by
     * (0 when nobody looks it up). */
    uint32_t command;
    uint32_t caption; /* string number of the text, 0 = none (separators) */
    uint32_t flags;   /* QUILLO_MENU_* */
    uint32_t item_count;
    const struct QuilloMenuItem* items; /* a popup's items, in order */
} QuilloMenuItem;

typedef struct QuilloMenuBar {
    uint32_t id;
    uint32_t button_count;
    const QuilloMenuItem* buttons; /* the bar's buttons, left to right */
} QuilloMenuBar;

typedef struct QuilloResourceTable {
    uint32_t magic;       /* QUILLO_RESOURCE_MAGIC */
    uint32_t abi_version; /* QUILLO_RESOURCE_ABI_VERSION */
    const char* language; /* short ASCII tag such as "eng", zero-terminated */
    uint32_t string_count;
    const QuilloString* strings; /* ascending ids */
    uint32_t dialog_count;
    const QuilloDialogTemplate* dialogs; /* ascending ids */
    uint32_t menu_bar_count;
    const QuilloMenuBar* menu_bars; /* ascending ids */
} QuilloResourceTable;

/* The one export of a language library. */
typedef const QuilloResourceTable* (*QuilloResourceTableFunction)(void);

#ifdef __cplusplus
}
#endif

#endif /* QUILLO_LANG_RESOURCE_TABLE_H */
