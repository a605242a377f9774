// Form boxes: the box text as form scripts read and write it.
#include "forms/box.h"

namespace {

constexpr char kSeparator = '\x1F';

}  // namespace

// One pass: each CR, LF or CR LF becomes one separator, and the prefix is dropped where it opens
// the text or a line.
std::string frmContentForScript(std::string_view text, std::string_view entriesPrefix) {
  std::string out;
  out.reserve(text.size());
  bool entryStart = true;
  for (size_t i = 0; i < text.size();) {
    if (entryStart && !entriesPrefix.empty() && text.substr(i).starts_with(entriesPrefix)) {
      i += entriesPrefix.size();
      // Only one prefix goes per entry; a second right behind it stays as text.
      entryStart = false;
      continue;
    }
    entryStart = false;
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += kSeparator;
      // CR LF counts as one break, but LF CR as two, which leaves an empty entry between them.
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      entryStart = true;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::string frmContentFromScript(std::string_view text, std::string_view separatorDisplay,
                                 std::string_view entriesPrefix) {
  std::string out;
  bool replaced = false;
  for (char c : text) {
    if (c == kSeparator) {
      out += separatorDisplay;
      replaced = true;
    } else {
      out += c;
    }
  }
  // Text without a separator comes back unchanged, with no prefix. With prefix "* " and display
  // "\n* ", a and b around a separator give "* a\n* b".
  return replaced ? std::string(entriesPrefix) + out : out;
}
