// Field references of the definition text and the mail data sources
// (desParseFieldRef, declared in definition_text.h): kept apart from the
// format itself, which needs no textbase.
#include <string>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "forms/definition_text.h"

namespace {

// Resolves a field reference, written as a name, "name@link" or "#number@link", into a field
// number and a link field number. The part after the at sign names a link field of the primary
// textbase; the part before it is then sought in the linked textbase. Without an at sign only the
// primary textbase is asked, so "#5" alone is looked up as a name.
std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

bool desParseFieldRef(CDBCtx& dbctx, std::string_view text, uint16_t& field, uint16_t& linkField) {
  field = 0;
  linkField = 0;
  CDBHeader* header = dbctx.engPrimaryDBh();
  const std::string ref = Trim(text);
  if (!header || ref.empty()) return false;
  // The last at sign splits: "a@b@c" means field "a@b" through link "c".
  const size_t at = ref.rfind('@');
  if (at == std::string::npos) {
    field = header->FldNameToFldNo(ref);
    return field != 0;
  }
  const uint16_t link = header->FldNameToFldNo(Trim(std::string_view(ref).substr(at + 1)));
  if (link == 0) return false;
  CDBHeader* linked = lnkGetLinkedTB(dbctx, link);
  if (!linked) {
    dbctx.ErrorDesc().Clear();
    return false;
  }
  const std::string name = Trim(std::string_view(ref).substr(0, at));
  uint16_t number = 0;
  if (!name.empty() && name[0] == '#') {
    unsigned long n = 0;
    const std::string digits = name.substr(1);
    // Five digits at most keep stoul from overflowing; a bare "#" fails here, "#0" below.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5) return false;
    n = std::stoul(digits);
    if (n == 0 || n > linked->FieldCount()) return false;
    number = static_cast<uint16_t>(n);
  } else {
    number = linked->FldNameToFldNo(name);
  }
  if (number == 0) return false;
  // Set only when both parts resolved, so a failed reference leaves both outputs 0.
  field = number;
  linkField = link;
  return true;
}
