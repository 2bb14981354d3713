// The client side of SCRAM (RFC 5802) with SHA-1 or SHA-256 (RFC 7677), with or without channel
// binding (the -PLUS mechanisms, RFC 5056): with a binding the gs2 header names its type and the
// final message carries the header and the binding data, so a server on the other end of a
// relayed TLS session fails the proof. Without one the client says "n,,".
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

enum class ScramHash { kSha1, kSha256 };

// The channel binding of a -PLUS mechanism: its type ("tls-exporter", "tls-server-end-point")
// and the data the TLS session gives for it. An empty type means none.
struct ScramBinding {
    StrView8 type;
    StrView8 data;
    // Without a type: the client could bind, but the server offered no -PLUS mechanism (the gs2
    // flag "y", so that a server that does offer one sees the offer was taken away).
    bool supported = false;
};

class ScramClient {
  public:
    static constexpr int32_t kMaxBindingType = 32;
    static constexpr int32_t kMaxBindingData = 64;
    static constexpr int32_t kMinIterations = 4096;
    static constexpr int32_t kMaxIterations = 100000;
    static constexpr int32_t kMaxServerMessage = 1024;
    static constexpr int32_t kMaxSaltBytes = 128;
    static constexpr int32_t kNonceRandomBytes = 18;  // 24 characters once encoded
    static constexpr int32_t kMaxNonce = 64;
    static constexpr int32_t kMaxUserBytes = 100;
    // "p=<type>,,", "n=", the user with every byte escaped, ",r=", the nonce.
    static constexpr int32_t kGs2Capacity = 4 + kMaxBindingType;
    static constexpr int32_t kClientFirstCapacity =
        kGs2Capacity + 2 + 3 * kMaxUserBytes + 3 + kMaxNonce;
    // "c=" and the base64 of the gs2 header and the binding data, ",r=", the server's nonce,
    // ",p=", the proof in base64.
    static constexpr int32_t kClientFinalCapacity =
        2 + (kGs2Capacity + kMaxBindingData + 2) / 3 * 4 + 3 + kMaxServerMessage + 3 + 44;

    // A fresh client nonce: kNonceRandomBytes from OpenSSL's generator, base64-encoded. False
    // when the generator fails.
    static bool MakeNonce(EditStr8& nonce);

    // user is the authentication identity (',' and '=' are escaped as the RFC says). The nonce
    // must be 1..kMaxNonce printable ASCII characters without ','; the binding's type a plain
    // name of at most kMaxBindingType characters and its data 1..kMaxBindingData bytes;
    // otherwise Valid() is false.
    ScramClient(ScramHash hash, StrView8 user, StrView8 client_nonce, ScramBinding binding = {});
    ~ScramClient();
    ScramClient(const ScramClient&) = delete;
    ScramClient& operator=(const ScramClient&) = delete;

    bool Valid() const { return valid_; }
    // "n,,n=<user>,r=<nonce>", or "p=<type>,,n=..." with a binding.
    StrView8 ClientFirst() const { return client_first_; }
    // Checks the server-first message; when it passes, makes the client-final message with the
    // proof for password. False when the message fails a check (nothing is computed then).
    bool TakeServerFirst(StrView8 server_first, StrView8 password);
    // "c=<header and binding>,r=<nonce>,p=<proof>", once TakeServerFirst has succeeded.
    StrView8 ClientFinal() const { return client_final_; }
    // True when server_final is "v=" with the server signature this exchange expects (and
    // possibly extensions after it). A server error ("e=") or any other signature is false.
    bool VerifyServerFinal(StrView8 server_final) const;

  private:
    using Key = std::array<uint8_t, 32>;  // the first key_size_ bytes are used

    ScramHash hash_;
    size_t key_size_;
    bool valid_ = false;
    bool signature_ready_ = false;
    StrBuf8<kMaxNonce> client_nonce_;
    StrBuf8<kGs2Capacity> gs2_header_;
    StrBuf8<kMaxBindingData> binding_data_;
    // The gs2 header and the bare message behind it.
    StrBuf8<kClientFirstCapacity> client_first_;
    StrBuf8<kClientFinalCapacity> client_final_;
    Key server_signature_{};
};

}  // namespace quillo::xmpp
