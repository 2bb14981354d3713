/*
 * Pure string work for the hand-off, without touching the disk. HandOffPackage tests the original
 * file name, packs it, derives the stem from the packed form and builds the description from both.
 * "My App 1.2.cab" becomes "MyApp1.2.cab" with the stem "MyApp1", since the first '.' counts.
 */
#include "desktop/package_file.h"

namespace deskferry {

std::string PackedName(std::string_view file_name) {
    const size_t slash = file_name.find_last_of('/');
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    std::string packed;
    for (char c : file_name)
        if (c != ' ') packed += c;
    return packed;
}

std::string PackageStem(std::string_view packed_name) {
    std::string_view stem = packed_name.substr(0, packed_name.find('.'));
    while (!stem.empty() && (stem.front() == ' ' || stem.front() == '\t')) stem.remove_prefix(1);
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '\t')) stem.remove_suffix(1);
    return std::string(stem);
}

bool IsCabFileName(std::string_view file_name) {
    if (file_name.size() < 3) return false;
    std::string tail(file_name.substr(file_name.size() - 3));
    // Only ASCII letters are folded, so the result does not depend on the locale.
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == "cab";
}

bool IsSafeStem(std::string_view stem) {
    // A name such as ".cab" has an empty stem, which would otherwise name the installer's own
    // folder.
    return !stem.empty() && stem != "." && stem != ".." &&
           stem.find('/') == std::string_view::npos && stem.find('\0') == std::string_view::npos;
}

std::string DescriptionFileText(std::string_view stem, std::string_view packed_name) {
    std::string s;
    s += "[CEAppManager]\r\n";
    s += "Version = 1.0\r\n";
    s += "Component = ";
    // The component value and the section name below must be the same stem.
    s += stem;
    s += "\r\n\r\n[";
    s += stem;
    s += "]\r\nDescription = ";
    s += stem;
    s += "\r\nCabFiles = ";
    s += packed_name;
    return s;
}

}  // namespace deskferry
