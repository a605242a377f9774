// The HTTP layer on libcurl: HEAD requests and what became of them.
#include "platform/http/http_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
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

// Splits whether or not the scheme is one requested.
bool Splits(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  return url && curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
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

}  // namespace

CHttpSession::CHttpSession(std::string agent) : agent_(std::move(agent)) {
  GlobalInit();
  handle_ = curl_easy_init();
}

CHttpSession::~CHttpSession() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

void CHttpSession::SetTimeouts(long connectMs, long totalMs) {
  connectMs_ = connectMs;
  totalMs_ = totalMs;
}

bool CHttpSession::NormaliseUrl(std::string_view entry, std::string& url) {
  url.assign(entry);
  // An address without a scheme ("host/path") does not split as written.
  if (!Splits(url)) url = "http://" + std::string(entry);
  return SplitsAsHttp(url);
}

size_t CHttpSession::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& session = *static_cast<CHttpSession*>(self);
  const size_t bytes = size * count;
  session.gotBytes_ = true;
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
    session.lineCode_ = code;
    rest.remove_prefix(digits);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    session.lineReason_ = KeptReason(rest, kMaxReasonBytes);
  }
  return bytes;
}

HttpHeadResult CHttpSession::Head(std::string_view entry) {
  HttpHeadResult result;
  if (!NormaliseUrl(entry, result.url)) {
    result.failure = HttpFailure::BadUrl;
    return result;
  }
  CURL* curl = static_cast<CURL*>(handle_);
  if (!curl) {
    result.failure = HttpFailure::Connect;
    return result;
  }
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, result.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent_.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs_);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs_);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CHttpSession::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  lineCode_ = 0;
  lineReason_.clear();
  gotBytes_ = false;
  const CURLcode rc = curl_easy_perform(curl);
  if (rc == CURLE_OK && lineCode_ > 0) {
    result.code = lineCode_;
    result.reason = lineReason_;
    return result;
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
      return result;
    default: break;
  }
  if (connectTime == 0) result.failure = HttpFailure::Connect;
  else if (rc == CURLE_SEND_ERROR || requestSize == 0) result.failure = HttpFailure::Send;
  // An answer that is not HTTP (or HTTP/0.9, which has no status line).
  else if (rc == CURLE_OK || rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_UNSUPPORTED_PROTOCOL)
    result.failure = HttpFailure::NoStatus;
  else result.failure = HttpFailure::Receive;
  return result;
}
