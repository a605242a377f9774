// Engine files: text files with their encodings.
//
// Engine text is UTF-8; a text file may be UTF-8, UTF-16 (little-endian) or
// one of the 8-bit code pages (Windows-1252 "ANSI", code page 437 "OEM").
// Text is converted where it is written or read; a character an 8-bit code
// page lacks is written as '?'. Line ends are the caller's: the writers add
// CR LF where they want one, and the readers accept CR LF, LF and CR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors.h"

struct tagTFILE;

struct TextFileEncodingOption {
  enum EncOption : uint8_t {
    eDefault = 1,  // the user's preference of the engine options (UTF-8 when unset)
    eANSI = 2,     // Windows-1252
    eUTF8 = 3,
    eUTF16 = 4,    // UTF-16, little-endian
    eOEM = 5,      // code page 437
  };
};

// Byte-order-mark options of txtfInitOutput.
enum : uint8_t {
  TXTBOM_NONE = 0,        // no byte-order mark
  TXTBOM_UNICODE = 1,     // a mark for UTF-8 and UTF-16
  TXTBOM_UTF16_ONLY = 2,  // a mark for UTF-16 only
};

// Prepares a file opened for writing: the encoding to write and whether a
// byte-order mark starts the file (written at once).
STATUS txtfInitOutput(tagTFILE* file, int encoding, int bomOption);
// Writes text; no line end is added.
STATUS txtfPutS(std::string_view text, tagTFILE* file);
// Writes text and CR LF. A `length` of -1 writes the whole text, else at
// most that many characters of it.
STATUS txtfWriteLine(tagTFILE* file, std::string_view text, int length = -1);
// Writes text as it is (the same conversion as txtfPutS).
STATUS txtfWriteBuffer(tagTFILE* file, std::string_view text);
// The encoding text is written in (TextFileEncodingOption): the one
// txtfInitOutput chose, eUTF8 before it ran.
int txtfGetOutputEncoding(const tagTFILE* file);

// Prepares a file opened for reading: a byte-order mark names the encoding
// (and is passed over); without one, the engine options' input encoding
// applies. In UTF-8 input a byte that is not part of a valid sequence is read
// as Windows-1252, so 8-bit files read sensibly too.
STATUS txtfInitInput(tagTFILE* file);
// Options of txtfReadS.
enum : int {
  TXTREAD_KEEP_REST = 0,     // a line longer than the maximum: the rest is read next
  TXTREAD_DISCARD_REST = 2,  // a line longer than the maximum: the rest is passed over
};
// Reads one line without its end, at most `maxChars` characters (0: no
// limit). Answers 0 for a whole line, 1 when the physical line goes on past
// the maximum, -1 when nothing was read (end of file or a read error, which
// is then pending).
int txtfReadS(std::string& out, size_t maxChars, tagTFILE* file, int option = TXTREAD_KEEP_REST);
// True when no text is left to read.
bool txtfEOF(tagTFILE* file);
// Appends the rest of the file to `out`.
STATUS txtfReadWholeFile(tagTFILE* file, std::string& out);
// Appends about `maxChars` more bytes of text (at least one, unless the
// file is at its end) to `out`, line ends as they stand; how many were
// appended, 0 at the end of the file or on a read error (then pending).
size_t txtfReadChunk(tagTFILE* file, std::string& out, size_t maxChars);

// Name of an encoding option ("ANSI", "UTF-8", "UTF-16", "OEM"); "" for others.
const char* txtfGetTextEncodingOptionName(int option);
