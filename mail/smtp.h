// The SMTP client: delivers CUT_Msg messages to one server, one
// transaction per recipient, with AUTH CRAM-MD5 or AUTH LOGIN. The session
// is encrypted whenever the server offers STARTTLS (or from the start, for
// implicit TLS), and credentials never go unencrypted to another machine
// unless the user allowed that for the server.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "mail/datasource.h"
#include "mail/socket.h"
#include "mail/text.h"
#include "mail/tls.h"

class CUT_DataSource;
class CUT_Msg;

// MD5 over libcrypto with the finished-flag rules of the callers.
class MD5Digest {
 public:
  MD5Digest();
  ~MD5Digest();
  MD5Digest(const MD5Digest&) = delete;
  MD5Digest& operator=(const MD5Digest&) = delete;
  void Init();
  // 1 and nothing done once finished, else 0.
  int Update(const void* data, size_t length);
  // 1 when already finished, else 0.
  int Finish();
  // The 16 bytes, or "" before Finish.
  std::string GetDigest() const;
  // 32 lower-case hexadecimal digits, or "" before Finish.
  std::string GetHexDigest() const;

 private:
  struct State;
  State* state_;
  unsigned char digest_[16] = {};
  bool finished_ = false;
};

// HMAC-MD5 (RFC 2104) of `text` under `key` into 16 bytes; false on failure.
bool mailHmacMd5(const void* key, size_t keyLength, const void* text, size_t textLength, unsigned char out[16]);

// A text wiped with zero bytes before it is freed or replaced.
class SecretText {
 public:
  SecretText() = default;
  ~SecretText() { clear(); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  void set(const char* text);
  void clear();
  const char* get() const { return text_ ? text_ : ""; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  char* text_ = nullptr;
  size_t size_ = 0;
};

// The CRAM-MD5 answer (RFC 2195): Base64 of the user name, a space and the
// hexadecimal HMAC-MD5 of the decoded challenge under the password.
class CramMd5Response {
 public:
  CramMd5Response(const char* password, const char* user);
  // The response, or null for a missing challenge or one too long.
  const char* Compute(const char* challenge);

 private:
  SecretText key_, user_, response_;
};

// What became of one recipient of the last SendMailMessage: code 0 when
// the server took the message for it; otherwise the stack's code, and the
// server's reply line when the server refused it ("" when the connection
// failed or the address was refused before a word was sent).
struct CUT_RecipientResult {
  std::string recipient;  // as the message's header field gave it, without blanks around it
  int code = 0;
  std::string reply;
};

class CUT_SMTPClient : public CUT_WSClient {
 public:
  CUT_SMTPClient();
  ~CUT_SMTPClient() override;

  int SetTimeOut(int seconds);
  int GetTimeOut() const { return replyTimeOut_; }
  void SetUserName(const char* user);
  void SetPassword(const char* password);
  void SetUseAuthentication(bool flag) { useAuthentication_ = flag; }
  // For a server on another port than 25 (tests run on unprivileged ports).
  void SetPort(unsigned port) { port_ = port; }
  unsigned Port() const { return port_; }
  // TLS from the first byte (SMTPS, usually port 465) instead of STARTTLS.
  void SetImplicitTls(bool flag) { implicitTls_ = flag; }
  // The user allowed the log-in to this server over an unencrypted
  // connection. Without it the client logs in unencrypted only to loopback.
  void SetAllowPlainPassword(bool flag) { allowPlainPassword_ = flag; }
  bool AllowsPlainPassword() const { return allowPlainPassword_; }
  // A CA file trusted beside the system's store; the program sets none,
  // tests give their own authority. Verification is never turned off.
  void SetTrustedCaFile(const char* path) { caFile_ = path ? path : ""; }

  virtual int SendToRecipient(const char* recipient, CUT_Msg& msg, const CUT_StringList& to,
                              const CUT_StringList& cc, int recipientCount, long& bytes, CUT_DataSource& body,
                              CUT_DataSource& store, int attachments);
  // Non-zero to go on.
  virtual int OnSendProgress(long /*sent*/, long /*expected*/) { return !IsAborted(); }
  // Connects, greets, upgrades to TLS when the server offers it, and logs
  // in when asked. Beside the stack's codes: 126 the TLS handshake failed,
  // 129 the server's certificate did not verify (TlsFailure says why); 145
  // a log-in was asked for but the connection to a remote server is not
  // encrypted and the user did not allow that (nothing of the credentials
  // was sent). The connection is closed after each of these.
  virtual int SMTPConnect(const char* server, const char* localName = "localhost");
  virtual int SMTPClose();
  virtual int SendMail(const char* to, const char* from, const char* subject, const char* body, const char* cc,
                       const char* bcc, const char* const* attachments, int count);
  // One transaction per recipient (To, Cc, Bcc). A recipient the server
  // refuses does not keep the message from the others (the transaction is
  // reset and the next one goes on); a lost connection ends the list. The
  // code of the first failure, 0 when every recipient took it;
  // RecipientResults says who did.
  virtual int SendMailMessage(CUT_Msg& msg);
  const std::vector<CUT_RecipientResult>& RecipientResults() const { return results_; }
  // Whether the last SendMailMessage left the conversation in step (every
  // refusal answered and reset); false after a lost connection or a reply
  // that did not come in time, after which the caller connects anew.
  bool InStep() const { return inStep_; }

  // The code of the next final reply line; 0 when none came in time.
  int ReadReplyCode(long timeout);
  // The address in angle brackets (outside double quotes), else the first
  // word; `out` holds 1001 bytes. 0, or 1 for a text under 3 characters.
  static int ExtractAddress(const char* text, char* out);
  // "Tue, 05 Mar 2024 14:07:09 +0100" in the local zone; 1 when `size` is
  // under 32.
  static int FormatDateHeader(char* out, size_t size, std::time_t when = std::time(nullptr));
  // A new "<...@domain>" Message-ID, the domain that of the address.
  static std::string MakeMessageId(const char* fromAddress);
  // The server's last final reply line (without its line end), "" when
  // none came: what a refused recipient is told.
  const std::string& LastReply() const { return lastReply_; }
  const CUT_StringList& ServerMechanisms() const { return mechanisms_; }
  // The server as given to SMTPConnect (the host part): what the
  // certificate must name and what messages call it.
  const std::string& ServerName() const { return serverName_; }
  bool IsEncrypted() const { return tls_.Active(); }
  const std::string& TlsFailure() const { return tls_.Failure(); }

  // The raw operations go through the TLS session once there is one.
  int SocketShutDown(int socket, int how) override;
  int SocketClose(int socket) override;
  long SocketRecv(int socket, char* buffer, size_t length, int flags) override;
  long SocketSend(int socket, const char* data, size_t length, int flags) override;
  bool SocketIsDataWaiting(int socket) override;
  int SocketWaitForRecv(int socket, long seconds, long microseconds) override;

 protected:
  // The conversation after connecting: greeting, EHLO or HELO, the
  // mechanism list and, when asked for, authentication.
  int Greet(const char* localName);
  int Authenticate();
  // Whether the connected peer is this machine (mailIsLoopbackHost of its
  // address); a test takes a loopback server as remote by answering false.
  virtual bool PeerIsLoopback();

 private:
  // EHLO (HELO when refused): the mechanisms and STARTTLS offered.
  int hello(const std::string& name);
  int startTls();
  int authLogin();
  int authCramMd5();
  // One reply line of at most 260 bytes; the rest of a longer line is
  // read and dropped so that the next read starts at a line.
  long receiveReplyLine(char* out, long size, long timeout);
  bool sendText(const std::string& text);
  // RSET after a refused transaction: true when the server is ready for
  // the next one.
  bool resetTransaction();

  // Encoded messages up to this size are held in memory; a larger one goes
  // to a temporary mapped file, so that a large attachment does not have to
  // fit in memory. The store keeps up to kMemoryStoreKept bytes of room
  // between messages.
  static constexpr unsigned long long kMemoryStoreLimit = 8ull << 20;
  static constexpr size_t kMemoryStoreKept = 1u << 20;
  CUT_MemoryDataSource memoryStore_{"Attachments"};
  CUT_StringList extraLines_;
  unsigned port_ = 25;
  int connectTimeOut_ = 5;
  int replyTimeOut_ = 10;
  bool useAuthentication_ = false;
  bool implicitTls_ = false;
  bool allowPlainPassword_ = false;
  bool startTlsOffered_ = false;
  std::string caFile_;
  std::string serverName_;
  CUT_TlsSession tls_;
  SecretText password_;
  SecretText user_;
  CUT_StringList mechanisms_;
  std::string lastReply_;
  std::string messageId_;
  std::vector<CUT_RecipientResult> results_;
  bool inStep_ = true;
};
