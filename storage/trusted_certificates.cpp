/*
 * Keeps, for each service, a text file of host and fingerprint pairs. Loading and adding take the
 * file name from the service's settings prefix and share the same two format checks, so an added
 * entry reads back as a valid line. Adding loads the entries, appends the new one if absent, then
 * rebuilds the text and replaces the file.
 */
#include "storage/trusted_certificates.h"

#include <algorithm>

#include "platform/files.h"
#include "storage/settings_keys.h"

namespace quillo {
namespace {

// A few hundred hosts at most; a bigger file is none of ours.
constexpr size_t kMaxFileBytes = size_t{64} * 1024;
constexpr size_t kMaxHostBytes = 255;
constexpr size_t kFingerprintBytes = 95;  // 32 hex pairs and 31 colons

bool IsFingerprint(std::string_view text) {
    if (text.size() != kFingerprintBytes) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Every third character (i = 2, 5, ... 92) must be a colon; the others must be hex digits,
        // and lower-case ones fail.
        const bool ok = i % 3 == 2 ? c == ':' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (!ok) return false;
    }
    return true;
}

// A host as it can stand in a line: printable, no spaces.
bool IsHost(std::string_view text) {
    if (text.empty() || text.size() > kMaxHostBytes) return false;
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7f).
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

}  // namespace

std::string TrustedCertificatesPath(const std::string& folder, int32_t service) {
    const ServiceSettings* settings = FindServiceSettings(service);
    if (settings == nullptr) return {};
    return folder + "/" + std::string(settings->prefix.Sv()) + "_trusted_certificates";
}

std::vector<TrustedCertificate> LoadTrustedCertificates(const std::string& folder,
                                                        int32_t service) {
    std::vector<TrustedCertificate> entries;
    const std::string path = TrustedCertificatesPath(folder, service);
    if (path.empty()) return entries;
    // Asking for one byte past the cap lets a file of exactly 65536 bytes load, while a longer one
    // is refused whole rather than used in part.
    const std::optional<std::string> content = platform::ReadFileLimited(path, kMaxFileBytes + 1);
    if (!content || content->size() > kMaxFileBytes) return entries;
    std::string_view rest = *content;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a line feed still counts; emptying rest then ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        const std::string_view host = line.substr(0, space);
        const std::string_view fingerprint = line.substr(space + 1);
        if (IsHost(host) && IsFingerprint(fingerprint))
            entries.push_back({std::string(host), std::string(fingerprint)});
    }
    return entries;
}

bool AddTrustedCertificate(const std::string& folder, int32_t service,
                           const TrustedCertificate& certificate) {
    const std::string path = TrustedCertificatesPath(folder, service);
    if (path.empty() || !IsHost(certificate.host) || !IsFingerprint(certificate.fingerprint))
        return false;
    std::vector<TrustedCertificate> entries = LoadTrustedCertificates(folder, service);
    // Equality covers both fields, so one host may have several fingerprints.
    if (std::find(entries.begin(), entries.end(), certificate) == entries.end())
        entries.push_back(certificate);
    std::string content;
    for (const TrustedCertificate& entry : entries)
        content += entry.host + " " + entry.fingerprint + "\n";
    // The same cap as in loading, so a file too big to be read back is never written.
    if (content.size() > kMaxFileBytes) return false;
    return platform::MakePrivateFolder(folder) && platform::ReplaceFile(path, content);
}

}  // namespace quillo
