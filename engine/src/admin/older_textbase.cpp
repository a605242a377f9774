// Engine administration: reading an older textbase as the source of an
// upgrade (its lists, element directories, element-file header and
// records), the textbase log's copy, and a user file opened by name.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/objinfo_old.h"
#include "engine/older_textbase.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/raise.h"
#include "engine/src/store/admin_store.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/list_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/db.h"

namespace store = engine::store;
using engine::DatabaseState;

namespace {

constexpr uint16_t kNoRecordFound = 16411;  // "No record found."

// Whatever is not APPF_USER_FILE selects the textbase itself. The result is null when that file is
// not open, so callers test it before use.
store::Db* fileOf(DatabaseState& st, int file) { return file == APPF_USER_FILE ? st.UserDb() : st.db.get(); }

// A description in the older 134-byte layout: texts cut to their room,
// zero-terminated.
std::array<uint8_t, 134> olderInfo(const TBOBJINFO& info) {
  // The array starts as zeros, and that fill supplies the terminators and the padding that put()
  // leaves untouched.
  std::array<uint8_t, 134> out{};
  // The room counts the terminator, so at most room - 1 bytes are copied: a date with room 9 keeps
  // 8 characters and the ninth byte stays zero.
  auto put = [&](size_t at, size_t room, const std::string& text) {
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), room - 1));
  };
  // The offsets must join without gaps: 0 + 31 = 31, 31 + 81 = 112, 112 + 9 = 121, 121 + 9 = 130,
  // then four single bytes end the layout at 134.
  put(0, 31, TBOBJINFO::FitName(info.name, 30));
  put(31, 81, TBOBJINFO::FitName(info.description, 80));
  put(112, 9, info.createdDate);
  put(121, 9, info.createdTime);
  // The flags go low byte first, so 0x0102 is stored as 02 01.
  out[130] = static_cast<uint8_t>(info.flags);
  out[131] = static_cast<uint8_t>(info.flags >> 8);
  out[132] = info.labelSheet;
  out[133] = info.newLayout;
  return out;
}

}  // namespace

// Goes the opposite way to olderInfo: the older bytes are first turned into the current packed
// form, so that Unpack has one layout to read.
void TBOBJINFO::Copy_old(std::span<const uint8_t> older) {
  const auto packed = tbfObjInfoFromOld(older);
  Unpack(packed);
}

// Reads the whole list into the key at once and stands on its first entry. GetNextXListKey then
// walks that copy without going back to the store, so later changes to the list do not show. An
// empty list answers ST_END.
STATUS CFVDatabase::SearchForXListKey(uint16_t fno, int kind, int mode, int flags, KEYPARAMS& key) {
  (void)mode;
  (void)flags;
  DatabaseState& st = *state_;
  key = KEYPARAMS();
  key.fno = fno;
  key.kind = kind;
  if (!st.db) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return ST_FAIL;
  }
  std::vector<store::ListRow> rows;
  if (!store::listRows(*st.db, fno, kind, rows)) return ST_FAIL;
  // The texts are moved out of the rows, which must not be read after this loop.
  for (auto& r : rows) key.keys.emplace_back(std::move(r.text), r.entryId);
  key.position = 0;
  if (key.keys.empty()) return ST_END;
  key.key = key.keys[0].first;
  key.number = key.keys[0].second;
  return ST_OK;
}

STATUS CFVDatabase::GetNextXListKey(KEYPARAMS& key) {
  // Adding to the position, rather than taking one from the size, keeps an empty list from
  // wrapping round: 0 + 1 >= 0 ends at once. With three keys two calls succeed; the third sets the
  // position to 3 and answers ST_END, as do later calls. The key and number keep the last entry's
  // values.
  if (key.position + 1 >= key.keys.size()) {
    key.position = key.keys.size();
    return ST_END;
  }
  ++key.position;
  key.key = key.keys[key.position].first;
  key.number = key.keys[key.position].second;
  return ST_OK;
}

STATUS CFVDatabase::DumpOldRecord(CFValueList& values, int32_t recno) {
  DatabaseState& st = *state_;
  // A list the caller has bound already keeps its own header.
  if (!values.Header()) values.BindTextbase(&header_);
  // Cleared ahead of the checks, so that no failure leaves the previous record's values behind.
  values.Clear(1);
  if (!st.db) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return ST_FAIL;
  }
  uint8_t status = 0;
  bool found = false;
  store::FieldValues stored;
  if (!store::readRecord(*st.db, recno, status, found, stored)) return ST_FAIL;
  // A number without a record is an answer the upgrade's loop expects.
  if (!found || (status & (RS_DELETED | RS_GONE | RS_DEFERRED_DELETE))) return ST_NO_RECORD;
  for (const auto& [fno, data] : stored) {
    const FLDDEF* f = header_.Field(fno);
    // Values may remain stored for a field the header no longer has; they are left out, because
    // there is no definition to bind them to.
    if (!f || f->Gone()) continue;
    CFormattedValue* v = values.AddValue(fno);
    v->BindField(&header_, fno);
    v->setData(data);
  }
  // Set only once the values are in, so a failed read does not give the list this record's number.
  values.SetRecordNumber(recno);
  return ST_OK;
}

// Builds the header from the open database and the textbase's own name and dates, since both files
// share those. The caller owns the result; null means that the file is not open or its next object
// number could not be read.
std::unique_ptr<APPFHEADER> tbfReadAppfHeader(CDBHeader& header, int file) {
  DatabaseState& st = header.Database().State();
  store::Db* db = fileOf(st, file);
  if (!db) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return nullptr;
  }
  auto out = std::make_unique<APPFHEADER>();
  // Falls back to the textbase just as fileOf does, so the type agrees with the database being
  // read.
  out->type = file == APPF_USER_FILE ? APPF_USER_FILE : APPF_TEXTBASE;
  out->name = header.name;
  out->date = header.createdDate;
  out->time = header.createdTime;
  if (!store::nextObjectId(*db, out->nextID)) return nullptr;
  if (out->type == APPF_USER_FILE && st.ctx) {
    out->userPath = st.ctx->userFilePath;
    tcatfname(header.name, "", FK_USER_FILE, out->userFName);
  }
  FSELEDIT sel;
  // The preferred elements are optional: when the current selection cannot be read they keep their
  // defaults, and the header is still returned.
  if (tbfGetCurrent(header, sel, out->type == APPF_TEXTBASE ? 1 : 0) == ST_OK)
    for (size_t i = 0; i < out->preferred.size(); ++i) out->preferred[i] = sel.entries[i].info;
  return out;
}

std::unique_ptr<APPFHEADER> tbfReadAppfHeaderOld(CDBHeader& oldHeader, int file) {
  // The older schema keeps its element files as the current one does.
  return tbfReadAppfHeader(oldHeader, file);
}

std::unique_ptr<TBOBJDIR_OLD> tbfReadObjDirOld(CDBHeader& oldHeader, int file, int directory) {
  DatabaseState& st = oldHeader.Database().State();
  store::Db* db = fileOf(st, file);
  // A directory outside OBJ_FORM to OBJ_SKELETON answers null, as a file that is not open does,
  // and no error is raised here for either.
  if (!db || directory < OBJ_FORM || directory > OBJ_SKELETON) return nullptr;
  auto dir = std::make_unique<TBOBJDIR_OLD>();
  dir->directory = directory;
  const bool read =
      store::eachObjectOfKind(*db, directory, [&](int64_t id, std::string_view packed, std::string_view data) {
        TBOBJINFO info;
        info.Unpack(std::span(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()));
        // The entry gets its own copy of the data bytes, and its description is laid out again in
        // the older form.
        dir->entries.push_back(
            {static_cast<uint32_t>(id), olderInfo(info), std::vector<uint8_t>(data.begin(), data.end())});
        return true;
      });
  // A listing that broke off is dropped whole, so a partial directory is not taken for a complete
  // one.
  if (!read) return nullptr;
  return dir;
}

// Appends: the source is read from its start, whatever its position was, and the target is written
// from its end. A failure midway leaves the bytes already appended in place.
STATUS tcopyData(tagTFILE* from, tagTFILE* to) {
  if (!from || !to) return ST_FAIL;
  if (tseek(from, 0, SEEK_SET) != ST_OK || tseek(to, 0, SEEK_END) != ST_OK) return ST_FAIL;
  std::vector<char> buffer(64 * 1024);
  // Only the n bytes just read are written, so a short read does not add stale buffer contents.
  // Zero ends the copy and a negative count fails it.
  for (int64_t n; (n = tread(from, buffer.data(), buffer.size())) != 0;) {
    if (n < 0) return ST_FAIL;
    if (twrite(to, buffer.data(), static_cast<size_t>(n)) != ST_OK) return ST_FAIL;
  }
  return tflush(to);
}

// Opens a user file in place of the header's present one. The new connection stays local until its
// checks pass, so a refused file leaves the present one attached.
STATUS CDBCtx::OpenDBFile(std::string_view folder, std::string_view name, int kind, int mode) {
  CDBHeader* header = engPrimaryDBh();
  ERRORDESC& err = ErrorDesc();
  std::string path;
  tcatfname(name, folder, kind, path);
  if (!header || kind != FK_USER_FILE) {
    engine::raiseSysError(err, ERRT_OPEN, ENOENT, path);
    return ST_FAIL;
  }
  std::unique_ptr<store::Db> db =
      store::Db::Open(path, mode ? store::Db::Mode::ReadWrite : store::Db::Mode::ReadOnly, err);
  if (!db) return ST_FAIL;
  // A user file of an older schema is read only, as an upgrade's source,
  // and only when it has a user file's tables.
  const store::SchemaState schema = store::checkSchema(*db, store::FileKind::UserFile);
  // Mode 0 is the read-only opening. The same older file asked for with another mode fails the
  // test below as unreadable.
  const bool olderSource = mode == 0 && schema == store::SchemaState::Older &&
                           store::checkSchemaTables(*db, store::FileKind::UserFile, store::kSchemaVersion) ==
                               store::SchemaTables::Whole;
  // An older source skips configure; a file of the current schema must get through it to be
  // accepted.
  if ((schema != store::SchemaState::Current && !olderSource) || (!olderSource && !store::configure(*db))) {
    engine::raiseSysError(err, ERRT_UNREADABLE, 0, path);
    return ST_FAIL;
  }
  DatabaseState& st = header->Database().State();
  // The opening reported to this context's error descriptor; from here on the connection reports
  // to the textbase's.
  db->SetErrorSink(st.err);
  st.ForgetUnopenedUserFile();
  st.userDb = std::move(db);
  return ST_OK;
}

// Gives the path of a user file that exists in an older schema and is not open, else an empty
// string. The connection used to look closes on return.
std::string dbOlderUserFile(CDBHeader& header) {
  DatabaseState& st = header.Database().State();
  if (st.UserDb() || !st.ctx || st.ctx->userFilePath.empty() || !st.sessionId) return {};
  std::string path;
  tcatfname(header.name, st.ctx->userFilePath, FK_USER_FILE, path);
  // Failing to open is an ordinary answer here, so its error goes to a descriptor that is thrown
  // away.
  ERRORDESC quiet;
  std::unique_ptr<store::Db> db = store::Db::Open(path, store::Db::Mode::ReadOnly, quiet);
  if (!db || store::checkSchema(*db, store::FileKind::UserFile) != store::SchemaState::Older) return {};
  return path;
}
