// Rich text: cutting RTF bytes into tokens.
//
// Internal to the reader. Every read is bounded by the input; numbers are
// clamped to kMaxParam, so no input can overflow them.
#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace richtext {

struct RtfToken {
  enum class Kind {
    End,         // no input left
    GroupStart,  // "{"
    GroupEnd,    // "}"
    Word,        // a control word: letters, an optional number
    Symbol,      // a control symbol: "\" and one character that is not a letter
    Hex,         // "\'hh": one byte in the code page of the current font
    Text,        // a run of bytes without "\", "{", "}", CR and LF
  };
  Kind kind = Kind::End;
  QByteArrayView word;    // Word: its letters; Text: the run
  bool hasParam = false;  // Word: a number followed the letters
  int param = 0;          // Word: the number, clamped to +-kMaxParam
  char symbol = 0;        // Symbol: the character after the backslash
  uint8_t byte = 0;       // Hex: the byte
};

class RtfLexer {
 public:
  static constexpr int kMaxParam = 0x7FFFFFF;

  explicit RtfLexer(QByteArrayView input) : m_in(input) {}

  RtfToken next();
  // Passes over `count` raw bytes (the data of "\binN"), at most to the end.
  void skipBytes(int count);
  bool atEnd() const { return m_pos >= m_in.size(); }
  // The place of the next byte to read.
  qsizetype position() const { return m_pos; }

 private:
  QByteArrayView m_in;
  qsizetype m_pos = 0;
};

}  // namespace richtext
