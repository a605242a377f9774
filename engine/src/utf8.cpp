// Engine internals: UTF-8 decoding and encoding.
#include "engine/src/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/src/bytes16.h"

namespace engine {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether the eight bytes at `pos` are all ASCII: long texts are mostly so,
// and are passed over a word at a time.
bool asciiWord(std::string_view s, size_t pos) {
  if (pos + 8 > s.size()) return false;
  uint64_t word;
  std::memcpy(&word, s.data() + pos, 8);
  return (word & 0x8080808080808080ULL) == 0;
}
}  // namespace

char32_t utf8Next(std::string_view s, size_t& pos) {
  const auto c0 = static_cast<unsigned char>(s[pos]);
  if (c0 < 0x80) {
    ++pos;
    return c0;
  }
  size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((c0 & 0xE0) == 0xC0) {
    len = 2, cp = c0 & 0x1F, min = 0x80;
  } else if ((c0 & 0xF0) == 0xE0) {
    len = 3, cp = c0 & 0x0F, min = 0x800;
  } else if ((c0 & 0xF8) == 0xF0) {
    len = 4, cp = c0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + len > s.size()) {
    ++pos;
    return kReplacement;
  }
  for (size_t i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if (!isContinuation(c)) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += len;
  return cp;
}

void utf8Append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t utf8Length(std::string_view s) {
  size_t n = 0;
  for (size_t pos = 0; pos < s.size(); ++n) {
    if (asciiWord(s, pos)) {
      pos += 8;
      n += 7;
      continue;
    }
    utf8Next(s, pos);
  }
  return n;
}

size_t utf8Offset(std::string_view s, size_t chars) {
  size_t pos = 0;
  for (size_t n = 0; n < chars && pos < s.size(); ++n) {
    if (n + 8 <= chars && asciiWord(s, pos)) {
      pos += 8;
      n += 7;
      continue;
    }
    if (static_cast<unsigned char>(s[pos]) < 0x80)
      ++pos;
    else
      utf8Next(s, pos);
  }
  return pos;
}

bool utf8Valid(std::string_view s) {
  const char* data = s.data();
  const size_t size = s.size();
  for (size_t pos = 0; pos < size;) {
    // Runs of ASCII, 32 bytes at a time, then 8; in a block of 32 that
    // holds a byte beyond ASCII, the first such byte is gone to from the
    // block's top bits, not stepped to: a text beyond ASCII has such a
    // byte every few words.
    if (pos + 32 <= size) {
      const uint32_t high = maskBits(std::bit_cast<Mask16>(load16(data + pos)) < 0) |
                            maskBits(std::bit_cast<Mask16>(load16(data + pos + 16)) < 0) << 16;
      if (high == 0) {
        pos += 32;
        continue;
      }
      pos += static_cast<size_t>(std::countr_zero(high));
    } else if (asciiWord(s, pos)) {
      pos += 8;
      continue;
    }
    const auto c0 = static_cast<unsigned char>(data[pos]);
    if (c0 < 0x80) {
      ++pos;
      continue;
    }
    // Two and three bytes that are well formed (most text beyond ASCII)
    // are taken here; anything else is decoded as a reader decodes it.
    if (c0 >= 0xC2 && c0 <= 0xDF && pos + 1 < size && isContinuation(static_cast<unsigned char>(data[pos + 1]))) {
      pos += 2;
      continue;
    }
    if ((c0 & 0xF0) == 0xE0 && pos + 2 < size) {
      const auto c1 = static_cast<unsigned char>(data[pos + 1]), c2 = static_cast<unsigned char>(data[pos + 2]);
      const char32_t cp = static_cast<char32_t>((c0 & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F));
      if (isContinuation(c1) && isContinuation(c2) && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        pos += 3;
        continue;
      }
    }
    const size_t start = pos;
    if (utf8Next(s, pos) == kReplacement) {
      // U+FFFD itself is valid when it was really written as EF BF BD.
      if (pos - start != 3) return false;
    }
  }
  return true;
}

std::string utf8Repaired(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  for (size_t pos = 0; pos < s.size();) {
    const size_t start = pos;
    const char32_t c = utf8Next(s, pos);
    if (c == kReplacement && pos - start != 3) utf8Append(out, kReplacement);
    else out.append(s.substr(start, pos - start));
  }
  return out;
}

}  // namespace engine
