// Engine header: the structure as named properties (see header_props.h).
#include "engine/src/header_props.h"

#include <charconv>
#include <cstdio>

#include "engine/header.h"

namespace engine {

namespace {

std::string dec(uint64_t v) { return std::to_string(v); }

// The longest result is 0x, 16 digits and the terminator, 19 bytes in all.
std::string hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

template <class T>
bool readInto(std::string_view text, T& out) {
  // For an unsigned T the limit is T's largest value, so the narrowing cast loses nothing: a
  // uint8_t takes "255" and refuses "256". On failure out keeps its old value.
  uint64_t v = 0;
  if (!parseNumber(text, static_cast<T>(~T{0}), v)) return false;
  out = static_cast<T>(v);
  return true;
}

// The space is the only separator and is not escaped, so a word that contains one comes back from
// splitWords as two.
std::string joinWords(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    // Without another space the word runs to the end of the text. Runs of spaces produce no empty
    // words.
    const size_t end = std::min(text.find(' ', pos), text.size());
    if (end > pos) out.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// A typed value as "type:extra:value"; dates as yyyy-mm-dd.
std::string typedText(const TYPEDVAL& v) {
  std::string value;
  if (v.type == FT_NUMBER) {
    char buf[64];
    // Given no format or precision, to_chars writes the shortest text that from_chars in
    // parseTyped turns back into the same number.
    const auto r = std::to_chars(buf, buf + sizeof buf, v.number);
    value.assign(buf, r.ptr);
  } else if (v.type == FT_DATE) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", v.date.year, v.date.month, v.date.day);
    value = buf;
  } else {
    value = v.text;
  }
  return dec(v.type) + ":" + dec(v.extra) + ":" + value;
}

// Splits at the first two colons only, so the value may contain colons of its own: after type and
// extra, "a:b" stays whole. v is reset before it is filled, so a false answer can leave it partly
// set.
bool parseTyped(std::string_view text, TYPEDVAL& v) {
  const size_t a = text.find(':');
  const size_t b = a == std::string_view::npos ? a : text.find(':', a + 1);
  if (b == std::string_view::npos) return false;
  v = TYPEDVAL();
  if (!readInto(text.substr(0, a), v.type) || !readInto(text.substr(a + 1, b - a - 1), v.extra)) return false;
  const std::string_view value = text.substr(b + 1);
  if (v.type == FT_NUMBER) {
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v.number);
    // The whole value must be used up; a number followed by other characters is refused.
    return r.ec == std::errc() && r.ptr == value.data() + value.size();
  }
  if (v.type == FT_DATE) {
    unsigned y = 0, m = 0, d = 0;
    // sscanf needs a terminated string, which a string_view doesn't promise, hence the copy.
    if (value.size() != 10 || std::sscanf(std::string(value).c_str(), "%4u-%2u-%2u", &y, &m, &d) != 3) return false;
    v.date = {static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
    return true;
  }
  v.text = std::string(value);
  return true;
}

template <class T>
T& typeInfoAs(FLDDEF& f) {
  // The variant holds one kind of type information at a time. Keys of the same kind fill one
  // object in turn, while a key of another kind replaces it with a fresh one and drops what was
  // there.
  if (!std::holds_alternative<T>(f.typeInfo)) f.typeInfo = T();
  return std::get<T>(f.typeInfo);
}

// A field's type, flags and index flags, from the definition text or the
// fields table's own columns alike.
bool takeType(FLDDEF& f, uint64_t v) {
  // Type code 2 lies inside the range but is not accepted. Refusing codes above FT_LAST also keeps
  // the narrowing cast exact.
  if (v < FT_TEXT || v > FT_LAST || v == 2) return false;
  f.type = static_cast<uint8_t>(v);
  return true;
}

bool takeFlags(FLDDEF& f, uint64_t v) {
  if (v > UINT16_MAX) return false;
  // Access bits found in stored text are dropped, so reading a definition can't set them on a
  // field.
  f.flags = static_cast<uint16_t>(v & ~uint64_t{FF_ACCESS_MASK});
  return true;
}

bool takeIndexFlags(FLDDEF& f, uint64_t v) {
  if (v > UINT16_MAX) return false;
  f.indexFlags = static_cast<uint16_t>(v);
  return true;
}

VALIDVAL& validOf(FLDDEF& f) {
  // Created on first use, so the valid- keys may come in any order and a field without them keeps
  // no validation record.
  if (!f.valid) f.valid.emplace();
  return *f.valid;
}

}  // namespace

// Accepts decimal, or hexadecimal after 0x, and only if the whole text is a number of at most max.
// "0x1F" gives 31 and "010" gives 10, not octal 8; signs and spaces are refused. Since out can be
// written even when the answer is false, callers should use it only on true.
bool parseNumber(std::string_view text, uint64_t max, uint64_t& out) {
  int base = 10;
  // A bare "0x" fails this size test, is read as decimal and is refused at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && out <= max;
}

std::string hexBytes(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    // The high half comes first, so 0x2F gives "2f", the order parseHex reads.
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

bool parseHex(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  // Each byte takes exactly two digits, so an odd length can't be valid. Empty text is valid and
  // gives no bytes.
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    uint8_t b = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
    // The pointer check matters: for "1g" from_chars succeeds after one digit, and only the end
    // position shows that the pair is bad. Bytes read before a bad pair stay in out.
    if (r.ec != std::errc() || r.ptr != text.data() + i + 2) return false;
    out.push_back(b);
  }
  return true;
}

// Keeps a value on one line, because propsToText ends each property with a newline. The backslash
// is doubled as well; otherwise a backslash followed by n in the value would read back as a line
// break.
std::string escapeValue(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string unescapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char c = value[++i];
    // Any character other than n and r stands for itself, which also turns a doubled backslash
    // back into one.
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::string propsToText(const Props& props) {
  std::string out;
  // Keys are written without escaping, so they must contain neither '=' nor a line break.
  for (const auto& [key, value] : props) out += key + "=" + escapeValue(value) + "\n";
  return out;
}

namespace {

// Calls take(key, escaped value) for each line "key=value" of `text`;
// false at a line without '=' or when take answers false.
template <class Take>
bool forEachProp(std::string_view text, Take take) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    // Only the first '=' separates, so a value such as a formula may contain more of them. Lines
    // taken before a failing one have already had their effect.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || !take(line.substr(0, eq), line.substr(eq + 1))) return false;
  }
  return true;
}

}  // namespace

bool textToProps(std::string_view text, Props& props) {
  return forEachProp(text, [&props](std::string_view key, std::string_view value) {
    // Adds to props without clearing it, and keeps duplicate keys in their order.
    props.emplace_back(std::string(key), unescapeValue(value));
    return true;
  });
}

bool setFieldText(FLDDEF& f, std::string_view text) {
  // Every open reads each field's text: a value without escapes is taken
  // as it stands, with no copy.
  return forEachProp(text, [&f](std::string_view key, std::string_view value) {
    // The unescaped string is a temporary that lives until the call returns, so setFieldProperty
    // must copy what it keeps from the view. An unknown key or bad value stops the reading, with
    // earlier properties already set.
    return value.find('\\') == std::string_view::npos ? setFieldProperty(f, key, value)
                                                        : setFieldProperty(f, key, unescapeValue(value));
  });
}

bool setFieldColumns(FLDDEF& f, int64_t type, int64_t flags, int64_t indexFlags) {
  if (type < 0 || flags < 0 || indexFlags < 0) return false;
  // The checks run in order and stop at the first refusal, so f may have its new type but its old
  // flags when the answer is false.
  return takeType(f, static_cast<uint64_t>(type)) && takeFlags(f, static_cast<uint64_t>(flags)) &&
         takeIndexFlags(f, static_cast<uint64_t>(indexFlags));
}

// Each key written here must be one that setTextbaseProperty knows, and in the same form. Empty
// lists, rules and byte strings are left out, so a missing key means empty. Passwords are not
// among the properties.
Props textbaseProperties(const CDBHeader& h, bool withDates) {
  Props p;
  p.emplace_back("description", h.description);
  p.emplace_back("max-users", dec(h.maxUsers));
  p.emplace_back("options", hex(h.options));
  p.emplace_back("default-options", hex(h.defaultOptions));
  p.emplace_back("default-mode", dec(h.defaultMode));
  p.emplace_back("initial-window", dec(h.initialWindow));
  p.emplace_back("log", dec(h.logEnabled));
  p.emplace_back("log-field1", dec(h.logField1));
  p.emplace_back("log-field2", dec(h.logField2));
  p.emplace_back("image-field", dec(h.imageFolderField));
  if (!h.defaultSort.empty()) p.emplace_back("default-sort", hexBytes(h.defaultSort));
  if (!h.spelling.empty()) p.emplace_back("spelling", hexBytes(h.spelling));
  if (!h.stopWords.empty()) p.emplace_back("stop-words", joinWords(h.stopWords));
  if (!h.leadingArticles.empty()) p.emplace_back("leading-articles", joinWords(h.leadingArticles));
  if (h.matchFields.Count()) {
    std::string fields;
    for (size_t i = 0; i < h.matchFields.Count(); ++i) fields += (i ? " " : "") + dec(h.matchFields.fields[i]);
    p.emplace_back("match-fields", fields);
  }
  if (!h.valueRules.dateOrder.empty()) p.emplace_back("date-order", h.valueRules.dateOrder);
  if (!h.valueRules.decimalPoint.empty()) p.emplace_back("decimal-point", h.valueRules.decimalPoint);
  if (!h.valueRules.locale.empty()) p.emplace_back("locale", h.valueRules.locale);
  if (withDates) {
    p.emplace_back("created-date", h.createdDate);
    p.emplace_back("created-time", h.createdTime);
    p.emplace_back("modified-date", h.modifiedDate);
    p.emplace_back("modified-time", h.modifiedTime);
  }
  return p;
}

// Answers false for an unknown key as well as for a value it can't accept.
bool setTextbaseProperty(CDBHeader& h, std::string_view key, std::string_view value) {
  if (key == "description") h.description = std::string(value);
  else if (key == "max-users") return readInto(value, h.maxUsers);
  else if (key == "options") return readInto(value, h.options);
  else if (key == "default-options") return readInto(value, h.defaultOptions);
  else if (key == "default-mode") return readInto(value, h.defaultMode);
  else if (key == "initial-window") return readInto(value, h.initialWindow);
  else if (key == "log") return readInto(value, h.logEnabled);
  else if (key == "log-field1") return readInto(value, h.logField1);
  else if (key == "log-field2") return readInto(value, h.logField2);
  else if (key == "image-field") return readInto(value, h.imageFolderField);
  else if (key == "default-sort") return parseHex(value, h.defaultSort);
  else if (key == "spelling") return parseHex(value, h.spelling);
  else if (key == "stop-words") h.stopWords = splitWords(value);
  else if (key == "leading-articles") h.leadingArticles = splitWords(value);
  else if (key == "match-fields") {
    const std::vector<std::string> numbers = splitWords(value);
    // Checked before the old list is cleared, so a list that is too long changes nothing and can't
    // write past the array.
    if (numbers.size() > CMatchFields::kMax) return false;
    h.matchFields.Clear();
    // Zero is refused because it is no field number: FldNameToFldNo returns it for "not found".
    // Numbers before a bad one stay set.
    for (size_t i = 0; i < numbers.size(); ++i)
      if (!readInto(numbers[i], h.matchFields.fields[i]) || !h.matchFields.fields[i]) return false;
  }
  else if (key == "date-order") {
    // The value is checked before it is stored, so a refused one leaves the current rule in place.
    if (!intlIsDateOrder(value)) return false;
    h.valueRules.dateOrder = std::string(value);
  } else if (key == "decimal-point") {
    if (!intlIsDecimalPoint(value)) return false;
    h.valueRules.decimalPoint = std::string(value);
  } else if (key == "locale") {
    // textbaseProperties leaves an empty locale out, so an empty one here is refused.
    if (value.empty()) return false;
    h.valueRules.locale = std::string(value);
  }
  else if (key == "created-date") h.createdDate = std::string(value);
  else if (key == "created-time") h.createdTime = std::string(value);
  else if (key == "modified-date") h.modifiedDate = std::string(value);
  else if (key == "modified-time") h.modifiedTime = std::string(value);
  else return false;
  return true;
}

Props fieldProperties(const FLDDEF& f) {
  Props p;
  p.emplace_back("name", f.name);
  p.emplace_back("type", dec(f.type));
  p.emplace_back("flags", hex(f.flags & ~FF_ACCESS_MASK));
  p.emplace_back("index", hex(f.indexFlags));
  if (f.valid) {
    p.emplace_back("valid-flags", hex(f.valid->flags));
    // A bound of type 0 is not set and gets no line.
    if (f.valid->minimum.type) p.emplace_back("valid-min", typedText(f.valid->minimum));
    if (f.valid->maximum.type) p.emplace_back("valid-max", typedText(f.valid->maximum));
    if (!f.valid->mask.empty()) p.emplace_back("valid-mask", f.valid->mask);
  }
  // The variant holds at most one of these, so only one group of keys is written, and
  // setFieldProperty rebuilds the same kind from them.
  if (const auto* c = std::get_if<CALCINFO>(&f.typeInfo)) {
    p.emplace_back("calc-format", hex(c->format));
    p.emplace_back("calc-decimals", dec(c->decimals));
    p.emplace_back("formula", c->formula);
  } else if (const auto* n = std::get_if<AUTONUMBINFO>(&f.typeInfo)) {
    p.emplace_back("auto-format", hex(n->format));
    p.emplace_back("auto-next", dec(n->next));
    p.emplace_back("auto-increment", dec(n->increment));
  } else if (const auto* d = std::get_if<AUTODATEINFO>(&f.typeInfo)) {
    p.emplace_back("date-format", hex(d->format));
    p.emplace_back("date-when", dec(d->when));
    p.emplace_back("date-what", dec(d->what));
  } else if (const auto* l = std::get_if<LinkInfoEx>(&f.typeInfo)) {
    p.emplace_back("link-textbase", l->textbase);
    p.emplace_back("link-folder", l->folder);
    if (!l->extra.empty()) p.emplace_back("link-extra", l->extra);
    p.emplace_back("link-field", dec(l->field));
  }
  // The folder is written only along with a name; on its own it would be lost.
  if (!f.thesName.empty()) {
    p.emplace_back("thes-folder", f.thesFolder);
    p.emplace_back("thes-name", f.thesName);
  }
  return p;
}

bool setFieldProperty(FLDDEF& f, std::string_view key, std::string_view value) {
  uint64_t v = 0;
  if (key == "name") f.name = std::string(value);
  else if (key == "type") return parseNumber(value, UINT64_MAX, v) && takeType(f, v);
  else if (key == "flags") return parseNumber(value, UINT64_MAX, v) && takeFlags(f, v);
  else if (key == "index") return parseNumber(value, UINT64_MAX, v) && takeIndexFlags(f, v);
  else if (key == "valid-flags") return readInto(value, validOf(f).flags);
  else if (key == "valid-min") return parseTyped(value, validOf(f).minimum);
  else if (key == "valid-max") return parseTyped(value, validOf(f).maximum);
  else if (key == "valid-mask") validOf(f).mask = std::string(value);
  else if (key == "calc-format") return readInto(value, typeInfoAs<CALCINFO>(f).format);
  else if (key == "calc-decimals") return readInto(value, typeInfoAs<CALCINFO>(f).decimals);
  else if (key == "formula") typeInfoAs<CALCINFO>(f).formula = std::string(value);
  else if (key == "auto-format") return readInto(value, typeInfoAs<AUTONUMBINFO>(f).format);
  else if (key == "auto-next") return readInto(value, typeInfoAs<AUTONUMBINFO>(f).next);
  else if (key == "auto-increment") return readInto(value, typeInfoAs<AUTONUMBINFO>(f).increment);
  else if (key == "date-format") return readInto(value, typeInfoAs<AUTODATEINFO>(f).format);
  else if (key == "date-when") return readInto(value, typeInfoAs<AUTODATEINFO>(f).when);
  else if (key == "date-what") return readInto(value, typeInfoAs<AUTODATEINFO>(f).what);
  else if (key == "link-textbase") typeInfoAs<LinkInfoEx>(f).textbase = std::string(value);
  else if (key == "link-folder") typeInfoAs<LinkInfoEx>(f).folder = std::string(value);
  else if (key == "link-extra") typeInfoAs<LinkInfoEx>(f).extra = std::string(value);
  else if (key == "link-field") return readInto(value, typeInfoAs<LinkInfoEx>(f).field);
  else if (key == "thes-folder") f.thesFolder = std::string(value);
  else if (key == "thes-name") f.thesName = std::string(value);
  else return false;
  return true;
}

// Gives "hash:rights:settings", or without the hash "rights:settings". Rights of 3 with the
// setting bytes 1 and 255 give "0x3:01ff". Read it back with the same withHash, since the text
// doesn't say which form it has.
std::string passwordText(const FLDPASSWD& p, bool withHash) {
  return (withHash ? p.hash + ":" : std::string()) + hex(p.rights) + ":" + hexBytes(p.fieldSettings);
}

bool parsePasswordText(std::string_view text, bool withHash, FLDPASSWD& p) {
  p = FLDPASSWD();
  if (withHash) {
    const size_t colon = text.find(':');
    // The hash ends at the first colon, so it must not contain one itself. An empty hash is
    // refused.
    if (colon == std::string_view::npos || colon == 0) return false;
    p.hash = std::string(text.substr(0, colon));
    text.remove_prefix(colon + 1);
  }
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  // The settings may be empty, but the colon before them is required. p was reset at the start, so
  // after a failure it holds only the parts read so far.
  return readInto(text.substr(0, colon), p.rights) && parseHex(text.substr(colon + 1), p.fieldSettings);
}

}  // namespace engine
