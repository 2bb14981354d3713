/*
 * Checks the text side of the Passport sign-in with fixed input and no sockets or event loop: the
 * login host for an account, the escaping of values, the request header block and the decision
 * drawn from an answer's headers. The answer and redirect tests go through one helper that puts a
 * header map behind the lookup callback of DecidePassportAnswer. That function also takes the host
 * and path just asked, which it needs to recognise a redirect leading back to the same place.
 */
#include "protocols/msn/passport.h"

#include <gtest/gtest.h>

#include <map>

namespace quillo::msn {
namespace {

TEST(Passport, HostByExactDomain) {
    EXPECT_EQ(PassportHostFor("a@hotmail.com"), "loginnet.passport.com");
    // The match is case-sensitive, so this spelling gets the default host, as does a login without
    // a domain or with a second @.
    EXPECT_EQ(PassportHostFor("a@Hotmail.com"), "login.passport.com");
    EXPECT_EQ(PassportHostFor("a@msn.com"), "msnialogin.passport.com");
    EXPECT_EQ(PassportHostFor("a@webtv.net"), "msnialogin.passport.com");
    EXPECT_EQ(PassportHostFor("a@compaqnet.fr"), "msnialogin.passport.com");
    EXPECT_EQ(PassportHostFor("nobody"), "login.passport.com");
    EXPECT_EQ(PassportHostFor("a@b@hotmail.com"), "login.passport.com");
}

TEST(Passport, Escaping) {
    EXPECT_EQ(PassportEscape("a&b,c d"), "a%26b%2Cc%20d");
    EXPECT_EQ(PassportEscape("Az09.-_*"), "Az09.-_*");
    // Escaping works on bytes: the single byte E9 becomes %E9, with upper-case digits, and %
    // itself is escaped too.
    EXPECT_EQ(PassportEscape("me@x%\xE9"), "me%40x%25%E9");
}

TEST(Passport, RequestHeaders) {
    // The challenge is copied in as it stands, commas included, while login and password are
    // escaped. The dots in OrgURL appear as %2E although PassportEscape leaves dots alone, so that
    // value cannot come from it.
    EXPECT_EQ(
        PassportRequestHeaders("me@hotmail.com", "p w", "lc=1033,id=507", "loginnet.passport.com"),
        "Authorization: Passport1.4 OrgVerb=GET,OrgURL=http%3A%2F%2Fmessenger%2Emsn%2Ecom,"
        "sign-in=me%40hotmail.com,pwd=p%20w,lc=1033,id=507\r\n"
        "User-Agent: MSMSGS\r\nHost:loginnet.passport.com\r\nConnection: Keep-Alive\r\n"
        "Cache-Control: no-cache\r\n\r\n");
}

using Headers = std::map<std::string, std::string>;

PassportDecision Decide(const Headers& h, std::string_view host = "loginnet.passport.com",
                        std::string_view path = "/login2.srf") {
    return DecidePassportAnswer(
        [&](std::string_view name) -> std::optional<std::string_view> {
            // The map compares names exactly, so a lower-case authentication-info is not found and
            // gives the same result as no header.
            auto it = h.find(std::string(name));
            if (it == h.end()) return std::nullopt;
            return std::string_view(it->second);
        },
        host, path);
}

TEST(Passport, AnswerCases) {
    using Kind = PassportDecision::Kind;
    EXPECT_EQ(Decide({}).kind, Kind::kFailed);
    EXPECT_EQ(Decide({{"authentication-info", "Passport1.4 da-status=success"}}).kind,
              Kind::kFailed);
    // A header without da-status means reconnect, whereas an unknown da-status value below gives
    // kNothing.
    EXPECT_EQ(Decide({{"Authentication-Info", "Passport1.4 status=x"}}).kind, Kind::kReconnect);
    EXPECT_EQ(Decide({{"Authentication-Info", "Passport1.4 da-status=faild,x"}}).kind,
              Kind::kFailed);
    EXPECT_EQ(Decide({{"Authentication-Info", "Passport1.4 da-status=other"}}).kind,
              Kind::kNothing);
    EXPECT_EQ(Decide({{"Authentication-Info", "Passport1.4 da-status=success,x=y"}}).kind,
              Kind::kFailed);
    // The quote is never closed, so there is no complete ticket to take.
    EXPECT_EQ(Decide({{"Authentication-Info", "Passport1.4 da-status=success,from-PP='open"}}).kind,
              Kind::kFailed);

    // The header map is a temporary that is gone when ok is read, so the decision has to hold the
    // ticket text itself.
    const auto ok =
        Decide({{"Authentication-Info",
                 "Passport1.4 da-status=success,tname=MSPAuth,from-PP='t=1&p=2',ru=http://x"}});
    EXPECT_EQ(ok.kind, Kind::kTicket);
    EXPECT_EQ(ok.ticket, "t=1&p=2");
}

TEST(Passport, Redirects) {
    using Kind = PassportDecision::Kind;
    const Headers redir{{"Authentication-Info", "Passport1.4 da-status=redir"},
                        {"Location", "https://login.live.example/login2.srf?lc=1033"}};
    const auto d = Decide(redir);
    EXPECT_EQ(d.kind, Kind::kRedirect);
    EXPECT_EQ(d.host, "login.live.example");
    EXPECT_EQ(d.path, "/login2.srf?lc=1033");
    // Host and path both equal the ones just asked, so following the redirect would repeat the
    // same request.
    EXPECT_EQ(Decide(redir, "login.live.example", "/login2.srf?lc=1033").kind,
              Kind::kUnusableRedirect);
    EXPECT_EQ(Decide({{"Authentication-Info", "Passport1.4 da-status=redir"}}).kind,
              Kind::kUnusableRedirect);
    EXPECT_EQ(Decide({{"Authentication-Info", "Passport1.4 da-status=redir"},
                      {"Location", "https://hostonly"}})
                  .kind,
              Kind::kUnusableRedirect);
    EXPECT_EQ(
        Decide({{"Authentication-Info", "Passport1.4 da-status=redir"}, {"Location", "/path"}})
            .kind,
        Kind::kUnusableRedirect);
}

}  // namespace
}  // namespace quillo::msn
