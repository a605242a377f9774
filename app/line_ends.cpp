// Line-end normalisation.
#include "app/line_ends.h"

std::optional<std::string> fwNormalizeLineEnds(std::string_view text) {
  size_t bare = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      ++bare;
    }
  }
  if (bare == 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() + bare);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
