// Engine validation: expanding typed entries (vExpandEntry): substitution
// codes into their items, non-preferred thesaurus terms into preferred ones.
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/thesaurus.h"
#include "engine/util.h"
#include "engine/valid.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "engine/src/database_state.h"
#include "engine/src/index/words.h"
#include "engine/src/store/record_store.h"
#include "engine/src/thesaurus/thesaurus_open.h"

namespace {

// The item of the substitution entry whose code is the whole entry (codes
// match as the list files them: folded).
bool substitute(CDBHeader& header, uint16_t fno, const std::string& entry, std::string& result) {
  CXlist list;
  if (list.RedirectList(&header, XLIST_SUBSTITUTION, fno) != ST_OK || list.FileToList() != ST_OK) return false;
  const std::string wanted = engine::foldWord(entry);
  for (int32_t i = 0; i < list.LoadedCount(); ++i) {
    const XLENTRY& e = list.Entry(i);
    const size_t colon = e.text.find(':');
    if (e.fold != wanted || colon == std::string::npos) continue;
    result = e.text.substr(colon + 1);
    uKillBlanks(result);
    return !result.empty();
  }
  return false;
}

}  // namespace

STATUS vExpandEntry(CDBHeader& header, CFValueList* values, uint16_t fno, std::string_view entry, std::string& result) {
  (void)values;
  result.clear();
  std::string text(entry);
  uKillBlanks(text);
  const FLDDEF* f = header.Field(fno);
  if (!f || f->Gone() || text.empty()) return VEXP_UNCHANGED;
  if ((f->flags & FF_SUBSTITUTION) && substitute(header, fno, text, result)) return ST_OK;
  if (!header.getFldThesaurus(fno)) return VEXP_UNCHANGED;
  // A non-preferred term of the field's thesaurus: its Use entry.
  CDBCtx* thes = nullptr;
  ERRORDESC& err = header.getThesErrorDBCtx()->ErrorDesc();
  const STATUS st = engine::openThesaurus(header, fno, thes, &err);
  if (st != ST_OK) return st;
  CDBHeader& h = *thes->engPrimaryDBh();
  std::vector<int32_t> records;
  const uint16_t term = h.FldNameToFldNo("Term"), use = h.FldNameToFldNo("Use");
  if (!engine::termRecords(h, term, text, records)) return ST_FAIL;
  std::string preferred;
  if (records.empty()) return VEXP_UNCHANGED;
  if (!engine::store::readValue(*h.Database().State().db, records.front(), use, preferred)) return ST_FAIL;
  preferred = preferred.substr(0, preferred.find(kEntrySeparator));
  if (preferred.empty()) return VEXP_UNCHANGED;
  result = std::move(preferred);
  return ST_OK;
}
