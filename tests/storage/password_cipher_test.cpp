/*
 * Checks the path of a stored password: it is encrypted under a key and the name of its setting,
 * written as marked text, and turned back only with the same key and name. Base64 is tested first
 * by itself, with strict refusal of malformed input. The last test ties the longest password to
 * the room a stored value has.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/secrets/base64.h"
#include "storage/secrets/password_cipher.h"
#include "storage/stored_passwords.h"

namespace quillo {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(Bytes(plain)), encoded);
        std::vector<uint8_t> decoded;
        EXPECT_TRUE(Base64Decode(encoded, decoded)) << encoded;
        EXPECT_EQ(decoded, Bytes(plain));
    }
}

TEST(Base64, RefusesAnythingButWholePaddedGroups) {
    for (const char* bad : {"Zg=", "Zg=a", "Z===", "Zm9v\n", "Zm 9", "Zm9v====", "=Zm9", "Zm9!"}) {
        // The output starts filled to show that a refused input clears it, so no caller can
        // mistake old or partly decoded bytes for a result.
        std::vector<uint8_t> out{1, 2};
        EXPECT_FALSE(Base64Decode(StrView8::FromCString(bad), out)) << bad;
        EXPECT_TRUE(out.empty());
    }
}

class PasswordCipherTest : public ::testing::Test {
  protected:
    PasswordCipherTest() {
        // A fixed pattern keeps the key the same in each run and gives neighbouring bytes
        // different values: 1, 8, 15 and so on.
        for (size_t i = 0; i < key_.size(); ++i) key_[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    SecretKey key_;
};

TEST_F(PasswordCipherTest, RoundTripAndStoredForm) {
    // The cases cover the empty password, a byte that is not valid UTF-8, and the greatest length
    // allowed.
    for (const std::string& clear :
         std::vector<std::string>{"", "p", "pass:word\xff", std::string(kMaxPasswordLength, 'x')}) {
        std::string stored;
        ASSERT_TRUE(EncryptPassword(key_, "MSN_passwd", clear, stored));
        EXPECT_TRUE(stored.starts_with("enc1:"));
        // The stored length depends only on the clear length, which is what lets the limits below
        // be checked without encrypting.
        EXPECT_EQ(static_cast<int32_t>(stored.size()),
                  EncryptedPasswordLength(static_cast<int32_t>(clear.size())));
        std::string back = "junk";
        ASSERT_TRUE(DecryptPassword(key_, "MSN_passwd", stored, back));
        EXPECT_EQ(back, clear);
    }
}

TEST_F(PasswordCipherTest, EveryEncryptionUsesAFreshNonce) {
    std::string a, b;
    ASSERT_TRUE(EncryptPassword(key_, "MSN_passwd", "same", a));
    ASSERT_TRUE(EncryptPassword(key_, "MSN_passwd", "same", b));
    EXPECT_NE(a, b);
}

TEST_F(PasswordCipherTest, WrongKeyOrKeyNameDoesNotDecrypt) {
    std::string stored;
    ASSERT_TRUE(EncryptPassword(key_, "MSN_passwd", "secret", stored));
    SecretKey other = key_;
    // One flipped bit in the key is enough to fail, and the failure empties the output.
    other[0] ^= 1;
    std::string clear = "junk";
    EXPECT_FALSE(DecryptPassword(other, "MSN_passwd", stored, clear));
    EXPECT_EQ(clear, "");
    // The setting's name takes part in the encryption, so a stored value moved to another setting
    // does not decrypt.
    EXPECT_FALSE(DecryptPassword(key_, "ICQ_passwd", stored, clear));
    // Dropping the five characters of "enc1:" leaves the data whole, but without the marker it is
    // not accepted.
    EXPECT_FALSE(DecryptPassword(key_, "MSN_passwd", stored.substr(5), clear));  // no marker
}

// The stored form must fit the 100 bytes of a value that the file reader keeps.
TEST(PasswordLimits, LongestPasswordIsTheLastThatFits) {
    EXPECT_EQ(kMaxPasswordLength, 41);
    // Together these two lines prove that the constant is the largest that fits: 41 stays within
    // 100 bytes and 42 does not. A longer marker or stored form would break the first.
    EXPECT_LE(EncryptedPasswordLength(kMaxPasswordLength), 100);
    EXPECT_GT(EncryptedPasswordLength(kMaxPasswordLength + 1), 100);
    EXPECT_GE(kMaxPasswordLength, 35);  // an account record's password always fits
}

}  // namespace
}  // namespace quillo
