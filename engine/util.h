// Engine utilities: small string and time helpers the program calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A copy the caller owns (released with the array delete of unique_ptr).
std::unique_ptr<char[]> uDuplicateString(std::string_view text);

// At most `maxChars` characters of `text`, never cutting a character in two.
std::string uCopyChars(std::string_view text, size_t maxChars);

// UTF-8 text as the program walks it: the character at byte `pos`, with
// `pos` moved past it (a malformed byte reads as U+FFFD and is passed over
// alone, so a walk over any bytes ends); a character appended; the number
// of characters; the byte offset of character `chars` (the size when the
// text is shorter).
char32_t uNextChar(std::string_view text, size_t& pos);
void uAppendChar(std::string& out, char32_t c);
size_t uCharCount(std::string_view text);
size_t uCharOffset(std::string_view text, size_t chars);
// Whether the bytes are well-formed UTF-8 (what a write stores); plain
// ASCII is passed over 32 bytes at a time. uRepairUtf8: the text with each
// byte that is not part of a well-formed character shown as U+FFFD.
bool uIsUtf8(std::string_view text);
std::string uRepairUtf8(std::string_view text);
// Where each byte below `limit` (a control character, for 0x20) stands in
// `text`: its offset, ascending, added to `at`. Sixteen bytes of the text
// are compared at once, so a long text holding few of them is passed over
// quickly. Answers whether the text is plain ASCII (no byte above 0x7F),
// which the same pass sees.
bool uFindBytesBelow(std::string_view text, uint8_t limit, std::vector<size_t>& at);

// Removes blanks (spaces and tabs) from both ends / from the end.
void uKillBlanks(std::string& text);
void uKillTrailingBlanks(std::string& text);

// A 32-bit hash of a text (FNV-1a over its UTF-8 bytes); the same on every
// run and machine, so it may name windows and keys.
uint32_t uHash(std::string_view text);

// Hours, minutes and seconds since `start`.
void uGetElapsedTime(std::chrono::steady_clock::time_point start, int& hours, int& minutes, int& seconds);
