// Engine links: the records a link value finds (link_table.h), by the
// keys its entries file as in the secondary textbase's associated field.
#include <algorithm>
#include <iterator>
#include <set>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/index/lookup.h"
#include "engine/src/links/link_table.h"
#include "engine/src/security.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"

namespace engine {

// The records with an entry of field `fno` filed as one of the folds, each
// once, ascending, none deleted. The term index answers, except for the
// records whose updates wait under deferred indexing, whose stored values
// decide; a field without a term index is read.
bool recordsFiledAs(CDBHeader& h, uint16_t fno, const std::set<std::string>& folds, Recnos& out) {
  out.clear();
  if (folds.empty()) return true;
  store::Db& db = *h.Database().State().db;
  const TermKeys& keys = indexerOf(h)->KeysOf(fno);
  const FLDDEF* f = h.Field(fno);
  const auto filedAs = [&](std::string_view data) {
    std::string fold;
    for (std::string_view entry : entriesOf(data))
      if (keys.FoldOf(entry, fold) && folds.count(fold)) return true;
    return false;
  };
  const auto add = [&](int32_t recno) { out.push_back(recno); };
  if (f && (f->indexFlags & IF_TERM)) {
    for (const std::string& fold : folds)
      if (!store::termMatch(db, fno, fold, false, add)) return false;
    Recnos waiting;
    if (!store::recordsWithStatus(db, RS_PENDING, [&](int32_t r) { waiting.push_back(r); })) return false;
    normalise(out);
    normalise(waiting);
    if (!waiting.empty()) {
      Recnos kept;
      std::set_difference(out.begin(), out.end(), waiting.begin(), waiting.end(), std::back_inserter(kept));
      std::string data;
      for (int32_t r : waiting) {
        if (!store::readValue(db, r, fno, data)) return false;
        if (filedAs(data)) kept.push_back(r);
      }
      out = std::move(kept);
    }
  } else if (!store::fieldValues(db, fno, [&](int32_t recno, std::string_view data) {
               if (filedAs(data)) out.push_back(recno);
             })) {
    return false;
  }
  normalise(out);
  return dropDeferredDeletes(h, out);
}

bool recordByKey(CDBHeader& secondary, uint16_t keyField, std::string_view key, int32_t& recno) {
  recno = 0;
  std::string fold;
  if (!indexerOf(secondary)->KeysOf(keyField).FoldOf(key, fold)) return true;  // files as nothing: finds nothing
  Recnos found;
  // The secondary's own password may hide records: they are linked by nothing.
  if (!recordsFiledAs(secondary, keyField, {fold}, found) || !dropHiddenRecords(secondary, found)) return false;
  if (!found.empty()) recno = found.front();
  return true;
}

bool linkedRecords(CDBHeader& secondary, uint16_t keyField, std::string_view linkValue, std::vector<int32_t>& out) {
  out.clear();
  // Each entry finds the first record whose key files as it; an entry that
  // finds none links nothing.
  for (std::string_view entry : entriesOf(linkValue)) {
    int32_t recno = 0;
    if (!recordByKey(secondary, keyField, entry, recno)) return false;
    if (recno) out.push_back(recno);
  }
  return true;
}

}  // namespace engine
