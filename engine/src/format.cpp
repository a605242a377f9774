// Engine strings: the printf-style formatter behind uFormat and the string
// loader. It reads the format text once, left to right, and takes arguments
// from the list by position; it never trusts a sequence to say what type an
// argument has.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "engine/format.h"
#include "engine/src/utf8.h"

namespace {

// Upper limit for a width or precision, written in digits or passed through '*'. It bounds the
// padding one sequence can add and keeps the digit-by-digit sums in uFormatArgs far from int
// overflow.
constexpr int kMaxWidth = 4096;

// A function-local static is built on first use, so this works even from another file's static
// initializer. Hold the lock around every use of appName(), which hands out a bare reference.
std::mutex& appInfoMutex() {
  static std::mutex m;
  return m;
}
std::string& appName() {
  static std::string name = "Quillon";
  return name;
}

// One parsed conversion: "%-08.3lx" gives flags "-0", width 8, precision 3,
// length "l" and conversion 'x'.
struct Conversion {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  // Negative means no precision was given, which differs from 0: formatReal then uses 6 digits and
  // formatText cuts nothing. A negative '*' precision lands here unchanged and so counts as
  // absent.
  int precision = -1;
  int lengthBits = 0;  // 8 for hh, 16 for h; 0 for any other length
  char conv = 0;
};

// Keeps `v` within the width in bits of the type it came from, as C's
// integer conversions do.
uint64_t truncateBits(uint64_t v, int bits) {
  // A shift by 64 is undefined, so full width returns early. For v = 300 and bits = 8 the mask is
  // 255 and the result 44.
  return bits >= 64 ? v : v & ((uint64_t{1} << bits) - 1);
}

// Cuts the value to the smaller of the argument's own width and the length modifier's, then
// extends the sign. For 200 under hh, bits is 8 and bit 7 is set, so the upper bits are filled and
// the result is -56. Text and missing arguments give 0.
int64_t asSigned(const FmtArg& a, int lengthBits) {
  int64_t v = 0;
  int bits = a.bits();
  switch (a.kind()) {
    case FmtArg::Kind::Int: v = a.intValue(); break;
    case FmtArg::Kind::UInt: v = static_cast<int64_t>(a.uintValue()); break;
    case FmtArg::Kind::Real: {
      double d = a.realValue();
      // NaN has to leave here, because clamp would let it through and casting it to an integer is
      // undefined.
      if (!(d == d)) return 0;
      // The cast is also undefined outside int64_t's range; 9.2e18 lies just below 2^63.
      d = std::clamp(d, -9.2e18, 9.2e18);
      v = static_cast<int64_t>(d);
      bits = 64;
      break;
    }
    default: return 0;
  }
  if (lengthBits) bits = std::min(bits, lengthBits);
  if (bits < 64) {
    uint64_t u = truncateBits(static_cast<uint64_t>(v), bits);
    const uint64_t sign = uint64_t{1} << (bits - 1);
    v = (u & sign) ? static_cast<int64_t>(u | ~((uint64_t{1} << bits) - 1)) : static_cast<int64_t>(u);
  }
  return v;
}

uint64_t asUnsigned(const FmtArg& a, int lengthBits) {
  int bits = a.bits();
  uint64_t v = 0;
  switch (a.kind()) {
    case FmtArg::Kind::Int: v = static_cast<uint64_t>(a.intValue()); break;
    case FmtArg::Kind::UInt: v = a.uintValue(); break;
    // Going through asSigned avoids an undefined cast for negative reals: -1.0 becomes -1 and then
    // wraps to 2^64 - 1.
    case FmtArg::Kind::Real: v = static_cast<uint64_t>(asSigned(a, 0)); bits = 64; break;
    default: return 0;
  }
  if (lengthBits) bits = std::min(bits, lengthBits);
  return truncateBits(v, bits);
}

double asReal(const FmtArg& a) {
  switch (a.kind()) {
    case FmtArg::Kind::Real: return a.realValue();
    case FmtArg::Kind::Int: return static_cast<double>(a.intValue());
    case FmtArg::Kind::UInt: return static_cast<double>(a.uintValue());
    default: return 0;
  }
}

// Pads `body` (whose sign or 0x prefix is `prefixLen` bytes long) to the
// conversion's width, counting characters.
void pad(std::string& out, std::string body, const Conversion& sp, size_t prefixLen, bool numeric) {
  // Width counts characters while prefixLen is a byte offset. Left alignment wins over zero
  // padding, and zeros go in after the prefix, so -5 at width 4 becomes -005. A body that already
  // fills the width is left whole.
  const size_t len = engine::utf8Length(body);
  if (sp.width > 0 && len < static_cast<size_t>(sp.width)) {
    const size_t fill = sp.width - len;
    if (sp.left) {
      body.append(fill, ' ');
    } else if (sp.zero && numeric) {
      body.insert(prefixLen, fill, '0');
    } else {
      body.insert(0, fill, ' ');
    }
  }
  out += body;
}

void formatInteger(std::string& out, const FmtArg& a, const Conversion& sp) {
  std::string digits;
  std::string prefix;
  char buf[72];
  if (sp.conv == 'd' || sp.conv == 'i') {
    const int64_t v = asSigned(a, sp.lengthBits);
    // Negating in unsigned arithmetic gives the right magnitude even for INT64_MIN, whose negation
    // does not fit in int64_t.
    const uint64_t mag = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    auto r = std::to_chars(buf, buf + sizeof buf, mag);
    digits.assign(buf, r.ptr);
    if (v < 0) prefix = "-";
    else if (sp.plus) prefix = "+";
    else if (sp.space) prefix = " ";
  } else {
    const uint64_t v = asUnsigned(a, sp.lengthBits);
    const int base = (sp.conv == 'o') ? 8 : (sp.conv == 'u' ? 10 : 16);
    auto r = std::to_chars(buf, buf + sizeof buf, v, base);
    digits.assign(buf, r.ptr);
    if (sp.conv == 'X') std::transform(digits.begin(), digits.end(), digits.begin(), ::toupper);
    if (sp.alt && v != 0 && base == 16) prefix = sp.conv == 'X' ? "0X" : "0x";
    if (sp.alt && base == 8 && digits[0] != '0') prefix = "0";
  }
  // For integers the precision is the least number of digits, sign not counted: 7 with .3 gives
  // 007, and 0 with .0 gives no digits.
  if (sp.precision >= 0) {
    if (sp.precision == 0 && digits == "0") digits.clear();
    if (digits.size() < static_cast<size_t>(sp.precision)) digits.insert(0, sp.precision - digits.size(), '0');
  }
  // A precision turns zero padding off, as in C.
  Conversion s = sp;
  if (sp.precision >= 0) s.zero = false;
  pad(out, prefix + digits, s, prefix.size(), true);
}

void formatReal(std::string& out, double v, const Conversion& sp) {
  if (!std::isfinite(v)) {
    Conversion s = sp;
    s.zero = false;
    pad(out, std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf"), s, 0, false);
    return;
  }
  // The cap keeps the result inside buf: the largest double has 309 digits before the point, and
  // the point with 60 decimals brings that to 370 of 400 bytes.
  const int precision = std::min(sp.precision < 0 ? 6 : sp.precision, 60);
  std::chars_format fmt = std::chars_format::fixed;
  const char lower = static_cast<char>(::tolower(sp.conv));
  if (lower == 'e') fmt = std::chars_format::scientific;
  if (lower == 'g') fmt = std::chars_format::general;
  char buf[400];
  const double mag = v < 0 ? -v : v;
  auto r = std::to_chars(buf, buf + sizeof buf, mag, fmt, lower == 'g' && precision == 0 ? 1 : precision);
  std::string digits = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
  if (sp.alt && precision == 0 && lower == 'f') digits += '.';
  if (sp.conv == 'E' || sp.conv == 'G') std::transform(digits.begin(), digits.end(), digits.begin(), ::toupper);
  std::string prefix = std::signbit(v) ? "-" : (sp.plus ? "+" : (sp.space ? " " : ""));
  pad(out, prefix + digits, sp, prefix.size(), true);
}

void formatText(std::string& out, std::string_view text, const Conversion& sp) {
  // For text the precision is a maximum in characters; utf8Offset turns it into the byte position
  // where substr cuts.
  std::string body(sp.precision >= 0 ? text.substr(0, engine::utf8Offset(text, sp.precision)) : text);
  Conversion s = sp;
  s.zero = false;
  pad(out, std::move(body), s, 0, false);
}

// The argument's kind decides how it is read, and the letter only how it looks: text under a
// numeric letter prints as text, a number under s as a number. A missing argument prints nothing,
// not even padding, except under c, which still pads to the width.
void formatArg(std::string& out, const FmtArg& a, const Conversion& sp) {
  switch (sp.conv) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
      if (a.kind() == FmtArg::Kind::Text) formatText(out, a.text(), sp);
      else if (a.kind() != FmtArg::Kind::None) formatInteger(out, a, sp);
      return;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
      if (a.kind() == FmtArg::Kind::Text) formatText(out, a.text(), sp);
      else if (a.kind() != FmtArg::Kind::None) formatReal(out, asReal(a), sp);
      return;
    case 'c': {
      std::string ch;
      if (a.kind() == FmtArg::Kind::Text) {
        ch = a.text().substr(0, engine::utf8Offset(a.text(), 1));
      } else if (a.kind() != FmtArg::Kind::None) {
        // Read unsigned at the argument's own width, so an 8-bit -23 becomes 0xE9 and not a huge
        // number. Code point 0 adds no character, and values past 0x10FFFF become U+FFFD.
        const uint64_t cp = asUnsigned(a, 0);
        if (cp != 0) engine::utf8Append(ch, cp <= 0x10FFFF ? static_cast<char32_t>(cp) : 0xFFFD);
      }
      Conversion s = sp;
      s.precision = -1;
      formatText(out, ch, s);
      return;
    }
    case 's':
      switch (a.kind()) {
        case FmtArg::Kind::Text: formatText(out, a.text(), sp); return;
        case FmtArg::Kind::Int: case FmtArg::Kind::UInt: {
          Conversion s = sp;
          s.conv = a.kind() == FmtArg::Kind::Int ? 'd' : 'u';
          // Under s a precision means a text length; left in place, it would become a minimum
          // digit count here.
          s.precision = -1;
          formatInteger(out, a, s);
          return;
        }
        case FmtArg::Kind::Real: {
          Conversion s = sp;
          s.conv = 'g';
          formatReal(out, a.realValue(), s);
          return;
        }
        default: return;
      }
    default: return;
  }
}

}  // namespace

void appSetAppInfo(std::string_view programName) {
  std::lock_guard lock(appInfoMutex());
  appName() = programName;
}

std::string appProgramName() {
  std::lock_guard lock(appInfoMutex());
  return appName();
}

std::string uFormatArgs(std::string_view f, std::span<const FmtArg> args) {
  std::string out;
  out.reserve(f.size() + 16);
  size_t next = 0;  // index of the next argument to take
  const FmtArg none;
  // Once the list is used up this yields the empty argument, so a format with more sequences than
  // arguments never reads beyond args.
  auto take = [&]() -> const FmtArg& { return next < args.size() ? args[next++] : (++next, none); };
  auto takeInt = [&]() {
    const FmtArg& a = take();
    return static_cast<int>(std::clamp<int64_t>(asSigned(a, 0), -kMaxWidth, kMaxWidth));
  };

  size_t i = 0;
  while (i < f.size()) {
    const size_t pct = f.find('%', i);
    if (pct == std::string_view::npos) {
      out.append(f.substr(i));
      break;
    }
    out.append(f.substr(i, pct - i));
    size_t j = pct + 1;
    if (j >= f.size()) {  // a lone '%' at the end stands as it is
      out += '%';
      break;
    }
    if (f[j] == '%') {
      out += '%';
      i = j + 1;
      continue;
    }
    // The parts come in C's order: flags, width, precision, length, letter. j never passes
    // f.size(), which the f.substr(j, ...) calls below need, since substr throws for a position
    // beyond the end.
    Conversion sp;
    for (; j < f.size(); ++j) {
      const char c = f[j];
      if (c == '-') sp.left = true;
      else if (c == '+') sp.plus = true;
      else if (c == ' ') sp.space = true;
      else if (c == '#') sp.alt = true;
      else if (c == '0') sp.zero = true;
      else break;
    }
    if (j < f.size() && f[j] == '*') {
      sp.width = takeInt();
      // A negative '*' width asks for left alignment, as in C: -8 acts like the flag '-' with
      // width 8. takeInt's clamp keeps the negation in range.
      if (sp.width < 0) sp.left = true, sp.width = -sp.width;
      ++j;
    } else {
      while (j < f.size() && f[j] >= '0' && f[j] <= '9') sp.width = std::min(sp.width * 10 + (f[j++] - '0'), kMaxWidth);
    }
    if (j < f.size() && f[j] == '.') {
      ++j;
      sp.precision = 0;
      if (j < f.size() && f[j] == '*') {
        sp.precision = takeInt();
        ++j;
      } else {
        while (j < f.size() && f[j] >= '0' && f[j] <= '9')
          sp.precision = std::min(sp.precision * 10 + (f[j++] - '0'), kMaxWidth);
      }
    }
    // Length modifiers: only hh and h change a value (they cut it to 8 or
    // 16 bits); l, ll, L, q, j, z, t and the I64/I32/I forms are accepted
    // and ignored because every argument knows its own width.
    if (f.substr(j, 2) == "hh") sp.lengthBits = 8, j += 2;
    else if (j < f.size() && f[j] == 'h') sp.lengthBits = 16, ++j;
    else if (f.substr(j, 3) == "I64" || f.substr(j, 3) == "I32") j += 3;
    else if (f.substr(j, 2) == "ll") j += 2;
    else if (j < f.size() && std::string_view("lLqjztI").find(f[j]) != std::string_view::npos) ++j;
    if (j >= f.size()) {  // an unfinished sequence stands as it is
      out.append(f.substr(pct));
      break;
    }
    sp.conv = f[j];
    i = j + 1;
    switch (sp.conv) {
      // Takes no argument, so the sequences after it keep their places in the list.
      case 'p': out += appProgramName(); break;
      // Uses up its argument to keep later ones in step, but writes nothing through it.
      case 'n': take(); break;
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c': case 's':
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
        formatArg(out, take(), sp);
        break;
      default:  // not a conversion: keep the text
        out.append(f.substr(pct, i - pct));
    }
  }
  return out;
}
