/*
 * Runs one TLS client session over a socket that the caller opens and closes. Handshake must
 * succeed first: it sets up certificate checking, attaches the socket through a BIO of its own and
 * leaves the session in ssl_. Read, Write and WaitForData work on that session, and without one
 * they answer their failure value. Every end of a session, be it Close, a failed or repeated
 * Handshake or the destructor, passes through drop, which clears the shared state.
 */
#include "mail/tls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace {

// The session's bytes go through this socket method rather than OpenSSL's
// own, which writes with write() and so would raise SIGPIPE at a closed
// peer; here, as everywhere in the client, a closed peer is a failed send.
int socketOf(BIO* bio) { return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))); }

// The retry flag tells OpenSSL that a full send buffer or an expired send time-out is a wait and
// not a broken connection. An interrupted call is simply repeated.
int bioWrite(BIO* bio, const char* data, int length) {
  BIO_clear_retry_flags(bio);
  ssize_t put;
  do put = ::send(socketOf(bio), data, static_cast<size_t>(length), MSG_NOSIGNAL);
  while (put < 0 && errno == EINTR);
  if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_write(bio);
  return static_cast<int>(put);
}

int bioRead(BIO* bio, char* buffer, int length) {
  BIO_clear_retry_flags(bio);
  ssize_t got;
  do got = ::recv(socketOf(bio), buffer, static_cast<size_t>(length), 0);
  while (got < 0 && errno == EINTR);
  // Also the socket's receive time-out: the read may be tried again.
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_read(bio);
  return static_cast<int>(got);
}

// OpenSSL flushes during the handshake and gives up if that fails. Nothing is buffered here, so a
// flush has succeeded at once; other commands answer 0 as unsupported.
long bioCtrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int bioCreate(BIO* bio) {
  // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* socketMethod() {
  // Built at the first handshake and shared by all sessions until the program ends, so it is not
  // freed with a session.
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "mail socket");
    BIO_meth_set_write(m, bioWrite);
    BIO_meth_set_read(m, bioRead);
    BIO_meth_set_ctrl(m, bioCtrl);
    BIO_meth_set_create(m, bioCreate);
    return m;
  }();
  return method;
}

bool isAddress(const std::string& host) {
  in_addr v4{};
  in6_addr v6{};
  return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

// OpenSSL's last error in words, or what the socket said.
std::string errorText(int sslError) {
  // Peeking leaves the error in the thread's queue, which is why the session's methods clear the
  // queue before they call OpenSSL.
  if (const unsigned long code = ERR_peek_last_error()) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
  }
  if (sslError == SSL_ERROR_SYSCALL || sslError == SSL_ERROR_ZERO_RETURN)
    return "the server closed the connection during the handshake";
  return "TLS error " + std::to_string(sslError);
}

}  // namespace

bool mailIsLoopbackHost(const char* host) {
  if (!host) return false;
  std::string text(host);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  // Only the name comparison ignores a final dot; the address tests below use the text with its
  // dot, so "127.0.0.1." is not taken as loopback.
  std::string name = text;
  if (!name.empty() && name.back() == '.') name.pop_back();
  if (strcasecmp(name.c_str(), "localhost") == 0) return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // A mapped address carries its IPv4 part in bytes 12 to 15, so byte 12 is the 127 of
    // ::ffff:127.0.0.1.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

CUT_TlsSession::~CUT_TlsSession() { drop(); }

void CUT_TlsSession::drop() {
  // This frees the attached BIO as well. The BIO method has no destroy callback, so the socket
  // stays open.
  if (ssl_) SSL_free(ssl_);
  ssl_ = nullptr;
  socket_ = -1;
}

int CUT_TlsSession::Handshake(int socket, const std::string& host, const std::string& caFile) {
  drop();
  failure_.clear();
  if (host.empty()) {
    failure_ = "no server name to verify the certificate against";
    return 129;
  }
  ERR_clear_error();
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) {
    failure_ = errorText(0);
    return 120;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // With this mode SSL_connect itself fails on a certificate that does not verify, so no
  // application data is sent to such a server.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  bool trusted = SSL_CTX_set_default_verify_paths(ctx) == 1;
  // The load comes before `&& trusted` so that it is always tried. Both stores must load, or no
  // session is made and the answer is 120.
  if (!caFile.empty()) trusted = SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) == 1 && trusted;
  ssl_ = trusted ? SSL_new(ctx) : nullptr;
  // The session holds its own reference to the context.
  SSL_CTX_free(ctx);
  if (!ssl_) {
    failure_ = errorText(0);
    return 120;
  }
  BIO* bio = BIO_new(socketMethod());
  if (!bio) {
    failure_ = errorText(0);
    drop();
    return 120;
  }
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(socket)));
  // The session now owns the BIO, so the failure paths below only call drop and must not free it
  // themselves.
  SSL_set_bio(ssl_, bio, bio);
  // The certificate must name the server as the user gave it: its address,
  // or its name (which the server also hears, to choose its certificate).
  const bool named = isAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str()) == 1
                                     : SSL_set_tlsext_host_name(ssl_, host.c_str()) == 1 &&
                                           SSL_set1_host(ssl_, host.c_str()) == 1;
  if (!named) {
    failure_ = errorText(0);
    drop();
    return 120;
  }
  const int result = SSL_connect(ssl_);
  if (result == 1) {
    socket_ = socket;
    return 0;
  }
  // Read before drop frees the session. When the server sent no certificate this is still
  // X509_V_OK, so the failure is reported as 126 and not 129.
  const long verified = SSL_get_verify_result(ssl_);
  int code = 126;
  if (verified != X509_V_OK) {
    failure_ = X509_verify_cert_error_string(verified);
    code = 129;
  } else {
    failure_ = errorText(SSL_get_error(ssl_, result));
  }
  drop();
  return code;
}

long CUT_TlsSession::Read(char* buffer, size_t length, bool peek) {
  if (!ssl_) return -1;
  ERR_clear_error();
  size_t got = 0;
  const int result = peek ? SSL_peek_ex(ssl_, buffer, length, &got) : SSL_read_ex(ssl_, buffer, length, &got);
  if (result == 1) return static_cast<long>(got);
  // Only a proper close_notify counts as the peer's close; a connection cut without one answers
  // -1.
  return SSL_get_error(ssl_, result) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

long CUT_TlsSession::Write(const char* data, size_t length) {
  if (!ssl_) return -1;
  ERR_clear_error();
  size_t put = 0;
  // Partial writes are not enabled on the session, so success means that the whole length was
  // written.
  return SSL_write_ex(ssl_, data, length, &put) == 1 ? static_cast<long>(put) : -1;
}

bool CUT_TlsSession::Pending() const { return ssl_ && SSL_pending(ssl_) > 0; }

int CUT_TlsSession::WaitForData(long milliseconds) {
  if (!ssl_) return 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0L, milliseconds));
  for (;;) {
    // Bytes already decrypted have left the socket, so poll would not report them and could wait
    // out the full time.
    if (SSL_pending(ssl_) > 0) return 0;
    // Kept at 0 or above, because a negative time would make poll wait without limit.
    const long left = std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now()).count());
    pollfd p{socket_, POLLIN, 0};
    int ready;
    do ready = ::poll(&p, 1, static_cast<int>(left));
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return 1;
    // Readable bytes may be a record without application data or part of
    // one: look without blocking, so that the time-out still holds.
    const int flags = ::fcntl(socket_, F_GETFL, 0);
    ::fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
    ERR_clear_error();
    char byte;
    size_t got = 0;
    // The peek makes OpenSSL process the waiting record but leaves application data in place for
    // the next Read.
    const int result = SSL_peek_ex(ssl_, &byte, 1, &got);
    const int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, result);
    ::fcntl(socket_, F_SETFL, flags);
    // Data, or a close or failure that the next read reports.
    if (error != SSL_ERROR_WANT_READ) return 0;
    // The time is tested after the look, so a call with 0 milliseconds still examines what has
    // already arrived.
    if (left == 0) return 1;
  }
}

void CUT_TlsSession::Close() {
  if (ssl_) {
    ERR_clear_error();
    // Called once, this sends the close_notify without waiting for the server's own.
    SSL_shutdown(ssl_);
  }
  drop();
}
