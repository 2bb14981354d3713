/*
 * Keeps named text values in sections in memory and stores them as an ini-style file. The
 * constructor loads the file, and Save writes the whole set back; Set and Remove touch only the
 * memory, so their changes last only after Save. Sections and names are looked up in lower case,
 * while a name's last given spelling is kept for writing.
 */
#include "platform/registry.h"

#include <cstdlib>

#include "platform/files.h"

namespace quillo::platform {
namespace {

// 1 << 20 is 1,048,576 bytes; of a longer file only this much is loaded.
constexpr size_t kMaxFileBytes = 1 << 20;

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of other
// UTF-8 characters pass unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A line break in a name or value would end its line in the file, and the rest would be read as a
// line of its own.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The file writes the default value under the name "@".
std::string FileName(std::string_view name) { return name.empty() ? "@" : std::string(name); }

}  // namespace

std::string RegistryStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative path is passed over just like an empty or unset one.
    if (xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/Quillo/registry.ini";
}

std::string RegistryStore::SectionName(std::string_view hive, std::string_view key) {
    while (!key.empty() && (key.front() == '\\' || key.front() == '/')) key.remove_prefix(1);
    while (!key.empty() && (key.back() == '\\' || key.back() == '/')) key.remove_suffix(1);
    // Slashes are stripped at the ends but kept inside: hive "HKCU" with key "\Software\App\"
    // gives "hkcu\software\app".
    std::string section = Lower(hive);
    section += '\\';
    section += Lower(key);
    return section;
}

// A file that is absent or cannot be read leaves the store empty. Comments and lines skipped here
// are not remembered, so the next Save drops them.
RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {
    const auto text = ReadFileLimited(path_, kMaxFileBytes);
    if (!text) return;
    std::string section;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        // At the last line eol may be npos, which substr takes as "up to the end".
        std::string_view line = Trim(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Lower(line.substr(1, line.size() - 2));
            continue;
        }
        // Cut at the first '=', so "a=b=c" is the name "a" with the value "b=c". Values may
        // therefore contain '=', but names may not.
        const size_t eq = line.find('=');
        if (section.empty() || eq == std::string_view::npos) continue;
        std::string name(Trim(line.substr(0, eq)));
        if (name == "@") name.clear();
        // A repeated name overwrites the earlier entry, so the last line wins.
        sections_[section][Lower(name)] = {name, std::string(Trim(line.substr(eq + 1)))};
    }
}

std::optional<std::string> RegistryStore::Get(std::string_view hive, std::string_view key,
                                              std::string_view name) const {
    const auto s = sections_.find(SectionName(hive, key));
    if (s == sections_.end()) return std::nullopt;
    const auto v = s->second.find(Lower(name));
    if (v == s->second.end()) return std::nullopt;
    return v->second.second;
}

bool RegistryStore::Set(std::string_view hive, std::string_view key, std::string_view name,
                        std::string_view value) {
    // A '=' in a name would move the cut made on loading, and "@" would come back as the default
    // value, whose name is empty.
    if (name.find('=') != std::string_view::npos || HasLineBreak(name) || HasLineBreak(value) ||
        name == "@")
        return false;
    sections_[SectionName(hive, key)][Lower(name)] = {std::string(name), std::string(value)};
    return true;
}

// True only if the value existed. Its section may stay behind without values; Save leaves such
// sections out.
bool RegistryStore::Remove(std::string_view hive, std::string_view key, std::string_view name) {
    const auto s = sections_.find(SectionName(hive, key));
    return s != sections_.end() && s->second.erase(Lower(name)) > 0;
}

bool RegistryStore::Save() const {
    std::string text;
    for (const auto& [section, values] : sections_) {
        if (values.empty()) continue;
        text += '[' + section + "]\n";
        for (const auto& [lower, entry] : values)
            text += FileName(entry.first) + '=' + entry.second + '\n';
        text += '\n';
    }
    const size_t slash = path_.find_last_of('/');
    // A path without a folder part, or directly under the root, has no folder to make.
    if (slash != std::string::npos && slash > 0 && !MakePrivateFolder(path_.substr(0, slash)))
        return false;
    return ReplaceFile(path_, text);
}

}  // namespace quillo::platform
