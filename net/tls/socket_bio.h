// Connects a TLS session to a socket through a BIO of our own, which sends with MSG_NOSIGNAL: a
// peer that has gone away gives a send error, never a SIGPIPE that would end the process.
#pragma once

#include <openssl/ssl.h>

namespace quillo::net {

// Makes fd the session's transport in both directions. False when the BIO cannot be made.
bool AttachSocket(SSL* ssl, int fd);

}  // namespace quillo::net
