// Engine index: record lookups in the term index and the word index, and
// the index query of one term (CFVDatabase::tiQuery).
#include "engine/src/index/lookup.h"

#include <algorithm>

#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/intl_locale.h"
#include "engine/src/security.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"

namespace engine {

namespace {

// Turns a query on terms, ranges or words into record numbers. The lookups add what the store
// reports to the caller's list, and normalise then puts it in order without duplicates, so results
// of several lookups can gather in one list. They return false for a failure, while finding
// nothing is a success. tiQuery chains an exact lookup with the filters for deferred deletes and
// hidden records and wraps the rest in a record set.
store::Db* dbOf(CDBHeader& header) { return header.Database().State().db.get(); }

// A text folded the way the index folds it, but with its accents.
std::string accentFold(const STRIPSPEC& strip, std::string_view text) {
  return foldU8(uStripStr(strip, text), false);
}

// Exact and stem lookups share this. The index ignores accents, so when they matter its matches
// are only candidates: "résumé" also brings up entries with "resume", which the comparison with
// the stored text then drops.
bool termLookup(CDBHeader& header, uint16_t fno, std::string_view text, bool stem, bool accents, Recnos& out) {
  store::Db* db = dbOf(header);
  Indexer* indexer = indexerOf(header);
  if (!db || !indexer) return false;
  const TermKeys& keys = indexer->KeysOf(fno);
  const std::string fold = stem ? keys.StemFold(text) : keys.Fold(text);
  // An exact text that folds to nothing finds nothing; an empty stem goes on to the index.
  if (fold.empty() && !stem) return true;
  bool ok = true;
  if (!accents) {
    ok = store::termMatch(*db, fno, fold, stem, [&](int32_t recno) { out.push_back(recno); });
  } else {
    // The entries the index matches, looked at in the stored values with
    // their accents.
    std::vector<std::pair<int32_t, uint32_t>> matches;
    ok = store::termMatchEntries(*db, fno, fold, stem, [&](int32_t recno, uint32_t entry) {
      matches.emplace_back(recno, entry);
    });
    // Sorting brings a record's matches together, so its value is read once however many entries
    // matched.
    std::sort(matches.begin(), matches.end());
    const std::string wanted = accentFold(keys.Strip(), text);
    std::string data;
    std::vector<std::string_view> entries;
    int32_t current = 0;
    for (const auto& [recno, entry] : matches) {
      if (!ok) break;
      if (recno != current) {
        ok = store::readValue(*db, recno, fno, data);
        // The entries are views into data, so both are renewed together when the record changes.
        entries = entriesOf(data);
        current = recno;
      }
      // An entry number beyond the stored value has no text to compare.
      if (entry >= entries.size()) continue;
      const std::string got = accentFold(keys.Strip(), shownText(keys.Strip().type, entries[entry]));
      // A stem need only agree with the start of the entry; an exact text must equal all of it.
      if (stem ? got.compare(0, wanted.size(), wanted) == 0 : got == wanted) out.push_back(recno);
    }
  }
  // A record with two matching entries was added twice.
  normalise(out);
  return ok;
}

}  // namespace

// An open end is passed as a null pointer, never as inclusive. False means the keys gave no range,
// which lookupRange takes as nothing found.
bool rangeKeys(const TermKeys& keys, const std::optional<RangeEnd>& from, const std::optional<RangeEnd>& to,
               std::string& low, std::string& high) {
  return keys.Range(from ? &from->text : nullptr, from && from->inclusive, to ? &to->text : nullptr,
                    to && to->inclusive, low, high);
}

void normalise(Recnos& r) {
  if (!std::is_sorted(r.begin(), r.end())) std::sort(r.begin(), r.end());
  // unique removes only neighbours, hence the order first: 7, 3, 7 becomes 3, 7.
  r.erase(std::unique(r.begin(), r.end()), r.end());
}

bool lookupExact(CDBHeader& header, uint16_t fno, std::string_view text, bool accents, Recnos& out) {
  return termLookup(header, fno, text, false, accents, out);
}

bool lookupStem(CDBHeader& header, uint16_t fno, std::string_view stem, bool accents, Recnos& out) {
  return termLookup(header, fno, stem, true, accents, out);
}

bool lookupRange(CDBHeader& header, uint16_t fno, const std::optional<RangeEnd>& from,
                 const std::optional<RangeEnd>& to, Recnos& out) {
  store::Db* db = dbOf(header);
  Indexer* indexer = indexerOf(header);
  if (!db || !indexer) return false;
  std::string low, high;
  if (!rangeKeys(indexer->KeysOf(fno), from, to, low, high)) return true;
  const bool ok = store::termRange(*db, fno, low, high, [&](int32_t recno) { out.push_back(recno); });
  normalise(out);
  return ok;
}

bool lookupAny(CDBHeader& header, uint16_t fno, Recnos& out) {
  store::Db* db = dbOf(header);
  const FLDDEF* field = header.Field(fno);
  if (!db || !field) return false;
  const auto add = [&](int32_t recno) { out.push_back(recno); };
  // A field without a term index is answered from the records that have the field.
  const bool ok = (field->indexFlags & IF_TERM) ? store::termAll(*db, fno, add) : store::recordsWithField(*db, fno, add);
  normalise(out);
  return ok;
}

bool lookupWords(CDBHeader& header, const store::WordQuery& query, Recnos& out) {
  store::Db* db = dbOf(header);
  if (!db) return false;
  // The rowid of the word index is the record number, so it fits back into 32 bits.
  const bool ok = store::wordMatch(*db, query, [&](int64_t rowid) { out.push_back(static_cast<int32_t>(rowid)); });
  normalise(out);
  return ok;
}

// Adds the records in the order the store gives them, without normalising.
bool lookupAll(CDBHeader& header, Recnos& out) {
  store::Db* db = dbOf(header);
  return db && store::liveRecords(*db, [&](int32_t recno) { out.push_back(recno); });
}

bool dropDeferredDeletes(CDBHeader& header, Recnos& r) {
  store::Db* db = dbOf(header);
  if (!db) return false;
  bool any = false;
  if (!store::anyPending(*db, any)) return false;
  // With nothing pending there can be no deferred delete, which spares the second query.
  if (!any) return true;
  Recnos gone;
  if (!store::recordsWithStatus(*db, RS_DEFERRED_DELETE, [&](int32_t recno) { gone.push_back(recno); })) return false;
  // The binary search below needs gone in order; r itself may be in any order and keeps it.
  normalise(gone);
  std::erase_if(r, [&](int32_t recno) { return std::binary_search(gone.begin(), gone.end(), recno); });
  return true;
}

}  // namespace engine

// Null means a lookup or filter failed. An unknown field, one without a term index or a hidden one
// gives an empty set instead.
std::unique_ptr<CRecSet> CFVDatabase::tiQuery(uint16_t fno, std::string_view text) {
  engine::Recnos found;
  const FLDDEF* field = header_.Field(fno);
  // A field the password hides is searched by nothing.
  if (field && (field->indexFlags & IF_TERM) && !(state_->access && (field->flags & FF_HIDDEN))) {
    // Without a context accents are ignored.
    const bool accents = state_->ctx && !state_->ctx->engineOptions.accentInsensitive;
    if (!engine::lookupExact(header_, fno, text, accents, found) || !engine::dropDeferredDeletes(header_, found) ||
        !engine::dropHiddenRecords(header_, found))
      return nullptr;
  }
  return std::make_unique<CRecSet>(std::move(found));
}
