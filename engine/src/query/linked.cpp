// Engine queries: fields of linked textbases ("City CT London" on the
// field City@Publisher). The terms are searched in the linked textbase's
// fields by an evaluator of its own; the primary records are those whose
// link field has an entry that files as the associated value (the key) of
// a record found there.
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/values.h"
#include "engine/worker.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/links/link_table.h"
#include "engine/src/query/evaluator.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/record_store.h"

namespace engine::query {

namespace {

constexpr uint16_t kNotALinkField = 16666;  // "Field %s is not a link field."

Recnos unite(const Recnos& a, const Recnos& b) {
  Recnos out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

}  // namespace

bool Evaluator::SearchLinked(const QTERM& terms, const std::vector<std::pair<uint16_t, uint16_t>>& linked,
                             bool positive, Recnos& out) {
  out.clear();
  ERRORDESC& err = header_.Database().State().Err();
  CDBCtx* dbctx = header_.DBCtx();
  std::map<uint16_t, std::vector<uint16_t>> byLink;
  for (const auto& [link, field] : linked) byLink[link].push_back(field);
  for (const auto& [link, fields] : byLink) {
    const FLDDEF* l = header_.Field(link);
    const auto* info = l ? std::get_if<LinkInfoEx>(&l->typeInfo) : nullptr;
    if (!info || !dbctx) {
      raiseError(err, kNotALinkField, ERRSEV_INPUT, std::to_string(link));
      return false;
    }
    // Linked information the password hides is searched by no query, nor
    // is a field the secondary's own password hides.
    if (l->flags & (FF_HIDDEN | FF_LINK_HIDDEN)) {
      raiseError(err, 16454, ERRSEV_INPUT, 1, l->name);  // unknown field name
      return false;
    }
    CDBHeader* secondary = lnkGetLinkedTB(*dbctx, link);
    if (!secondary) return false;  // it said why
    for (uint16_t fno : fields)
      if (const FLDDEF* f = secondary->Field(fno); f && (f->flags & FF_HIDDEN)) {
        raiseError(err, 16454, ERRSEV_INPUT, 1, f->name);
        return false;
      }
    // The secondary's search, in one read transaction of its own, with the
    // run's state word and progress.
    Evaluator sub(*secondary, status_);
    sub.leaves_ = leaves_;
    sub.done_ = done_;
    DatabaseState& st = secondary->Database().State();
    std::optional<store::ReadScope> reading(std::in_place, *st.db);
    Recnos found;
    bool ok = sub.CheckTermBounds(terms, fields);
    if (ok && (sub.inclusive_ || fields.size() <= 1)) {
      ok = sub.Terms(terms, Fields{fields}, Mode::Words, true, found);
    } else {
      for (size_t i = 0; ok && i < fields.size(); ++i) {
        Recnos one;
        ok = sub.Terms(terms, Fields{{fields[i]}}, Mode::Words, true, one);
        found = unite(found, one);
      }
    }
    ok = ok && dropDeferredDeletes(*secondary, found) && dropHiddenRecords(*secondary, found);
    // The keys of the records found, filed as the link field files them.
    std::set<std::string> keys;
    const TermKeys& linkKeys = indexerOf(header_)->KeysOf(link);
    std::string data, fold;
    for (size_t i = 0; ok && i < found.size(); ++i) {
      ok = store::readValue(*st.db, found[i], info->field, data);
      for (std::string_view entry : entriesOf(data))
        if (linkKeys.FoldOf(entry, fold)) keys.insert(fold);
    }
    reading.reset();
    done_ = std::max(done_, sub.done_);
    if (sub.Stopped()) {
      stopped_ = true;
      return false;
    }
    if (!ok) {
      // The secondary's error (a bound it cannot take, a failed read) is the query's.
      ERRORDESC& own = st.Err();
      if (own.Pending() && &own != &err) {
        if (!err.Pending() || err.reported) err = own;
        own.Clear();
      }
      return false;
    }
    Recnos primary;
    if (!recordsFiledAs(header_, link, keys, primary)) return false;
    out = unite(out, primary);
  }
  if (positive) hits_.push_back(out);
  if (status_.WaitWhilePaused()) {
    stopped_ = true;
    return false;
  }
  return true;
}

}  // namespace engine::query
