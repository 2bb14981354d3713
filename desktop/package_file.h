// Names and the description file that the application installer is given for a package.
#pragma once

#include <string>
#include <string_view>

namespace deskferry {

// The file name (without folder) with every space removed.
std::string PackedName(std::string_view file_name);

// The packed name up to its first '.', blanks trimmed; the whole name when it has no '.'.
std::string PackageStem(std::string_view packed_name);

// True when the last three characters, lower-cased, are "cab" (no '.' needed before them).
bool IsCabFileName(std::string_view file_name);

// A stem is used as a folder and file name below the installer's folder; one that could name
// something outside it is refused.
bool IsSafeStem(std::string_view stem);

// The seven lines of the installer's description file, joined by CR LF.
std::string DescriptionFileText(std::string_view stem, std::string_view packed_name);

}  // namespace deskferry
