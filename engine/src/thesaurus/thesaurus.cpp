// Engine thesaurus: field bindings, opening thesauri, and the thesaurus
// context of a header (engine/thesaurus.h).
#include "engine/thesaurus.h"

#include <algorithm>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/query_term.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/links/link_table.h"
#include "engine/src/raise.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/thesaurus/thesaurus_open.h"
#include "engine/src/utf8.h"

namespace {

constexpr uint16_t kNotAThesaurus = 16668;   // "Textbase '%s' is not a thesaurus textbase."
constexpr uint16_t kMissingField = 16669;    // "... is not a thesaurus textbase because it is missing field '%s'."
constexpr uint16_t kNoBinding = 16670;       // "Field '%s' is not bound to a thesaurus."

// Field names of a thesaurus by relationship index (0: the term).
constexpr const char* kFieldNames[8] = {"Term", "NT", "BT", "RT", "Use", "UF", "ScopeNote", "OtherNotes"};

}  // namespace

namespace engine {

// Fills fields by relationship index, so the THES_ constants can index it directly. It stops at
// the first name without a field number and reports that name in missing.
bool thesaurusFields(const CDBHeader& thesaurus, std::array<uint16_t, 8>& fields, std::string& missing) {
  for (size_t i = 0; i < fields.size(); ++i) {
    fields[i] = thesaurus.FldNameToFldNo(kFieldNames[i]);
    if (!fields[i]) {
      missing = kFieldNames[i];
      return false;
    }
  }
  return true;
}

// A term that folds to nothing succeeds with an empty list; false comes only from a failed lookup.
bool termRecords(CDBHeader& thesaurus, uint16_t termField, std::string_view term, std::vector<int32_t>& out) {
  out.clear();
  const std::string fold = indexerOf(thesaurus)->KeysOf(termField).Fold(term);
  return fold.empty() || recordsFiledAs(thesaurus, termField, {fold}, out);
}

// The context returned in out belongs to the thesauri map of the database state, so callers must
// not delete it. Fields bound to the same path share one context.
STATUS openThesaurus(CDBHeader& header, uint16_t fno, CDBCtx*& out, ERRORDESC* err) {
  out = nullptr;
  const std::optional<CFldThes> binding = header.getFldThesaurus(fno);
  DatabaseState& st = header.Database().State();
  if (!binding || !st.ctx) return ST_NO_THESAURUS;
  // An empty folder in the binding stands for the folder of the textbase itself;
  // addThesaurusBinding stores it that way.
  const std::string folder = binding->folder.empty() ? header.folder : binding->folder;
  std::string path;
  tcatfname(binding->name, folder, FK_TEXTBASE, path);
  if (auto it = st.thesauri.find(path); it != st.thesauri.end()) {
    out = it->second.get();
    return ST_OK;
  }
  auto thes = std::make_unique<CDBCtx>();
  thes->Init(*st.ctx);
  // Only the silent password opens a thesaurus: nobody is asked.
  bool locked = false;
  // Notes why access was refused, so that a missing silent password can be returned as
  // ST_NO_SILENT_PW rather than as a general failure.
  const ACCESSPROC silentOnly = [&locked](CDBHeader& h, uint16_t, int32_t) {
    locked = !h.silentExists;
    return locked ? 0 : 1;
  };
  // Tested separately from opening, so that a missing thesaurus gets its own error and status.
  const bool exists = dbCheckAccess(st.ctx, DBACC_EXISTS, folder, binding->name);
  if (!exists || dbOpenTextbase(*thes, folder, binding->name, OPENF_READ_ONLY, 0, OPENMODE_FILE_OPEN, {}, silentOnly,
                                0) != ST_OK) {
    // The error has to be copied because thes is destroyed on return. One already pending in err
    // and not yet reported is kept in preference to it.
    if (err && !exists) raiseSysError(*err, ERRT_OPEN, ENOENT, path);
    else if (err && thes->ErrorDesc().Pending() && (!err->Pending() || err->reported)) *err = thes->ErrorDesc();
    return !exists ? ST_NO_THESAURUS : locked ? ST_NO_SILENT_PW : ST_FAIL;
  }
  CDBHeader& h = *thes->engPrimaryDBh();
  std::array<uint16_t, 8> fields{};
  std::string missing;
  // Both checks come before the context enters the map, so a later hit there needs no checking. A
  // textbase that fails them is released with thes.
  if (!(h.options & TBOPT_THESAURUS) || !thesaurusFields(h, fields, missing)) {
    if (err) {
      if (!(h.options & TBOPT_THESAURUS)) raiseError(*err, kNotAThesaurus, ERRSEV_ERROR, binding->name);
      else raiseError(*err, kMissingField, ERRSEV_ERROR, binding->name, missing);
    }
    return ST_FAIL;
  }
  // The pointer is taken before the move empties thes; the object itself stays at the same
  // address.
  out = thes.get();
  st.thesauri.emplace(path, std::move(thes));
  return ST_OK;
}

}  // namespace engine

// Bindings

std::optional<CFldThes> FLDDEF::getFldThesaurus() const {
  // An empty name marks an unbound field. The field number is left 0 here, since the definition
  // does not supply it; CDBHeader::getFldThesaurus fills it in.
  if (thesName.empty()) return std::nullopt;
  return CFldThes{thesFolder, thesName, 0};
}

// Folders are compared without trailing separators, so "/data/lib/" equals "/data/lib". If they
// match, an empty folder is stored and openThesaurus uses the header's own folder. The loop keeps
// at least one character, so a root of "/" survives.
void FLDDEF::addThesaurusBinding(std::string_view folder, std::string_view name, std::string_view textbaseFolder) {
  const auto trimmed = [](std::string_view f) {
    while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.remove_suffix(1);
    return f;
  };
  thesName = std::string(name);
  thesFolder = trimmed(folder) == trimmed(textbaseFolder) ? std::string() : std::string(folder);
}

void FLDDEF::removeThesaurusBinding() {
  thesFolder.clear();
  thesName.clear();
}

// A field that does not exist or is gone counts as unbound.
std::optional<CFldThes> CDBHeader::getFldThesaurus(uint16_t fno) const {
  const FLDDEF* f = Field(fno);
  if (!f || f->Gone()) return std::nullopt;
  std::optional<CFldThes> binding = f->getFldThesaurus();
  if (binding) binding->field = fno;
  return binding;
}

// Adding or removing a binding changes only the field definition in memory; this writes the
// bindings to the store.
STATUS CDBHeader::UpdateThesaurusBindings() {
  engine::DatabaseState& st = db_->State();
  if (!st.db || st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  // Field numbers start at 1. Unbound fields go in as well, with an empty name, so the list covers
  // the whole header.
  std::vector<engine::store::Binding> bindings;
  for (uint16_t fno = 1; fno <= FieldCount(); ++fno)
    bindings.push_back({fno, Field(fno)->thesFolder, Field(fno)->thesName});
  return engine::store::updateBindings(*st.db, bindings) ? ST_OK : ST_FAIL;
}

// Created at first use and owned by the database state, so repeated calls return the same context
// along with its current binding.
CFldThesCtx* CDBHeader::getThesCtx() {
  engine::DatabaseState& st = db_->State();
  if (!st.thesCtx) st.thesCtx = std::make_unique<CFldThesCtx>(*this);
  return st.thesCtx.get();
}

CDBCtx* CDBHeader::getThesErrorDBCtx() { return getThesCtx()->ErrorCtx(); }

// The thesaurus context

CFldThesCtx::CFldThesCtx(CDBHeader& owner) : owner_(owner), errors_(std::make_unique<CDBCtx>()) {
  // This separate context holds errors raised while no thesaurus is bound, such as a failed bind.
  if (CTX* ctx = owner.Database().State().ctx) errors_->Init(*ctx);
}

CFldThesCtx::~CFldThesCtx() = default;

// A pending error of the bound thesaurus comes first; otherwise the context's own errors are
// given, whether or not any are pending.
CDBCtx* CFldThesCtx::ErrorCtx() { return thesaurus_ && thesaurus_->ErrorDesc().Pending() ? thesaurus_ : errors_.get(); }

CDBHeader* CFldThesCtx::ThesaurusHeader() const { return thesaurus_ ? thesaurus_->engPrimaryDBh() : nullptr; }

STATUS CFldThesCtx::bindThesaurusField(CDBCtx& dbctx, CDBHeader& header, uint16_t fno) {
  (void)dbctx;
  // Unbinding first means a failed bind leaves nothing bound, not the previous thesaurus. The new
  // one is set only after every step has succeeded.
  unbindThesaurusField();
  errors_->ErrorDesc().Clear();
  if (!header.getFldThesaurus(fno)) {
    const FLDDEF* f = header.Field(fno);
    engine::raiseError(errors_->ErrorDesc(), kNoBinding, ERRSEV_ERROR, f ? f->name : std::to_string(fno));
    return ST_FAIL;
  }
  CDBCtx* thes = nullptr;
  const STATUS st = engine::openThesaurus(header, fno, thes, &errors_->ErrorDesc());
  if (st != ST_OK) return st;
  std::string missing;
  // The result needs no test: openThesaurus returns ST_OK only for a thesaurus in which these
  // fields were found. The call is repeated to fill fields_ for the reading methods.
  engine::thesaurusFields(*thes->engPrimaryDBh(), fields_, missing);
  thesaurus_ = thes;
  fno_ = fno;
  return ST_OK;
}

// Only forgets the pointer. The thesaurus stays open in the map of the database state, and binding
// to it again finds it there.
void CFldThesCtx::unbindThesaurusField() {
  thesaurus_ = nullptr;
  fno_ = 0;
}

std::string CFldThesCtx::GetFieldName(int relationship) const {
  return relationship >= THES_NT && relationship <= THES_OTHER_NOTES ? kFieldNames[relationship] : std::string();
}

// On failure out is left empty unless readValue itself wrote to it. A bad record number is raised
// on the thesaurus context, where ErrorCtx finds it.
STATUS CFldThesCtx::GetFieldText(int32_t recno, int relationship, std::string& out) {
  out.clear();
  CDBHeader* h = ThesaurusHeader();
  if (!h || relationship < THES_NT || relationship > THES_OTHER_NOTES) return ST_FAIL;
  if (!h->Database().IsValidRecord(recno)) {
    engine::raiseError(thesaurus_->ErrorDesc(), 16411, ERRSEV_INPUT);  // "No record found."
    return ST_NO_RECORD;
  }
  return engine::store::readValue(*h->Database().State().db, recno, fields_[relationship], out) ? ST_OK : ST_FAIL;
}

// Builds the line for a list and the positions in it, counted in characters. For "Car" with the
// preferred term "Automobile" the line is "Car  USE  Automobile", ownLength is 3 and
// preferredStart is 10. A preferredStart of 0 means there is no preferred term.
STATUS CFldThesCtx::formatBrowserLine(int32_t recno, std::string& line, uint16_t& preferredStart,
                                      uint16_t& ownLength) {
  line.clear();
  preferredStart = ownLength = 0;
  CDBHeader* h = ThesaurusHeader();
  if (!h) return ST_FAIL;
  std::string term, use;
  if (!h->Database().IsValidRecord(recno)) {
    engine::raiseError(thesaurus_->ErrorDesc(), 16411, ERRSEV_INPUT);  // "No record found."
    return ST_NO_RECORD;
  }
  engine::store::Db& db = *h->Database().State().db;
  if (!engine::store::readValue(db, recno, fields_[0], term) || !engine::store::readValue(db, recno, fields_[THES_USE], use))
    return ST_FAIL;
  // Only the first entry of each field is shown. Without a separator, find gives npos and the
  // whole value is kept.
  term = term.substr(0, term.find(kEntrySeparator));
  use = use.substr(0, use.find(kEntrySeparator));
  line = term;
  // Capped at 65535, since a plain cast would wrap a longer length round to a small number.
  ownLength = static_cast<uint16_t>(std::min<size_t>(engine::utf8Length(term), UINT16_MAX));
  if (!use.empty()) {
    line += "  USE  ";
    preferredStart = static_cast<uint16_t>(std::min<size_t>(engine::utf8Length(line), UINT16_MAX));
    line += use;
  }
  return ST_OK;
}

// Returns null when nothing is bound, when the query cannot be parsed or gives no result, and when
// a term cannot be read. Otherwise the caller owns the set.
std::unique_ptr<CRecSet> CFldThesCtx::searchTerm(std::string_view text) {
  CDBHeader* h = ThesaurusHeader();
  if (!h) return nullptr;
  // Apostrophes stay in the term: the term index files them as part of the
  // term, so a term with one is found only with it.
  std::unique_ptr<STATEMENT> statement =
      quParseQuery(*thesaurus_, "find (Term CT " + quQuotedTerm(text) + ")", QP_EVALUATE);
  if (!statement) return nullptr;
  // The run works on a plain pointer to the statement, so the statement must outlive it.
  CQEvalCtx run(thesaurus_, statement.get());
  quDoQuery(&run);
  if (!run.result) return nullptr;
  // In term order, as the thesaurus lists show them.
  const engine::TermKeys& keys = engine::indexerOf(*h)->KeysOf(fields_[0]);
  std::vector<std::pair<std::string, int32_t>> ordered;
  std::string value;
  for (int32_t recno : run.result->Recnos()) {
    if (!engine::store::readValue(*h->Database().State().db, recno, fields_[0], value)) return nullptr;
    engine::TermKey key;
    // Sorts by the key of the first entry alone, made by the same TermKeys that serve the term
    // index.
    keys.Make(value.substr(0, value.find(kEntrySeparator)), key);
    ordered.emplace_back(std::move(key.sortkey), recno);
  }
  // Pairs compare by sort key and then by record number, so records with equal terms come in
  // ascending record order.
  std::stable_sort(ordered.begin(), ordered.end());
  std::vector<int32_t> recnos;
  for (const auto& [key, recno] : ordered) recnos.push_back(recno);
  return std::make_unique<CRecSet>(std::move(recnos));
}
