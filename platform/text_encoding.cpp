// UTF-8 checks, Windows-1252 conversion and case folding for names.
#include "platform/text_encoding.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace platform {

// Checks, converts and folds text one character at a time. Reading UTF-8 rests on ICU's U8_NEXT,
// which advances the index and gives a negative code point for an ill-formed sequence: isValidUtf8
// stops there, while foldCase copies those bytes and goes on. Converted and folded characters are
// written by appendUtf8.
bool isValidUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  int32_t length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals
// Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The macro checks neither the code point nor the space, so c must be a valid code point; the
// buffer fits the longest sequence.
void appendUtf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buffer), length, c);
  out.append(buffer, static_cast<size_t>(length));
}

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    auto b = static_cast<uint8_t>(ch);
    // Byte 0x80 takes slot 0 of the table, 0x20AC, and grows to three bytes; 0xE9 lies past the
    // table and becomes code point 0xE9, two bytes.
    if (b < 0x80)
      out.push_back(ch);
    else
      appendUtf8(out, b < 0xA0 ? kHighControls[b - 0x80] : b);
  }
  return out;
}

std::string foldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0)
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    else
      appendUtf8(out, u_foldCase(c, U_FOLD_CASE_DEFAULT));
  }
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return foldCase(a) == foldCase(b);
}

// The result points into the caller's text and must not outlive it.
std::string_view trimBlanks(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace platform
