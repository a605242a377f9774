// Engine header (internal): the structure as named properties. One list of
// keys serves the stored header (the tb_info table and the definition
// column of the fields table) and the structure definition file (.cbb), so
// both always hold the same things under the same names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDBHeader;
struct FLDDEF;
struct FLDPASSWD;

namespace engine {

using Props = std::vector<std::pair<std::string, std::string>>;

// Textbase properties. The dates of creation and change belong to the
// textbase itself and are left out of a definition file (withDates false).
Props textbaseProperties(const CDBHeader& h, bool withDates);
// False for an unknown key or a value that does not read.
bool setTextbaseProperty(CDBHeader& h, std::string_view key, std::string_view value);

// Field properties: name, type, flags and index first, then those of the
// field's validation, type information and thesaurus binding.
Props fieldProperties(const FLDDEF& f);
bool setFieldProperty(FLDDEF& f, std::string_view key, std::string_view value);
// The fields table's own columns (type, flags, index flags) and its
// definition text ("key=value" lines), checked as setFieldProperty checks
// each property.
bool setFieldColumns(FLDDEF& f, int64_t type, int64_t flags, int64_t indexFlags);
bool setFieldText(FLDDEF& f, std::string_view text);

// A password's rights and field settings as "rights:hex" ("hash:" in front
// for an access password).
std::string passwordText(const FLDPASSWD& p, bool withHash);
bool parsePasswordText(std::string_view text, bool withHash, FLDPASSWD& p);

// Value escapes of property lines: backslash, CR and LF.
std::string escapeValue(std::string_view value);
std::string unescapeValue(std::string_view value);
// Lines "key=value" (escaped) and back; parsing stops at a line without '='
// and answers false.
std::string propsToText(const Props& props);
bool textToProps(std::string_view text, Props& props);

std::string hexBytes(std::span<const uint8_t> bytes);
bool parseHex(std::string_view text, std::vector<uint8_t>& out);
bool parseNumber(std::string_view text, uint64_t max, uint64_t& out);

}  // namespace engine
