// Engine strings: type-safe printf-style formatting.
//
// Message texts in the string table carry printf-style sequences ("%s",
// "%d", "%#x", "%5u", "%-20s"...). The engine fills them from a list of
// FmtArg values that remember what they were made from, so a text whose
// sequences do not match its arguments can never read a wrong type or run
// off the end of the list: a missing argument formats as nothing, a number
// given to "%s" is written in decimal, a text given to "%d" is written as it
// is, and surplus arguments are ignored. "%n" writes nothing. "%p" stands for
// the program's name (appSetAppInfo).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// One argument of a formatted message: nothing, a signed or unsigned integer
// (with the width in bits of the type it came from, so "%x" of an int -1 is
// "ffffffff" as in C), a real number, or a text. Copying is cheap except for
// texts, which are copied.
class FmtArg {
 public:
  enum class Kind : uint8_t { None, Int, UInt, Real, Text };

  FmtArg() = default;
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  FmtArg(T v) : bits_(sizeof(T) * 8) {  // NOLINT: implicit on purpose
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Int;
      i_ = v;
    } else {
      kind_ = Kind::UInt;
      u_ = v;
    }
  }
  FmtArg(bool v) : kind_(Kind::Int), bits_(32), i_(v ? 1 : 0) {}
  FmtArg(double v) : kind_(Kind::Real), d_(v) {}
  FmtArg(float v) : kind_(Kind::Real), d_(v) {}
  // A null C string is an empty text, not a crash.
  FmtArg(const char* s) : kind_(Kind::Text), s_(s ? s : "") {}
  FmtArg(char* s) : FmtArg(static_cast<const char*>(s)) {}
  FmtArg(std::string_view s) : kind_(Kind::Text), s_(s) {}
  FmtArg(const std::string& s) : kind_(Kind::Text), s_(s) {}
  // Pointers other than C strings have no meaning in a message.
  template <class T>
  FmtArg(T*) = delete;

  Kind kind() const { return kind_; }
  uint8_t bits() const { return bits_; }
  int64_t intValue() const { return i_; }
  uint64_t uintValue() const { return u_; }
  double realValue() const { return d_; }
  const std::string& text() const { return s_; }

 private:
  Kind kind_ = Kind::None;
  uint8_t bits_ = 64;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double d_ = 0;
  std::string s_;
};

// Formats `format` with `args` (see the top of this file). Widths and
// precisions of texts count characters, not UTF-8 bytes; a width is capped
// at 4096 so no argument can make the result huge.
std::string uFormatArgs(std::string_view format, std::span<const FmtArg> args);

template <class... A>
std::string uFormat(std::string_view format, const A&... args) {
  const FmtArg list[] = {FmtArg(), FmtArg(args)...};
  return uFormatArgs(format, std::span<const FmtArg>(list + 1, sizeof...(A)));
}

// The program's name, put in place of "%p" in every message text. Set once
// at start-up (values are the program's choice); "Quillon" until then.
void appSetAppInfo(std::string_view programName);
std::string appProgramName();
