// What the messenger asks its language library for, written out by number: the strings, the
// dialogs with the controls the program finds in them, and the menu bars with the commands the
// program acts on. Every language library must hold all of it.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace quillo::testing {

inline const std::vector<uint32_t> kRequiredStrings = {
    40104, 40105, 40120, 40121, 40122, 40126, 40127, 40128, 40129, 40130, 40131, 40132,
    40133, 40153, 40170, 40172, 40220, 40221, 40222, 40223, 40224, 40225, 40226, 40227,
    40228, 40229, 40230, 40231, 40232, 40233, 40236, 40237, 40238, 40252, 40253, 40239,
    40241, 40242, 40244, 40245, 40246, 40247, 40249, 40250, 40251,
};

// How the program uses a control.
enum class Use {
    kText,   // shows a text the program may set
    kEdit,   // a text box
    kCheck,  // a check box
    kList,   // any list kind (list box, dropdown, spinner)
    kTree,
    kAny,  // only its size matters
};

struct RequiredControl {
    int32_t id;
    Use use;
};

struct RequiredDialog {
    uint32_t id;
    std::vector<RequiredControl> controls;
};

inline const std::vector<RequiredDialog> kRequiredDialogs = {
    {123,
     {{1002, Use::kList},
      {1010, Use::kEdit},
      {1011, Use::kEdit},
      {1004, Use::kEdit},
      {1007, Use::kEdit}}},
    {141, {{1000, Use::kList}, {1014, Use::kEdit}, {1013, Use::kEdit}, {1025, Use::kList}}},
    {142, {{1015, Use::kText}, {1017, Use::kText}, {1020, Use::kEdit}}},
    {143, {{1021, Use::kText}, {1022, Use::kCheck}}},
    {145, {{1031, Use::kList}, {1033, Use::kAny}, {1024, Use::kEdit}}},
    {186, {{1030, Use::kText}}},
    {277, {{1064, Use::kText}, {1057, Use::kTree}}},
    {278, {{1000, Use::kList}, {1058, Use::kEdit}}},
    {279,
     {{1061, Use::kCheck},
      {1064, Use::kCheck},
      {1063, Use::kCheck},
      {1066, Use::kCheck},
      {1000, Use::kList},
      {1001, Use::kList}}},
    {292,
     {{1054, Use::kCheck},
      {1055, Use::kCheck},
      {1034, Use::kCheck},
      {1060, Use::kCheck},
      {1035, Use::kEdit},
      {1000, Use::kList}}},
};

struct RequiredMenuBar {
    uint32_t id;
    std::vector<uint32_t> commands;
};

inline const std::vector<uint32_t> kMainWindowCommands = {
    40007, 40053, 40086, 40013,                // exit, about, timers, chats
    40035, 40036, 40037, 40038, 40039, 40040,  // ICQ
    40028, 40186, 40167, 40027,                // AOL
    40021, 40023, 40024, 40025, 40026, 40022,  // MSN
    40029, 40030, 40032, 40031, 40033, 40034,  // Yahoo
    40159, 40160, 40161, 40162, 40163, 40164,  // Jabber
    40176, 40177, 40178, 40179,                // Google Talk
    40089, 40091, 40092, 40093, 40094, 40090,  // all services
    40085, 40042, 40043,                       // contacts
    40049, 40051, 40046, 40047, 40165, 40180,  // accounts
    40197, 40240,                              // options, sounds
    40243, 40239, 40242, 40238, 40241,         // custom statuses
};

inline const std::vector<RequiredMenuBar> kRequiredMenuBars = {
    {100, kMainWindowCommands},
    {124, {40055, 40058}},
    {144, {40074, 40066, 40154, 40155, 40166}},
    {185, {40075, 40078}},
    {189, {40055}},
    {198, {40154, 40155}},
    {276, {40233, 40235, 40236, 40237}},
};

// The status popup of menu bar 100: the service submenus and their status items by position
// (online, away, not available, busy, invisible; Google Talk online, away, busy; AOL away at 1).
struct StatusPosition {
    int service_position;
    int item_position;
    uint32_t command;
};

inline const std::vector<StatusPosition> kStatusPositions = {
    {0, 0, 40021}, {0, 1, 40023}, {0, 2, 40024}, {0, 3, 40025}, {0, 4, 40026},  // MSN
    {1, 0, 40029}, {1, 1, 40030}, {1, 2, 40032}, {1, 3, 40031}, {1, 4, 40033},  // Yahoo
    {3, 1, 40186},                                                              // AOL away
    {4, 0, 40159}, {4, 1, 40160}, {4, 2, 40161}, {4, 3, 40162}, {4, 4, 40163},  // Jabber
    {5, 0, 40176}, {5, 1, 40177}, {5, 2, 40178},                                // Google Talk
};

inline constexpr uint32_t kStatusPopup = 40004;
inline constexpr uint32_t kCustomStatusPopup = 40234;

struct LanguageFile {
    const char* file;
    const char* tag;
    friend void PrintTo(const LanguageFile& language, std::ostream* out) { *out << language.file; }
};

inline const std::vector<LanguageFile> kLanguageFiles = {
    {"reslib_eng.dll", "eng"}, {"reslib_it.dll", "it"},   {"reslib_fr.dll", "fr"},
    {"reslib_rus.dll", "rus"}, {"reslib_ger.dll", "ger"},
};

}  // namespace quillo::testing
