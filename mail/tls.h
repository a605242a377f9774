// TLS for the mail client, on OpenSSL's libssl: one client session over a
// connected socket, and the test of whether a host is this machine's own.
// The server's certificate is always verified, against the system's trust
// store, and must be made out to the host name or address the user gave.
#pragma once

#include <cstddef>
#include <string>

struct ssl_st;

// Whether `host` is the loopback interface, so that what is sent to it
// never leaves this machine: "localhost" (any case, with or without its
// final dot), an IPv4 address in 127.0.0.0/8 or IPv6 ::1 (in brackets or
// not, or IPv4-mapped). Anything else, names included, counts as remote.
bool mailIsLoopbackHost(const char* host);

class CUT_TlsSession {
 public:
  CUT_TlsSession() = default;
  ~CUT_TlsSession();
  CUT_TlsSession(const CUT_TlsSession&) = delete;
  CUT_TlsSession& operator=(const CUT_TlsSession&) = delete;

  // The handshake on the connected, blocking `socket` for `host` (a name
  // or a dotted address). `caFile`, when not empty, is trusted beside the
  // system's store (the tests' own authority; the program sets none).
  // 0; 129 the certificate did not verify; 126 the handshake failed;
  // 120 no TLS context could be made. Failure() says why.
  int Handshake(int socket, const std::string& host, const std::string& caFile);
  // As recv and send: the bytes, 0 at the peer's close, -1 on error or when
  // nothing came within the socket's time-out. Sends never raise SIGPIPE.
  long Read(char* buffer, size_t length, bool peek);
  long Write(const char* data, size_t length);
  // Decrypted bytes are waiting in the session.
  bool Pending() const;
  // 0 when application data can be read within the time, 1 otherwise;
  // records that carry none (session tickets) are taken on the way.
  int WaitForData(long milliseconds);
  // Tells the server the session ends (close_notify); the socket stays.
  void Close();
  bool Active() const { return ssl_ != nullptr; }
  const std::string& Failure() const { return failure_; }

 private:
  void drop();

  ssl_st* ssl_ = nullptr;
  int socket_ = -1;
  std::string failure_;
};
