// Saved sets: writing and reading the set text file.
#include "textbase/sets/set_file.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/dialogs/save_object_dlg.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/textfile.h"
#include "engine/util.h"
#include "textbase/sets/saved_sets.h"

namespace {

// Writes a saved set as a block of key lines and turns such blocks back into stored sets. On
// import the reader gathers one set at a time in set_; the next name line, or the end of reading,
// hands it to docSaveImportedSet, which finds a free name, encodes the set and saves it. A line
// that cannot be used sets the error and ends the reading, but sets already gathered are still
// stored. Export reads the stored set first and then writes its keys and query.
constexpr uint16_t IDS_UNRECOGNIZED = 16599;    // "Unable to recognize '%s', ignoring..."
constexpr uint16_t IDS_RESERVED_NAME = 16640;   // "The Basic names are reserved and cannot be used."
constexpr uint16_t IDS_BRACE_IN_NAME = 16555;   // "Set name cannot contain '{' or '}'."

constexpr std::string_view kName = "sname";
constexpr std::string_view kTextbase = "textbase";
constexpr std::string_view kDescription = "sdesc";
constexpr std::string_view kQuery = "query";

bool SameName(std::string_view a, std::string_view b) { return intlLowerCase(a) == intlLowerCase(b); }

void WriteKey(tagTFILE* out, std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  line += "\r\n";
  txtfPutS(line, out);
}

// Reads one file's sets into the textbase, one set at a time.
class CSetFileReader {
 public:
  CSetFileReader(CDBHeader& header, CDBCtx& db, uint16_t flags) : header_(header), db_(db), flags_(flags) {
    StartSet();
  }

  // Reads the file up to its end or the first line it cannot use.
  void Read(tagTFILE* file) {
    std::string line;
    while (txtfReadS(line, 0, file) >= 0) {
      if (!Line(line, file)) break;
    }
    // Also runs after a refused line, so a set whose name was accepted is stored with what was
    // read of it so far.
    StoreSet();
  }

  int stored = 0;
  // Counts refused names too, so it can be larger than stored.
  uint16_t names = 0;

 private:
  void StartSet() { set_ = rsNewRSet(db_, {}, nullptr, nullptr, nullptr); }

  void StoreSet() {
    // A set without a name is dropped here, which covers an empty file and a refused name. A
    // failed save is not counted, and reading goes on.
    if (!set_->info.name.empty() && docSaveImportedSet(*set_, header_, flags_) == 0) ++stored;
  }

  // False when reading stops here.
  bool Line(const std::string& line, tagTFILE* file) {
    // Only the first "=" splits: "sdesc=a=b" gives the key "sdesc" and the value "a=b". An empty
    // line has none and is refused; the one that ends a query never gets here, since QueryLines
    // consumes it.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return Refuse(IDS_UNRECOGNIZED, line);
    const std::string_view key = std::string_view(line).substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (SameName(key, kName)) return Name(std::move(value));
    // Accepted but not used: the sets go into the textbase of header_, whatever the file names.
    if (SameName(key, kTextbase)) return true;
    if (SameName(key, kDescription)) {
      // The description field holds 200 characters; a longer one is cut.
      set_->info.description = TBOBJINFO::FitName(value, TBOBJINFO::kDescriptionChars);
      return true;
    }
    if (SameName(key, kQuery)) {
      // Text after "query=" on the same line is not used; the query starts on the next line.
      set_->replaceQueryStg(QueryLines(file));
      return true;
    }
    return Refuse(IDS_UNRECOGNIZED, key);
  }

  bool Name(std::string value) {
    // A name already held means the set before is complete. Without one the set in work goes on,
    // so a description read ahead of the first name stays with that first set.
    if (!set_->info.name.empty()) {
      StoreSet();
      StartSet();
    }
    uKillBlanks(value);
    set_->info.name = TBOBJINFO::FitName(value);
    ++names;
    if (fwIsReservedObjectName(*db_.Ctx(), set_->info.name)) {
      // Clearing the name keeps the StoreSet at the end of Read from saving the refused set.
      set_->info.name.clear();
      return Refuse(IDS_RESERVED_NAME);
    }
    if (set_->info.name.find_first_of("{}") != std::string::npos) {
      set_->info.name.clear();
      return Refuse(IDS_BRACE_IN_NAME);
    }
    return true;
  }

  // The lines up to the first empty one (consumed) or the end of the file.
  static std::string QueryLines(tagTFILE* file) {
    std::string query, line;
    bool first = true;
    // Line ends go between lines only: "find a", "b" and an empty line give "find a\r\nb".
    while (txtfReadS(line, 0, file) >= 0 && !line.empty()) {
      if (!first) query += "\r\n";
      query += line;
      first = false;
    }
    return query;
  }

  bool Refuse(uint16_t id, std::string_view text = {}) {
    db_.ErrorDesc().SetError(id, 0, ERRSEV_INPUT, FmtArg(text));
    return false;
  }

  CDBHeader& header_;
  CDBCtx& db_;
  uint16_t flags_;
  std::unique_ptr<CTBRSet> set_;
};

}  // namespace

int docExportSetToFile(CDBHeader& header, const TBOBJINFO& info, tagTFILE* out) {
  const std::optional<STOREDSET> stored = docReadStoredSet(header, info);
  if (!stored) return -1;
  WriteKey(out, kName, info.name);
  WriteKey(out, kTextbase, header.name);
  WriteKey(out, kDescription, info.description);
  WriteKey(out, kQuery, {});
  std::string query = stored->query;
  query += "\r\n";
  txtfPutS(query, out);
  return 0;
}

int docImportSetsFromFile(CDBHeader& header, const std::string& path, uint16_t flags, uint16_t& names) {
  names = 0;
  CDBCtx* db = header.DBCtx();
  if (!db || !db->Ctx()) return 0;
  tagTFILE* file = tFileOpen(*db->Ctx(), path, TFO_READ);
  if (!file) return 0;  // the open's error stays pending for the caller
  CSetFileReader reader(header, *db, flags);
  if (txtfInitInput(file) == ST_OK) reader.Read(file);
  tclose(file);
  names = reader.names;
  return reader.stored;
}

int16_t docSaveImportedSet(CTBRSet& set, CDBHeader& header, uint16_t flags) {
  if (set.info.name.empty()) return -1;
  // Must come before the encoding and the save: the owner flag picks the object file that
  // EncodeSet is given.
  set.info.flags |= flags;
  // The search for a free name works on a copy, so set.info keeps the name as it was read.
  TBOBJINFO info = set.info;
  if (tbfGetUniqueName(header, info, OBJ_SET) != ST_OK) return -1;
  std::vector<uint8_t> data;
  if (set.EncodeSet(header.Database().GetObjFile(info.flags), data) != ST_OK) return -1;
  info.recordCount = static_cast<uint32_t>(set.getRecSet() ? set.getRecSet()->getSetCount() : 0);
  return static_cast<int16_t>(tbfSaveObject(header, OBJ_SET, info, data));
}
