// Image services: where the file of an image field's entry lies.
#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/files.h"
#include "engine/header.h"
#include "imaging/image_services.h"

namespace {

bool IsBlankOrQuote(char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlankOrQuote(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrQuote(text.back())) text.remove_suffix(1);
  return text;
}

std::string JoinPath(std::string folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() != '/') folder += '/';
  return folder + std::string(name);
}

}  // namespace

std::string imgResolveImagePath(std::string_view entry, const CDBHeader* header, std::string_view companion,
                                int* page) {
  if (page) *page = 1;
  std::string_view text = Trim(entry);
  // A trailing ",n" names the page of a multi-page image.
  if (const size_t comma = text.rfind(','); comma != std::string_view::npos && comma + 1 < text.size()) {
    const std::string_view digits = Trim(text.substr(comma + 1));
    if (!digits.empty() && digits.size() <= 6 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      if (page) *page = std::max(1, std::stoi(std::string(digits)));
      text = Trim(text.substr(0, comma));
    }
  }
  if (text.empty()) return {};
  std::string name(text);
  std::replace(name.begin(), name.end(), '\\', '/');

  std::vector<std::string> candidates;
  std::string relative = name;
  if (name.front() == '/') {
    candidates.push_back(name);
    relative = name.substr(1);
  } else if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    // A drive letter names no place here: the rest is looked for below
    // the textbase's folder.
    relative = name.substr(2);
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  }
  const std::string folder = header ? header->folder : std::string();
  const std::string_view sub = Trim(companion);
  if (!sub.empty() && !folder.empty()) candidates.push_back(JoinPath(JoinPath(folder, sub), relative));
  if (!folder.empty()) candidates.push_back(JoinPath(folder, relative));
  if (candidates.empty()) candidates.push_back(relative);
  for (const std::string& candidate : candidates)
    if (texist(candidate)) return candidate;
  return candidates.front();
}
