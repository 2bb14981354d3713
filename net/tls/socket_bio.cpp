#include "net/tls/socket_bio.h"

#include <cstdint>
#include <mutex>

#include <openssl/bio.h>

#include "net/posix/socket_ops.h"

namespace quillo::net {
namespace {

// The descriptor is kept in the BIO's data pointer itself; nothing is allocated.
int Fd(BIO* bio) { return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))); }

int ReadSocket(BIO* bio, char* buffer, size_t capacity, size_t* read) {
    BIO_clear_retry_flags(bio);
    const os::IoResult r = os::Receive(Fd(bio), buffer, capacity);
    switch (r.kind) {
        case os::IoResult::kBytes:
            *read = r.bytes;
            return 1;
        case os::IoResult::kEnd:
            BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
            return 0;
        case os::IoResult::kWouldBlock:
            BIO_set_retry_read(bio);
            return 0;
        case os::IoResult::kFailed:
            return 0;
    }
    return 0;
}

int WriteSocket(BIO* bio, const char* bytes, size_t length, size_t* written) {
    BIO_clear_retry_flags(bio);
    const os::IoResult r = os::SendSome(Fd(bio), bytes, length);
    if (r.kind == os::IoResult::kBytes) {
        *written = r.bytes;
        return 1;
    }
    if (r.kind == os::IoResult::kWouldBlock) BIO_set_retry_write(bio);
    return 0;
}

long ControlSocket(BIO* bio, int command, long, void*) {
    switch (command) {
        case BIO_CTRL_FLUSH:
            return 1;
        // Tells the TLS layer that a read of nothing was the peer's end of the stream.
        case BIO_CTRL_EOF:
            return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0 ? 1 : 0;
        default:
            return 0;
    }
}

int CreateSocket(BIO* bio) {
    BIO_set_data(bio, nullptr);
    BIO_set_init(bio, 0);
    return 1;
}

BIO_METHOD* SocketMethod() {
    static std::once_flag once;
    static BIO_METHOD* method = nullptr;
    std::call_once(once, [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quillo socket");
        if (m == nullptr) return;
        if (BIO_meth_set_read_ex(m, ReadSocket) != 1 ||
            BIO_meth_set_write_ex(m, WriteSocket) != 1 ||
            BIO_meth_set_ctrl(m, ControlSocket) != 1 || BIO_meth_set_create(m, CreateSocket) != 1) {
            BIO_meth_free(m);
            return;
        }
        method = m;  // lives as long as the process: sessions may use it until the end
    });
    return method;
}

}  // namespace

bool AttachSocket(SSL* ssl, int fd) {
    BIO_METHOD* method = SocketMethod();
    if (ssl == nullptr || method == nullptr) return false;
    BIO* bio = BIO_new(method);
    if (bio == nullptr) return false;
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    BIO_set_init(bio, 1);
    // One reference, used for both directions.
    SSL_set_bio(ssl, bio, bio);
    return true;
}

}  // namespace quillo::net
