// Fuzz target: a rich-text value written as HTML, on arbitrary bytes and
// an arbitrary length limit. It must end without reading past its input,
// and whatever the value holds, the HTML it gives has its elements closed
// in order and no markup of the value's own: every '<' starts one of the
// few tags the converter writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/richtext/rtf_html.h"

namespace {

bool TagsBalance(const std::string& html) {
  std::vector<std::string> open;
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const size_t end = html.find('>', at);
    if (end == std::string::npos) return false;
    std::string_view tag(html.data() + at + 1, end - at - 1);
    if (tag == "br /") continue;
    const bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    const std::string name(tag.substr(0, tag.find(' ')));
    if (name != "p" && name != "span" && name != "a" && name != "html" && name != "body") return false;
    if (!closing) {
      open.push_back(name);
    } else {
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
    }
  }
  return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int limit = data[0] == 0xFF ? -1 : data[0];
  const std::string_view value(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!TagsBalance(richtext::RTFToHTML(value, data[1] & 1, limit))) __builtin_trap();
  return 0;
}
