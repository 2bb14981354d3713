// The server certificates the user has trusted, one file per account in the settings folder
// ("<prefix>_trusted_certificates", mode 0600): a line "HOST FINGERPRINT" for each, the
// fingerprint in the colon-separated upper-case SHA-256 form. Nothing else reads or writes them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/text/str.h"

namespace quillo {

struct TrustedCertificate {
    std::string host;
    std::string fingerprint;
    friend bool operator==(const TrustedCertificate&, const TrustedCertificate&) = default;
};

// The file of the service's account; empty for an unknown service.
std::string TrustedCertificatesPath(const std::string& folder, int32_t service);
// Its entries; malformed lines (and a file too big to be ours) give nothing.
std::vector<TrustedCertificate> LoadTrustedCertificates(const std::string& folder, int32_t service);
// Adds the entry (once) and replaces the file atomically. False when the host or fingerprint
// cannot be stored as a line or the file could not be written (the old one then stays).
bool AddTrustedCertificate(const std::string& folder, int32_t service,
                           const TrustedCertificate& certificate);

}  // namespace quillo
