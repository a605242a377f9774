// Textbase document: the status-bar texts.
#include "textbase/status_texts.h"

#include "engine/ctx.h"
#include "engine/format.h"
#include "engine/objinfo.h"
#include "engine/recset.h"
#include "engine/strings.h"

namespace {

constexpr uint16_t IDS_SET_NONE = 17524;
constexpr uint16_t IDS_SET_UNNAMED = 17525;
constexpr uint16_t IDS_SET_NAMED = 17526;
constexpr uint16_t IDS_VALIDATION = 20611;       // "Validation: "
constexpr uint16_t IDS_VALIDATION_NONE = 17433;  // "none"
constexpr uint16_t IDS_MIN = 21031;              // "Min = %s"
constexpr uint16_t IDS_MAX = 21032;              // "Max = %s"
constexpr uint16_t IDS_UNLIMITED = 21033;        // "UNL"
constexpr uint16_t IDS_X = 21029;                // "X = %s"
constexpr uint16_t IDS_Y = 21030;                // "Y = %s"
constexpr uint16_t IDS_PRINT_FORM = 17531;       // "Report Printing Form: %s"
constexpr uint16_t IDS_PUBLIC = 17596;           // " (public)"
constexpr size_t kBasicReportFormSlot = 3;       // CTX::stdObjectNames: "Basic Report Form"

// The form sections a box can be in: shown as they are, or with a number.
constexpr uint16_t kPlainSections[] = {20688, 20689, 20690, 20691, 20692, 20693, 20702};
constexpr uint16_t IDS_SORT_HEADER_N = 20699;  // "Sort Header: %d"
constexpr uint16_t IDS_SORT_FOOTER_N = 20700;  // "Sort Footer: %d"

std::string Load(const CTX& ctx, uint16_t id) {
  std::string text;
  wuLoadString(ctx, text, id);
  return text;
}

std::string Position(const CTX& ctx, uint16_t id, double value) {
  std::string text;
  wuLoadString(ctx, text, id, value < 0 ? std::string() : uFormat("%1.2f", value));
  return text;
}

}  // namespace

std::string docSetStatusText(const CTX& ctx, const CTBRSet* set) {
  std::string text;
  if (!set) {
    wuLoadString(ctx, text, IDS_SET_NONE);
  } else if (const CRecSet* records = set->getRecSet()) {
    if (set->info.name.empty()) {
      wuLoadString(ctx, text, IDS_SET_UNNAMED, records->getSetCount());
    } else {
      wuLoadString(ctx, text, IDS_SET_NAMED, set->info.name, records->getSetCount());
    }
  }
  return text;
}

std::string docNoValidationText(const CTX& ctx) { return Load(ctx, IDS_VALIDATION) + Load(ctx, IDS_VALIDATION_NONE); }

std::string docDesignMinText(const CTX& ctx, int32_t value) {
  std::string text;
  if (value >= 0) wuLoadString(ctx, text, IDS_MIN, std::to_string(value));
  return text;
}

std::string docDesignMaxText(const CTX& ctx, int32_t value) {
  std::string text;
  if (value >= 0) wuLoadString(ctx, text, IDS_MAX, value == 0 ? Load(ctx, IDS_UNLIMITED) : std::to_string(value));
  return text;
}

std::string docDesignXText(const CTX& ctx, double value) { return Position(ctx, IDS_X, value); }

std::string docDesignYText(const CTX& ctx, double value) { return Position(ctx, IDS_Y, value); }

std::string docDesignSectionText(const CTX& ctx, uint16_t sectionId, int number) {
  std::string text;
  if (sectionId == IDS_SORT_HEADER_N || sectionId == IDS_SORT_FOOTER_N) {
    wuLoadString(ctx, text, sectionId, number);
    return text;
  }
  for (uint16_t plain : kPlainSections)
    if (plain == sectionId) return Load(ctx, sectionId);
  return text;
}

std::string docPrintFormText(const CTX& ctx, const TBOBJINFO* form) {
  std::string text;
  if (!form) return text;
  if (form->flags & OBJF_NONE) {
    wuLoadString(ctx, text, IDS_PRINT_FORM, ctx.stdObjectNames[kBasicReportFormSlot]);
    return text;
  }
  wuLoadString(ctx, text, IDS_PRINT_FORM, form->name);
  if (form->flags & OBJF_PUBLIC) text += Load(ctx, IDS_PUBLIC);
  return text;
}
