/*
 * Builds the two client messages of a SCRAM login and checks the two server messages against them.
 * The constructor validates its input and prepares the client-first message; TakeServerFirst
 * parses the challenge, derives the keys, and leaves both the client-final message and the
 * signature expected from the server; VerifyServerFinal compares that signature with the one
 * received. The calls must come in that order, which valid_ and signature_ready_ enforce by making
 * a call that comes too early return false.
 */
#include "protocols/xmpp/scram_client.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <optional>
#include <tuple>

#include "core/text/base64.h"

namespace quillo::xmpp {
namespace {

using Key = std::array<uint8_t, 32>;

// The digest's output length has to equal key_size_, which the constructor sets from the same
// hash: 32 bytes for SHA-256, 20 for SHA-1.
const EVP_MD* Digest(ScramHash hash) {
    return hash == ScramHash::kSha256 ? EVP_sha256() : EVP_sha1();
}

// Keeps ',' and '=' out of the type, since the gs2 header uses them as its own separators.
bool IsBindingTypeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

// Wipes the keys of one exchange when it goes out of scope.
template <class... Keys>
class Wiper {
  public:
    // Holds references, so a Wiper must be declared after its keys: it is then destroyed first,
    // while they still exist, on every way out of the scope.
    explicit Wiper(Keys&... keys) : keys_(keys...) {}
    ~Wiper() {
        std::apply([](auto&... k) { (OPENSSL_cleanse(k.data(), k.size()), ...); }, keys_);
    }
    Wiper(const Wiper&) = delete;
    Wiper& operator=(const Wiper&) = delete;

  private:
    std::tuple<Keys&...> keys_;
};

// size is both the length of the key and the expected length of the result. With SHA-1 only the
// first 20 bytes of a Key take part.
bool Hmac(const EVP_MD* md, const Key& key, size_t size, StrView8 data, Key& out) {
    unsigned int length = 0;
    return HMAC(md, key.data(), static_cast<int>(size),
                reinterpret_cast<const unsigned char*>(data.Data()),
                static_cast<size_t>(data.Length()), out.data(), &length) != nullptr &&
           length == size;
}

// Hashes just the first size bytes; taking in the unused tail of a SHA-1 key would give a
// different result.
bool Hash(const EVP_MD* md, const Key& key, size_t size, Key& out) {
    unsigned int length = 0;
    return EVP_Digest(key.data(), size, out.data(), &length, md, nullptr) == 1 && length == size;
}

// The view borrows the key's bytes and must not outlive it.
StrView8 AsText(const Key& key, size_t size) {
    return StrView8(reinterpret_cast<const char*>(key.data()), static_cast<int32_t>(size));
}

// Printable ASCII without the space; a comma would end the attribute. Bytes above 0x7F fail
// whether char is signed or not.
bool IsNonceChar(char c) { return c >= 0x21 && c <= 0x7E && c != ','; }

bool IsValidNonce(StrView8 nonce) {
    for (int32_t i = 0; i < nonce.Length(); ++i)
        if (!IsNonceChar(nonce.CharAt(i))) return false;
    return !nonce.IsEmpty();
}

// Splits "a=1,b=2,..." one attribute at a time.
class AttributeCursor {
  public:
    explicit AttributeCursor(StrView8 message) : rest_(message) {}

    bool AtEnd() const { return done_; }
    // The next attribute's value when its name is name; none when it is another attribute or
    // the message has ended.
    std::optional<StrView8> Take(char name) {
        // On a mismatch the cursor does not move.
        if (done_ || rest_.Length() < 2 || rest_.CharAt(0) != name || rest_.CharAt(1) != '=')
            return std::nullopt;
        // For "r=ab,s=cd" the comma is at 4, so the value is the 2 characters from offset 2, "ab",
        // and "s=cd" remains. The next value has no comma behind it, which sets done_.
        const int32_t comma = rest_.FindChar(',');
        const StrView8 value = rest_.Mid(2, (comma < 0 ? rest_.Length() : comma) - 2);
        if (comma < 0)
            done_ = true;
        else
            rest_ = rest_.From(comma + 1);
        return value;
    }
    // Extensions after the known attributes: each must at least have the form "x=...".
    bool RestIsWellFormed() {
        while (!done_) {
            const char name = rest_.CharAt(0);
            const bool letter = (name >= 'a' && name <= 'z') || (name >= 'A' && name <= 'Z');
            // Take gets the letter just read, so its name test passes and it checks only the form;
            // the value is dropped.
            if (!letter || !Take(name)) return false;
        }
        return true;
    }

  private:
    StrView8 rest_;
    bool done_ = false;
};

// A decimal count without sign or leading zeros, within the bounds.
std::optional<int32_t> ParseIterations(StrView8 text) {
    // Nine digits give at most 999999999, which fits int32_t, so the loop below cannot overflow.
    if (text.IsEmpty() || text.Length() > 9 || text.CharAt(0) == '0') return std::nullopt;
    int32_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char c = text.CharAt(i);
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < ScramClient::kMinIterations || value > ScramClient::kMaxIterations)
        return std::nullopt;
    return value;
}

}  // namespace

bool ScramClient::MakeNonce(EditStr8& nonce) {
    std::array<uint8_t, kNonceRandomBytes> random{};
    nonce.Zero();
    // 18 is a multiple of 3, so the base64 text has no padding, and its alphabet passes
    // IsValidNonce.
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) return false;
    return AppendBase64(
        StrView8(reinterpret_cast<const char*>(random.data()), static_cast<int32_t>(random.size())),
        nonce);
}

ScramClient::ScramClient(ScramHash hash, StrView8 user, StrView8 client_nonce, ScramBinding binding)
    : hash_(hash), key_size_(hash == ScramHash::kSha256 ? 32 : 20) {
    // Every early return in this constructor leaves valid_ false, and TakeServerFirst then refuses
    // to run.
    if (user.Length() > kMaxUserBytes || client_nonce.Length() > kMaxNonce ||
        !IsValidNonce(client_nonce))
        return;
    if (binding.type.IsEmpty()) {
        gs2_header_.Assign(binding.supported ? "y,," : "n,,");
    } else {
        // The longest type gives 2 + 32 + 2 = 36 bytes of header, exactly kGs2Capacity.
        if (binding.type.Length() > kMaxBindingType || binding.data.IsEmpty() ||
            binding.data.Length() > kMaxBindingData)
            return;
        for (int32_t i = 0; i < binding.type.Length(); ++i)
            if (!IsBindingTypeChar(binding.type.CharAt(i))) return;
        if (!gs2_header_.Append("p=") || !gs2_header_.Append(binding.type) ||
            !gs2_header_.Append(",,") || !binding_data_.Append(binding.data))
            return;
    }
    client_nonce_.Assign(client_nonce);
    bool fits = client_first_.Append(gs2_header_) && client_first_.Append("n=");
    // The user "a,b=c" becomes "a=2Cb=3Dc", so that its own separators cannot be read as the
    // message's.
    for (int32_t i = 0; i < user.Length() && fits; ++i) {
        const char c = user.CharAt(i);
        fits = c == ',' ? client_first_.Append("=2C")
                        : (c == '=' ? client_first_.Append("=3D") : client_first_.AppendChar(c));
    }
    valid_ = fits && client_first_.Append(",r=") && client_first_.Append(client_nonce);
}

// The signature has to outlive TakeServerFirst for VerifyServerFinal, so it is wiped here and not
// by a Wiper.
ScramClient::~ScramClient() { OPENSSL_cleanse(server_signature_.data(), server_signature_.size()); }

bool ScramClient::TakeServerFirst(StrView8 server_first, StrView8 password) {
    // Reset before any check, so that a failed repeat call cannot leave an earlier exchange's
    // signature usable.
    client_final_.Zero();
    signature_ready_ = false;
    if (!valid_ || server_first.Length() > kMaxServerMessage) return false;
    AttributeCursor cursor(server_first);
    // A leading "m=" (a mandatory extension) is not supported, and fails the exchange here.
    const std::optional<StrView8> nonce = cursor.Take('r');
    const std::optional<StrView8> salt_text = cursor.Take('s');
    const std::optional<StrView8> count_text = cursor.Take('i');
    if (!nonce || !salt_text || !count_text || !cursor.RestIsWellFormed()) return false;
    // The server must add something of its own: for the client nonce "abc", "abc" is refused and
    // "abcX" passes.
    if (nonce->Length() <= client_nonce_.Length() || !nonce->StartsWith(client_nonce_) ||
        !IsValidNonce(*nonce))
        return false;
    StrBuf8<kMaxSaltBytes> salt;
    if (!DecodeBase64(*salt_text, salt) || salt.IsEmpty()) return false;
    const std::optional<int32_t> iterations = ParseIterations(*count_text);
    if (!iterations) return false;

    // The channel-binding attribute: the gs2 header and the binding data, in base64.
    StrBuf8<kGs2Capacity + kMaxBindingData> binding;
    // Without a binding binding_data_ is empty, and the header "n,," gives "c=biws".
    if (!binding.Append(gs2_header_) || !binding.Append(binding_data_) ||
        !client_final_.Append("c=") || !AppendBase64(binding, client_final_) ||
        !client_final_.Append(",r=") || !client_final_.Append(*nonce))
        return false;
    StrBuf8<kClientFirstCapacity + kMaxServerMessage + kClientFinalCapacity + 2> auth;
    // What both sides sign: the client-first message without its gs2 header, the server's message
    // exactly as received, and the final message so far. It must be put together before ",p=" is
    // appended, as the proof cannot cover itself.
    if (!auth.Append(ClientFirst().From(gs2_header_.Length())) || !auth.AppendChar(',') ||
        !auth.Append(server_first) || !auth.AppendChar(',') || !auth.Append(client_final_))
        return false;

    Key salted{};
    Key client_key{};
    Key stored_key{};
    Key client_signature{};
    Key server_key{};
    const Wiper wipe(salted, client_key, stored_key, client_signature, server_key);
    const EVP_MD* md = Digest(hash_);
    const size_t n = key_size_;
    // Each step feeds a later one: the salted password gives the client and server keys, the
    // client key's hash signs auth for the proof, and the server key signs it for the expected
    // answer.
    if (PKCS5_PBKDF2_HMAC(password.Data(), password.Length(),
                          reinterpret_cast<const unsigned char*>(salt.Data()), salt.Length(),
                          *iterations, md, static_cast<int>(n), salted.data()) != 1 ||
        !Hmac(md, salted, n, "Client Key", client_key) ||
        !Hmac(md, salted, n, "Server Key", server_key) || !Hash(md, client_key, n, stored_key) ||
        !Hmac(md, stored_key, n, auth, client_signature) ||
        !Hmac(md, server_key, n, auth, server_signature_))
        return false;
    Key proof{};
    const Wiper wipe_proof(proof);
    // The server, which can compute the same signature, gets the client key back by a second XOR:
    // 0x5A ^ 0x0F = 0x55, and 0x55 ^ 0x0F = 0x5A.
    for (size_t i = 0; i < n; ++i) proof[i] = client_key[i] ^ client_signature[i];
    if (!client_final_.Append(",p=") || !AppendBase64(AsText(proof, n), client_final_)) {
        // Leaves no partly written message for ClientFinal to return.
        client_final_.Zero();
        return false;
    }
    signature_ready_ = true;
    return true;
}

bool ScramClient::VerifyServerFinal(StrView8 server_final) const {
    if (!signature_ready_ || server_final.Length() > kMaxServerMessage) return false;
    AttributeCursor cursor(server_final);
    const std::optional<StrView8> verifier = cursor.Take('v');
    if (!verifier || !cursor.RestIsWellFormed()) return false;
    // The length must be checked before the comparison, which reads key_size_ bytes from both
    // sides.
    StrBuf8<48> signature;
    if (!DecodeBase64(*verifier, signature) ||
        signature.Length() != static_cast<int32_t>(key_size_))
        return false;
    // CRYPTO_memcmp takes the same time wherever the first difference lies.
    return CRYPTO_memcmp(signature.Data(), server_signature_.data(), key_size_) == 0;
}

}  // namespace quillo::xmpp
