// The import descriptor of scripts.
#include "exchange/import_descriptor.h"

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/import.h"
#include "exchange/import_params.h"

// Carries a script's import settings into the engine's IMPDESC and the run's counts back out. The
// constructor copies its starting values from a temporary IMPDESC holding the option record's
// defaults, so a script sets only what differs. CopyToImpDesc belongs before the run and
// CopyResults after it; in between, the descriptor keeps no link to the IMPDESC.
CImportDescriptor::CImportDescriptor(CDBCtx* current) {
  // The defaults are the option record's, as a new import starts with.
  IMPDESC defaults;
  if (current && current->Ctx()) {
    defaults.Init(*current, 0, 1);
    IMPPARAM(defaults, *current).SetDefaults();
  } else {
    CDBCtx none;
    IMPPARAM(defaults, none).SetDefaults();
  }
  formatFlag = defaults.format;
  methodFlag = defaults.method;
  matchFlag = defaults.match;
  noMatchFlag = defaults.noMatch;
  updateAllFlag = defaults.updateAll != 0;
  trimFlag = defaults.trim;
  fieldOrderFlag = defaults.fieldOrder;
  validationFlag = defaults.validation;
  logFlag = (defaults.writeExceptions & 1) != 0;
  recordSeparator = ieFindImpExpCommaDLToken(defaults.tokens, IETOK_RECORD_SEP)->text;
  fieldSeparator = ieFindImpExpCommaDLToken(defaults.tokens, IETOK_FIELD_SEP)->text;
  entrySeparator = ieFindImpExpCommaDLToken(defaults.tokens, IETOK_ENTRY_SEP)->text;
  quoteCharacter = ieFindImpExpCommaDLToken(defaults.tokens, IETOK_QUOTE_OPEN)->text;
  commentCharacter = ieFindImpExpCommaDLToken(defaults.tokens, IETOK_COMMENT)->text;
}

void CImportDescriptor::CopyToImpDesc(IMPDESC& desc, CDBCtx& dbctx) const {
  // Init comes first so that the script's values, assigned below, are the ones that stand.
  desc.Init(dbctx, 0, 1);
  const CDBHeader* header = dbctx.engPrimaryDBh();
  auto resolve = [&](const CDescriptorNameList& names, auto store) {
    // Stops at the first name the textbase does not know: for A, X, B with X unknown, only A is
    // stored. Without a header nothing is stored.
    for (int i = 0; i < names.Count() && header; ++i) {
      const uint16_t fno = header->FldNameToFldNo(names.Get(i).value_or(std::string()));
      if (fno == 0) break;
      store(i, fno);
    }
  };
  desc.importFile = importFileName;
  desc.format = static_cast<uint8_t>(formatFlag);
  // Any method flag other than express selects the interruptible method.
  desc.method = methodFlag == MethodFlagEXPRESS ? IMPMETHOD_SCRIPT_EXPRESS : IMPMETHOD_INTERRUPTIBLE;
  desc.match = static_cast<uint8_t>(matchFlag);
  desc.noMatch = static_cast<uint8_t>(noMatchFlag);
  desc.updateAll = updateAllFlag ? 1 : 0;
  // Only the lowest bit counts: 3 gives 1, 2 gives 0.
  desc.trim = static_cast<uint8_t>(trimFlag & 1);
  desc.fieldOrder = static_cast<uint8_t>(fieldOrderFlag);
  desc.validation = static_cast<uint8_t>(validationFlag);
  resolve(matchFieldNames, [&](int i, uint16_t fno) { desc.matchFields[static_cast<size_t>(i)] = fno; });
  resolve(importFieldNames, [&](int, uint16_t fno) { desc.importFields.push_back({fno, 0}); });
  imxCopySeparator(desc.tokens, IETOK_RECORD_SEP, recordSeparator);
  imxCopySeparator(desc.tokens, IETOK_FIELD_SEP, fieldSeparator);
  imxCopySeparator(desc.tokens, IETOK_ENTRY_SEP, entrySeparator);
  imxCopySeparator(desc.tokens, IETOK_QUOTE_OPEN, quoteCharacter);
  imxCopySeparator(desc.tokens, IETOK_COMMENT, commentCharacter);
  desc.xslMode = xslFileName.empty() ? 1 : 2;
  desc.xslFile = xslFileName;
  desc.writeExceptions = logFlag ? 1 : 0;
  // The default name is derived from the import file, so importFile must be set by now.
  if (logFlag && logFileName.empty()) {
    desc.GetExceptionFileName();
  } else {
    desc.exceptionFile = logFileName;
  }
}

void CImportDescriptor::CopyResults(const IMPDESC& desc) {
  RecordCount = static_cast<int32_t>(desc.added.load());
  RejectedCount = static_cast<int32_t>(desc.rejected.load());
  ReplacedCount = static_cast<int32_t>(desc.replaced.load());
}
