/*
 * Turns mail bytes into text that survives transport, and Base64 back into bytes. The Base64
 * encoders and the B form of header words share one routine for a group of three bytes, so padding
 * is decided in one place. Header words are built in a member string whose pointer is handed out.
 * The quoted-printable writer streams in small pieces and carries its line state across them; it
 * neither opens nor rewinds its sources, so both must be open and positioned beforehand.
 */
#include "mail/coders.h"

#include <strings.h>

#include <cstring>

#include "mail/datasource.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs the bytes into a 24-bit number and cuts it into four 6-bit indexes; count must be at least
// 1, as in[0] is read unasked. A lone 'M' (0x4D) gives indexes 19 and 16, then two pads: "TQ==".
void encodeGroup(const unsigned char* in, size_t count, char* out) {
  unsigned v = static_cast<unsigned>(in[0]) << 16;
  if (count > 1) v |= static_cast<unsigned>(in[1]) << 8;
  if (count > 2) v |= in[2];
  out[0] = kAlphabet[(v >> 18) & 63];
  out[1] = kAlphabet[(v >> 12) & 63];
  out[2] = count > 1 ? kAlphabet[(v >> 6) & 63] : '=';
  out[3] = count > 2 ? kAlphabet[v & 63] : '=';
}

unsigned valueOf(char c) {
  // strchr also finds the terminating zero, so a c of 0 is kept out of the search; it would yield
  // index 64, which does not fit in six bits.
  const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
  return at ? static_cast<unsigned>(at - kAlphabet) : 63;
}

}  // namespace

int CBase64::EncodeBase64(const unsigned char* data, size_t length, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  size_t written = 0;
  for (size_t i = 0; i < length; i += 3) {
    // Four input bytes make two groups and need a size of 9; with 8 the call fails after the first
    // group. Empty input succeeds with an empty string.
    if (written + 4 + 1 > size) return 0;
    encodeGroup(data + i, std::min<size_t>(3, length - i), out + written);
    written += 4;
    out[written] = 0;
  }
  return 1;
}

int CBase64::DecodeBase64(const char* text, unsigned char* out, size_t* size) {
  if (!text || !out || !size) return 0;
  size_t room = *size, written = 0, length = std::strlen(text);
  for (size_t i = 0; i + 4 <= length; i += 4) {
    // A group asks for 4 free bytes though it yields at most 3, so decoding "TWFu" needs *size of
    // at least 4. On failure *size keeps the caller's value.
    if (room - written < 4) return 0;
    const char* g = text + i;
    unsigned v = valueOf(g[0]) << 18 | valueOf(g[1]) << 12 | (g[2] == '=' ? 0 : valueOf(g[2]) << 6) |
                 (g[3] == '=' ? 0 : valueOf(g[3]));
    size_t count = g[2] == '=' ? 1 : g[3] == '=' ? 2 : 3;
    out[written++] = static_cast<unsigned char>(v >> 16);
    if (count > 1) out[written++] = static_cast<unsigned char>(v >> 8);
    if (count > 2) out[written++] = static_cast<unsigned char>(v);
    if (count < 3) break;
  }
  *size = written;
  return 1;
}

std::string mailBase64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  char group[4];
  for (size_t i = 0; i < bytes.size(); i += 3) {
    encodeGroup(reinterpret_cast<const unsigned char*>(bytes.data()) + i, std::min<size_t>(3, bytes.size() - i), group);
    out.append(group, 4);
  }
  return out;
}

bool mailNeedsEncoding(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x7F || (c < 0x20 && c != '\t')) return true;
  return false;
}

const char* CUT_HeaderEncoding::EncodeHeaderText(const char* text, const char* charset, bool qForm) {
  encoded_.clear();
  if (!text || !*text || !charset || !*charset) {
    lastError_ = 106;
    return nullptr;
  }
  if (std::strpbrk(charset, "()<>,;:\"/[]?.=@")) {
    lastError_ = 149;
    return nullptr;
  }
  const size_t charsetLength = std::strlen(charset);
  if (charsetLength > 40) {
    lastError_ = 150;
    return nullptr;
  }
  lastError_ = 0;
  const bool utf8 = strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0;
  const std::string input(text);
  // Where a word may end: anywhere, or for UTF-8 only before a lead byte.
  auto boundaryAt = [&](size_t at) {
    return !utf8 || at >= input.size() || (static_cast<unsigned char>(input[at]) & 0xC0) != 0x80;
  };
  const std::string open = "=?" + std::string(charset) + (qForm ? "?Q?" : "?B?");
  if (!qForm) {
    // Keeps a word within the 75 characters RFC 2047 allows: for "utf-8", 44 bytes become 60
    // Base64 characters, and the opening and closing marks bring that to 72.
    const size_t chunk = charsetLength < 46 ? 49 - charsetLength : 3;
    size_t at = 0;
    while (at < input.size()) {
      // The end steps back to a lead byte but stays past `at`, so input made of continuation bytes
      // alone still moves the loop on.
      size_t end = std::min(input.size(), at + chunk);
      while (end > at + 1 && !boundaryAt(end)) --end;
      if (!encoded_.empty()) encoded_ += "\r\n ";
      encoded_ += open + mailBase64(input.substr(at, end - at)) + "?=";
      at = end;
    }
    return encoded_.c_str();
  }
  // Space, '=', '?' and '_' are absent and so go out as =XX; raw, they would break the word, or in
  // the case of '_' be read as a space.
  static const char kPlain[] = "#$%&()*+-./0123456789:<>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz`";
  const size_t wordLimit = 71 - charsetLength;
  size_t count = charsetLength + 5;
  encoded_ = open;
  for (size_t i = 0; i < input.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(input[i]);
    // count is the current word's length, opening included. With "utf-8" it starts at 10 and a new
    // word begins once it reaches 66, but only where a character starts.
    if (count >= wordLimit && boundaryAt(i)) {
      encoded_ += "?=\r\n " + open;
      count = charsetLength + 5;
    }
    if (c && std::strchr(kPlain, c)) {
      encoded_ += static_cast<char>(c);
      count += 1;
    } else {
      static const char hex[] = "0123456789ABCDEF";
      encoded_ += '=';
      encoded_ += hex[c >> 4];
      encoded_ += hex[c & 15];
      count += 3;
    }
  }
  encoded_ += "?=";
  return encoded_.c_str();
}

int mailWriteQuotedPrintable(CUT_DataSource& source, CUT_DataSource& dest) {
  static const char hex[] = "0123456789ABCDEF";
  char in[99];
  std::string out;
  size_t lineLength = 0;
  auto emit = [&](unsigned char c, bool escape) {
    // Checked before the byte is added: a line at 72 can still take an escape to 75, and the soft
    // break's '=' makes 76, the longest line quoted-printable permits.
    if (lineLength > 72) {
      out += "=\r\n";
      lineLength = 0;
    }
    if (!escape) {
      out += static_cast<char>(c);
      lineLength += 1;
    } else {
      out += '=';
      out += hex[c >> 4];
      out += hex[c & 15];
      lineLength += 3;
    }
  };
  // Blanks are held back until a later byte shows they do not end a line:
  // blanks before a line break or at the very end are escaped, as
  // transport may strip them there.
  std::string blanks;
  auto flushBlanks = [&](bool escape) {
    for (char b : blanks) emit(static_cast<unsigned char>(b), escape);
    blanks.clear();
  };
  // A line break of the text stays a line break (CR LF, or a bare LF), so
  // that a reader sees its lines; a CR not before LF is escaped. A CR is
  // held back until the next byte says which it is.
  bool pendingCr = false;
  auto lineBreak = [&]() {
    flushBlanks(true);
    out += "\r\n";
    lineLength = 0;
  };
  long got;
  while ((got = source.Read(in, sizeof in)) > 0) {
    out.clear();
    for (long i = 0; i < got; ++i) {
      const unsigned char c = static_cast<unsigned char>(in[i]);
      if (pendingCr) {
        pendingCr = false;
        if (c == '\n') {
          lineBreak();
          continue;
        }
        // The held CR was no line break, so blanks before it stay as they are. The current byte is
        // then handled as usual and may itself be a CR: "a\r\rb" becomes "a=0D=0Db".
        flushBlanks(false);
        emit('\r', true);
      }
      if (c == '\r') {
        pendingCr = true;
        continue;
      }
      if (c == '\n') {
        lineBreak();
        continue;
      }
      if (c == ' ' || c == '\t') {
        blanks += static_cast<char>(c);
        continue;
      }
      flushBlanks(false);
      emit(c, !((c >= '!' && c <= '<') || (c >= '>' && c <= '~')));
    }
    if (dest.Write(out.data(), out.size()) != static_cast<long>(out.size())) return 83;
  }
  out.clear();
  if (pendingCr) {
    flushBlanks(false);
    emit('\r', true);
  }
  flushBlanks(true);
  if (dest.Write(out.data(), out.size()) != static_cast<long>(out.size())) return 83;
  return 0;
}
