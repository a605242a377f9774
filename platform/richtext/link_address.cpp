// Rich text: which link addresses a written page may keep as links.
#include "platform/richtext/link_address.h"

#include <string>

namespace richtext {

bool isSafeLinkAddress(std::string_view href) {
  static constexpr std::string_view kSchemes[] = {"http", "https", "mailto", "ftp", "file"};
  std::string scheme;
  for (const char c : href) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F) continue;
    const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    if (letter || (!scheme.empty() && ((b >= '0' && b <= '9') || c == '+' || c == '-' || c == '.'))) {
      scheme += static_cast<char>(letter ? (b | 0x20) : b);
      continue;
    }
    if (c != ':' || scheme.empty()) return true;  // no scheme: a relative address
    for (const std::string_view allowed : kSchemes)
      if (scheme == allowed) return true;
    return false;
  }
  return true;
}

}  // namespace richtext
