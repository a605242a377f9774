/*
 * Sends mail over SMTP and supplies the digests and log-in answers that this needs. SMTPConnect
 * opens the socket, starts TLS at once or through STARTTLS, greets the server and logs in;
 * SendMailMessage then encodes the message once and runs one mail transaction per recipient
 * through SendToRecipient. The socket overrides send traffic through tls_ while it is active, so
 * the protocol code is the same with and without encryption. lastReply_ ties the steps together:
 * ReadReplyCode fills it, and SendMailMessage reads it to tell a refusal from a lost connection.
 * Connecting has to come before sending.
 */
#include "mail/smtp.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "mail/coders.h"
#include "mail/datasource.h"
#include "mail/message.h"

// ---- digests ----

struct MD5Digest::State {
  // One context serves the digest object for its whole life; Init restarts it instead of making a
  // new one.
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

MD5Digest::MD5Digest() : state_(new State) { Init(); }

MD5Digest::~MD5Digest() {
  OPENSSL_cleanse(digest_, sizeof digest_);
  delete state_;
}

// Starts a new digest and drops what was hashed before. After Finish this is the way back to a
// state in which Update accepts data.
void MD5Digest::Init() {
  EVP_DigestInit_ex(state_->ctx, EVP_md5(), nullptr);
  finished_ = false;
}

// Returns 1 and ignores the data once Finish has run, so a finished digest cannot change until
// Init is called.
int MD5Digest::Update(const void* data, size_t length) {
  if (finished_) return 1;
  EVP_DigestUpdate(state_->ctx, data, length);
  return 0;
}

// Writes the 16 bytes to digest_ and closes the object to further data. A second call returns 1
// and leaves the first result in place.
int MD5Digest::Finish() {
  if (finished_) return 1;
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->ctx, digest_, &length);
  finished_ = true;
  return 0;
}

// The raw digest may contain zero bytes, so the string is built with an explicit length of 16.
// Before Finish the result is empty.
std::string MD5Digest::GetDigest() const {
  return finished_ ? std::string(reinterpret_cast<const char*>(digest_), 16) : std::string();
}

std::string MD5Digest::GetHexDigest() const {
  if (!finished_) return "";
  // Two digits for each of 16 bytes plus the null make 33. Each snprintf writes its own null,
  // which the next pair overwrites; the last one ends the string.
  char text[33];
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", digest_[i]);
  return text;
}

// Computes a keyed MD5 through OpenSSL's EVP_MAC interface. The result counts only when true is
// returned, which needs every step to succeed and exactly 16 bytes to come out.
bool mailHmacMd5(const void* key, size_t keyLength, const void* text, size_t textLength, unsigned char out[16]) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!mac) return false;
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  char digest[] = "MD5";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
  // A null key pointer tells EVP_MAC_init that no key is being given, so an empty key is passed as
  // a real address with length 0.
  static const unsigned char kEmpty = 0;
  size_t length = 0;
  bool ok = ctx && EVP_MAC_init(ctx, keyLength ? static_cast<const unsigned char*>(key) : &kEmpty, keyLength, params) == 1 &&
            EVP_MAC_update(ctx, static_cast<const unsigned char*>(text), textLength) == 1 &&
            EVP_MAC_final(ctx, out, &length, 16) == 1 && length == 16;
  // Reached on success and failure alike; freeing a null context does nothing, so a failed
  // EVP_MAC_CTX_new needs no branch of its own.
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
  return ok;
}

// ---- credentials ----

void SecretText::set(const char* text) {
  // The old text is wiped and freed before the new one is read, so the argument must not point
  // into this object's own buffer. A null argument just leaves the object empty.
  clear();
  if (!text) return;
  size_ = std::strlen(text);
  text_ = new char[size_ + 1];
  std::memcpy(text_, text, size_ + 1);
}

void SecretText::clear() {
  if (text_) {
    // OPENSSL_cleanse is used because a plain memset before delete[] may be dropped by the
    // optimiser.
    OPENSSL_cleanse(text_, size_);
    delete[] text_;
  }
  text_ = nullptr;
  size_ = 0;
}

CramMd5Response::CramMd5Response(const char* password, const char* user) {
  key_.set(password);
  user_.set(user);
}

// Decodes the Base64 challenge, keys an HMAC-MD5 of it with the password, and encodes "user
// hexdigest" as Base64. The returned pointer belongs to response_ and lasts until the next Compute
// or the end of this object. Null means an empty or undecodable challenge, a failed HMAC or an
// answer too long for the buffer.
const char* CramMd5Response::Compute(const char* challenge) {
  response_.clear();
  if (!challenge || !*challenge) return nullptr;
  unsigned char decoded[500];
  // Goes in as the capacity of the buffer and is used afterwards as the decoded length.
  size_t decodedSize = sizeof decoded;
  CBase64 base64;
  if (!base64.DecodeBase64(challenge, decoded, &decodedSize)) return nullptr;
  unsigned char mac[16];
  bool ok = mailHmacMd5(key_.get(), key_.size(), decoded, decodedSize, mac);
  OPENSSL_cleanse(decoded, sizeof decoded);
  if (!ok) return nullptr;
  // User name, one space, 32 hex digits and the null of the last snprintf. The encoder gets size +
  // 33, which leaves that null out.
  std::vector<char> text(user_.size() + 1 + 33);
  std::memcpy(text.data(), user_.get(), user_.size());
  text[user_.size()] = ' ';
  for (int i = 0; i < 16; ++i) std::snprintf(text.data() + user_.size() + 1 + 2 * i, 3, "%02x", mac[i]);
  OPENSSL_cleanse(mac, sizeof mac);
  char encoded[500];
  int fits = base64.EncodeBase64(reinterpret_cast<const unsigned char*>(text.data()), user_.size() + 33, encoded,
                                 sizeof encoded);
  OPENSSL_cleanse(text.data(), text.size());
  if (fits) response_.set(encoded);
  OPENSSL_cleanse(encoded, sizeof encoded);
  return fits ? response_.get() : nullptr;
}

// ---- helpers ----

namespace {

bool is2xx(int code) { return code >= 200 && code <= 299; }

// Header values lose CR, LF and other control characters (tab kept): a
// value can neither end its line early nor add lines of its own.
std::string cleanHeader(const std::string& value) {
  std::string out;
  for (unsigned char c : value)
    if ((c >= 0x20 && c != 0x7F) || c == '\t' || c >= 0x80) out += static_cast<char>(c);
  return out;
}

// An address goes into a command: nothing that could end or extend it.
bool safeAddress(const char* address) {
  if (!*address) return false;
  // Read as unsigned char: with a signed char, UTF-8 bytes would be negative, fall below 0x20 and
  // be refused.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p)
    if (*p < 0x20 || *p == 0x7F || *p == ' ' || *p == '<' || *p == '>') return false;
  return true;
}

// Falls back to the unencoded text when the coder returns null, so a header is never lost for want
// of an encoding.
std::string encodeWords(const std::string& text) {
  CUT_HeaderEncoding coder;
  const char* words = coder.EncodeHeaderText(text.c_str(), "utf-8");
  return words ? words : text;
}

// A display name with non-ASCII characters becomes encoded words; the
// address in angle brackets stays as it is.
std::string encodeAddressEntry(const std::string& entry) {
  if (!mailNeedsEncoding(entry)) return entry;
  // Angle brackets inside quotes belong to the name: in "A <b>" <c@d> the address starts at the
  // second "<".
  bool quoted = false;
  size_t angle = std::string::npos;
  for (size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] == '"') quoted = !quoted;
    else if (entry[i] == '<' && !quoted) {
      angle = i;
      break;
    }
  }
  if (angle == std::string::npos) return entry;
  std::string name = entry.substr(0, angle);
  size_t lead = name.find_first_not_of(" \t");
  if (lead == std::string::npos) return entry;
  name = name.substr(lead, name.find_last_not_of(" \t") - lead + 1);
  // Mail readers do not decode encoded words inside a quoted string, so the surrounding quotes go
  // before the name is encoded.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  // The non-ASCII characters were in the address part, which encoded words cannot carry, so the
  // entry stays as it came.
  if (!mailNeedsEncoding(name)) return entry;
  return entry.substr(0, lead) + encodeWords(name) + " " + entry.substr(angle);
}

// "," between entries; a fold before the entry that passes 250 characters.
std::string foldedList(const CUT_StringList& list) {
  std::string out;
  size_t running = 0;
  for (int i = 0; i < list.GetCount(); ++i) {
    std::string entry = encodeAddressEntry(cleanHeader(list.GetString(i)));
    if (i > 0) out += ",";
    // Counts the entry and its comma. Three entries of 100 characters give 101, 202 and 303, so
    // the third starts a new line and the count goes back to 101.
    running += entry.size() + 1;
    if (running > 250) {
      out += "\r\n\t";
      running = entry.size() + 1;
    }
    out += entry;
  }
  return out;
}

// Cuts the address fields of one kind at commas, tabs and line ends and adds the pieces to the
// list. Spaces stay in the pieces; SendMailMessage trims them for its results.
void splitAddresses(const CUT_Msg& msg, int id, CUT_StringList& list) {
  for (int i = 0; i < msg.GetFieldCount(id); ++i) {
    const char* value = msg.GetFieldValue(id, i);
    std::string piece;
    for (const char* p = value;; ++p) {
      // The closing null counts as a separator too, so the last address is stored without extra
      // code after the loop. Empty pieces, as in "a@x,,b@y", are dropped.
      if (!*p || std::strchr("\r\n\t,", *p)) {
        if (piece.size() > 1000) break;
        if (!piece.empty()) list.AddString(piece.c_str());
        piece.clear();
        if (!*p) break;
      } else {
        piece += *p;
      }
    }
  }
}

// Turns CR, LF and CR LF each into one CR LF: "a\rb\nc\r\nd" comes out with three line ends, all
// alike.
std::string normaliseLineEnds(const char* text, size_t length) {
  std::string out;
  out.reserve(length + length / 32);
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Steps over the LF of a pair, which would otherwise be counted as a second line end.
      if (i + 1 < length && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// ---- client ----

CUT_SMTPClient::CUT_SMTPClient() = default;

CUT_SMTPClient::~CUT_SMTPClient() {
  // Here, while the session is there to tell the server it ends.
  CloseConnection();
  password_.clear();
  user_.clear();
  extraLines_.ClearList();
  mechanisms_.ClearList();
}

// Sets the wait for server replies. Zero and negative values return 1 and leave the old value
// standing.
int CUT_SMTPClient::SetTimeOut(int seconds) {
  if (seconds <= 0) return 1;
  replyTimeOut_ = seconds;
  return 0;
}

// Null and empty names are ignored, so a name set earlier cannot be removed this way.
void CUT_SMTPClient::SetUserName(const char* user) {
  if (user && *user) user_.set(user);
}

void CUT_SMTPClient::SetPassword(const char* password) {
  if (password && *password) password_.set(password);
}

int CUT_SMTPClient::SocketShutDown(int socket, int how) {
  // The server hears that the session ends before the socket is shut.
  if (tls_.Active()) tls_.Close();
  return CUT_WSClient::SocketShutDown(socket, how);
}

int CUT_SMTPClient::SocketClose(int socket) {
  tls_.Close();
  return CUT_WSClient::SocketClose(socket);
}

long CUT_SMTPClient::SocketRecv(int socket, char* buffer, size_t length, int flags) {
  // Of the flags only MSG_PEEK has a meaning on the encrypted path; the others are not passed on.
  if (tls_.Active()) return tls_.Read(buffer, length, (flags & MSG_PEEK) != 0);
  return CUT_WSClient::SocketRecv(socket, buffer, length, flags);
}

long CUT_SMTPClient::SocketSend(int socket, const char* data, size_t length, int flags) {
  if (tls_.Active()) return tls_.Write(data, length);
  return CUT_WSClient::SocketSend(socket, data, length, flags);
}

bool CUT_SMTPClient::SocketIsDataWaiting(int socket) {
  // The TLS layer may hold data that it has already taken from the socket; asking the socket alone
  // would miss it.
  return tls_.Pending() || CUT_WSClient::SocketIsDataWaiting(socket);
}

int CUT_SMTPClient::SocketWaitForRecv(int socket, long seconds, long microseconds) {
  // The TLS wait takes milliseconds: 2 seconds and 500000 microseconds become 2500.
  if (tls_.Active()) return tls_.WaitForData(seconds * 1000 + microseconds / 1000);
  return CUT_WSClient::SocketWaitForRecv(socket, seconds, microseconds);
}

// A partial send counts as failure, because the server would be left with half a command.
bool CUT_SMTPClient::sendText(const std::string& text) {
  return SendBlob(text.data(), static_cast<long>(text.size())) == static_cast<long>(text.size());
}

// Clears the server's current transaction so that the next recipient can start with MAIL FROM.
// False means that the session can no longer be relied on.
bool CUT_SMTPClient::resetTransaction() {
  return IsConnected() && sendText("RSET\r\n") && is2xx(ReadReplyCode(replyTimeOut_));
}

// Reads one reply line and keeps as much of it as fits. The rest of an overlong line is read and
// thrown away, or the next call would take it for a new reply. The returned length is that of the
// kept part.
long CUT_SMTPClient::receiveReplyLine(char* out, long size, long timeout) {
  long got = ReceiveLine(out, size, timeout);
  if (got > 0 && out[got - 1] != '\n') {
    char rest[256];
    long more;
    do more = ReceiveLine(rest, sizeof rest, timeout);
    while (more > 0 && rest[more - 1] != '\n');
  }
  return got;
}

// Reads a whole reply and returns its code, or 0 when nothing usable arrives. lastReply_ then
// holds the final line without its line end and with control characters turned into spaces.
int CUT_SMTPClient::ReadReplyCode(long timeout) {
  char line[261];
  for (;;) {
    long got = receiveReplyLine(line, sizeof line, timeout);
    // Emptying lastReply_ matters to SendMailMessage, which takes an empty reply as a lost
    // connection and not as a refusal.
    if (got <= 2) {
      lastReply_.clear();
      return 0;
    }
    // "250-SIZE" announces more lines, "250 OK" is the last one.
    if (got >= 4 && line[3] == '-') continue;
    lastReply_.assign(line, static_cast<size_t>(got));
    while (!lastReply_.empty() && (lastReply_.back() == '\r' || lastReply_.back() == '\n')) lastReply_.pop_back();
    for (char& c : lastReply_)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    long code = 0;
    mailGetTokenNumber(line, " ", 0, &code);
    return static_cast<int>(code);
  }
}

// Takes the text between angle brackets, or the first word when there are none. The buffer must
// hold 1001 bytes. The return value is 1 only for null or for text under 3 characters; an address
// that is missing or over 1000 characters gives 0 and an empty string, which safeAddress then
// refuses.
int CUT_SMTPClient::ExtractAddress(const char* text, char* out) {
  out[0] = 0;
  if (!text || std::strlen(text) < 3) return 1;
  bool quoted = false;
  std::string address;
  const char* p = text;
  for (; *p; ++p) {
    if (*p == '"') quoted = !quoted;
    else if (*p == '<' && !quoted) break;
  }
  if (*p == '<') {
    // Without a closing bracket the address runs to the end of the text.
    const char* end = std::strchr(p + 1, '>');
    address.assign(p + 1, end ? end : p + std::strlen(p));
  } else {
    char word[1001];
    if (mailGetToken(text, " ", 0, word, sizeof word) == 0) address = word;
  }
  if (address.size() > 1000) address.clear();
  std::memcpy(out, address.c_str(), address.size() + 1);
  return 0;
}

int CUT_SMTPClient::FormatDateHeader(char* out, size_t size, std::time_t when) {
  // "Sun, 01 Jan 2023 00:00:00 +0000" is 31 characters, 32 with the null.
  if (!out || size < 32) return 1;
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // localtime_r, unlike localtime, is not required to read the time zone settings itself.
  tzset();
  std::tm t{};
  localtime_r(&when, &t);
  // The local zone's offset at that moment, summer time included; "+0000"
  // for UTC ("-0000" would say the zone is unknown).
  const long east = t.tm_gmtoff;
  const char sign = east < 0 ? '-' : '+';
  // The sign is already taken, so the absolute value is split: -12600 seconds give 210 minutes and
  // print as "-0330".
  const long minutes = std::labs(east) / 60;
  std::snprintf(out, size, "%s, %2.2d %s %d %2.2d:%2.2d:%2.2d %c%2.2ld%2.2ld", kDays[t.tm_wday], t.tm_mday,
                kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, sign, minutes / 60, minutes % 60);
  return 0;
}

std::string CUT_SMTPClient::MakeMessageId(const char* fromAddress) {
  // Unique by time, process and a counter, with random bits against two
  // machines sending at once; the domain is the sender's.
  static std::atomic<unsigned> counter{0};
  // The generator is not made for use by several threads at once, so each thread has its own; the
  // counter is shared and therefore atomic.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string from = fromAddress ? fromAddress : "";
  const size_t at = from.rfind('@');
  // A sender without "@", or with nothing after it, gets "localhost", so the identifier still has
  // a domain.
  std::string domain = at == std::string::npos || at + 1 >= from.size() ? "localhost" : from.substr(at + 1);
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // At most 16 + 8 + 8 + 16 hex digits and three dots, 51 characters.
  char id[96];
  std::snprintf(id, sizeof id, "%llx.%x.%x.%llx", static_cast<unsigned long long>(now), static_cast<unsigned>(getpid()),
                counter.fetch_add(1), static_cast<unsigned long long>(random()));
  return "<" + std::string(id) + "@" + domain + ">";
}

// Sends QUIT when a socket is open and closes without waiting for the answer, so a silent server
// cannot hold up the close.
int CUT_SMTPClient::SMTPClose() {
  if (GetSocket() >= 0) Send("QUIT\r\n");
  return CloseConnection();
}

// Opens a session from scratch: any earlier one is ended first, and its capabilities are
// forgotten. The steps after that are name lookup, connection, TLS if it is implicit, and the
// greeting with log-in.
int CUT_SMTPClient::SMTPConnect(const char* server, const char* localName) {
  mechanisms_.ClearList();
  startTlsOffered_ = false;
  SMTPClose();
  if (!server) return OnError(100);
  // The host part, as the name is resolved: what the certificate must name.
  const char* at = std::strrchr(server, '@');
  serverName_ = (at && at != server) ? at + 1 : server;
  char address[31];
  if (IsDottedAddress(server)) {
    std::snprintf(address, sizeof address, "%s", server);
  } else if (ResolveHost(server, address, sizeof address) != 0) {
    return OnError(100);
  }
  int code = Connect(port_, address, connectTimeOut_, AF_INET, SOCK_STREAM);
  // Asked before the connect code, so that a cancelled attempt is reported as 98 whatever error
  // the cancelling caused.
  if (IsAborted()) return OnError(98);
  if (code != 0) return OnError(code);
  // With implicit TLS the server's greeting already comes encrypted, so the handshake has to
  // precede Greet.
  if (implicitTls_ && (code = startTls()) != 0) {
    CloseConnection();
    return OnError(code);
  }
  code = Greet(localName);
  // A failed handshake leaves nothing to speak to; a refused log-in ends
  // the session politely.
  if (code == 126 || code == 129) CloseConnection();
  else if (code == 145) SMTPClose();
  return OnError(code);
}

int CUT_SMTPClient::startTls() {
  return tls_.Handshake(GetSocket(), serverName_, caFile_);
}

bool CUT_SMTPClient::PeerIsLoopback() { return mailIsLoopbackHost(GetAddress()); }

// Sends EHLO and collects the log-in mechanisms and the STARTTLS offer. It is called again after
// the upgrade to TLS, so the lists are emptied first; otherwise offers made in clear text would
// survive. Returns 22 when sending fails and 54 for a missing or refusing reply.
int CUT_SMTPClient::hello(const std::string& name) {
  mechanisms_.ClearList();
  startTlsOffered_ = false;
  if (!sendText("EHLO " + name + "\r\n")) return 22;
  char line[261];
  long got = receiveReplyLine(line, sizeof line, replyTimeOut_);
  if (got < 3) return 54;
  // A one-line answer lists no extensions. If it is a refusal, the server may be one that knows
  // only HELO, so that is tried before giving up.
  if (got < 4 || line[3] != '-') {
    if (!is2xx(std::atoi(line))) {
      if (!sendText("HELO " + name + "\r\n")) return 22;
      if (!is2xx(ReadReplyCode(replyTimeOut_))) return 54;
    }
    return 0;
  }
  if (!is2xx(std::atoi(line))) return 54;
  // Read to the final line (a space after the code), however the reply
  // was split into segments: stopping early would put later replies out
  // of step.
  for (;;) {
    got = receiveReplyLine(line, sizeof line, replyTimeOut_);
    if (got <= 0) return 54;
    char token[261];
    // Token 1 is the keyword, since the dash after the code separates as well: "250-AUTH LOGIN"
    // splits into 250, AUTH and LOGIN.
    if (mailGetToken(line, "- \r\n", 1, token, sizeof token) == 0) {
      if (std::strcmp(token, "AUTH") == 0) {
        char word[261];
        // Here only the space separates, so "250-AUTH" is token 0 and the mechanisms start at 1.
        // The last one still carries the line end, hence the trim.
        for (int i = 1; mailGetToken(line, " ", i, word, sizeof word) == 0; ++i) {
          mailTrimCrLf(word);
          if (*word) mechanisms_.AddString(word);
        }
      } else if (strcasecmp(token, "STARTTLS") == 0) {
        startTlsOffered_ = true;
      }
    }
    // Tested after the line has been parsed, because the final line can name an extension too.
    if (got < 4 || line[3] != '-') break;
  }
  return 0;
}

// Takes the session from the server's first line to the end of the log-in. The order matters: the
// upgrade to TLS comes before any credentials, and the mechanisms used are those of the latest
// EHLO.
int CUT_SMTPClient::Greet(const char* localName) {
  if (!is2xx(ReadReplyCode(replyTimeOut_))) return 5;
  const std::string name = cleanHeader(localName ? localName : "localhost");
  if (int code = hello(name); code != 0) return code;
  if (!tls_.Active() && startTlsOffered_) {
    if (!sendText("STARTTLS\r\n")) return 22;
    // A server that offers STARTTLS and then declines it is one without:
    // the session goes on unencrypted, and the rule below keeps the
    // credentials back.
    if (ReadReplyCode(replyTimeOut_) == 220) {
      if (int code = startTls(); code != 0) return code;
      // What the server said before the upgrade counts no more.
      if (int code = hello(name); code != 0) return code;
    }
  }
  if (!useAuthentication_) return 0;
  // Credentials go over an unencrypted link only if the caller allowed it or the server is on this
  // machine; otherwise 145 is returned before any AUTH command.
  if (!tls_.Active() && !allowPlainPassword_ && !PeerIsLoopback()) return 145;
  return Authenticate();
}

// Prefers CRAM-MD5, which proves knowledge of the password without sending it, whatever order the
// server lists. Returns 1 when neither mechanism is offered.
int CUT_SMTPClient::Authenticate() {
  if (mechanisms_.GetCount() == 0) return 1;
  for (int i = 0; i < mechanisms_.GetCount(); ++i)
    if (strcasecmp(mechanisms_.GetString(i), "CRAM-MD5") == 0) return authCramMd5();
  for (int i = 0; i < mechanisms_.GetCount(); ++i)
    if (strcasecmp(mechanisms_.GetString(i), "LOGIN") == 0) return authLogin();
  return 1;
}

// Sends the user name and the password as two Base64 lines, each after a 334 from the server; 235
// completes the log-in. Code 40 stands for a problem with the name, 41 for one with the password.
int CUT_SMTPClient::authLogin() {
  if (user_.empty()) return 40;
  if (password_.empty()) return 41;
  CBase64 base64;
  char encoded[500];
  // Credentials that do not fit are refused, never cut.
  if (!base64.EncodeBase64(reinterpret_cast<const unsigned char*>(user_.get()), user_.size(), encoded, sizeof encoded))
    return 40;
  std::string userLine = std::string(encoded) + "\r\n";
  if (!base64.EncodeBase64(reinterpret_cast<const unsigned char*>(password_.get()), password_.size(), encoded,
                           sizeof encoded)) {
    OPENSSL_cleanse(encoded, sizeof encoded);
    return 41;
  }
  SecretText passwordLine;
  passwordLine.set((std::string(encoded) + "\r\n").c_str());
  OPENSSL_cleanse(encoded, sizeof encoded);

  // Both lines are ready by now, so credentials that are missing or too long never leave an
  // exchange half done.
  if (!sendText("AUTH LOGIN\r\n")) return 22;
  int code = ReadReplyCode(replyTimeOut_);
  // 504 says that the server does not know the mechanism, which is kept apart from other refusals
  // (86).
  if (code == 504) return 11;
  if (code != 334) return 86;
  if (!sendText(userLine)) return 22;
  if (ReadReplyCode(replyTimeOut_) != 334) return 40;
  if (SendBlob(passwordLine.get(), static_cast<long>(passwordLine.size())) != static_cast<long>(passwordLine.size()))
    return 22;
  return ReadReplyCode(replyTimeOut_) == 235 ? 0 : 41;
}

int CUT_SMTPClient::authCramMd5() {
  if (user_.empty()) return 40;
  if (password_.empty()) return 41;
  // 339 characters, a space and 32 hex digits are 372 bytes, or 496 in Base64, and fit the
  // 500-byte buffer in Compute with their null. One more character would need 500 and the null.
  if (user_.size() > 339) return 40;
  if (!sendText("AUTH CRAM-MD5\r\n")) return 22;
  char line[500];
  // The challenge stands on the same line as the 334, so the line is read directly and split here:
  // token 0 is the code, token 1 the challenge.
  long got = receiveReplyLine(line, sizeof line, replyTimeOut_);
  if (got <= 2) return 37;
  char token[499];
  long code = 0;
  mailGetTokenNumber(line, " \r\n", 0, &code);
  if (code == 504) return 11;
  if (code != 334) return 86;
  if (mailGetToken(line, " \r\n", 1, token, sizeof token) != 0 || !*token) return 1;
  // Has to outlive the use of response, which points into it.
  CramMd5Response responder(password_.get(), user_.get());
  const char* response = responder.Compute(token);
  if (!response) return 1;
  SecretText responseLine;
  responseLine.set((std::string(response) + "\r\n").c_str());
  if (SendBlob(responseLine.get(), static_cast<long>(responseLine.size())) != static_cast<long>(responseLine.size()))
    return 22;
  return ReadReplyCode(replyTimeOut_) == 235 ? 0 : 86;
}

// Runs one full transaction for one recipient, from MAIL FROM to the reply after the closing dot.
// Codes 35 and 100 are returned before any command is sent, and SendMailMessage relies on that to
// go on without a reset. bytes is carried over from call to call, so progress covers the whole
// list.
int CUT_SMTPClient::SendToRecipient(const char* recipient, CUT_Msg& msg, const CUT_StringList& to,
                                    const CUT_StringList& cc, int recipientCount, long& bytes, CUT_DataSource& body,
                                    CUT_DataSource& store, int attachments) {
  if (!IsConnected()) return 6;
  if (body.Open(0) != 0) return 81;
  if (attachments && store.Open(0) != 0) return 81;
  // Closes the sources on every return below, so that they can be opened again for the next
  // recipient.
  struct Closer {
    CUT_DataSource& a;
    CUT_DataSource& b;
    int attachments;
    ~Closer() {
      a.Close();
      if (attachments) b.Close();
    }
  } closer{body, store, attachments};
  // Seeking to the end yields the size; a failed seek counts as 0. The position then goes back to
  // the start for reading.
  long long size = std::max<long long>(0, body.Seek(0, 2));
  body.Seek(0, 0);
  if (attachments) {
    size += std::max<long long>(0, store.Seek(0, 2));
    store.Seek(0, 0);
  }
  // Multiplied because bytes runs on over all recipients: a plain body of 1000 bytes for 3
  // recipients gives 3000.
  const long expected = static_cast<long>(size * recipientCount);

  char address[1001], from[1001], fromAddress[1001], subject[1001];
  if (ExtractAddress(recipient, address) != 0 || !safeAddress(address)) return 100;
  if (!msg.GetHeaderByType(kFieldFrom, from, 1000)) return 35;
  if (ExtractAddress(from, fromAddress) != 0 || !safeAddress(fromAddress)) return 100;
  // The Subject is checked before the transaction starts, not inside DATA.
  if (!msg.GetHeaderByType(kFieldSubject, subject, 1000)) return 35;

  if (!sendText("MAIL FROM:<" + std::string(fromAddress) + ">\r\n")) return 22;
  if (!is2xx(ReadReplyCode(replyTimeOut_))) return 12;
  // Each transaction names a single recipient. Bcc addresses appear here and in no header line, so
  // the others do not see them.
  if (!sendText("RCPT TO:<" + std::string(address) + ">\r\n")) return 22;
  if (!is2xx(ReadReplyCode(replyTimeOut_))) return 67;
  if (!sendText("DATA\r\n")) return 22;
  // 354 is the go-ahead for the text; a 2xx reply would not do here.
  if (ReadReplyCode(replyTimeOut_) != 354) return 52;

  std::string subjectText = cleanHeader(subject);
  if (mailNeedsEncoding(subjectText)) subjectText = encodeWords(subjectText);
  char date[64];
  FormatDateHeader(date, sizeof date);
  // Made for the first recipient that gets this far and kept for the rest, so all copies carry the
  // same identifier.
  if (messageId_.empty()) messageId_ = MakeMessageId(fromAddress);
  std::string header = "From: " + encodeAddressEntry(cleanHeader(from)) + "\r\n";
  header += "To: " + foldedList(to) + "\r\n";
  header += "Subject: " + subjectText + "\r\n";
  header += "Date: " + std::string(date) + "\r\n";
  header += "Message-ID: " + messageId_ + "\r\n";
  if (cc.GetCount() > 0) header += "Cc: " + foldedList(cc) + "\r\n";
  for (int i = 0; i < extraLines_.GetCount(); ++i) {
    header += extraLines_.GetString(i);
    // Some of the stored lines bring their own line end, others do not; a second one would end the
    // header too early.
    if (!mailEndsWithLineBreak(extraLines_.GetString(i))) header += "\r\n";
  }
  header += "\r\n";

  int piece = GetSendBufferSize();
  // A failed query counts as 4096 bytes.
  if (piece <= 0) piece = 4096;
  // Lines are gathered into sends of up to the piece size: one small send
  // per line would leave most of the time to the network's acknowledgements.
  std::string pending;
  pending.reserve(static_cast<size_t>(piece) + 2048);
  pending = header;
  auto flush = [&]() {
    bool ok = sendText(pending);
    pending.clear();
    return ok;
  };
  // Adds to the pending data and sends it once it reaches the piece size. False comes only from a
  // failed send.
  auto put = [&](const char* data, size_t length) {
    pending.append(data, length);
    return pending.size() < static_cast<size_t>(piece) || flush();
  };
  char line[1000];
  long got;
  if (!attachments) {
    while ((got = body.ReadLine(line, 1000)) > 0) {
      if (IsAborted()) return 98;
      // A dot at the start of a line is doubled, as SMTP demands; a line holding a single dot
      // would otherwise end the message.
      if (line[0] == '.' && !put(".", 1)) return 22;
      if (!put(line, static_cast<size_t>(got))) return 22;
      bytes += got;
      // Stopping here leaves the server waiting inside DATA. lastReply_ still holds the 354, so
      // SendMailMessage treats the session as lost and sends no further command into the text.
      if (!OnSendProgress(bytes, expected)) return 98;
      if (!mailEndsWithLineBreak(line) && !put("\r\n", 2)) return 22;
    }
  } else {
    // Leaves room for a null in the 1000-byte line. Unlike the plain path, this one adds no line
    // ends: the encoded text goes out as it was stored.
    const size_t limit = static_cast<size_t>(std::min(piece, 999));
    while ((got = store.ReadLine(line, limit)) > 0) {
      if (IsAborted()) return 98;
      if (line[0] == '.' && !put(".", 1)) return 22;
      if (!put(line, static_cast<size_t>(got))) return 22;
      bytes += got;
      if (!OnSendProgress(bytes, expected)) return 98;
    }
  }
  // The first line end puts the dot at the start of a line even when the text stopped in mid-line.
  pending += "\r\n.\r\n";
  if (!flush()) return 22;
  return is2xx(ReadReplyCode(replyTimeOut_)) ? 0 : 12;
}

// Prepares the message once and then sends it to every To, Cc and Bcc address in turn. results_
// gets one entry per address in that order, and the return value reports the first failure.
int CUT_SMTPClient::SendMailMessage(CUT_Msg& msg) {
  // Bare CR and LF become CR LF, so that dot-stuffing sees every line start
  // and "\n.\r\n" can neither end the data early nor start a second message.
  std::string text = normaliseLineEnds(msg.GetMessageBody(), msg.GetMessageBodyLength());
  CUT_BufferDataSource body(text.data(), text.size());
  // Room for the encoded form (Base64 grows by 4/3 and a line end per 76
  // characters), so that encoding rarely has to grow the store.
  const unsigned long long room = static_cast<unsigned long long>(msg.GetAttachmentSize(-1)) * 7 / 5 +
                                  text.size() * 3 + 4096;
  // A store is made only for a message that needs one: plain ASCII text
  // without attachments goes from the body itself. The encoded form is kept
  // in the client's memory store, reused from message to message; only a
  // message too large to hold in memory goes to a temporary mapped file.
  std::optional<CUT_MapFileDataSource> mapped;
  struct Trim {
    CUT_MemoryDataSource& store;
    // A store grown for a large message gives its room back afterwards.
    ~Trim() {
      if (store.Capacity() > kMemoryStoreKept) store.Release();
      else store.Open(1);
    }
  } trim{memoryStore_};
  const auto makeStore = [&]() -> CUT_DataSource& {
    if (room > kMemoryStoreLimit) {
      // The size is passed as two 32-bit halves: 5 GiB, 0x140000000, becomes 1 and 0x40000000.
      mapped.emplace(static_cast<uint32_t>(room >> 32), static_cast<uint32_t>(room), "Attachments");
      return *mapped;
    }
    memoryStore_.Reserve(static_cast<size_t>(room));
    return memoryStore_;
  };
  CUT_DataSource* encoded = nullptr;
  extraLines_.ClearList();
  results_.clear();
  inStep_ = true;
  // One identity for the message, whatever the number of its recipients.
  messageId_.clear();

  int attachments = msg.GetAttachmentCount();
  if (attachments > 0) {
    CUT_DataSource& store = makeStore();
    encoded = &store;
    int code = msg.Encode(body, store);
    if (code != 0) return OnError(code);
    for (int i = 0; msg.GetGlobalHeader(i); ++i) extraLines_.AddString(msg.GetGlobalHeader(i));
  } else if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    // UTF-8 text goes as one quoted-printable part that says its charset.
    CUT_DataSource& store = makeStore();
    encoded = &store;
    if (body.Open(0) != 0 || store.Open(1) != 0) return OnError(81);
    int code = mailWriteQuotedPrintable(body, store);
    // A soft break at the end: the line end before the closing dot then
    // adds no line break to the text.
    if (code == 0 && store.Write("=", 1) != 1) code = 83;
    body.Close();
    // An earlier error is kept; a failed close is reported only when nothing went wrong before it.
    if (store.Close() != 0 && code == 0) code = 82;
    if (code != 0) return OnError(code);
    extraLines_.AddString("MIME-Version: 1.0\r\n");
    extraLines_.AddString("Content-Type: text/plain; charset=utf-8\r\n");
    extraLines_.AddString("Content-Transfer-Encoding: quoted-printable\r\n");
    // There is no attachment, but a non-zero count makes SendToRecipient read the encoded store
    // instead of the body.
    attachments = 1;
  }

  char replyTo[1000];
  if (msg.GetHeaderByType(kFieldReplyTo, replyTo, sizeof replyTo)) {
    mailTrimSpaces(replyTo);
    mailTrimCrLf(replyTo);
    extraLines_.AddString(("Reply-To: " + cleanHeader(replyTo)).c_str());
  }
  const char* previous = nullptr;
  for (int i = 0; msg.GetCustomFieldName(i); ++i) {
    const char* name = msg.GetCustomFieldName(i);
    const std::string value = msg.GetFieldValue(kFieldCustom, i);
    // Neighbouring fields of the same name, compared without regard to case, give the name once
    // and the later values as lines below it. Nothing is put between name and value, so the name
    // has to bring its own colon.
    if (previous && strcasecmp(previous, name) == 0) extraLines_.AddString(cleanHeader(value).c_str());
    else extraLines_.AddString((cleanHeader(name) + cleanHeader(value)).c_str());
    previous = name;
  }

  CUT_StringList to, cc, bcc;
  splitAddresses(msg, kFieldTo, to);
  splitAddresses(msg, kFieldCc, cc);
  splitAddresses(msg, kFieldBcc, bcc);
  const int count = to.GetCount() + cc.GetCount() + bcc.GetCount();
  long bytes = 0;
  int code = 0;
  // Stands in for the store when the text goes out plain; attachments is 0 then, so it is not
  // opened.
  CUT_BufferDataSource noStore(nullptr, 0);
  CUT_DataSource& store = encoded ? *encoded : noStore;
  bool lost = false;
  for (const CUT_StringList* list : {&to, &cc, &bcc}) {
    for (int i = 0; i < list->GetCount(); ++i) {
      // Added before the attempt, so addresses that are never tried appear in the results as well.
      CUT_RecipientResult& result = results_.emplace_back();
      result.recipient = list->GetString(i);
      // An address made up of spaces alone has no first character to find and is erased whole.
      const size_t first = result.recipient.find_first_not_of(' ');
      result.recipient.erase(0, first == std::string::npos ? result.recipient.size() : first);
      while (!result.recipient.empty() && result.recipient.back() == ' ') result.recipient.pop_back();
      if (lost || IsAborted()) {
        // Not tried: what ended the list stands for it too.
        if (code == 0) code = 98;
        result.code = code;
        continue;
      }
      // A reply is this transaction's own, never one left from the last.
      lastReply_.clear();
      result.code = SendToRecipient(list->GetString(i), msg, to, cc, count, bytes, body, store, attachments);
      if (result.code == 0) continue;
      // Later failures show up in their own results but do not replace this code.
      if (code == 0) code = result.code;
      // Refused before a word was sent (the address itself): the next one goes on.
      if (result.code == 100 || result.code == 35) continue;
      // The server's own refusal: the transaction is reset and the next
      // recipient gets its own. Anything else lost the connection.
      const bool refused = !lastReply_.empty() && (lastReply_[0] == '4' || lastReply_[0] == '5');
      // A "550" to RCPT TO counts as refused: its text is stored and RSET follows. An empty reply,
      // or a 354 left by a failure inside DATA, does not, and the remaining addresses are marked
      // as not tried.
      if (refused) result.reply = lastReply_;
      if (!refused || !resetTransaction()) lost = true;
    }
  }
  // Records whether the session can still take commands after this message.
  inStep_ = !lost;
  return OnError(code);
}

// Builds a message from plain strings and hands it to SendMailMessage. Recipient, sender, subject
// and body must not be null; cc and bcc may be null or empty, and null entries among the
// attachments are skipped.
int CUT_SMTPClient::SendMail(const char* to, const char* from, const char* subject, const char* body, const char* cc,
                             const char* bcc, const char* const* attachments, int count) {
  if (!to || !from || !subject || !body) return OnError(106);
  CUT_Msg msg;
  // The calls differ in what they return: AddHeaderField and SetMessageBody give non-zero for
  // success, AddAttachment gives 0.
  if (!msg.AddHeaderField(to, kFieldTo) || !msg.AddHeaderField(from, kFieldFrom) ||
      !msg.AddHeaderField(subject, kFieldSubject))
    return OnError(1);
  if (cc && *cc && !msg.AddHeaderField(cc, kFieldCc)) return OnError(1);
  if (bcc && *bcc && !msg.AddHeaderField(bcc, kFieldBcc)) return OnError(1);
  if (!msg.SetMessageBody(body)) return OnError(79);
  for (int i = 0; attachments && i < count; ++i)
    if (attachments[i] && msg.AddAttachment(attachments[i]) != 0) return OnError(80);
  return SendMailMessage(msg);
}
