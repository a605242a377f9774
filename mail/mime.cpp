/*
 * Turns a message body and its added parts into one MIME multipart text, and builds the header
 * lines that go with it. Parts are gathered first, each on a clone of its data source;
 * EncodeMessage then writes the body and the parts through writePart, divided by boundary strings
 * made at construction. The outer boundary enters the global headers at the end of that run, so
 * those headers have to be taken after it. The clock and random generator behind the boundaries
 * are shared by all encoders under one mutex.
 */
#include "mail/encode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <strings.h>

#include "mail/coders.h"
#include "mail/datasource.h"
#include "mail/message.h"

struct MimePart {
  std::unique_ptr<CUT_DataSource> source;  // owned clone
  CUT_DataSource* borrowed = nullptr;      // the message body while encoding
  std::string name, contentType, charset, typeText;
  int encoding = kMimeBase64;
  long size = 0;
  std::vector<std::string> extraLines;

  // The borrowed source wins, so EncodeMessage can put the caller's body into a temporary part
  // without a clone; writePart then leaves closing it to EncodeMessage.
  CUT_DataSource* data() const { return borrowed ? borrowed : source.get(); }
};

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::mutex boundaryMutex;
CUT_MimeEncode::Clock boundaryClock;
std::minstd_rand boundaryRandom;
bool boundarySeeded = false;
uint32_t boundarySeed = 0;

bool writeAll(CUT_DataSource& dest, const std::string& text) {
  return dest.Write(text.data(), text.size()) == static_cast<long>(text.size());
}

// A name for a header parameter: after the last folder separator, without
// the quotes and control characters that would end the header early.
std::string fileNameOf(const std::string& name) {
  // C:\docs\plan"1.pdf becomes plan1.pdf. A name ending in a separator gives an empty string, for
  // which writePart leaves out the Content-Disposition line.
  size_t slash = name.find_last_of("\\/");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string clean;
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, compare
  // below 0x20 and be dropped.
  for (char c : base)
    if (c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  return clean;
}

// Reads up to `count` bytes, repeating short reads.
long readFull(CUT_DataSource& source, char* out, size_t count) {
  // The Base64 output depends on full blocks: a short read in mid-stream would put padding before
  // the end of the data. A read of zero or less ends the loop, and the count so far is returned.
  size_t done = 0;
  while (done < count) {
    long got = source.Read(out + done, count - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<long>(done);
}

}  // namespace

void CUT_MimeEncode::SetBoundarySource(Clock clock, uint32_t seed) {
  std::lock_guard<std::mutex> lock(boundaryMutex);
  boundaryClock = std::move(clock);
  boundarySeed = seed;
  boundarySeeded = true;
}

void CUT_MimeEncode::ResetBoundarySource() {
  std::lock_guard<std::mutex> lock(boundaryMutex);
  boundaryClock = nullptr;
  boundarySeeded = false;
}

CUT_MimeEncode::CUT_MimeEncode() {
  {
    // The inner block releases the mutex before MakeBoundary takes it again; std::mutex is not
    // recursive, so holding it on would deadlock.
    std::lock_guard<std::mutex> lock(boundaryMutex);
    // Seeded at each construction, from the tick count or the test's seed.
    boundaryRandom.seed(boundarySeeded ? boundarySeed
                                       : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  }
  MakeBoundary(outer_, sizeof outer_);
  MakeBoundary(inner_, sizeof inner_);
}

CUT_MimeEncode::~CUT_MimeEncode() = default;

int CUT_MimeEncode::MakeBoundary(char* out, int size) {
  if (size < 20) return -1;
  if (size > 70) return -2;
  std::lock_guard<std::mutex> lock(boundaryMutex);
  auto now = boundaryClock ? boundaryClock() : std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm t{};
  gmtime_r(&seconds, &t);
  // The stamp takes 16 to 23 characters, as its numbers are not padded. snprintf returns the full
  // length even when it had to cut, so in a buffer of 20 the fill loop is skipped and the first 19
  // characters stand; in a larger one random characters fill the rest.
  int length = std::snprintf(out, static_cast<size_t>(size), "Mark=_%d%d%d%d%d%d%ld", t.tm_year + 1900, t.tm_mon + 1,
                             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms);
  while (length < size - 1) out[length++] = kAlphabet[boundaryRandom() % 63];
  out[size - 1] = 0;
  return 0;
}

int CUT_MimeEncode::WriteBoundary(CUT_DataSource& dest, const char* boundary, bool last) {
  // The leading line break belongs to the delimiter, so a part's data need not end with one; "--"
  // after the boundary marks the end of the multipart.
  std::string text = "\r\n--" + std::string(boundary) + (last ? "--\r\n" : "\r\n");
  return writeAll(dest, text) ? 0 : 1;
}

int CUT_MimeEncode::GetAttachmentCount() const { return static_cast<int>(parts_.size()); }

void CUT_MimeEncode::ClearAttachments() {
  parts_.clear();
  htmlPart_ = nullptr;
  lastAdded_ = nullptr;
}

int CUT_MimeEncode::AddAttachment(CUT_DataSource& source, const char* name, const CUT_StringList* params,
                                  bool addToFront) {
  if (source.Open(0) != 0) return 81;
  long long size = source.Seek(0, 2);
  source.Close();
  auto part = std::make_unique<MimePart>();
  part->source.reset(source.Clone());
  if (!part->source) return 81;
  part->name = name ? name : "";
  part->size = static_cast<long>(std::max<long long>(size, 0));
  auto param = [params](int i) -> std::string {
    const char* text = params ? params->GetString(i) : nullptr;
    return text ? text : "";
  };
  std::string encoding = param(0);
  // Only a whole number from 0 to 6 is taken: "2" gives code 2, while "7" and "2x" give BASE64. An
  // empty or absent entry keeps the part's default, also BASE64.
  if (!encoding.empty()) {
    char* end = nullptr;
    long code = std::strtol(encoding.c_str(), &end, 10);
    part->encoding = (*end == 0 && code >= 0 && code <= 6) ? static_cast<int>(code) : kMimeBase64;
  }
  part->contentType = param(1);
  part->charset = param(2);
  part->typeText = param(3);
  // AddPartHeaderLine works on this part, wherever it lands in the list. The pointer stays good
  // when the vector moves its elements, because those are unique_ptrs and not the parts
  // themselves.
  lastAdded_ = part.get();
  ++partCounter_;
  if (addToFront) parts_.insert(parts_.begin(), std::move(part));
  else parts_.push_back(std::move(part));
  return 0;
}

int CUT_MimeEncode::AddHtmlBody(const char* html) {
  RemoveHtmlBody();
  std::string text = html ? html : "";
  CUT_BufferDataSource source(text.data(), text.size());
  CUT_StringList params;
  params.AddString("2");
  params.AddString("text/html");
  // Our texts are UTF-8; the part says so.
  params.AddString("utf-8");
  int result = AddAttachment(source, nullptr, &params, true);
  if (result == 0) htmlPart_ = parts_.front().get();
  return result;
}

int CUT_MimeEncode::RemoveHtmlBody() {
  for (auto it = parts_.begin(); it != parts_.end(); ++it) {
    // The HTML body is known by its type and its lack of a name, not by htmlPart_, so an unnamed
    // text/html part added through AddAttachment matches too.
    if ((*it)->name.empty() && strcasecmp((*it)->contentType.c_str(), "text/html") == 0) {
      // Cleared before the erase destroys the part, or AddPartHeaderLine would write through a
      // dangling pointer.
      if (lastAdded_ == it->get()) lastAdded_ = nullptr;
      parts_.erase(it);
      break;
    }
  }
  htmlPart_ = nullptr;
  return 0;
}

int CUT_MimeEncode::AddPartHeaderLine(const char* line) {
  if (!lastAdded_ || !line) return -1;
  lastAdded_->extraLines.emplace_back(line);
  return 0;
}

MimePart* CUT_MimeEncode::find(int index) const {
  if (index < 0 || index >= static_cast<int>(parts_.size())) return nullptr;
  return parts_[static_cast<size_t>(index)].get();
}

long CUT_MimeEncode::GetAttachmentSize(int index) const {
  if (MimePart* part = find(index)) return part->size;
  // An index outside the list, such as -1, asks for the sum of all parts.
  long sum = 0;
  for (const auto& part : parts_) sum += part->size;
  return sum;
}

int CUT_MimeEncode::GetAttachmentInfo(int index, char* name, int nameSize, char* type, int typeSize,
                                      CUT_StringList* params) const {
  MimePart* part = find(index);
  if (!part) return 1;
  auto copy = [](const std::string& text, char* out, int size) {
    if (!out || size <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
  };
  copy(part->name, name, nameSize);
  copy(part->contentType, type, typeSize);
  if (params) {
    params->ClearList();
    params->AddString(std::to_string(part->encoding).c_str());
  }
  return 0;
}

int CUT_MimeEncode::EncodeAttachmentName(int index, bool qForm, const char* charset) {
  MimePart* part = find(index);
  if (!part) return 39;
  CUT_HeaderEncoding coder;
  const char* encoded = coder.EncodeHeaderText(part->name.c_str(), charset, qForm);
  if (!encoded) return coder.GetLastError();
  part->name = encoded;
  return 0;
}

void CUT_MimeEncode::addGlobalHeader(const std::string& line) {
  globalHeaders_.AddString(line.c_str());
  // The text up to the last colon is taken as the header name, so "MIME-Version: 1.0" clears
  // "MIME-Version: " in the message. This holds only while the header's value has no colon; the
  // boundaries contain none.
  size_t colon = line.rfind(':');
  if (message && colon != std::string::npos) message->ClearHeader(21, (line.substr(0, colon + 1) + " ").c_str());
}

int CUT_MimeEncode::writePart(MimePart* part, CUT_DataSource& dest) {
  if (!part) return 106;
  if (part->encoding == kMimeBinHex) return -1;
  CUT_DataSource* source = part->data();
  if (!source || source->Open(0) != 0) return 81;
  std::string header;
  const std::string type = part->contentType;
  const std::string fileName = fileNameOf(part->name);
  switch (part->encoding) {
    case kMime7Bit:
    case kMime8Bit:
      header = "Content-Type: " + (type.empty() ? std::string("text/plain") : type) + "; charset=utf-8\r\n" +
               "Content-Transfer-Encoding: " + (part->encoding == kMime7Bit ? "7BIT" : "8BIT") + "\r\n";
      break;
    case kMimeQuotedPrintable:
      header = "Content-Type: " + (type.empty() ? std::string("Text/Plain") : type) +
               "; charset=utf-8\r\nContent-Transfer-Encoding: Quoted-Printable\r\n";
      break;
    case kMimeBinary:
      header = "Content-Type: " + (type.empty() ? std::string("Application/Octet-stream") : type) + "; name=\"" +
               fileName + "\"; type=" + (part->typeText.empty() ? std::string("Unknown") : part->typeText) +
               "\r\nContent-Transfer-Encoding: BINARY\r\n";
      break;
    default:  // BASE64, and the codes only decoding gives
      // A part that says its type (a report) names its charset if it has
      // one; a file of unknown kind stays an octet stream.
      header = "Content-Type: " +
               (type.empty() ? std::string("Application/Octet-stream; name=\"" + fileName + "\"; type=Unknown")
                             : type + (part->charset.empty() ? "" : "; charset=" + part->charset) + "; name=\"" +
                                   fileName + "\"") +
               "\r\nContent-Transfer-Encoding: BASE64\r\n";
      break;
  }
  // A file goes as an attachment under its name, so that a mail program
  // offers to save it rather than showing it as part of the text.
  if (!fileName.empty()) header += "Content-Disposition: attachment; filename=\"" + fileName + "\"\r\n";
  for (const auto& line : part->extraLines) header += line + "\r\n";
  header += "\r\n";
  int result = writeAll(dest, header) ? 0 : 83;
  char buffer[1000];
  long got;
  if (result == 0) switch (part->encoding) {
    case kMimeQuotedPrintable:
      result = mailWriteQuotedPrintable(*source, dest);
      break;
    case kMime7Bit:
    case kMime8Bit: {
      const bool seven = part->encoding == kMime7Bit;
      // The count takes in the '\r', so in 7BIT a line of 995 characters passes with 996, and one
      // of 996 fails at its '\r' with 85. Only "\r\n" starts a new line; a lone '\n' counts as a
      // character.
      const size_t limit = seven ? 996 : 997;
      // Both live outside the read loop, so a line or a "\r\n" split between two reads is still
      // counted as one.
      size_t line = 0;
      char previous = 0;
      while (result == 0 && (got = source->Read(buffer, seven ? 997 : 998)) > 0) {
        for (long i = 0; i < got && result == 0; ++i) {
          char c = buffer[i];
          if (seven && c == 0) result = 84;
          else if (previous == '\r' && c == '\n') line = 0;
          else if (++line > limit) result = 85;
          previous = c;
        }
        if (result == 0 && dest.Write(buffer, static_cast<size_t>(got)) != got) result = 83;
      }
      break;
    }
    case kMimeBinary:
      while (result == 0 && (got = source->Read(buffer, 999)) > 0)
        if (dest.Write(buffer, static_cast<size_t>(got)) != got) result = 83;
      break;
    default: {
      // Lines of 57 input bytes, read 64 lines at a time.
      std::vector<char> block(57 * 64);
      std::string lines;
      // 57 bytes become 76 Base64 characters, and as 57 is a multiple of 3, only the last line can
      // carry padding: 100 bytes give a line of 76 and, from the 43 left, one of 60 ending in
      // "==".
      while (result == 0 && (got = readFull(*source, block.data(), block.size())) > 0) {
        lines.clear();
        for (long at = 0; at < got; at += 57)
          lines += mailBase64(std::string(block.data() + at, static_cast<size_t>(std::min<long>(57, got - at)))) + "\r\n";
        if (!writeAll(dest, lines)) result = 83;
      }
      break;
    }
  }
  if (!part->borrowed) source->Close();
  return result;
}

int CUT_MimeEncode::EncodeMessage(CUT_DataSource& body, CUT_DataSource& dest, bool append) {
  if (dest.Open(append ? 2 : 1) != 0) return 81;
  if (body.Open(0) != 0) {
    dest.Close();
    return 81;
  }
  if (parts_.empty()) {
    int result = 0;
    char buffer[511];
    long got;
    while ((got = body.Read(buffer, sizeof buffer)) > 0)
      if (dest.Write(buffer, static_cast<size_t>(got)) != got) result = 83;
    if (dest.Close() != 0 || body.Close() != 0) result = 82;
    return result;
  }
  MimePart bodyPart;
  bodyPart.borrowed = &body;
  bodyPart.contentType = (htmlBody && !plainTextBody) ? "text/html" : "text/plain";
  bodyPart.encoding = kMimeQuotedPrintable;

  int failed = 0;
  if (!writeAll(dest, "This is a multi-part message in MIME format.\r\n") || WriteBoundary(dest, outer_, false))
    failed = 83;
  // With other parts present, the body and the HTML part sit in an Alternative multipart inside
  // the Mixed one. The HTML part has to be first in parts_, where AddHtmlBody puts it: a part
  // ahead of it would go out under the outer boundary while the inner multipart is still open.
  const bool nested = htmlPart_ && parts_.size() > 1;
  if (!failed && nested) {
    std::string line = "Content-Type: Multipart/Alternative;\r\n\tboundary=\"" + std::string(inner_) + "\"\r\n";
    if (!writeAll(dest, line) || WriteBoundary(dest, inner_, false)) failed = 83;
  }
  if (!failed) failed = writePart(&bodyPart, dest);
  for (size_t i = 0; i < parts_.size() && !failed; ++i) {
    MimePart* part = parts_[i].get();
    const bool inner = nested && part == htmlPart_;
    if (WriteBoundary(dest, inner ? inner_ : outer_, false)) failed = 83;
    if (!failed) failed = writePart(part, dest);
    if (!failed && inner && WriteBoundary(dest, inner_, true)) failed = 83;
  }
  // The closing boundary is written even after a failure; its own result counts only when nothing
  // failed before.
  int closing = WriteBoundary(dest, outer_, true);
  if (dest.Close() != 0 || body.Close() != 0) return 82;

  // Rebuilt in each multipart run, so encoding twice does not double the lines. An HTML part on
  // its own makes the outer multipart itself Alternative.
  globalHeaders_.ClearList();
  addGlobalHeader("MIME-Version: 1.0\r\n");
  const bool htmlOnly = htmlPart_ && parts_.size() == 1;
  addGlobalHeader(std::string("Content-Type: Multipart/") + (htmlOnly ? "Alternative" : "Mixed") +
                  ";\r\n\tboundary=\"" + outer_ + "\"\r\n");
  return failed ? failed : closing;
}
