// The records of batch modify and batch delete, the fields batch modify may
// change and the placeholders of its texts.
#include "editing/batch/batch_records.h"

#include "editing/batch_mod_data.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/recset.h"

namespace {

// Fields the user may not see or change, and deleted ones.
constexpr uint16_t kUnchangeable = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;

bool ChangeableType(uint8_t type) {
  return type != FT_COMP_NUMBER && type != FT_COMP_DATE && type != FT_AUTO_NUMBER && type != FT_AUTO_DATE &&
         type != FT_RICH_TEXT;
}

// Copies the stretches between marks and puts `by` in place of each mark. The search goes on
// behind the mark in the original text, so what was put in is not searched again. The mark must
// not be empty, or `from` would stop moving and the loop would not end.
std::string ReplaceAll(std::string_view text, std::string_view mark, std::string_view by) {
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark, from)) {
    out.append(text.substr(from, at - from)).append(by);
    from = at + mark.size();
  }
  return out.append(text.substr(from));
}

}  // namespace

// One set bit of kUnchangeable is enough to refuse the field; a number without a field is refused
// too.
bool edtIsBatchModifiable(const CDBHeader& header, uint16_t fno) {
  const FLDDEF* field = header.Field(fno);
  return field && ChangeableType(field->type) && !(field->flags & kUnchangeable);
}

std::vector<uint16_t> edtBatchModifiableFields(const CDBHeader& header) {
  std::vector<uint16_t> out;
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno)
    if (edtIsBatchModifiable(header, fno)) out.push_back(fno);
  return out;
}

// One pass for each mark: "a{SF}b{LF}" becomes four characters, a, 0x1F, b and a line feed. The
// entry mark "{*}" stays in the text.
std::string edtExpandBatchPlaceholders(std::string_view text) {
  const std::string separators = ReplaceAll(text, kBatchSeparatorPlaceholder, std::string_view("\x1F", 1));
  return ReplaceAll(ReplaceAll(separators, kBatchLineFeedPlaceholder, "\n"), kBatchReturnPlaceholder, "\r");
}

// --- BATCHMODDESC ---------------------------------------------------------------------------------

BATCHMODDESC::BATCHMODDESC() = default;

BATCHMODDESC::~BATCHMODDESC() { FreeValues(); }

// Sets the context and the choices only: the texts, fieldList, the values and the counters keep
// what they held.
void BATCHMODDESC::Reset(CDBCtx& dbctx) {
  context = &dbctx;
  allFields = 0;
  fieldNo = 0;
  opCode = BMOP_INSERT;
  selCode = BMSEL_FIRST;
}

// Drops the old list and its values first, so references from AddValue end here.
void BATCHMODDESC::NewValueList(CDBCtx& dbctx) {
  FreeValues();
  values = std::make_unique<CFValueList>();
  values->Initialize(dbctx);
  values->setUsage(VLU_BATCH);
  values->BindTextbase(dbctx.engPrimaryDBh());
}

// The list gets a bare pointer while `data` owns the value. Each value is allocated on its own, so
// its address holds when the vector grows.
CBatchModData& BATCHMODDESC::AddValue(uint16_t fno) {
  data.push_back(std::make_unique<CBatchModData>());
  CBatchModData& value = *data.back();
  value.BindField(values ? values->Header() : nullptr, fno);
  if (values) values->AppendDataObject(&value);
  return value;
}

CBatchModData* BATCHMODDESC::ValueOf(uint16_t fno) const {
  for (const auto& value : data)
    if (value->FieldNo() == fno) return value.get();
  return nullptr;
}

void BATCHMODDESC::FreeValues() {
  // The list refers to the values: it goes first.
  values.reset();
  data.clear();
}

// Stops at the first 0; a full array without one gives all its entries.
std::vector<uint16_t> BATCHMODDESC::ListedFields() const {
  std::vector<uint16_t> out;
  for (uint16_t fno : fieldList) {
    if (fno == 0) break;
    out.push_back(fno);
  }
  return out;
}

// Also puts the state word back to running and takes back a stop, so it belongs before the worker
// starts.
void BATCHMODDESC::ResetCounters() {
  for (auto* counter : {&changed, &otherProblems, &deferredDeleted, &locked, &noWriteAccess, &textNotFound, &recno})
    counter->store(0);
  lost = 0;
  lossError.clear();
  changedRecords.clear();
  status.fraction.store(0.0f);
  status.state.store(WS_RUNNING);
  status.done.store(0);
  status.interrupted.store(0);
}
