// HTML output: the text functions (escaping, URL encoding, file addresses
// and the link writers).
#include "forms/html_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/textfile.h"
#include "engine/util.h"
#include "forms/format_sequences.h"
#include "platform/richtext/link_address.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Only a null pointer selects the fallback; an empty text is kept, and the link then shows
// nothing. The result is a view, so the string or fallback behind it must outlive its use.
std::string_view OrText(const std::string* text, std::string_view fallback) {
  return text ? std::string_view(*text) : fallback;
}

// An address for an attribute value: the escaping turns & into &amp;,
// which browsers read back as &.
std::string Attribute(std::string_view address) { return rptHtmlEscape(address); }

// The parts of a path: "E:", "\Docs\", "a.pdf".
struct PathParts {
  std::string drive;
  // Ends with its separator, so drive, dir and name joined give the path back; empty for a bare
  // name.
  std::string dir;
  std::string name;  // name and extension
};

// Takes the drive off first, then cuts after the last slash of either kind. "\\srv\share\a.pdf"
// gives no drive, dir "\\srv\share\" and name "a.pdf"; a path ending in a slash has an empty name.
PathParts SplitPath(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    parts.dir = std::string(path.substr(0, slash + 1));
    path.remove_prefix(slash + 1);
  }
  parts.name = std::string(path);
  return parts;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// One line of a link value as an address: sequences out, a leading quote
// dropped and the line cut at the next, trailing blanks removed.
std::string CleanLinkLine(std::string line) {
  // Sequences go first, because one in front of the value would hide the leading quote from the
  // next test.
  frmStripSequences(line);
  if (!line.empty() && line.front() == '"') {
    line.erase(0, 1);
    const size_t quote = line.find('"');
    // "a.pdf" in quotes with more text after it becomes a.pdf; without a second quote only the
    // first one is dropped.
    if (quote != std::string::npos) line.resize(quote);
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
  return line;
}

}  // namespace

// A null file or an empty text writes nothing and still answers 0. The other writers here end in
// this call, so they can build their text without looking at the file.
int rptWriteString(tagTFILE* file, std::string_view text) {
  if (file && !text.empty()) txtfWriteBuffer(file, text);
  return 0;
}

// The count alone sets the length: the bytes need no closing NUL, and a NUL among them is passed
// on.
int rptWriteBuffer(tagTFILE* file, const char* bytes, size_t count) {
  return rptWriteString(file, std::string_view(bytes, count));
}

int rptWriteChar(tagTFILE* file, char c) { return rptWriteString(file, std::string_view(&c, 1)); }

// The answer, not a change in `out`, tells the caller what to do: a control character that is left
// out also answers 1, with nothing appended.
int rptHtmlCharEntity(char32_t c, std::string& out, bool lineBreaks) {
  switch (c) {
    case 8:
      out += ' ';
      return 1;
    // Each character is replaced by itself, so CR LF passed as two characters gives two blanks or
    // two breaks.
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
      // Other control characters are not allowed in a page (NUL least of
      // all): left out.
      if ((c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0)) return 1;
      return 0;
  }
}

// Works on decoded characters, since U+00A0 is two bytes (C2 A0) in UTF-8 and could not be matched
// byte by byte.
std::string rptHtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    // uNextChar moves `pos` past the character, so start to pos are its original bytes, copied
    // when no replacement applies. In "a<é" the last character has start 2 and pos 4.
    const size_t start = pos;
    const char32_t c = uNextChar(text, pos);
    if (!rptHtmlCharEntity(c, out, false)) out.append(text.substr(start, pos - start));
  }
  return out;
}

// Goes byte by byte: the characters replaced are ASCII, and the bytes of longer characters are all
// 0x80 or above, so they reach the default case and are copied. Unlike rptHtmlEscape it leaves
// U+00A0 as it is.
int rptWriteHtmlText(tagTFILE* file, std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A C1 control character (C2 80 to C2 9F) has no place in a page either.
    if (c == '\xC2' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      // Steps onto the second byte; the loop's own step then passes it, so both bytes are dropped.
      ++i;
      continue;
    }
    switch (c) {
      case 8:
      case 31:
        out += ' ';
        break;
      case 10:
      case 13:
        out += keepLineBreaks ? c : ' ';
        break;
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        // Other control characters are not allowed in a page: left out.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) break;
        out += c;
    }
  }
  return rptWriteString(file, out);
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
      // Room for "%", two digits and the closing NUL; the characters in kEncoded are ASCII, so two
      // digits are enough.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += hex;
    } else {
      out += c;
    }
  }
  // Has to follow the encoding: the text's own plus signs are already %2B by now, so a '+' in the
  // result stands for a blank. "a+b c" becomes "a%2Bb+c".
  if (plusForBlank) std::replace(out.begin(), out.end(), ' ', '+');
  return out;
}

// A percent sign is kept, so an address that is already encoded is not encoded twice: "a%20b c"
// becomes "a%20b%20c".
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

std::string rptMakeFileUrl(const CDBHeader* header, std::string_view path) {
  if (path.size() > kMaxFileUrlPath) {
    // path[cut] is the first byte to be dropped. While it is a continuation byte the cut moves
    // back: a two-byte character at 519 and 520 moves it to 519, and the whole character goes.
    size_t cut = kMaxFileUrlPath;  // not inside a character
    while (cut > 0 && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80) --cut;
    path = path.substr(0, cut);
  }
  // A network path names its own server, so nothing is filled in from the textbase's folder.
  const bool network = path.size() > 2 && path[0] == '\\' && path[1] == '\\';
  PathParts parts = SplitPath(path);
  if (!network && header && !header->folder.empty()) {
    // What the path lacks comes from the textbase's folder: a bare name or
    // a relative folder lies in it, a rooted folder takes only its drive.
    const bool hadDrive = !parts.drive.empty();
    // The added slash makes SplitPath count the folder's last part as a directory: "E:/Docs" alone
    // would split into dir "/" and name "Docs".
    const PathParts folder = SplitPath(header->folder + (IsSeparator(header->folder.back()) ? "" : "/"));
    // This fills the drive in, which is why hadDrive was taken before. With the folder "E:\Docs",
    // "sub\a.pdf" gets "E:" and "\Docs\sub\", while "\sub\a.pdf" gets "E:" and keeps "\sub\".
    if (parts.drive.empty()) parts.drive = folder.drive;
    if (parts.dir.empty()) parts.dir = folder.dir;
    else if (!hadDrive && !IsSeparator(parts.dir.front())) parts.dir = folder.dir + parts.dir;
  }
  // The name holds no separators after the split, so turning those of the folder is enough. The
  // test for a leading '/' below relies on it.
  std::replace(parts.dir.begin(), parts.dir.end(), '\\', '/');
  if (network || parts.drive.empty()) {
    // "file://" and a rooted folder: three slashes for a POSIX path, five
    // for a network one.
    std::string url = network ? "file:///" : "file://";
    if (!network && (parts.dir.empty() || parts.dir.front() != '/')) url += '/';
    return url + parts.dir + parts.name;
  }
  return "file:///" + parts.drive.substr(0, 1) + "|" + parts.dir + parts.name;
}

// Without a text the link shows the path as passed in, not the completed or shortened form that
// its address holds.
int rptWriteFileLink(const CDBHeader* header, tagTFILE* file, std::string_view path, const std::string* text) {
  std::string out = "<a href =\"";
  out += Attribute(rptMakeFileUrl(header, path));
  out += "\">";
  out += rptHtmlEscape(OrText(text, path));
  out += "</a>";
  return rptWriteString(file, out);
}

// An address with its own "mailto:" is written unchanged, and without a text that prefix is shown
// too.
int rptWriteMailLink(tagTFILE* file, std::string_view address, const std::string* text) {
  std::string out = StartsWithNoCase(address, "mailto:") ? "<a href=\"" : "<a href=\"mailto:";
  out += Attribute(address);
  out += "\">";
  out += rptHtmlEscape(OrText(text, address));
  out += "</a>";
  return rptWriteString(file, out);
}

int rptWriteWebLink(tagTFILE* file, std::string_view address, const std::string* text, bool newWindow) {
  std::string out;
  // These two prefixes are tested before isSafeLinkAddress, since such an address gets a fixed
  // scheme in front. The prefix goes into the address alone; the shown text stays without it.
  if (StartsWithNoCase(address, "www.")) out = "<a href=\"http://";
  else if (StartsWithNoCase(address, "ftp.")) out = "<a href=\"ftp://";
  // An address a browser should not follow (a script's) is written as text.
  else if (!richtext::isSafeLinkAddress(address)) return rptWriteString(file, rptHtmlEscape(OrText(text, address)));
  else out = "<a href=\"";
  // Encoding comes before escaping, so a double quote enters the address as %22; the other way
  // round it would become &quot;.
  out += Attribute(rptEncodeUrlSpaces(address));
  out += newWindow ? "\" target=\"_blank\">" : "\">";
  out += rptHtmlEscape(OrText(text, address));
  out += "</a>";
  return rptWriteString(file, out);
}

int rptWriteCharsetMeta(tagTFILE* file, std::string_view charsetName) {
  if (file && txtfGetOutputEncoding(file) == TextFileEncodingOption::eUTF8)
    return rptWriteString(file, "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\" />");
  if (!charsetName.empty()) {
    std::string out = "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=";
    out += rptHtmlEscape(charsetName);
    out += "\" />";
    return rptWriteString(file, out);
  }
  return rptWriteString(file, "<meta http-equiv=\"Content-Type\" content=\"text/html\" />");
}

// A null file gives an empty name, for which rptWriteCharsetMeta names no character set. Any
// encoding not listed is reported as UTF-8.
std::string rptFileCharsetName(tagTFILE* file) {
  if (!file) return "";
  switch (txtfGetOutputEncoding(file)) {
    case TextFileEncodingOption::eANSI:
      return "windows-1252";
    case TextFileEncodingOption::eUTF16:
      return "UTF-16";
    case TextFileEncodingOption::eOEM:
      return "IBM437";
    default:
      return "UTF-8";
  }
}

int rptWriteHtmlLinks(const CDBHeader* header, tagTFILE* file, uint16_t flags, std::string_view value, int width,
                      int height) {
  const bool image = (flags & HTMLLINK_IMAGE) != 0;
  const bool newWindow = (flags & HTMLLINK_NEW_WINDOW) != 0;
  std::string out;
  // Start may equal the size, so an empty value or one ending in LF gets a last pass with an empty
  // line, which is skipped. The pass after the last line sets start to size + 1 and ends the loop.
  for (size_t start = 0; start <= value.size();) {
    size_t end = value.find('\n', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string line = CleanLinkLine(std::string(value.substr(start, end - start)));
    start = end + 1;
    if (line.empty()) continue;
    std::string address;
    // Only a forward slash keeps the whole line: "C:\Docs\a.pdf" without HTMLLINK_FILE_URL is
    // reduced to "a.pdf", while "img/a.png" stays.
    if (flags & HTMLLINK_FILE_URL) address = rptMakeFileUrl(header, line);
    else if (line.find('/') != std::string::npos) address = line;
    else address = SplitPath(line).name;
    // The finished address is tested, not the line it came from, as this is what the browser would
    // follow.
    if (!richtext::isSafeLinkAddress(address)) {
      out += rptHtmlEscape(line);  // no link a browser should follow: its text
      // An image uses up the first line that isn't empty, even when that line could only be shown
      // as text.
      if (image) break;
      continue;
    }
    const std::string href = Attribute(address);
    if (!image) {
      // The escaped address serves as both attribute and link text, so the page shows the derived
      // address and not the line.
      out += "<a href=\"" + href + (newWindow ? "\" target=\"_blank\">" : "\">") + href + "</a>";
      continue;
    }
    std::string element = "<img src=\"" + href + "\"";
    if (width > 0) element += " width=\"" + std::to_string(width) + "\"";
    if (height > 0) element += " height=\"" + std::to_string(height) + "\"";
    element += " alt=\"\" />";
    // An image becomes a link to itself only when a new window is asked for.
    out += newWindow ? "<a href=\"" + href + "\" target=\"_blank\">" + element + "</a>" : element;
    break;
  }
  return rptWriteString(file, out);
}

// Unlike the overload with two parameters this one encodes blanks and the bytes of non-ASCII
// characters too: a blank gives %20 and "é" gives %C3%A9.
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
      // The byte is unsigned, so both halves index 0 to 15: 0xC3 gives 'C', then '3'.
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}
