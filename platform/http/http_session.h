// The HTTP layer: one session of HEAD requests on libcurl, for the checks
// that ask a server whether an address still answers. A session keeps its
// transfer handles for its run (connections and name lookups are reused
// between requests); each request is one HEAD to the address as written,
// its port honoured, redirects reported rather than followed, and only
// http and https are ever requested: an address naming another scheme is
// refused before anything is sent, so a link in a record never makes the
// program read a local file or another kind of server. Only an address
// without a scheme is taken as a web address ("http://" put in front). A
// batch of requests runs at once through libcurl's multi interface, a few
// to a host, so that one slow server does not hold the others. A host name
// is looked up on the session's thread before its request starts (asking
// the name server again after a second, not the system's five), and a
// name that does not resolve, or one of the reserved "invalid" domain
// (never asked about), ends its request at once with Connect.
//
// Not thread-safe: one session belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <set>
#include <vector>

// How far a request got when it brought no status code.
enum class HttpFailure {
  None,       // a status line was read: code and reason hold it
  BadUrl,     // the address cannot be split, or names a scheme other than http or https
  Connect,    // no connection: the name, a refusal, TLS, a time-out while connecting
  Send,       // the request was not sent whole
  Receive,    // nothing, or a cut answer, came back (the connection closed)
  NoStatus,   // bytes came back, but no status line
  TimedOut,   // connected, but no whole answer came within the time-out
  Stopped,    // the caller stopped the batch before this request ended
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

  // False when libcurl could not make its multi handle (every request then
  // fails with Connect).
  bool IsOpen() const { return multi_ != nullptr; }
  // Time-outs in milliseconds: for the connection, and for the whole
  // request (connection included).
  void SetTimeouts(long connectMs, long totalMs);

  // At most this many requests at once, and this many to one host (its
  // name and port).
  static constexpr size_t kMaxParallel = 16;
  static constexpr size_t kMaxPerHost = 2;

  // Sends one HEAD request for `entry` (trimmed by the caller).
  HttpHeadResult Head(std::string_view entry);
  // Sends a HEAD request for each entry, several at once; the results in
  // the entries' order. `tick` is told how many requests have ended, after
  // each network event and at least ten times a second: when it answers
  // true, the requests not ended end as Stopped.
  std::vector<HttpHeadResult> HeadAll(const std::vector<std::string>& entries,
                                      const std::function<bool(size_t ended)>& tick = {});

  // The address a request for `entry` goes to: the entry as written when
  // it names http or https; with "http://" in front when it names no
  // scheme (a host name, with or without port and path). False when it
  // names another scheme ("mailto:", "news:", ...) or cannot be split
  // (`url` then holds the text as reported).
  static bool NormaliseUrl(std::string_view entry, std::string& url);
  // Whether `entry` begins with a scheme ("name:" not followed by a port).
  static bool HasScheme(std::string_view entry);

 private:
  struct Transfer;
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  void Prepare(Transfer& transfer);
  static void Classify(Transfer& transfer, int code);

  void* multi_ = nullptr;   // CURLM*
  std::vector<void*> idle_;  // CURL* handles kept for reuse
  std::set<std::string> lookedUp_;  // "name:port" the session looked up itself, in libcurl's name cache since
  std::string agent_;
  long connectMs_ = 60000;
  long totalMs_ = 90000;
};
