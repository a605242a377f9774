// Text for web pages.
#include "forms/html_text.h"

#include <algorithm>
#include <cstdio>

#include "engine/util.h"

int rptHtmlCharEntity(char32_t c, std::string& out, bool lineBreaks) {
  switch (c) {
    case 8:
      out += ' ';
      return 1;
    case 10:
    case 13:
    case 31:
      out += lineBreaks ? "<br />\r\n" : " ";
      return 1;
    case '"':
      out += "&quot;";
      return 1;
    case '&':
      out += "&amp;";
      return 1;
    case '<':
      out += "&lt;";
      return 1;
    case '>':
      out += "&gt;";
      return 1;
    case 0xA0:
      out += "&nbsp;";
      return 1;
    default:
      return 0;
  }
}

std::string rptHtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const char32_t c = uNextChar(text, pos);
    if (!rptHtmlCharEntity(c, out, false)) out.append(text.substr(start, pos - start));
  }
  return out;
}

std::string rptUrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '_' || b == '.' || b == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

std::string rptUrlEncode(std::string_view text, bool plusForBlank) {
  // Only ASCII characters are encoded, so the bytes of UTF-8 characters
  // can be copied one by one.
  static constexpr std::string_view kEncoded = "\"#%&'+/:;<=>?@\\";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == 8 || c == 10 || c == 13 || c == 31) {
      out += ' ';
    } else if (kEncoded.find(c) != std::string_view::npos) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += hex;
    } else {
      out += c;
    }
  }
  if (plusForBlank) std::replace(out.begin(), out.end(), ' ', '+');
  return out;
}

std::string rptEncodeUrlSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == ' ') out += "%20";
    else if (c == '"') out += "%22";
    else out += c;
  }
  return out;
}
