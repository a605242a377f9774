// The registry tree: lookups by case-folded path and its text file format.
#include "platform/registry/registry_tree.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/text_encoding.h"

namespace platform {

namespace {

// Keeps the registry as a flat list of keys, each with its full path and its values, and converts
// that list to and from text. Lookups normalise the path, fold its case and scan the list; the
// hierarchy exists only in the paths, so parents and children are found by comparing prefixes.
// Writers go through findOrCreate, which adds missing ancestors first, while readers go through
// find, which adds nothing. Parsing rebuilds the tree with the same createKey and setValue calls,
// so a loaded tree obeys the same rules.
constexpr char kHex[] = "0123456789abcdef";

// Components joined by single backslashes, without empty ones.
std::string normalizeKey(std::string_view key) {
  std::string out;
  size_t start = 0;
  while (start <= key.size()) {
    // Clamping npos to the size makes the last component end at the end of the text. Both "\A\\B\"
    // and "A\B" come out as "A\B", since an empty component has end equal to start.
    size_t end = std::min(key.find('\\', start), key.size());
    if (end > start) {
      if (!out.empty()) out.push_back('\\');
      out.append(key.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

// Expects a normalised path: "A\B\C" gives "A\B", and "A" gives "", the root. The result is a view
// into `path`, which must outlive it.
std::string_view parentOf(std::string_view path) {
  size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string escape(std::string_view text, bool isName) {
  std::string out;
  for (char ch : text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not compare as negative control
    // characters; they are written unchanged.
    auto b = static_cast<unsigned char>(ch);
    bool special = b < 0x20 || b == 0x7F || ch == '%' ||
                   (isName && (ch == '=' || ch == '[' || ch == ']' || ch == ';'));
    // "50%" becomes "50%25". Escaping "%" itself is what lets unescape tell an escape from plain
    // text.
    if (special)
      out.append({'%', kHex[b >> 4], kHex[b & 15]});
    else
      out.push_back(ch);
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False on a cut-off or non-hex escape; `out` then holds the part decoded so far and must not be
// used.
bool unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return false;
    int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

std::string formatValue(const RegistryValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return "sz:" + escape(*text, false);
  if (const auto* number = std::get_if<std::uint32_t>(&value)) return "dword:" + std::to_string(*number);
  std::string out = "hex:";
  for (std::uint8_t b : std::get<std::vector<std::uint8_t>>(value)) out.append({kHex[b >> 4], kHex[b & 15]});
  return out;
}

bool parseValue(std::string_view text, RegistryValue& value) {
  if (text.starts_with("sz:")) {
    std::string decoded;
    if (!unescape(text.substr(3), decoded)) return false;
    value = std::move(decoded);
    return true;
  }
  if (text.starts_with("dword:")) {
    std::string_view digits = text.substr(6);
    std::uint32_t number = 0;
    // from_chars fails on no digits, on a minus sign and on anything above 4294967295. The check
    // on `end` also refuses trailing characters, such as "42x".
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    value = number;
    return true;
  }
  if (text.starts_with("hex:")) {
    std::string_view digits = text.substr(4);
    if (digits.size() % 2) return false;
    std::vector<std::uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
      int high = hexDigit(digits[i]), low = hexDigit(digits[i + 1]);
      if (high < 0 || low < 0) return false;
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    value = std::move(bytes);
    return true;
  }
  return false;
}

}  // namespace

RegistryTree RegistryTree::parse(std::string_view text) {
  RegistryTree tree;
  std::optional<std::string> current;  // path of the key whose values follow
  size_t start = 0;
  while (start < text.size()) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Tolerates CRLF line ends. A carriage return that belongs to a string is written as %0D, so
    // it is not lost here.
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string decoded;
    if (line.starts_with('[') && line.ends_with(']')) {
      // Reset before decoding: if the header is damaged, the values below it are skipped instead
      // of landing in the previous key.
      current.reset();
      if (unescape(line.substr(1, line.size() - 2), decoded)) {
        tree.createKey(decoded);
        current = decoded;
      }
      continue;
    }
    // The first "=" is the separator, because names have theirs escaped; the value may contain
    // more. Of lines repeating a name, the last one sets the data.
    size_t eq = line.find('=');
    RegistryValue value;
    if (current && !line.starts_with(';') && eq != std::string_view::npos &&
        unescape(line.substr(0, eq), decoded) && parseValue(line.substr(eq + 1), value))
      tree.setValue(*current, decoded, value);
  }
  return tree;
}

std::string RegistryTree::serialize() const {
  std::string out = "; quillon settings (stands in for the registry); rewritten whole on every change\n";
  for (const Key& key : keys_) {
    // findOrCreate stores a root entry as the ancestor of all keys; it is written, as "[]", only
    // when it has values.
    if (key.path.empty() && key.values.empty()) continue;
    out.append("[").append(escape(key.path, true)).append("]\n");
    for (const Value& value : key.values)
      out.append(escape(value.name, true)).append("=").append(formatValue(value.data)).append("\n");
  }
  return out;
}

const RegistryTree::Key* RegistryTree::find(std::string_view key) const {
  std::string folded = foldCase(normalizeKey(key));
  if (folded.empty()) {
    // The root exists even in a tree that has stored none, so an empty path yields this shared
    // empty key and never null.
    static const Key root;
    auto it = std::find_if(keys_.begin(), keys_.end(), [](const Key& k) { return k.path.empty(); });
    return it == keys_.end() ? &root : &*it;
  }
  auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.folded == folded; });
  return it == keys_.end() ? nullptr : &*it;
}

RegistryTree::Key& RegistryTree::findOrCreate(std::string_view key) {
  std::string path = normalizeKey(key);
  std::string folded = foldCase(path);
  auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.folded == folded; });
  if (it != keys_.end()) return *it;
  // Recursion ends at the root: for "A\B" in an empty tree the list becomes "", "A", "A\B". This
  // keeps parents ahead of their children.
  if (!path.empty()) findOrCreate(parentOf(path));
  keys_.push_back({path, folded, {}});
  // The reference holds only until another key is added or removed, as either can move the list's
  // elements.
  return keys_.back();
}

bool RegistryTree::keyExists(std::string_view key) const { return find(key) != nullptr; }

void RegistryTree::createKey(std::string_view key) { findOrCreate(key); }

bool RegistryTree::deleteKey(std::string_view key) {
  std::string folded = foldCase(normalizeKey(key));
  if (folded.empty() || !find(key)) return false;
  // The backslash limits the prefix to real descendants: deleting "Software\App" leaves
  // "Software\Application" alone. The root cannot be deleted.
  std::string below = folded + "\\";
  std::erase_if(keys_, [&](const Key& k) { return k.folded == folded || k.folded.starts_with(below); });
  return true;
}

std::vector<std::string> RegistryTree::subkeyNames(std::string_view key) const {
  const Key* parent = find(key);
  std::vector<std::string> out;
  if (!parent) return out;
  for (const Key& k : keys_) {
    // The root is skipped because its own parent path is also "", which would list it as its own
    // child.
    if (k.path.empty() || foldCase(parentOf(k.path)) != parent->folded) continue;
    size_t slash = k.path.rfind('\\');
    out.push_back(slash == std::string::npos ? k.path : k.path.substr(slash + 1));
  }
  return out;
}

std::vector<std::string> RegistryTree::valueNames(std::string_view key) const {
  std::vector<std::string> out;
  if (const Key* k = find(key))
    for (const Value& value : k->values) out.push_back(value.name);
  return out;
}

// The pointer leads into the tree and is good only until the tree changes.
const RegistryValue* RegistryTree::value(std::string_view key, std::string_view name) const {
  const Key* k = find(key);
  if (!k) return nullptr;
  std::string folded = foldCase(name);
  for (const Value& value : k->values)
    if (value.folded == folded) return &value.data;
  return nullptr;
}

void RegistryTree::setValue(std::string_view key, std::string_view name, const RegistryValue& data) {
  Key& k = findOrCreate(key);
  std::string folded = foldCase(name);
  for (Value& value : k.values)
    if (value.folded == folded) {
      // An existing value keeps its position and its first spelling; only the data, and possibly
      // its type, changes.
      value.data = data;
      return;
    }
  k.values.push_back({std::string(name), folded, data});
}

bool RegistryTree::deleteValue(std::string_view key, std::string_view name) {
  // Looked up first, since findOrCreate alone would add a missing key just to delete nothing from
  // it.
  const Key* found = find(key);
  if (!found) return false;
  Key& k = findOrCreate(key);
  std::string folded = foldCase(name);
  return std::erase_if(k.values, [&](const Value& value) { return value.folded == folded; }) > 0;
}

}  // namespace platform
