/*
 * Holds the fixed table of code pages and hands it out as a read-only view. The table and its
 * strings have static lifetime, so the view and the name pointers stay valid for the whole run.
 */
#include "ui/dialogs/code_page_names.h"

namespace quillo::ui {

namespace {

// Identify an entry by its number, not by its name: "Hebrew " stands for both 862 and 1255, and
// "Arabic " for both 864 and 1256. The numbers are not fully sorted, as 1361 comes after 29001, so
// a binary search by number could miss entries. Code that compares names must also allow for the
// trailing blank.
constexpr CodePageName kCodePageNames[] = {
    {437, u"MS-DOS United States "},
    {708, u"Arabic (ASMO 708) "},
    {709, u"Arabic (ASMO 449+, BCON V4) "},
    {710, u"Arabic (Transparent Arabic) "},
    {720, u"Arabic (Transparent ASMO) "},
    {737, u"Greek (formerly 437G) "},
    {775, u"PC- 775 Baltic "},
    {850, u"MS-DOS Multilingual (Latin I) "},
    {852, u"MS-DOS Slavic (Latin II) "},
    {855, u"IBM Cyrillic (primarily Russian) "},
    {857, u"IBM Turkish "},
    {860, u"MS-DOS Portuguese "},
    {861, u"MS-DOS Icelandic "},
    {862, u"Hebrew "},
    {863, u"MS-DOS Canadian-French "},
    {864, u"Arabic "},
    {865, u"MS-DOS Nordic "},
    {866, u"MS-DOS Russian (former USSR) "},
    {869, u"IBM Modern Greek "},
    {874, u"Thai "},
    {932, u"Japan "},
    {936, u"Chinese (PRC, Singapore) "},
    {949, u"Korean "},
    {950, u"Chinese (Taiwan; Hong Kong SAR, PRC) "},
    {1200, u"Unicode (BMP of ISO 10646) "},
    {1250, u"Windows 3.1 Eastern European "},
    {1251, u"Windows 3.1 Cyrillic "},
    {1252, u"Windows 3.1 Latin 1 (US, Western Europe) "},
    {1253, u"Windows 3.1 Greek "},
    {1254, u"Windows 3.1 Turkish "},
    {1255, u"Hebrew "},
    {1256, u"Arabic "},
    {1257, u"Windows 3.1 Baltic "},
    {1258, u"Latin 1 (ANSI) "},
    {20000, u"CNS - Taiwan "},
    {20001, u"TCA - Taiwan "},
    {20002, u"Eten - Taiwan "},
    {20003, u"IBM5550 - Taiwan "},
    {20004, u"TeleText - Taiwan "},
    {20005, u"Wang - Taiwan "},
    {20127, u"US ASCII "},
    {20261, u"T.61 "},
    {20269, u"ISO-6937 "},
    {20866, u"Russian - KOI8 "},
    {21027, u"Ext Alpha Lowercase "},
    {21866, u"Ukrainian - KOI8-U "},
    {28591, u"ISO 8859-1 Latin I "},
    {28592, u"ISO 8859-2 Eastern Europe "},
    {28593, u"ISO 8859-3 Turkish "},
    {28594, u"ISO 8859-4 Baltic "},
    {28595, u"ISO 8859-5 Cyrillic "},
    {28596, u"ISO 8859-6 Arabic "},
    {28597, u"ISO 8859-7 Greek "},
    {28598, u"ISO 8859-8 Hebrew "},
    {28599, u"ISO 8859-9 Latin Alphabet No.5 "},
    {29001, u"Europa 3 "},
    {1361, u"Korean (Johab)"},
};

}  // namespace

// The span takes its length from the array, so an added or removed row needs no count changed
// here.
std::span<const CodePageName> CodePageNames() { return kCodePageNames; }

}  // namespace quillo::ui
