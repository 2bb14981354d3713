// The client's "trust" command and its fault events: only the certificate the service last
// refused can be trusted, by its exact fingerprint.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/cli/cli_commands.h"
#include "apps/cli/cli_event_sink.h"
#include "core/session/disconnection_status.h"
#include "tests/core/session_manager_fakes.h"

namespace quillo::cli {
namespace {

using quillo::testing::SessionManagerTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Thirty-two bytes in upper-case hex with colons. This is the spelling the command prints back and
// hands to the store, whatever form the user typed.
const std::string kPrint =
    "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:"
    "FF";

class CliTrustTest : public SessionManagerTest {
  protected:
    // Members are initialised before this body runs, so the sink already exists when the manager
    // gets its address. Each service is given an account up front so that "start google" has one
    // to use.
    CliTrustTest() {
        manager.SetUi(&sink);
        for (int32_t service = kFirstService; service <= kLastService; ++service)
            settings.accounts[service] = Complete(service);
    }

    // Google Talk refuses a certificate with that reason; the lines printed meanwhile.
    std::vector<std::string> Refuse(FaultReason reason) {
        // Cleared before the start command, so the returned lines are those of this one refusal,
        // including whatever the start itself prints.
        out.clear();
        commands.Execute("start google");
        ConnectionFault fault;
        fault.kind = FaultKind::kCertificate;
        fault.reason = reason;
        fault.host = "talk.example";
        fault.port = 5223;
        fault.fingerprint = StrView8(kPrint);
        fault.not_before = "2026-01-01 00:00:00 UTC";
        fault.not_after = "2027-01-01 00:00:00 UTC";
        // The fault is noted before the session is marked as disconnected, so the reason is
        // already there when the manager looks at the session. Running one manager interval and
        // 200 ms more gives it time to do so before the lines are copied.
        Session(kGoogleTalk)->NoteFault(fault);
        Session(kGoogleTalk)->SetDisconnectionStatus(kDisconnectReconnect);
        RunFor(SessionManager::kIntervalMs + 200);
        return out;
    }
    std::vector<std::string> Run(std::string_view line) {
        out.clear();
        commands.Execute(line);
        return out;
    }

    // Event lines from the sink and answers from the commands land in this one vector in the order
    // they are printed, which is why Refuse and Run both empty it first.
    std::vector<std::string> out;
    std::vector<std::pair<std::string, std::string>> trusted;
    // The result the store callback reports. While false, nothing is added to trusted and the
    // command has to print an error.
    bool store_works = true;
    CliEventSink sink{[this](std::string_view line) { out.emplace_back(line); }};
    CliCommands commands{manager, settings,
                         [this](std::string_view line) { out.emplace_back(line); }, [](int32_t) {},
                         [this](int32_t, StrView8 host, StrView8 fingerprint) {
                             // The views are copied into strings here, because the test reads them
                             // after the callback has returned.
                             if (store_works)
                                 trusted.emplace_back(host.ToStd(), fingerprint.ToStd());
                             return store_works;
                         }};
};

TEST_F(CliTrustTest, TheRefusedCertificateIsPrintedWithEverythingTheUserNeedsToJudgeIt) {
    const std::vector<std::string> printed = Refuse(FaultReason::kSelfSigned);
    // Stays empty if no line carries code 132, and then every check below fails, so a missing
    // event cannot pass unnoticed.
    std::string fault_line;
    for (const std::string& line : printed)
        if (line.find("\"code\": 132") != std::string::npos) fault_line = line;
    EXPECT_THAT(fault_line, HasSubstr("\"text\": \"the certificate of talk.example was rejected "
                                      "(self-signed)\""));
    EXPECT_THAT(fault_line, HasSubstr("\"fingerprint\": \"" + kPrint + "\""));
    EXPECT_THAT(fault_line, HasSubstr("\"not_after\": \"2027-01-01 00:00:00 UTC\""));
    EXPECT_THAT(fault_line, HasSubstr("\"trustable\": 1"));
}

TEST_F(CliTrustTest, TrustTakesTheOfferedFingerprintInAnySpelling) {
    Refuse(FaultReason::kUntrustedIssuer);
    // Turns "00:11:...:FF" into "0011...ff", 64 digits in lower case without colons. The answer
    // and the stored pair must still show the form with colons.
    std::string typed;
    for (char c : kPrint)
        if (c != ':') typed.push_back(static_cast<char>(std::tolower(c)));
    EXPECT_THAT(Run("trust google " + typed),
                ElementsAre("{\"trusted\": \"" + kPrint +
                            "\", \"service\": 6, \"host\": \"talk.example\"}"));
    EXPECT_THAT(trusted, ElementsAre(std::pair<std::string, std::string>("talk.example", kPrint)));
}

TEST_F(CliTrustTest, NothingElseIsTrusted) {
    // Nothing offered yet.
    EXPECT_THAT(Run("trust google " + kPrint)[0],
                HasSubstr("no certificate with that fingerprint"));
    // An expired certificate is never offered.
    Refuse(FaultReason::kExpired);
    EXPECT_THAT(Run("trust google " + kPrint)[0],
                HasSubstr("no certificate with that fingerprint"));
    Refuse(FaultReason::kSelfSigned);
    // Another fingerprint, another service, a malformed one.
    std::string other = kPrint;
    // The first byte changes from 00 to F0, so the fingerprint is still well formed and it is the
    // comparison that turns it down, not the parser.
    other[0] = 'F';
    EXPECT_THAT(Run("trust google " + other)[0], HasSubstr("no certificate with that fingerprint"));
    // The fingerprint is the one on offer, but for Google Talk; an offer counts only for the
    // service that made it.
    EXPECT_THAT(Run("trust jabber " + kPrint)[0],
                HasSubstr("no certificate with that fingerprint"));
    // Two bytes are too few for a fingerprint, so the usage text comes instead of the message for
    // a mismatch.
    EXPECT_THAT(Run("trust google 00:11")[0], HasSubstr("usage: trust S FINGERPRINT"));
    EXPECT_THAT(Run("trust google")[0], HasSubstr("usage: trust S FINGERPRINT"));
    EXPECT_TRUE(trusted.empty());
    // A store that cannot keep it says so.
    store_works = false;
    // The self-signed offer has outlived the failed attempts above, so this command reaches the
    // store and its false result becomes the error.
    EXPECT_THAT(Run("trust google " + kPrint)[0], HasSubstr("could not store"));
}

}  // namespace
}  // namespace quillo::cli
