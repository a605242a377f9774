// BATCHMODDESC::CheckSettings: the settings the Batch Modify dialog refuses
// before anything else is looked at.
#include "editing/batch/batch_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/strings.h"

namespace {

constexpr uint16_t IDS_MULTIPLE_ENTRIES = 17023;    // "Cannot insert multiple entries in field '%s'."
constexpr uint16_t IDS_DELETE_ALL_FIELDS = 16953;   // "You cannot delete all entries in all fields."
constexpr uint16_t IDS_DELETE_REQUIRED = 16948;     // "Cannot delete all entries from field '%s' because it has Required ..."
constexpr uint16_t IDS_FILL_FIND_WHAT = 16947;      // "You must fill in the 'Find What' box."
constexpr uint16_t IDS_FILL_OLD_ENTRY = 16945;      // "You must fill in the 'Old Entry' box."
constexpr uint16_t IDS_FILL_NEW_ENTRY = 16946;      // "You must fill in the 'New Entry' box."
constexpr uint16_t IDS_COMPUTED_FIELD = 21462;      // "Field '%s' is computed or automatic and cannot be changed ..."

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

int BATCHMODDESC::CheckSettings(const CDBHeader& header, std::string& message, int& control) const {
  const CDBCtx* dbctx = header.DBCtx();
  const CTX* ctx = dbctx ? dbctx->Ctx() : nullptr;
  const FLDDEF* single = header.Field(SingleField());
  const uint16_t validFlags = single && single->valid ? single->valid->flags : 0;
  const auto refuse = [&](int id, uint16_t stringId, const std::string& name = {}) {
    message.clear();
    if (ctx) wuLoadString(*ctx, message, stringId, name);
    control = id;
    return -1;
  };
  if (Contains(replaceWith, kBatchSeparatorPlaceholder) && opCode != BMOP_DELETE && (validFlags & VF_SINGLE))
    return refuse(BMCTL_NEW_ENTRY, IDS_MULTIPLE_ENTRIES, single->name);
  if (opCode == BMOP_DELETE && selCode == BMSEL_ALL) {
    if (allFields) return refuse(BMCTL_NEW_ENTRY, IDS_DELETE_ALL_FIELDS);
    if (validFlags & VF_FLDREQ) return refuse(BMCTL_FIELDS, IDS_DELETE_REQUIRED, single->name);
  }
  if (selCode == BMSEL_MATCHING && findWhat.empty())
    return refuse(BMCTL_OLD_ENTRY, opCode == BMOP_TEXT ? IDS_FILL_FIND_WHAT : IDS_FILL_OLD_ENTRY);
  if (opCode != BMOP_DELETE && opCode != BMOP_TEXT && replaceWith.empty())
    return refuse(BMCTL_NEW_ENTRY, IDS_FILL_NEW_ENTRY);
  if (single && (single->type == FT_COMP_NUMBER || single->type == FT_COMP_DATE || single->type == FT_AUTO_NUMBER ||
                 single->type == FT_AUTO_DATE))
    return refuse(BMCTL_FIELDS, IDS_COMPUTED_FIELD, single->name);
  return 0;
}
