/*
 * Keeps the key as base64 text in the desktop's Secret Service through libsecret. Looking up and
 * storing first check that a session bus can be expected, then start an asynchronous call and
 * drive a private event loop until the callback has filled the call's record or the time is up. A
 * finished record passes to the caller; an abandoned one is left to its callback.
 */
#include "storage/secrets/secret_service_key_store.h"

#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "storage/secrets/base64.h"

namespace quillo {

namespace {

// A lookup matches on this attribute, its value and the schema name below; changing any of them
// would leave keys already stored unfound.
constexpr char kAttribute[] = "purpose";
constexpr char kAttributeValue[] = "settings-passwords";
constexpr char kLabel[] = "Quillo settings password key";
// After the timeout the call is cancelled; this much longer is allowed for it to wind down.
constexpr int kCancelGraceMs = 500;

const SecretSchema* KeySchema() {
    static const SecretSchema schema = [] {
        // Zero-filled, so the attribute after the first has a null name, which ends the list.
        SecretSchema s{};
        s.name = "org.quillo.PasswordKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = kAttribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// One asynchronous libsecret call. The callback may come after the caller gave up waiting; the
// side that finishes last frees the record.
struct Call {
    bool done = false;
    bool abandoned = false;
    gchar* password = nullptr;
    gboolean stored = FALSE;
    GError* error = nullptr;

    ~Call() {
        if (password) secret_password_free(password);
        if (error) g_error_free(error);
    }
    // May delete the record, so a callback must not touch it afterwards.
    void Finished() {
        done = true;
        if (abandoned) delete this;
    }
};

void OnLookup(GObject*, GAsyncResult* result, gpointer data) {
    Call* call = static_cast<Call*>(data);
    // Null without an error means that no item matched; Lookup tells kAbsent from kUnavailable by
    // that.
    call->password = secret_password_lookup_finish(result, &call->error);
    call->Finished();
}

void OnStore(GObject*, GAsyncResult* result, gpointer data) {
    Call* call = static_cast<Call*>(data);
    call->stored = secret_password_store_finish(result, &call->error);
    call->Finished();
}

gboolean WakeOnly(gpointer) { return G_SOURCE_REMOVE; }

}  // namespace

// A private main context: libsecret's callbacks run only while this store waits for them, never
// inside the program's own event loop.
struct SecretServiceKeyStore::Loop {
    GMainContext* context = g_main_context_new();
    ~Loop() { g_main_context_unref(context); }

    // Runs start(call, cancellable) and waits for its callback; false on timeout.
    template <class Start>
    bool Run(int timeout_ms, Call*& call, Start&& start) {
        call = new Call;
        GCancellable* cancellable = g_cancellable_new();
        // GLib delivers an asynchronous result to the context that was the thread's default when
        // the call started, so start must run between this push and the pop.
        g_main_context_push_thread_default(context);
        start(call, cancellable);
        gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeout_ms) * 1000;
        bool cancelled = false;
        while (!call->done) {
            const gint64 now = g_get_monotonic_time();
            // The first expiry cancels the call and grants 500 ms more, in which the callback can
            // still arrive with the cancellation error; the second gives up. The wait is thus
            // about timeout_ms + 500 at most.
            if (now >= deadline) {
                if (cancelled) break;
                g_cancellable_cancel(cancellable);
                cancelled = true;
                deadline = now + static_cast<gint64>(kCancelGraceMs) * 1000;
                continue;
            }
            // Microseconds to milliseconds, with 1 added: when 300 microseconds are left, a wait
            // of 0 ms would make the loop spin until the deadline, while 1 ms sleeps past it.
            GSource* wake = g_timeout_source_new(static_cast<guint>((deadline - now) / 1000 + 1));
            g_source_set_callback(wake, WakeOnly, nullptr, nullptr);
            g_source_attach(wake, context);
            g_main_context_iteration(context, TRUE);
            g_source_destroy(wake);
            g_source_unref(wake);
        }
        g_main_context_pop_thread_default(context);
        g_object_unref(cancellable);
        if (call->done) return true;
        call->abandoned = true;  // freed by its callback, should it ever come
        call = nullptr;
        return false;
    }
};

// Tells whether a bus seems to be there, without connecting to it. An "autolaunch:" address asks
// for a bus to be started, so it counts as none. With no address set, an XDG_RUNTIME_DIR of
// /run/user/1000 leads to a check for a socket at /run/user/1000/bus.
bool SessionBusAddressKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0')
        return std::strncmp(address, "autolaunch:", 11) != 0;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return false;
    const std::string socket_path = std::string(runtime) + "/bus";
    struct stat st {};
    return ::stat(socket_path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

SecretServiceKeyStore::SecretServiceKeyStore(int timeout_ms)
    : timeout_ms_(timeout_ms), loop_(std::make_unique<Loop>()) {}

SecretServiceKeyStore::~SecretServiceKeyStore() = default;

KeyLookup SecretServiceKeyStore::Lookup(SecretKey& key) {
    if (!SessionBusAddressKnown()) return KeyLookup::kUnavailable;
    Call* call = nullptr;
    const bool answered = loop_->Run(timeout_ms_, call, [](Call* c, GCancellable* cancellable) {
        // The variadic attribute list ends with a null, cast so that a pointer is passed and not
        // an integer.
        secret_password_lookup(KeySchema(), cancellable, OnLookup, c, kAttribute, kAttributeValue,
                               static_cast<const char*>(nullptr));
    });
    if (!answered) return KeyLookup::kUnavailable;
    // After an answer the record belongs to the caller; its destructor frees the password and the
    // error on every return below.
    std::unique_ptr<Call> owned(call);
    if (owned->error) return KeyLookup::kUnavailable;
    if (owned->password == nullptr) return KeyLookup::kAbsent;
    std::vector<uint8_t> bytes;
    const bool valid = Base64Decode(StrView8::FromCString(owned->password), bytes) &&
                       bytes.size() == kSecretKeySize;
    // Content that is not the base64 of 32 bytes leaves key untouched and counts as kAbsent, so
    // PasswordKey may store a new key in its place.
    if (valid) std::memcpy(key.data(), bytes.data(), kSecretKeySize);
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    return valid ? KeyLookup::kFound : KeyLookup::kAbsent;
}

bool SecretServiceKeyStore::Store(const SecretKey& key) {
    if (!SessionBusAddressKnown()) return false;
    std::string text = Base64Encode(key);
    Call* call = nullptr;
    const bool answered = loop_->Run(timeout_ms_, call, [&](Call* c, GCancellable* cancellable) {
        secret_password_store(KeySchema(), SECRET_COLLECTION_DEFAULT, kLabel, text.c_str(),
                              cancellable, OnStore, c, kAttribute, kAttributeValue,
                              static_cast<const char*>(nullptr));
    });
    // The base64 text reveals the key as much as its bytes do, so it is wiped before either
    // return.
    OPENSSL_cleanse(text.data(), text.size());
    if (!answered) return false;
    std::unique_ptr<Call> owned(call);
    return owned->error == nullptr && owned->stored;
}

}  // namespace quillo
