// Engine index: reading the text of an RTF value.
#include "engine/src/index/rtf_text.h"

#include <cstdlib>
#include <vector>

#include "engine/codepages.h"
#include "engine/src/utf8.h"

namespace engine {

namespace {

// Destinations whose text is not part of the value's text.
bool skippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {"fonttbl", "colortbl", "stylesheet", "info",   "pict",
                                                 "object",  "header",   "footer",     "themedata", "listtable",
                                                 "listoverridetable", "generator", "rsidtbl", "latentstyles"};
  for (std::string_view s : kSkipped)
    if (word == s) return true;
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string rtfPlainText(std::string_view rtf) {
  if (rtf.substr(0, 5) != "{\\rtf") return std::string(rtf);
  struct Group {
    bool skip;
    int unicodeSkip;
  };
  std::vector<Group> groups{{false, 1}};
  std::string out;
  int pendingSkip = 0;  // fallback characters still to pass over after \uN
  char32_t highSurrogate = 0;  // the first half of a pair just written (as U+FFFD)
  size_t afterHigh = 0;        // the length of `out` after it
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    Group& g = groups.back();
    if (c == '{') {
      groups.push_back(g);
      ++i;
      continue;
    }
    if (c == '}') {
      if (groups.size() > 1) groups.pop_back();
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (pendingSkip > 0) --pendingSkip;
      else if (!g.skip) out += c;
      ++i;
      continue;
    }
    // A control symbol or a control word.
    if (i + 1 >= rtf.size()) break;
    const char next = rtf[i + 1];
    if (next == '\\' || next == '{' || next == '}') {
      if (pendingSkip > 0) --pendingSkip;
      else if (!g.skip) out += next;
      i += 2;
      continue;
    }
    if (next == '*') {  // an optional destination: its text is never shown
      g.skip = true;
      i += 2;
      continue;
    }
    if (next == '\'') {
      const int hi = i + 2 < rtf.size() ? hexValue(rtf[i + 2]) : -1;
      const int lo = i + 3 < rtf.size() ? hexValue(rtf[i + 3]) : -1;
      i += 4;
      if (hi < 0 || lo < 0) continue;
      if (pendingSkip > 0) --pendingSkip;
      else if (!g.skip) utf8Append(out, codePageDecode(CodePage::Windows1252, static_cast<uint8_t>(hi * 16 + lo)));
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(next))) {
      if (next == '~' && !g.skip) out += "\xC2\xA0";  // a no-break space
      i += 2;
      continue;
    }
    size_t j = i + 1;
    while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
    const std::string_view word = rtf.substr(i + 1, j - i - 1);
    bool hasNumber = false;
    long number = 0;
    if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) {
      size_t k = j + 1;
      while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k])) && k - j < 10) ++k;
      number = std::strtol(std::string(rtf.substr(j, k - j)).c_str(), nullptr, 10);
      hasNumber = true;
      j = k;
    }
    if (j < rtf.size() && rtf[j] == ' ') ++j;  // the delimiter belongs to the word
    i = j;
    pendingSkip = 0;
    if (skippedDestination(word)) g.skip = true;
    else if (word == "par" || word == "line" || word == "tab" || word == "sect" || word == "page") {
      if (!g.skip) out += ' ';
    } else if (word == "uc" && hasNumber) {
      g.unicodeSkip = static_cast<int>(number);
    } else if (word == "u" && hasNumber) {
      const auto unit = static_cast<char32_t>(number < 0 ? number + 65536 : number);
      if (!g.skip) {
        // A character beyond 0xFFFF comes as two "\uN", its surrogates.
        if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate && out.size() == afterHigh) {
          out.resize(out.size() - 3);  // the replacement character written for the first half
          utf8Append(out, 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
        } else {
          utf8Append(out, unit);
        }
        highSurrogate = unit >= 0xD800 && unit <= 0xDBFF ? unit : 0;
        afterHigh = out.size();
      }
      pendingSkip = g.unicodeSkip;
    }
  }
  return out;
}

}  // namespace engine
