// Engine administration: a record's dump in the tagged format, the engine's
// half of loading a dump (counters, the access-control state), and the
// image-annotation table with its backup file (.iab).
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/file_state.h"
#include "engine/src/raise.h"
#include "engine/src/read_buffers.h"
#include "engine/src/store/admin_store.h"
#include "engine/src/store/session_store.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "engine/values.h"

namespace store = engine::store;
using engine::DatabaseState;

namespace {

constexpr uint16_t kNoRecordFound = 16411;     // "No record found."
constexpr uint16_t kNotAnnotationFile = 62800; // "File '%s' is not an image annotation backup file."
constexpr uint16_t kBadAnnotationLine = 62801; // "Line %d of file '%s' is not an image annotation entry ..."
constexpr uint16_t kNoAnnotationKey = 62802;   // "An image annotation needs a key."
constexpr std::string_view kIabHeading = "IAB 1";

STATUS noTextbase(DatabaseState& st) {
  engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
  return ST_FAIL;
}

// Writes need the file open for writing and write access.
STATUS refusedWrite(DatabaseState& st) {
  if (!st.db || st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  return ST_OK;
}

}  // namespace

STATUS CFVDatabase::DumpRecord(tagTFILE* file, int32_t recno) {
  DatabaseState& st = *state_;
  if (!file) return ST_FAIL;
  // The stored values by field number. A record current in a batched read
  // (a whole textbase dumped in order) is written from what the batch read;
  // any other, or one the batch found deleted or hidden, is read here and
  // answers as GetRecord does.
  std::vector<std::pair<uint16_t, std::string_view>> stored;
  CFValueList values;
  const engine::BatchedReads::Record* batched =
      st.readType == READREC_RECORDS ? engine::currentBatched(st, recno) : nullptr;
  if (batched && !batched->hidden && !(batched->status & (RS_DELETED | RS_GONE | RS_DEFERRED_DELETE))) {
    for (const auto& [fno, data] : batched->values) stored.emplace_back(fno, data);
  } else {
    values.BindTextbase(&header_);
    if (const STATUS read = GetRecord(recno, GETREC_ALL, values); read != ST_OK) return read;
    for (size_t i = 0; i < values.Count(); ++i) stored.emplace_back(values.At(i)->FieldNo(), values.At(i)->getData());
  }
  std::stable_sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text = tagRecordNumberLine(recno);
  for (const auto& [fno, data] : stored) {
    const FLDDEF* f = header_.Field(fno);
    if (f && !f->Gone() && !data.empty()) text += tagFormatField(f->name, data);
  }
  text += "$\r\n";
  if (txtfPutS(text, file) != ST_OK) {
    if (!st.Err().Pending()) engine::raiseSysError(st.Err(), ERRT_WRITE, EIO, file->path);
    return ST_FAIL;
  }
  return ST_OK;
}

STATUS CFVDatabase::ResetAutoNumb(uint16_t fno) {
  DatabaseState& st = *state_;
  const FLDDEF* f = header_.Field(fno);
  // Only Automatic Number fields have a counter; the others need nothing.
  if (!f || f->Gone() || f->type != FT_AUTO_NUMBER) return ST_OK;
  if (const STATUS refused = refusedWrite(st); refused != ST_OK) return refused;
  uint32_t highest = 0;
  if (!store::highestStoredNumber(*st.db, fno, highest)) return ST_FAIL;
  if (highest == 0) return ST_OK;
  return header_.NextAutoNumbVal(fno, CDBHeader::AUTONUM_PAST, &highest);
}

STATUS CFVDatabase::RecreateACSFile() {
  DatabaseState& st = *state_;
  if (!st.db) return noTextbase(st);
  if (st.db->ReadOnly()) return engine::raiseNotWriteable(st.Err(), st.path);
  int32_t cleared = 0;
  return store::clearDeadSessions(*st.db, st.me, cleared) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::IATableLookup(std::string_view key, std::string& path) {
  DatabaseState& st = *state_;
  path.clear();
  if (!st.db) return noTextbase(st);
  bool found = false;
  if (!store::iaLookup(*st.db, key, path, found)) return ST_FAIL;
  return found ? ST_OK : ST_NO_RECORD;
}

STATUS CFVDatabase::IATableAdd(std::string_view key, std::string_view path) {
  DatabaseState& st = *state_;
  if (const STATUS refused = refusedWrite(st); refused != ST_OK) return refused;
  if (key.empty()) {
    engine::raiseError(st.Err(), kNoAnnotationKey, ERRSEV_INPUT);
    return ST_FAIL;
  }
  return store::iaPut(*st.db, key, path) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::IATableDel(std::string_view key) {
  DatabaseState& st = *state_;
  if (const STATUS refused = refusedWrite(st); refused != ST_OK) return refused;
  return store::iaDelete(*st.db, key) ? ST_OK : ST_FAIL;
}

int32_t CFVDatabase::IATableCount() {
  DatabaseState& st = *state_;
  int64_t count = 0;
  if (!st.db) {
    noTextbase(st);
    return -1;
  }
  if (!store::iaCount(*st.db, count)) return -1;
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

STATUS CFVDatabase::IATableEach(const std::function<bool(std::string_view key, std::string_view path)>& sink) {
  DatabaseState& st = *state_;
  if (!st.db) return noTextbase(st);
  return store::iaEach(*st.db, sink) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::IATableClear() {
  DatabaseState& st = *state_;
  if (const STATUS refused = refusedWrite(st); refused != ST_OK) return refused;
  return store::iaClear(*st.db) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::IATableDumpKeys(tagTFILE* file, int format) {
  DatabaseState& st = *state_;
  if (!st.db) return noTextbase(st);
  if (!file) return ST_FAIL;
  std::string text;
  if (format == 0) text.append(kIabHeading).append("\r\n");
  STATUS written = ST_OK;
  const bool ok = store::iaEach(*st.db, [&](std::string_view key, std::string_view path) {
    if (format == 0) text.append(key).append("\t").append(path).append("\r\n");
    else text.append(key).append("\r\n    ").append(path).append("\r\n");
    if (text.size() >= 64 * 1024) {
      written = txtfPutS(text, file);
      text.clear();
    }
    return written == ST_OK;
  });
  if (!ok) return ST_FAIL;
  if (written == ST_OK) written = txtfPutS(text, file);
  return written;
}

STATUS CFVDatabase::IATableRestoreKeys(tagTFILE* file, int format, int replace, int64_t* dumpEnd) {
  DatabaseState& st = *state_;
  (void)format;  // one format reads back
  if (const STATUS refused = refusedWrite(st); refused != ST_OK) return refused;
  if (!file) return ST_FAIL;
  // A file the tagged reader has read up to the dump's ":::" line goes on
  // from there.
  if (!file->state->inputReady && txtfInitInput(file) != ST_OK) return ST_FAIL;
  std::vector<std::pair<std::string, std::string>> entries;
  std::string line;
  int32_t lineNo = 0;
  bool headingSeen = false;
  if (dumpEnd) *dumpEnd = -1;
  while (txtfReadS(line, 0, file) >= 0) {
    ++lineNo;
    if (const int64_t end = tagDumpEndCount(line); end >= 0 && headingSeen) {
      if (dumpEnd) *dumpEnd = end;
      break;
    }
    if (!headingSeen) {
      if (line != kIabHeading) {
        engine::raiseError(st.Err(), kNotAnnotationFile, ERRSEV_INPUT, file->path);
        return ST_FAIL;
      }
      headingSeen = true;
      continue;
    }
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) {
      engine::raiseError(st.Err(), kBadAnnotationLine, ERRSEV_INPUT, lineNo, file->path);
      return ST_FAIL;
    }
    entries.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  if (!headingSeen) {
    engine::raiseError(st.Err(), kNotAnnotationFile, ERRSEV_INPUT, file->path);
    return ST_FAIL;
  }
  store::Txn txn(*st.db);
  if (!txn.Ok()) return ST_FAIL;
  if (replace && !store::iaClear(*st.db)) return ST_FAIL;
  for (const auto& [key, path] : entries)
    if (!store::iaPut(*st.db, key, path)) return ST_FAIL;
  return txn.Commit() ? ST_OK : ST_FAIL;
}
