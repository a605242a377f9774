// The HTTP layer on libcurl: HEAD requests and what became of them.
#include "platform/http/http_session.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

#include "platform/text_encoding.h"

namespace {

// libcurl's global set-up, once for the process, before the first handle.
void GlobalInit() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)done;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool SplitsAsHttp(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) return false;
  std::string lower(scheme);
  curl_free(scheme);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "http" || lower == "https";
}

// The reason phrase as kept: UTF-8 (a phrase in another encoding is read
// as Windows-1252, the common case of old servers), at most `most` bytes
// cut at a character boundary.
std::string KeptReason(std::string_view phrase, size_t most) {
  std::string text = platform::isValidUtf8(phrase) ? std::string(phrase) : platform::windows1252ToUtf8(phrase);
  if (text.size() <= most) return text;
  size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

// "host:port" of an address that splits (the default port filled in).
std::string HostKey(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return text;
  std::string key;
  char* part = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK && part) key = part;
  curl_free(part);
  part = nullptr;
  if (curl_url_get(url.get(), CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK && part) key += ":" + std::string(part);
  curl_free(part);
  return key;
}

// The host of an address that splits, as libcurl reads it (an IPv6
// address in brackets), and its port (the default filled in).
bool HostAndPort(const std::string& text, std::string& host, std::string& port) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  char* part = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK || !part) return false;
  host = part;
  curl_free(part);
  part = nullptr;
  if (curl_url_get(url.get(), CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) != CURLUE_OK || !part) return false;
  port = part;
  curl_free(part);
  return true;
}

// A name of the reserved "invalid" domain never resolves anywhere: it is
// answered here, and no lookup leaves the machine for it.
bool NeverResolves(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host == "invalid" || (host.size() > 8 && host.compare(host.size() - 8, 8, ".invalid") == 0);
}

// Whether libcurl sends requests through a proxy named in the environment
// (which then looks the names up itself).
bool ProxyInEnvironment() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

enum class Lookup { Found, NotFound, LeftToCurl };

// Looks a host name up on this thread, as libcurl's resolver would, into
// the entry libcurl takes in place of its own lookup ("name:port:address,
// ..."). The system's resolver asks a name server again only after five
// seconds by default: a machine whose answers get lost now and then (no
// network, a busy server dropping a burst of questions) had a lookup that
// fails in a few milliseconds take five seconds, and each such lookup held
// the answers behind it. Here it asks again after one second (up to three
// times, waiting twice as long each time). Names that are addresses
// already, names outside ASCII (which libcurl converts first) and
// requests through a proxy are left to libcurl.
Lookup LookUp(const std::string& host, const std::string& port, std::string& entry) {
  if (host.empty() || host.front() == '[' ||
      std::any_of(host.begin(), host.end(), [](unsigned char c) { return c >= 0x80; }))
    return Lookup::LeftToCurl;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return Lookup::LeftToCurl;
#if defined(__GLIBC__)
  // The resolver's settings are each thread's own.
  thread_local const bool shortRetry = [] {
    if (res_init() != 0) return false;
    _res.retrans = 1;
    _res.retry = 3;
    return true;
  }();
  (void)shortRetry;
#endif
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (rc == EAI_NONAME || rc == EAI_AGAIN || rc == EAI_FAIL
#ifdef EAI_NODATA
      || rc == EAI_NODATA
#endif
  )
    return Lookup::NotFound;
  if (rc != 0) return Lookup::LeftToCurl;
  std::string addresses;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = a->ai_family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                      : a->ai_family == AF_INET6
                          ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr)
                          : nullptr;
    if (!raw || !inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
    const std::string address = a->ai_family == AF_INET6 ? "[" + std::string(text) + "]" : std::string(text);
    if (("," + addresses + ",").find("," + address + ",") != std::string::npos) continue;
    addresses += (addresses.empty() ? "" : ",") + address;
  }
  freeaddrinfo(found);
  if (addresses.empty()) return Lookup::LeftToCurl;
  entry = host + ":" + port + ":" + addresses;
  return Lookup::Found;
}

}  // namespace

struct CHttpSession::Transfer {
  CURL* curl = nullptr;
  std::string host;  // name and port: the unit of the per-host limit
  HttpHeadResult* result = nullptr;
  // The status line of the request (the last one seen).
  long lineCode = 0;
  std::string lineReason;
  bool gotBytes = false;
  // The addresses looked up for libcurl (LookUp), kept until the transfer ends.
  curl_slist* resolved = nullptr;
};

CHttpSession::CHttpSession(std::string agent) : agent_(std::move(agent)) {
  GlobalInit();
  multi_ = curl_multi_init();
}

CHttpSession::~CHttpSession() {
  for (void* handle : idle_) curl_easy_cleanup(static_cast<CURL*>(handle));
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CHttpSession::SetTimeouts(long connectMs, long totalMs) {
  connectMs_ = connectMs;
  totalMs_ = totalMs;
}

bool CHttpSession::HasScheme(std::string_view entry) {
  const size_t colon = entry.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(entry[0])))
    return false;
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(entry[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  // "host:8080/path" names a port, not a scheme.
  size_t at = colon + 1;
  while (at < entry.size() && std::isdigit(static_cast<unsigned char>(entry[at]))) ++at;
  const bool port = at > colon + 1 && (at == entry.size() || entry[at] == '/' || entry[at] == '?' || entry[at] == '#');
  return !port;
}

bool CHttpSession::NormaliseUrl(std::string_view entry, std::string& url) {
  url.assign(entry);
  // Only an entry without a scheme is taken as a web address: "mailto:",
  // "news:" and the like are never turned into a request.
  if (!HasScheme(entry)) url = "http://" + std::string(entry);
  return SplitsAsHttp(url);
}

size_t CHttpSession::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  transfer.gotBytes = true;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // "HTTP/1.1 404 Not Found": a later status line (after an interim 1xx
  // answer) replaces an earlier one.
  if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
    const size_t codeAt = line.find(' ');
    if (codeAt == std::string_view::npos) return bytes;
    std::string_view rest = line.substr(codeAt + 1);
    long code = 0;
    size_t digits = 0;
    while (digits < rest.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(rest[digits])))
      code = code * 10 + (rest[digits++] - '0');
    if (digits != 3) return bytes;
    transfer.lineCode = code;
    rest.remove_prefix(digits);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    transfer.lineReason = KeptReason(rest, kMaxReasonBytes);
  }
  return bytes;
}

void CHttpSession::Prepare(Transfer& transfer) {
  CURL* curl = transfer.curl;
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, transfer.result->url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent_.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(connectMs_, totalMs_));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs_);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CHttpSession::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_PRIVATE, &transfer);
  transfer.lineCode = 0;
  transfer.lineReason.clear();
  transfer.gotBytes = false;
}

void CHttpSession::Classify(Transfer& transfer, int code) {
  HttpHeadResult& result = *transfer.result;
  const CURLcode rc = static_cast<CURLcode>(code);
  CURL* curl = transfer.curl;
  if (rc == CURLE_OK && transfer.lineCode > 0) {
    result.code = transfer.lineCode;
    result.reason = transfer.lineReason;
    return;
  }
  curl_off_t connectTime = 0;
  long requestSize = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
  curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestSize);
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
      result.failure = HttpFailure::Connect;
      return;
    default: break;
  }
  if (connectTime == 0) result.failure = HttpFailure::Connect;
  else if (rc == CURLE_OPERATION_TIMEDOUT) result.failure = HttpFailure::TimedOut;
  else if (rc == CURLE_SEND_ERROR || requestSize == 0) result.failure = HttpFailure::Send;
  // An answer that is not HTTP (or HTTP/0.9, which has no status line).
  else if (rc == CURLE_OK || rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_UNSUPPORTED_PROTOCOL)
    result.failure = HttpFailure::NoStatus;
  else result.failure = HttpFailure::Receive;
}

HttpHeadResult CHttpSession::Head(std::string_view entry) {
  return std::move(HeadAll({std::string(entry)}).front());
}

std::vector<HttpHeadResult> CHttpSession::HeadAll(const std::vector<std::string>& entries,
                                                  const std::function<bool(size_t)>& tick) {
  std::vector<HttpHeadResult> results(entries.size());
  std::vector<Transfer> transfers(entries.size());
  std::deque<size_t> waiting;
  size_t ended = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    transfers[i].result = &results[i];
    if (!NormaliseUrl(entries[i], results[i].url)) {
      results[i].failure = HttpFailure::BadUrl;
      ++ended;
    } else if (!multi_) {
      results[i].failure = HttpFailure::Connect;
      ++ended;
    } else if (std::string host, port; HostAndPort(results[i].url, host, port) && NeverResolves(host)) {
      results[i].failure = HttpFailure::Connect;
      ++ended;
    } else {
      transfers[i].host = HostKey(results[i].url);
      waiting.push_back(i);
    }
  }
  const bool lookUpHere = !ProxyInEnvironment();
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::map<std::string, size_t> perHost;
  std::vector<Transfer*> active;
  const auto startMore = [&] {
    for (auto it = waiting.begin(); it != waiting.end() && active.size() < kMaxParallel;) {
      Transfer& transfer = transfers[*it];
      size_t& onHost = perHost[transfer.host];
      if (onHost >= kMaxPerHost) {
        ++it;
        continue;
      }
      // The name looked up here (LookUp): one that does not resolve ends
      // the request at once.
      std::string host, port, entry;
      Lookup looked = Lookup::LeftToCurl;
      if (lookUpHere && HostAndPort(transfer.result->url, host, port) && !lookedUp_.count(host + ":" + port))
        looked = LookUp(host, port, entry);
      if (looked == Lookup::Found) lookedUp_.insert(host + ":" + port);
      if (looked == Lookup::NotFound) {
        transfer.result->failure = HttpFailure::Connect;
        ++ended;
        it = waiting.erase(it);
        continue;
      }
      if (idle_.empty()) idle_.push_back(curl_easy_init());
      transfer.curl = static_cast<CURL*>(idle_.back());
      idle_.pop_back();
      if (!transfer.curl) {
        transfer.result->failure = HttpFailure::Connect;
        ++ended;
      } else {
        Prepare(transfer);
        if (looked == Lookup::Found) {
          transfer.resolved = curl_slist_append(nullptr, entry.c_str());
          curl_easy_setopt(transfer.curl, CURLOPT_RESOLVE, transfer.resolved);
        }
        curl_multi_add_handle(multi, transfer.curl);
        ++onHost;
        active.push_back(&transfer);
      }
      it = waiting.erase(it);
    }
  };
  const auto finish = [&](Transfer& transfer) {
    curl_multi_remove_handle(multi, transfer.curl);
    // The looked-up addresses stay in the session's name cache for its
    // later requests to the host; the list itself is no longer read.
    curl_slist_free_all(transfer.resolved);
    transfer.resolved = nullptr;
    idle_.push_back(transfer.curl);
    --perHost[transfer.host];
    active.erase(std::find(active.begin(), active.end(), &transfer));
    ++ended;
  };
  bool stopped = false;
  startMore();
  while (!active.empty()) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      const CURLcode rc = message->data.result;
      Classify(*transfer, rc);
      finish(*transfer);
    }
    startMore();
    if (tick && tick(ended)) {
      stopped = true;
      break;
    }
    if (!active.empty()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  if (stopped) {
    while (!active.empty()) {
      active.back()->result->failure = HttpFailure::Stopped;
      finish(*active.back());
    }
    for (size_t i : waiting) results[i].failure = HttpFailure::Stopped;
  }
  return results;
}
