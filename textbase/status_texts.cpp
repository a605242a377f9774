// Textbase document: the status-bar texts.
#include "textbase/status_texts.h"

#include "engine/ctx.h"
#include "engine/objinfo.h"
#include "engine/recset.h"
#include "engine/strings.h"

namespace {

constexpr uint16_t IDS_SET_NONE = 17524;
constexpr uint16_t IDS_SET_UNNAMED = 17525;
constexpr uint16_t IDS_SET_NAMED = 17526;
constexpr uint16_t IDS_VALIDATION = 20611;       // "Validation: "
constexpr uint16_t IDS_VALIDATION_NONE = 17433;  // "none"
constexpr uint16_t IDS_PRINT_FORM = 17531;       // "Report Printing Form: %s"
constexpr uint16_t IDS_PUBLIC = 17596;           // " (public)"
// An index into ctx.stdObjectNames, not a string-table id like the constants above.
constexpr size_t kBasicReportFormSlot = 3;       // CTX::stdObjectNames: "Basic Report Form"

// Passes no format arguments, so it suits only strings without placeholders; returning by value
// lets callers join pieces in one expression.
std::string Load(const CTX& ctx, uint16_t id) {
  std::string text;
  wuLoadString(ctx, text, id);
  return text;
}

}  // namespace

std::string docSetStatusText(const CTX& ctx, const CTBRSet* set) {
  std::string text;
  // Null gets a text of its own, whereas a set whose getRecSet() is null matches neither branch
  // and leaves the text empty.
  if (!set) {
    wuLoadString(ctx, text, IDS_SET_NONE);
  } else if (const CRecSet* records = set->getRecSet()) {
    if (set->info.name.empty()) {
      wuLoadString(ctx, text, IDS_SET_UNNAMED, records->getSetCount());
    } else {
      // Arguments follow the placeholders, name before count: a set named Maps with 12 records
      // gives "Current Set: 'Maps' contains 12 records".
      wuLoadString(ctx, text, IDS_SET_NAMED, set->info.name, records->getSetCount());
    }
  }
  return text;
}

std::string docNoValidationText(const CTX& ctx) { return Load(ctx, IDS_VALIDATION) + Load(ctx, IDS_VALIDATION_NONE); }

std::string docPrintFormText(const CTX& ctx, const TBOBJINFO* form) {
  std::string text;
  if (!form) return text;
  // Tested before form->name is used; the early return also keeps the public suffix off, even if
  // OBJF_PUBLIC is set too.
  if (form->flags & OBJF_NONE) {
    wuLoadString(ctx, text, IDS_PRINT_FORM, ctx.stdObjectNames[kBasicReportFormSlot]);
    return text;
  }
  wuLoadString(ctx, text, IDS_PRINT_FORM, form->name);
  // Appended after formatting, so a public form named Brief gives "Report Printing Form: Brief
  // (public)".
  if (form->flags & OBJF_PUBLIC) text += Load(ctx, IDS_PUBLIC);
  return text;
}
