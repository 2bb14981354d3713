/*
 * Checks the per-account lists of accepted certificate fingerprints, kept as text files with one
 * "host fingerprint" pair per line. AddTrustedCertificate validates a pair before writing it, and
 * LoadTrustedCertificates validates again while reading, because the file may have been changed in
 * between. Both find the file through the service number.
 */
#include "storage/trusted_certificates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/model/protocol_id.h"
#include "tests/storage/temp_folder.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 32 hex pairs joined by colons, 95 characters in all.
const std::string kPrint =
    "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:"
    "FF";
// Differs from kPrint in the first and last pair only.
const std::string kOtherPrint =
    "FF:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:"
    "00";

TEST(TrustedCertificatesTest, EachAccountKeepsItsOwnPrivateFile) {
    TempFolder folder;
    ASSERT_TRUE(AddTrustedCertificate(folder.root(), kJabber, {"chat.example", kPrint}));
    ASSERT_TRUE(AddTrustedCertificate(folder.root(), kJabber, {"chat.example", kOtherPrint}));
    // Repeats the first pair: the call succeeds but adds no line. A second fingerprint for the
    // same host is kept beside the first.
    ASSERT_TRUE(AddTrustedCertificate(folder.root(), kJabber, {"chat.example", kPrint}));
    EXPECT_THAT(LoadTrustedCertificates(folder.root(), kJabber),
                ElementsAre(TrustedCertificate{"chat.example", kPrint},
                            TrustedCertificate{"chat.example", kOtherPrint}));
    EXPECT_THAT(LoadTrustedCertificates(folder.root(), kGoogleTalk), IsEmpty());
    const std::string path = TrustedCertificatesPath(folder.root(), kJabber);
    EXPECT_EQ(path, folder.Path("Jabber_trusted_certificates"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadAll(path), "chat.example " + kPrint + "\nchat.example " + kOtherPrint + "\n");
}

TEST(TrustedCertificatesTest, RefusesWhatCannotStandInALine) {
    TempFolder folder;
    // A space or line break in the host, or a line break after the fingerprint, would change how
    // the line is split on reading.
    for (const TrustedCertificate& bad :
         {TrustedCertificate{"two words", kPrint}, TrustedCertificate{"", kPrint},
          TrustedCertificate{"line\nbreak", kPrint}, TrustedCertificate{"host", "AB:CD"},
          TrustedCertificate{"host", kPrint + "\nevil 00"}}) {
        EXPECT_FALSE(AddTrustedCertificate(folder.root(), kJabber, bad)) << bad.host;
    }
    EXPECT_FALSE(AddTrustedCertificate(folder.root(), 99, {"host", kPrint}));
    EXPECT_THAT(LoadTrustedCertificates(folder.root(), kJabber), IsEmpty());
}

TEST(TrustedCertificatesTest, MalformedLinesOfAChangedFileAreSkipped) {
    TempFolder folder;
    {
        std::ofstream out(folder.Path("Google_trusted_certificates"));
        // Only the two complete pairs survive, and the last counts even without a closing line
        // feed.
        out << "no-fingerprint\nhost " << kPrint << "\nhost short\n\nother " << kOtherPrint;
    }
    EXPECT_THAT(
        LoadTrustedCertificates(folder.root(), kGoogleTalk),
        ElementsAre(TrustedCertificate{"host", kPrint}, TrustedCertificate{"other", kOtherPrint}));
}

}  // namespace
}  // namespace quillo::testing
