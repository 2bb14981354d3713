#include "core/crypto/md5_crypt.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillo {
namespace {

struct CryptCase {
    std::string password;
    std::string salt;
    std::string expected;
};

// Names each case by its salt and result; passwords can be long.
void PrintTo(const CryptCase& c, std::ostream* os) {
    *os << "salt " << c.salt << " gives " << c.expected;
}

class Md5CryptTest : public testing::TestWithParam<CryptCase> {};

TEST_P(Md5CryptTest, MatchesSystemCrypt) {
    const CryptCase& c = GetParam();
    EXPECT_EQ(Md5Crypt(c.password, c.salt), c.expected);
}

// Published example of `openssl passwd -1`.
INSTANTIATE_TEST_SUITE_P(Published, Md5CryptTest,
                         testing::Values(CryptCase{"password", "xxxxxxxx",
                                                   "$1$xxxxxxxx$UYCIxa628.9qXjpQCjM4a."}));

// Results of glibc/libxcrypt crypt() with "$1$" + salt, also confirmed by `openssl passwd -1`.
// Password lengths straddle 16 (the alternate digest is reused in 16-byte pieces) and cover
// many bit patterns of the length; salts run from empty to the full 8 characters.
INSTANTIATE_TEST_SUITE_P(
    SystemCrypt, Md5CryptTest,
    testing::Values(
        CryptCase{"", "saltsalt", "$1$saltsalt$5Jhcit4zN9UlGiA0txPkO0"},
        CryptCase{"a", "s", "$1$s$TnTS2d.76xCjLeeIhMx3L0"},
        CryptCase{"ab", "xy", "$1$xy$/LaZzSlapvkAtwkwAP2sA."},
        CryptCase{"abc", "abc", "$1$abc$czj10a8hEuHoKfs5PmF8//"},
        CryptCase{"secret1", "12345678", "$1$12345678$ipV.UCPxSKhUnhEFy7hP3/"},
        CryptCase{"8charsXX", "Zz./09aA", "$1$Zz./09aA$M96n3lbwl6XXfM5ynXvBn/"},
        CryptCase{"fifteen-chars!!", "salt", "$1$salt$iNLJ73pzh5ZSRZuDdSi7N1"},
        CryptCase{"sixteen-chars!!!", "salt", "$1$salt$9xlf6xGoqPuvvNwI3C7U51"},
        CryptCase{"seventeen-chars!!", "salt", "$1$salt$jIEYlL4HjBdGnWAIDa7f8/"},
        CryptCase{std::string(31, 'p'), "abcdefg", "$1$abcdefg$bjWk0e3Ox/uAabATRkD2P1"},
        CryptCase{std::string(32, 'p'), "abcdefg", "$1$abcdefg$uzgbYJPOLHcP/eBiTinCy."},
        CryptCase{std::string(33, 'p'), "abcdefg", "$1$abcdefg$wt.6/xjQIdcsQW0daIdKF0"},
        CryptCase{std::string(64, 'x'), "q", "$1$q$ClplCgoIYuYIO6u3aQTmi."},
        CryptCase{"correct horse battery staple and then some more words to pass 100 chars "
                  "for the long branch of it",
                  "LoNgPw", "$1$LoNgPw$4lftN24vxjolxoVbSci8J1"},
        CryptCase{"p\xc3\xa4ssw\xc3\xb6rd", "umlaut", "$1$umlaut$jUOFp8uNME95I6.eSGTRf1"},
        CryptCase{"pw", "", "$1$$F0Fc2lbYpzr3KKdKkM0Wj."}));

// How the salt argument is read: optional "$1$", then up to the next '$', at most 8 characters.
INSTANTIATE_TEST_SUITE_P(
    SaltForms, Md5CryptTest,
    testing::Values(CryptCase{"pw", "$1$abcdefghijkl", "$1$abcdefgh$IQtUouv7y7Q9dRWkQEPCc."},
                    CryptCase{"pw", "abcdefghijkl", "$1$abcdefgh$IQtUouv7y7Q9dRWkQEPCc."},
                    CryptCase{"pw", "$1$ab$cd", "$1$ab$b2XAKzcGJvTR.javvk3280"},
                    CryptCase{"pw", "ab$cd", "$1$ab$b2XAKzcGJvTR.javvk3280"},
                    CryptCase{"pw", "$1$", "$1$$F0Fc2lbYpzr3KKdKkM0Wj."},
                    CryptCase{"pw", "$1$$", "$1$$F0Fc2lbYpzr3KKdKkM0Wj."},
                    CryptCase{"password", "$1$xxxxxxxx$UYCIxa628.9qXjpQCjM4a.",
                              "$1$xxxxxxxx$UYCIxa628.9qXjpQCjM4a."}));

}  // namespace
}  // namespace quillo
