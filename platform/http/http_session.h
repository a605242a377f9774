// The HTTP layer: one session of HEAD requests on libcurl, for the checks
// that ask a server whether an address still answers. A session keeps one
// transfer handle for its run (connections and name lookups are reused
// between requests); each request is one HEAD to the address as written,
// its port honoured, redirects reported rather than followed, and only
// http and https are ever requested: an address naming another scheme is
// refused before anything is sent, so a link in a record never makes the
// program read a local file or another kind of server.
//
// Not thread-safe: one session belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How far a request got when it brought no status code.
enum class HttpFailure {
  None,       // a status line was read: code and reason hold it
  BadUrl,     // the address cannot be split, or names a scheme other than http or https
  Connect,    // no connection: the name, a refusal, TLS, a time-out while connecting
  Send,       // the request was not sent whole
  Receive,    // nothing, or a cut answer, came back (closed, a time-out)
  NoStatus,   // bytes came back, but no status line
};

struct HttpHeadResult {
  std::string url;           // the address as requested ("http://" put in front of one without a scheme)
  HttpFailure failure = HttpFailure::None;
  long code = 0;             // the status code (failure None)
  std::string reason;        // the status line's reason phrase, UTF-8, at most kMaxReasonBytes
};

class CHttpSession {
 public:
  static constexpr size_t kMaxReasonBytes = 1000;

  // Opens the session; `agent` is sent as the User-Agent of every request.
  explicit CHttpSession(std::string agent);
  ~CHttpSession();
  CHttpSession(const CHttpSession&) = delete;
  CHttpSession& operator=(const CHttpSession&) = delete;

  // False when libcurl could not make a handle (every request then fails
  // with Connect).
  bool IsOpen() const { return handle_ != nullptr; }
  // Time-outs in milliseconds: for the connection, and for the whole
  // request (connection included).
  void SetTimeouts(long connectMs, long totalMs);

  // Sends one HEAD request for `entry` (trimmed by the caller): split as
  // written; when that fails, once more with "http://" in front.
  HttpHeadResult Head(std::string_view entry);

  // The address a request for `entry` goes to, as Head splits it: false
  // when it cannot be split or names another scheme (`url` then holds the
  // text as reported).
  static bool NormaliseUrl(std::string_view entry, std::string& url);

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);

  void* handle_ = nullptr;  // CURL*
  std::string agent_;
  long connectMs_ = 60000;
  long totalMs_ = 90000;
  // The status line of the request in work (the last one seen).
  long lineCode_ = 0;
  std::string lineReason_;
  bool gotBytes_ = false;
};
