// The export descriptor of scripts.
#include "exchange/export_descriptor.h"

#include <algorithm>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "exchange/export_run.h"

namespace {

// Turns the plain values of a script's export descriptor into the options of an EXPDESC, and takes
// the run's counts back. The constructor sizes the name list with FieldCapacity, which lets a
// throwaway EXPPARAM count the fields and gives 0 without a textbase. CopyToExportRun must come
// before the run and CopyResults after it.
int32_t FieldCapacity(CDBCtx* current) {
  if (!current || !current->engPrimaryDBh()) return 0;
  EXPPARAM params;
  params.Bind(*current);
  params.SetDefaults();
  return static_cast<int32_t>(params.capacity);
}

}  // namespace

// The field count is kept whole while the name list is capped: with 620 fields, MaxEXPORTFIELDS is
// 620 and the list has room for 500 names.
CExportDescriptor::CExportDescriptor(CDBCtx* current)
    : MaxEXPORTFIELDS(FieldCapacity(current)),
      exportFieldNames(std::min<int32_t>(FieldCapacity(current), kMaxNames)) {
  exportAllRecs = current && EXPPARAM::SetIsEmpty(*current);
  IMPEXP_TOKEN_TABLE tokens;
  const CTX none;
  ieInitCommaDLTokenTable(current && current->Ctx() ? *current->Ctx() : none, tokens);
  recordSeparator = ieFindImpExpCommaDLToken(tokens, IETOK_RECORD_SEP)->text;
  fieldSeparator = ieFindImpExpCommaDLToken(tokens, IETOK_FIELD_SEP)->text;
  entrySeparator = ieFindImpExpCommaDLToken(tokens, IETOK_ENTRY_SEP)->text;
  quoteCharacter = ieFindImpExpCommaDLToken(tokens, IETOK_QUOTE_OPEN)->text;
}

void CExportDescriptor::CopyToExportRun(EXPDESC& run, CFvarTNGDoc* document, CDBCtx& dbctx) const {
  // Attach resets the options to their defaults and sizes the field list, so the descriptor's
  // values are copied after it.
  run.Attach(document, dbctx);
  EXPPARAM& options = run.options;
  options.fileName = exportFileName;
  options.format = static_cast<uint8_t>(formatFlag);
  options.allRecords = exportAllRecs ? 1 : 0;
  options.sort = sortRecs ? 1 : 0;
  options.fieldSubset = exportFieldNames.Count() > 0 ? 1 : 0;
  options.storeFieldNames = storeFieldNames ? 1 : 0;
  std::vector<FLDSPEC> list;
  const CDBHeader* header = dbctx.engPrimaryDBh();
  for (int i = 0; i < exportFieldNames.Count() && header; ++i) {
    // Names are looked up in the primary textbase alone, hence the link of 0 in the list entries.
    const uint16_t fno = header->FldNameToFldNo(exportFieldNames.Get(i).value_or(std::string()));
    if (fno == 0) break;
    list.push_back({fno, 0});
  }
  options.SetFieldList(list);
  imxCopySeparator(options.tokens, IETOK_RECORD_SEP, recordSeparator);
  imxCopySeparator(options.tokens, IETOK_FIELD_SEP, fieldSeparator);
  imxCopySeparator(options.tokens, IETOK_ENTRY_SEP, entrySeparator);
  imxCopySeparator(options.tokens, IETOK_QUOTE_OPEN, quoteCharacter);
}

void CExportDescriptor::CopyResults(const EXPDESC& run) {
  RecordCount = static_cast<int32_t>(run.Exported());
  RejectedCount = static_cast<int32_t>(run.NotExported());
}
