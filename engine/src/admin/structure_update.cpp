// Engine admin: applying a structure change as one transaction
// (engine/structure_edit.h): the edited copy's binding to the open
// textbase, BeginDBUpdate .. EndDBUpdate, WriteDBSpec and UpdateDB, and
// the per-record pass (rdxReindexRecord, RewriteRichTextChanges).
//
// The change is a write batch's group that never commits midway: the
// index rows the pass files are held and written in the indexes' orders
// (and written out, without a commit, whenever they keep 64 MB of text).
// UpdateDB decides what the pass must file again: the term rows of every
// field whose filing changed (type, index flags, leading articles) and,
// when any word-indexed field changed, moved or went, the whole word index
// (its rows hold whole records, with field numbers in their tokens).
#include "engine/src/admin/structure_update.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/reindex.h"
#include "engine/structure_edit.h"
#include "engine/textbase.h"
#include "engine/util.h"
#include "engine/values.h"
#include "engine/src/computed.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/index/rtf_text.h"
#include "engine/src/raise.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/list_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/session_store.h"
#include "engine/src/store/structure_store.h"
#include "engine/src/write_batch.h"

using engine::DatabaseState;
using engine::StructureUpdate;
namespace store = engine::store;

namespace {

// Messages of a structure change.
constexpr uint16_t kChangeStopped = 62870;     // "The structure change was stopped; ..."
constexpr uint16_t kNotConverted = 62871;      // "Record %s: the value of field '%s' cannot be converted."
constexpr uint16_t kBadStructure = 62872;      // "... field '%s' has an empty or repeated name."
constexpr uint16_t kNoChangeRunning = 62873;   // "No structure change is in progress."

constexpr uint16_t kMaxFieldEntries = 511;
constexpr uint16_t kTermFiling = IF_WORD_BY_WORD | IF_LEADING_ARTICLES | IF_NUMERIC;

StructureUpdate* sessionOf(CFVDatabase& db) { return db.State().structureUpdate.get(); }

CFldUpdMap identityEntry(uint16_t fno) {
  CFldUpdMap entry;
  entry.before = entry.after = fno;
  return entry;
}

bool isRich(const FLDDEF* f) { return f && f->type == FT_RICH_TEXT; }
bool live(const FLDDEF* f) { return f && !f->Gone(); }

// Everything of a header's structure and properties, from `src`; what
// belongs to this open (its identity, the current access and forms) stays.
void takeStructure(CDBHeader& dst, const CDBHeader& src, CTX& ctx) {
  const std::string name = dst.name, folder = dst.folder;
  const auto forms = dst.CurrentForms();
  const uint8_t level = dst.accessLevel, primary = dst.primary;
  const uint16_t index = dst.passwordIndex;
  dst.Copy(src, ctx, 1);
  dst.name = name;
  dst.folder = folder;
  dst.CurrentForms() = forms;
  dst.accessLevel = level;
  dst.passwordIndex = index;
  dst.primary = primary;
  dst.setACFldNo();
}

// The open header's caches after its structure changed (or came back).
void structureChanged(CDBHeader& open) {
  DatabaseState& st = open.Database().State();
  if (engine::Indexer* indexer = engine::indexerOf(open)) indexer->StructureChanged();
  st.formulas.reset();
  open.Database().ResetLogFieldCache();
  dbSetDBAccess(open);
}

void stampModified(CDBHeader& h) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16], time[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  h.modifiedDate = date;
  h.modifiedTime = time;
}

std::string valueOf(const store::FieldValues& values, uint16_t fno) {
  for (const auto& [f, data] : values)
    if (f == fno) return data;
  return {};
}

void setValue(store::FieldValues& values, uint16_t fno, std::string data) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it->first == fno) {
      if (data.empty()) values.erase(it);
      else it->second = std::move(data);
      return;
    }
    if (it->first > fno) {
      if (!data.empty()) values.emplace(it, fno, std::move(data));
      return;
    }
  }
  if (!data.empty()) values.emplace_back(fno, std::move(data));
}

// Plain text as one RTF value with the caller's header; false for a text
// that is not UTF-8 or holds formatting sequences, which RTF cannot carry.
bool textToRtf(std::string_view text, std::string_view rtfHeader, std::string& out) {
  if (text.substr(0, 5) == "{\\rtf") {  // rich text already
    out = std::string(text);
    return true;
  }
  if (!uIsUtf8(text) || text.find_first_of("\x1B\x1C") != std::string_view::npos) return false;
  out = std::string(rtfHeader);
  if (out.empty()) out = "{\\rtf1\\ansi\\deff0";
  // A header given whole (its groups all closed): the text goes inside it.
  int depth = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\\') ++i;
    else if (out[i] == '{') ++depth;
    else if (out[i] == '}') --depth;
  }
  if (depth == 0 && out.back() == '}') out.pop_back();
  // A control word at the header's end needs a blank to end it.
  if (std::isalnum(static_cast<unsigned char>(out.back()))) out += ' ';
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = uNextChar(text, pos);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r') {
      if (pos < text.size() && text[pos] == '\n') ++pos;
      out += "\\par ";
    } else if (c == '\n') {
      out += "\\par ";
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    } else {  // a pair of surrogates
      const char32_t v = c - 0x10000;
      out += "\\u" + std::to_string(static_cast<int16_t>(0xD800 + (v >> 10))) + "?";
      out += "\\u" + std::to_string(static_cast<int16_t>(0xDC00 + (v & 0x3FF))) + "?";
    }
  }
  out += '}';
  return true;
}

// An RTF value's text; false for one whose groups do not close, which no
// reader can take apart. A value that is not RTF is already text.
bool rtfToText(std::string_view value, std::string& out) {
  if (value.substr(0, 5) != "{\\rtf") {
    out = std::string(value);
    return true;
  }
  int depth = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') ++i;
    else if (value[i] == '{') ++depth;
    else if (value[i] == '}' && --depth < 0) return false;
  }
  if (depth != 0) return false;
  out = engine::rtfPlainText(value);
  return true;
}

// Converts every entry of a value; false (the value as it was) when one
// cannot be.
bool convertValue(std::string_view value, bool toRtf, std::string_view rtfHeader, std::string& out) {
  out.clear();
  bool first = true;
  for (std::string_view entry : entriesOf(value)) {
    std::string converted;
    if (!(toRtf ? textToRtf(entry, rtfHeader, converted) : rtfToText(entry, converted))) return false;
    if (!first) out += kEntrySeparator;
    out += converted;
    first = false;
  }
  return true;
}

}  // namespace

namespace {

// A staging store: an in-memory database with a textbase's tables, holding
// the lists of an edit (those of `from` to begin with), indexed by the
// edited header's own definitions.
bool openStaging(CDBHeader& header, DatabaseState& st, store::Db* from) {
  st.db = store::Db::Open(":memory:", store::Db::Mode::ReadWrite, st.Err());
  std::vector<store::ListSlot> slots;
  bool ok = st.db && store::createSchema(*st.db, store::FileKind::Textbase) &&
            (!from || (store::allLists(*from, slots) && store::replaceAllLists(*st.db, slots)));
  st.readOnly = st.openedReadOnly = false;
  ok = ok && engine::attachIndexes(header);
  if (!ok) {
    st.index.reset();
    st.db.reset();
  }
  return ok;
}

// Moves the staged lists of fields from `first` on by `delta` (1 or -1).
bool shiftStaged(store::Db& db, uint16_t first, int delta, uint16_t last) {
  std::vector<std::pair<uint16_t, uint16_t>> moves;
  for (uint16_t f = first; f <= last; ++f) moves.emplace_back(f, static_cast<uint16_t>(f + delta));
  return store::renumberFields(db, moves);
}

}  // namespace

// --- the edited copy -------------------------------------------------------------

void CFVDatabase::Copy(CFVDatabase& src, CTX& ctx) {
  BindDBFSpec(ctx, src.State().folder, src.State().name);
  source_ = &src;
}

STATUS CFVDatabase::OpenDBEdit() {
  DatabaseState& st = *state_;
  if (source_ && !source_->State().db) return engine::raiseNotWriteable(st.Err(), st.path);
  // The copy's lists are staged until the change is applied; a copy bound
  // to files alone (a new textbase) stages them once InitializeRestore asks.
  if (source_ && !staging_) {
    if (!openStaging(header_, st, source_->State().db.get())) return ST_FAIL;
    staging_ = true;
  }
  editOpen_ = true;
  return ST_OK;
}

STATUS CFVDatabase::CloseDBEdit() {
  editOpen_ = false;
  return ST_OK;
}

STATUS CFVDatabase::CopySecurity(const CDBHeader& source) {
  header_.masterHash = source.masterHash;
  header_.silentExists = source.silentExists;
  header_.silent = source.silent;
  header_.accessPasswords = source.accessPasswords;
  return ST_OK;
}


STATUS CFVDatabase::XListAddField(uint16_t fno) {
  if (!staging_) return ST_OK;
  // The entry is in the table already: the lists from it on move up.
  return shiftStaged(*state_->db, fno, 1, header_.FieldCount()) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::XListRemoveField(uint16_t fno) {
  if (!staging_) return ST_OK;
  store::Db& db = *state_->db;
  return store::removeFieldRows(db, fno) && shiftStaged(db, fno + 1, -1, header_.FieldCount() + 1) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::ExchangeXLists(uint16_t a, uint16_t b) {
  if (!staging_) return ST_OK;
  return store::renumberFields(*state_->db, {{a, b}, {b, a}}) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::RemoveXList(int kind, uint16_t fno) {
  DatabaseState& st = *state_;
  if (!st.db || st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  return store::listClear(*st.db, fno, kind) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::InitializeRestore(int mode, int structureDefined) {
  (void)mode;
  (void)structureDefined;
  if (staging_) return ST_OK;
  if (state_->db) return ST_FAIL;  // a textbase made already
  if (!openStaging(header_, *state_, nullptr)) return ST_FAIL;
  staging_ = true;
  return ST_OK;
}

STATUS CFVDatabase::OpenXLists(int mode) { return InitializeRestore(mode, 1); }

STATUS CDBHeader::CopyXLists(CDBHeader& source, DBEDIT& request) {
  if (!request.copyLists) return ST_OK;
  DatabaseState& from = source.Database().State();
  if (!from.db) return engine::raiseNotWriteable(from.Err(), from.path);
  if (Database().InitializeRestore(1, 1) != ST_OK) return ST_FAIL;
  std::vector<store::ListSlot> slots;
  DatabaseState& st = Database().State();
  return store::allLists(*from.db, slots) && store::replaceAllLists(*st.db, slots) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::TerminateRestore(int discard) {
  if (discard && staging_) {
    state_->index.reset();
    state_->db.reset();
    staging_ = false;
  }
  return ST_OK;
}

// --- new textbases -------------------------------------------------------------

int tbfCopy(CTX& ctx, std::string_view srcFolder, std::string_view srcName, std::string_view folder,
            std::string_view name, int kind) {
  const bool userFile = kind == FK_USER_FILE || kind == FK_OLD_USER_FILE;
  std::string from, to;
  if (userFile) {
    if (ctx.userFilePath.empty()) return tbfCreate(ctx, folder, name);
    tcatfname(srcName, ctx.userFilePath, kind, from);
    tcatfname(name, ctx.userFilePath, FK_USER_FILE, to);
  } else {
    tcatfname(srcName, srcFolder, kind, from);
    tcatfname(name, folder, FK_TEXTBASE, to);
  }
  const auto source = store::Db::Open(from, store::Db::Mode::ReadOnly, ctx.errorDesc);
  if (!source) return -1;
  if (userFile) {
    // Over the new textbase's empty user file, when one was made already.
    const std::string part = to + ".part";
    std::remove(part.c_str());
    if (!store::copyDatabase(*source, part)) return -1;
    if (std::rename(part.c_str(), to.c_str()) == 0) return 0;
    engine::raiseSysError(ctx.errorDesc, ERRT_OPEN, errno, to);
    std::remove(part.c_str());
    return -1;
  }
  const auto target = store::Db::Open(to, store::Db::Mode::ReadWrite, ctx.errorDesc);
  if (!target || !store::copyObjectTables(*target, from)) return -1;
  return tbfCreate(ctx, folder, name);
}

// --- the transaction ---------------------------------------------------------------

bool CFVDatabase::InDBUpdate() const { return state_->structureUpdate != nullptr; }

STATUS CFVDatabase::BeginDBUpdate(DBEDIT& edit) {
  DatabaseState& st = *state_;
  if (!st.db || st.readOnly || !st.ctx) return engine::raiseNotWriteable(st.Err(), st.path);
  if (st.structureUpdate || st.batch.depth || st.db->InTransaction()) {
    engine::raiseError(st.Err(), kNoChangeRunning, ERRSEV_ERROR);
    return ST_FAIL;
  }
  auto session = std::make_shared<StructureUpdate>();
  session->edit = &edit;
  // Nobody else may have the textbase open while its structure changes:
  // the structure lock, taken here when the caller has not.
  bool held = false;
  if (!store::semaphoreHeld(*st.db, st.sessionId, SEM_DBDEF, held)) return ST_FAIL;
  if (!held) {
    if (GrabSemaphore(SEM_DBDEF, 0) != ST_OK) return ST_FAIL;
    session->ownLock = true;
  }
  session->before = std::make_unique<CDBHeader>();
  session->before->Copy(header_, *st.ctx, 1);
  st.db->SetBulk(true);
  if (!st.db->BeginGroup()) {
    st.db->SetBulk(false);
    if (session->ownLock) UngrabSemaphore(SEM_DBDEF);
    return ST_FAIL;
  }
  st.structureUpdate = std::move(session);
  // The stored values are what the indexes hold from here on.
  if (rdxPostDeferredUpdates(header_, nullptr) != ST_OK) {
    sessionOf(*this)->failed = true;
    return ST_FAIL;
  }
  return ST_OK;
}

STATUS CFVDatabase::WriteDBSpec() {
  ERRORDESC* sink = source_ ? source_->State().err : state_->err;
  if (!sink) return ST_FAIL;
  ERRORDESC& err = *sink;
  if (header_.FieldCount() > kMaxFieldEntries) {
    engine::raiseError(err, kBadStructure, ERRSEV_ERROR, std::to_string(header_.FieldCount()));
    return ST_FAIL;
  }
  std::set<std::string> names, identifiers;
  for (const FLDDEF& f : header_.fields) {
    if (f.Gone()) continue;
    const std::string identifier = trlMakeSQLIdentifier(f.name);
    if (identifier.empty() || f.name.size() > 120 || !names.insert(intlLowerCase(f.name)).second ||
        !identifiers.insert(identifier).second) {
      engine::raiseError(err, kBadStructure, ERRSEV_ERROR, f.name);
      return ST_FAIL;
    }
  }
  return ST_OK;
}

STATUS CFVDatabase::UpdateDB(CDBHeader& openHeader) {
  CFVDatabase& open = openHeader.Database();
  DatabaseState& st = open.State();
  StructureUpdate* session = sessionOf(open);
  // Without BeginDBUpdate the change is a transaction of its own.
  std::unique_ptr<DBEDIT> own;
  if (!session) {
    own = std::make_unique<DBEDIT>();
    if (open.BeginDBUpdate(*own) != ST_OK) return ST_FAIL;
    session = sessionOf(open);
  }
  const auto finish = [&](bool ok) -> STATUS {
    if (!ok) session->failed = true;
    if (own) return open.EndDBUpdate(ok ? 1 : 0) == ST_OK && ok ? ST_OK : ST_FAIL;
    return ok ? ST_OK : ST_FAIL;
  };
  if (session->updated || WriteDBSpec() != ST_OK) return finish(false);
  store::Db& db = *st.db;
  const CDBHeader& oldH = openHeader;
  const CDBHeader& newH = header_;
  std::vector<CFldUpdMap> map = session->edit->updMap;
  if (map.empty()) map = dbIdentityUpdMap(oldH);

  const bool stopWordsChanged = oldH.stopWords != newH.stopWords;
  const bool articlesChanged = oldH.leadingArticles != newH.leadingArticles;
  std::vector<std::pair<uint16_t, uint16_t>> moves;
  std::vector<uint16_t> gone;
  std::vector<std::pair<uint16_t, uint16_t>> kept;  // old, new
  bool wordsRefile = false;
  for (uint16_t c = 1; c <= oldH.FieldCount(); ++c) {
    const FLDDEF* o = oldH.Field(c);
    const CFldUpdMap entry = c < map.size() ? map[c] : identityEntry(c);
    const uint16_t d = entry.after;
    const FLDDEF* n = newH.Field(d);
    if (o->Gone()) {
      // A deleted entry holds no data; its number may have been reused.
      continue;
    }
    if (!d || !n || entry.testFlag(UPDF_DELETED_DATA) || (n->flags & FF_DELETED_DATA) || (n->flags & FF_DELETED)) {
      gone.push_back(c);
      if (o->indexFlags & IF_WORD) wordsRefile = true;
      continue;
    }
    kept.emplace_back(c, d);
    if (c != d) moves.emplace_back(c, d);
  }
  for (uint16_t c : gone)
    if (!store::removeFieldRows(db, c)) return finish(false);
  if (!store::renumberFields(db, moves)) return finish(false);

  session->termRefile.clear();
  session->rich.clear();
  for (const auto& [c, d] : kept) {
    const FLDDEF& o = *oldH.Field(c);
    const FLDDEF& n = *newH.Field(d);
    const CFldUpdMap entry = c < map.size() ? map[c] : identityEntry(c);
    const bool oldTerm = o.indexFlags & IF_TERM, newTerm = n.indexFlags & IF_TERM;
    const bool oldWord = o.indexFlags & IF_WORD, newWord = n.indexFlags & IF_WORD;
    const bool richChange = isRich(&o) != isRich(&n);
    const bool sameKeys = o.type == n.type && (o.indexFlags & kTermFiling) == (n.indexFlags & kTermFiling) &&
                          !(articlesChanged && (n.indexFlags & IF_LEADING_ARTICLES)) &&
                          !entry.testFlag(UPDF_RECREATE_TERMS | UPDF_ADD_TERMS);
    if (oldTerm && (!newTerm || !sameKeys) && !store::termRemoveField(db, d)) return finish(false);
    if (newTerm && (!oldTerm || !sameKeys)) session->termRefile.push_back(d);
    if (oldWord != newWord || ((oldWord || newWord) && (c != d || o.type != n.type)) ||
        (newWord && ((o.indexFlags ^ n.indexFlags) & IF_STOP_WORDS)) ||
        (newWord && stopWordsChanged && (n.indexFlags & IF_STOP_WORDS)) ||
        entry.testFlag(UPDF_ADD_WORDS | UPDF_REMOVE_WORDS | UPDF_RECREATE_WORDS))
      wordsRefile = true;
    if (richChange) session->rich.push_back({d, isRich(&n)});
  }
  // The lists as the edit left them (staged under the new numbers).
  if (staging_) {
    std::vector<store::ListSlot> slots;
    if (!store::allLists(*state_->db, slots)) return finish(false);
    std::erase_if(slots, [&](const store::ListSlot& slot) { return !live(newH.Field(slot.fno)); });
    if (!store::replaceAllLists(db, slots)) return finish(false);
  }
  if (wordsRefile && !store::wordRemoveAll(db)) return finish(false);
  session->wordsRefile = wordsRefile;

  // The new structure, in the open header and stored.
  takeStructure(openHeader, newH, *st.ctx);
  for (FLDDEF& f : openHeader.fields) {
    if (f.flags & FF_DELETED_DATA) {
      // Its data went above: the entry is a slot that may be reused.
      f.flags = static_cast<uint16_t>((f.flags & ~FF_DELETED_DATA) | FF_DELETED);
      f.indexFlags = 0;
    }
    f.flags &= static_cast<uint16_t>(~(FF_PRE_EXISTING | FF_PRE_DELETED | FF_RECOMPUTE));
  }
  openHeader.fresh = 0;
  stampModified(openHeader);
  if (!store::saveHeader(db, openHeader)) return finish(false);
  structureChanged(openHeader);
  if (engine::Indexer* indexer = engine::indexerOf(openHeader); wordsRefile && indexer) indexer->ForgetWords();
  session->updated = true;
  open.TotRecs();
  const int32_t highest = open.getHighestRecordID();
  session->processed.assign(static_cast<size_t>(std::max(highest, 0)) + 1, false);
  session->processedCount = 0;
  // Without a pass of the caller's, the records are filed at once.
  return finish(true);
}

STATUS CFVDatabase::rdxInitialize() {
  StructureUpdate* session = sessionOf(*this);
  if (!session) {
    engine::raiseError(state_->Err(), kNoChangeRunning, ERRSEV_ERROR);
    return ST_FAIL;
  }
  InitReadRecord();
  return ST_OK;
}

namespace {

// Files one record again as the change asks: converts rich-text values
// (`rewrite`), computes the recompute field, and files the term rows and
// words the change emptied. `unconverted` gets a field whose value could
// not be converted (it stays as it was). False with the error raised.
bool refileRecord(CDBHeader& header, StructureUpdate& session, int32_t recno, bool rewrite, std::string_view rtfHeader,
                  uint16_t& unconverted) {
  DatabaseState& st = header.Database().State();
  store::Db& db = *st.db;
  unconverted = 0;
  if (recno <= 0) return true;
  if (static_cast<size_t>(recno) < session.processed.size() && session.processed[recno]) return true;
  uint8_t status = 0;
  bool found = false;
  store::FieldValues values;
  if (!store::readRecord(db, recno, status, found, values)) return false;
  const auto done = [&] {
    if (static_cast<size_t>(recno) >= session.processed.size()) session.processed.resize(recno + 1u, false);
    session.processed[recno] = true;
    ++session.processedCount;
  };
  if (!found || (status & (RS_DELETED | RS_GONE)) || !(status & RS_ACTIVE)) {
    done();
    return true;
  }
  if (rewrite)
    for (const auto& r : session.rich) {
      const std::string before = valueOf(values, r.fno);
      if (before.empty()) continue;
      std::string after;
      if (!convertValue(before, r.toRtf, rtfHeader, after)) {
        if (!unconverted) unconverted = r.fno;
        continue;
      }
      if (after == before) continue;
      if (!store::putValue(db, recno, r.fno, before, after)) return false;
      setValue(values, r.fno, std::move(after));
    }
  if (session.recompute) {
    std::string computed;
    if (!engine::computeField(header, st.Err(), nullptr, session.recompute, recno, computed)) return false;
    const std::string before = valueOf(values, session.recompute);
    if (computed != before) {
      if (!store::putValue(db, recno, session.recompute, before, computed)) return false;
      setValue(values, session.recompute, std::move(computed));
    }
  }
  engine::Indexer* indexer = engine::indexerOf(header);
  if (!indexer) return false;
  for (uint16_t fno : session.termRefile) {
    const std::string data = valueOf(values, fno);
    if (!data.empty() && !indexer->AddTerms(db, recno, fno, data)) return false;
  }
  if (session.wordsRefile && !indexer->AddRecordWords(db, recno, values)) return false;
  done();
  // However long the pass, the rows it holds keep no more than a write
  // batch's group may.
  if (db.HeldBytes() >= db.HeldBytesLimit() && !db.WriteHeldRows()) return false;
  return true;
}

}  // namespace

STATUS CFVDatabase::rdxReindexRecord(int32_t recno, CFValueList* values, const std::vector<CFldUpdMap>& map,
                                     int deletionFlag, uint16_t recomputeField) {
  (void)values;
  (void)map;
  (void)deletionFlag;
  StructureUpdate* session = sessionOf(*this);
  if (!session) {
    engine::raiseError(state_->Err(), kNoChangeRunning, ERRSEV_ERROR);
    return ST_FAIL;
  }
  if (session->failed) return ST_FAIL;
  if (recomputeField && session->recompute != recomputeField) {
    // The field is computed again from the first record on: its rows go now
    // and the pass files what it computes.
    const FLDDEF* f = header_.Field(recomputeField);
    if (session->processedCount || !live(f)) {
      session->failed = true;
      engine::raiseError(state_->Err(), kNoChangeRunning, ERRSEV_ERROR);
      return ST_FAIL;
    }
    session->recompute = recomputeField;
    if ((f->indexFlags & IF_TERM) && !store::termRemoveField(*state_->db, recomputeField)) {
      session->failed = true;
      return ST_FAIL;
    }
    if (f->indexFlags & IF_TERM) session->termRefile.push_back(recomputeField);
    if ((f->indexFlags & IF_WORD) && !session->wordsRefile) {
      if (!store::wordRemoveAll(*state_->db)) {
        session->failed = true;
        return ST_FAIL;
      }
      session->wordsRefile = true;
      if (engine::Indexer* indexer = engine::indexerOf(header_)) indexer->ForgetWords();
    }
  }
  uint16_t unconverted = 0;
  if (!refileRecord(header_, *session, recno, !session->rich.empty(), {}, unconverted)) {
    session->failed = true;
    return ST_FAIL;
  }
  return ST_OK;
}

STATUS CFVDatabase::RewriteRichTextChanges(int32_t recno, CFValueList* values, const std::vector<CFldUpdMap>& map,
                                           std::string_view rtfHeader) {
  (void)values;
  (void)map;
  StructureUpdate* session = sessionOf(*this);
  if (!session) {
    engine::raiseError(state_->Err(), kNoChangeRunning, ERRSEV_ERROR);
    return ST_FAIL;
  }
  if (session->failed) return ST_FAIL;
  uint16_t unconverted = 0;
  if (!refileRecord(header_, *session, recno, true, rtfHeader, unconverted)) {
    session->failed = true;
    return ST_FAIL;
  }
  if (!unconverted) return ST_OK;
  // Answered, never counted silently: the value stays as it was.
  if (!state_->Err().Pending())
    engine::raiseError(state_->Err(), kNotConverted, ERRSEV_INPUT, std::to_string(recno),
                       header_.Field(unconverted)->name);
  return 1;
}

STATUS CFVDatabase::EndDBUpdate(int commit) {
  DatabaseState& st = *state_;
  std::shared_ptr<StructureUpdate> session = st.structureUpdate;
  if (!session) {
    engine::raiseError(st.Err(), kNoChangeRunning, ERRSEV_ERROR);
    return ST_FAIL;
  }
  store::Db& db = *st.db;
  const bool stopped = (session->edit && session->edit->state.load() == WS_STOP) ||
                       (header_.DBCtx() && header_.DBCtx()->TestAbortFlag());
  bool ok = commit && !stopped && !session->failed;
  // Records the caller's pass did not reach are filed now: an index is
  // never left half built.
  if (ok && session->updated && session->PassNeeded()) {
    std::vector<int32_t> live;
    ok = store::liveRecords(db, [&](int32_t recno) { live.push_back(recno); });
    uint16_t unconverted = 0;
    for (size_t i = 0; ok && i < live.size(); ++i)
      ok = refileRecord(header_, *session, live[i], !session->rich.empty(), {}, unconverted);
  }
  if (ok) ok = db.CommitGroup();
  else db.RollbackGroup();
  st.structureUpdate.reset();
  db.SetBulk(false);
  if (session->ownLock) UngrabSemaphore(SEM_DBDEF);
  if (!ok) {
    // The textbase is as it was; so is its header.
    CTX* ctx = st.ctx;
    if (ctx) takeStructure(header_, *session->before, *ctx);
    structureChanged(header_);
  } else if (engine::Indexer* indexer = engine::indexerOf(header_)) {
    indexer->TransactionEnded();
  }
  TotRecs();
  if (ok) return ST_OK;
  if (!commit && !session->failed) return ST_OK;
  if (stopped && !session->failed) {
    if (!st.Err().Pending()) engine::raiseError(st.Err(), kChangeStopped, ERRSEV_CALLER);
    return ST_END;
  }
  return ST_FAIL;
}
