// Engine utilities: strings and elapsed time.
#include "engine/util.h"

#include <cstring>

#include "engine/src/bytes16.h"
#include "engine/src/utf8.h"

// Stateless helpers for text and elapsed time: character counting, cutting, decoding and repair go
// through the engine's UTF-8 routines, while the byte scan, blank trimming and hash work on raw
// bytes.
std::unique_ptr<char[]> uDuplicateString(std::string_view text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// The limit is turned into a byte offset first, so the cut never splits a well-formed character; a
// shorter text is copied whole.
std::string uCopyChars(std::string_view text, size_t maxChars) {
  return std::string(text.substr(0, engine::utf8Offset(text, maxChars)));
}

char32_t uNextChar(std::string_view text, size_t& pos) { return engine::utf8Next(text, pos); }
void uAppendChar(std::string& out, char32_t c) { engine::utf8Append(out, c); }
size_t uCharCount(std::string_view text) { return engine::utf8Length(text); }
size_t uCharOffset(std::string_view text, size_t chars) { return engine::utf8Offset(text, chars); }
bool uIsUtf8(std::string_view text) { return engine::utf8Valid(text); }
std::string uRepairUtf8(std::string_view text) { return engine::utf8Repaired(text); }

// Appends the ascending offsets to `at` without clearing it, and returns whether the text is all
// ASCII. 70 bytes take one block of 64, then six single steps.
bool uFindBytesBelow(std::string_view text, uint8_t limit, std::vector<size_t>& at) {
  const char* data = text.data();
  const size_t size = text.size();
  engine::Bytes16 seen{};  // every byte passed, or'ed together
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const uint64_t below = engine::blockBits([&](size_t offset) {
      const engine::Bytes16 v = engine::load16(data + i + offset);
      seen |= v;
      return v < limit;
    });
    engine::eachBit(below, [&](size_t k) { at.push_back(i + k); });
  }
  // An or keeps each top bit, so one test here answers for all the blocks passed.
  bool ascii = engine::maskBits(seen >= 0x80) == 0;
  for (; i < size; ++i) {
    const auto c = static_cast<uint8_t>(data[i]);
    ascii = ascii && c < 0x80;
    if (c < limit) at.push_back(i);
  }
  return ascii;
}

// With nothing but blanks, npos makes the erase start at 0 and empties the text.
void uKillTrailingBlanks(std::string& text) {
  const size_t end = text.find_last_not_of(" \t");
  text.erase(end == std::string::npos ? 0 : end + 1);
}

void uKillBlanks(std::string& text) {
  uKillTrailingBlanks(text);
  text.erase(0, text.find_first_not_of(" \t"));
}

// 32-bit FNV-1a; the unsigned char keeps bytes above 0x7F from being sign-extended.
uint32_t uHash(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Hours are not wrapped into days: 3725 seconds give 1, 2 and 5.
void uGetElapsedTime(std::chrono::steady_clock::time_point start, int& hours, int& minutes, int& seconds) {
  const auto total = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  hours = static_cast<int>(total / 3600);
  minutes = static_cast<int>(total / 60 % 60);
  seconds = static_cast<int>(total % 60);
}
