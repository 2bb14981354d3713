// The client side of SCRAM-SHA-1 (RFC 5802) without channel binding: the client says "n,,"
// (no binding wanted), so a server that offers the -PLUS variant as well accepts it.
//
// The server's messages are checked strictly before anything is computed from the password:
// attributes in the order the RFC gives, a nonce that extends the client's, a salt that decodes
// to 1..kMaxSaltBytes bytes, and an iteration count within [kMinIterations, kMaxIterations]. The
// lower bound keeps a forged challenge from making the proof cheap to attack offline; the upper
// bound keeps it from occupying the loop thread (PBKDF2 runs there). The password itself is
// never kept; the keys derived from it are wiped once the proof is made.
//
// Passwords and user names are used as their UTF-8 bytes (no SASLprep): the same for ASCII and
// for text that normalisation leaves as it is.
#pragma once

#include <array>
#include <cstdint>

#include "core/text/str.h"

namespace quillo::xmpp {

class ScramSha1Client {
  public:
    static constexpr int32_t kMinIterations = 4096;
    static constexpr int32_t kMaxIterations = 100000;
    static constexpr int32_t kMaxServerMessage = 1024;
    static constexpr int32_t kMaxSaltBytes = 128;
    static constexpr int32_t kNonceRandomBytes = 18;  // 24 characters once encoded
    static constexpr int32_t kMaxNonce = 64;
    static constexpr int32_t kMaxUserBytes = 100;
    // "n,,", "n=", the user with every byte escaped, ",r=", the nonce.
    static constexpr int32_t kClientFirstCapacity = 3 + 2 + 3 * kMaxUserBytes + 3 + kMaxNonce;
    // "c=biws,r=", the server's nonce, ",p=", the proof in base64.
    static constexpr int32_t kClientFinalCapacity = 9 + kMaxServerMessage + 3 + 28;

    // A fresh client nonce: kNonceRandomBytes from OpenSSL's generator, base64-encoded. False
    // when the generator fails.
    static bool MakeNonce(EditStr8& nonce);

    // user is the authentication identity (',' and '=' are escaped as the RFC says). The nonce
    // must be 1..kMaxNonce printable ASCII characters without ','; otherwise Valid() is false.
    ScramSha1Client(StrView8 user, StrView8 client_nonce);
    ~ScramSha1Client();
    ScramSha1Client(const ScramSha1Client&) = delete;
    ScramSha1Client& operator=(const ScramSha1Client&) = delete;

    bool Valid() const { return valid_; }
    // "n,,n=<user>,r=<nonce>"
    StrView8 ClientFirst() const { return client_first_; }
    // Checks the server-first message; when it passes, makes the client-final message with the
    // proof for password. False when the message fails a check (nothing is computed then).
    bool TakeServerFirst(StrView8 server_first, StrView8 password);
    // "c=biws,r=<nonce>,p=<proof>", once TakeServerFirst has succeeded.
    StrView8 ClientFinal() const { return client_final_; }
    // True when server_final is "v=" with the server signature this exchange expects (and
    // possibly extensions after it). A server error ("e=") or any other signature is false.
    bool VerifyServerFinal(StrView8 server_final) const;

  private:
    using Key = std::array<uint8_t, 20>;

    bool valid_ = false;
    bool signature_ready_ = false;
    StrBuf8<kMaxNonce> client_nonce_;
    // The gs2 header "n,," and the bare message behind it.
    StrBuf8<kClientFirstCapacity> client_first_;
    StrBuf8<kClientFinalCapacity> client_final_;
    Key server_signature_{};
};

}  // namespace quillo::xmpp
