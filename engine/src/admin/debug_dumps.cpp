// Engine administration: the engine's parts of the debug dumps (a list's
// header and entries, a record through the tagged writer or as its stored
// rows) and the field_parameters table for SQL tools outside the engine.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/header_props.h"
#include "engine/src/raise.h"
#include "engine/src/store/admin_store.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/list_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/db.h"

namespace store = engine::store;
using engine::DatabaseState;

namespace {

enum : uint16_t {
  kNoRecordFound = 16411,  // "No record found."
  kListHeader = 62850,     // "Field %d '%s': %s, %ld entries"
  kListKinds = 62851,      // 62851..62855: the kinds' names
  kRecordRow = 62856,      // "Record %ld: status %#x, version %ld, created %s, modified %s"
  kValueRow = 62857,       // "  field %d '%s', %d bytes, %d entries: %s"
  kNoSuchList = 62858,     // "Field %d has no list of kind %d."
};

enum : int { LIST_TERMS = 1, LIST_WORDS = 2, LIST_SUBSTITUTION = 3, LIST_VALIDATION = 4, LIST_ANNOTATIONS = 9 };

// Kinds 1 to 4 map to 62851 to 62854 and everything else to 62855. The switch is needed because
// the annotations kind is 9, not 5: plain arithmetic from kListKinds would give 62859, outside the
// block of names.
uint16_t kindNameId(int kind) {
  switch (kind) {
    case LIST_TERMS: return kListKinds;
    case LIST_WORDS: return kListKinds + 1;
    case LIST_SUBSTITUTION: return kListKinds + 2;
    case LIST_VALIDATION: return kListKinds + 3;
    default: return kListKinds + 4;
  }
}

// Control characters as <hex>, so that a dump line stays one line.
std::string visible(std::string_view text) {
  std::string out;
  // Read as unsigned so that bytes from 0x80 up don't compare as negative and fall under the 0x20
  // test; they pass through unchanged. A line feed (0x0A) becomes the four characters <0A>.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The time is given in UTC, so a dump reads the same in every time zone: 0 gives "1970-01-01
// 00:00:00". A value that gmtime_r can't convert gives an empty text.
std::string timeText(int64_t seconds) {
  char buf[32] = "";
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  if (gmtime_r(&t, &tm)) std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The lines of a list: each entry once, in the list's order.
bool listLines(DatabaseState& st, const CDBHeader& header, uint16_t fno, int kind, bool unstripped,
               std::vector<std::string>& out) {
  // False means that the store call failed. A kind without a case below leaves the list empty and
  // still returns true, so DumpList checks the kind before it calls this.
  store::Db& db = *st.db;
  out.clear();
  switch (kind) {
    case LIST_TERMS: {
      // The filing form of each entry (its fold), or with option 1 the
      // entry as stored; the records it is in.
      return store::termListing(db, fno,
                                [&](std::string_view fold, int32_t recno, uint32_t entry, std::string_view data) {
                                  std::string text(fold);
                                  if (unstripped) {
                                    const std::vector<std::string_view> entries = entriesOf(data);
                                    // The entry number counts from 0 within the field's data. If
                                    // it lies past the last entry, the line is still written, with
                                    // empty text before its record and entry numbers, so the count
                                    // of lines doesn't depend on the option.
                                    text = entry < entries.size() ? std::string(entries[entry]) : std::string();
                                  }
                                  out.push_back(visible(text) + "  (record " + std::to_string(recno) + ", entry " +
                                                std::to_string(entry) + ")");
                                });
    }
    case LIST_WORDS: {
      std::vector<std::string> words;
      // Words have a single form, so the unstripped option makes no difference here.
      if (!store::wordListInOrder(db, fno, words)) return false;
      for (const std::string& w : words) out.push_back(visible(w));
      return true;
    }
    case LIST_SUBSTITUTION:
    case LIST_VALIDATION: {
      std::vector<store::ListRow> rows;
      if (!store::listRows(db, fno, kind, rows)) return false;
      // As with terms, the option chooses between the stored text and its fold. An entry id of 0
      // adds no suffix; an id of 7 adds "  #7".
      for (const auto& r : rows)
        out.push_back(visible(unstripped ? r.text : r.fold) + (r.entryId ? "  #" + std::to_string(r.entryId) : ""));
      return true;
    }
    case LIST_ANNOTATIONS:
      // The field number isn't used: annotations are listed for the whole database, whatever field
      // was asked for.
      return store::iaEach(db, [&](std::string_view key, std::string_view path) {
        out.push_back(visible(key) + " -> " + visible(path));
        return true;
      });
  }
  (void)header;
  return true;
}

}  // namespace

// Writes the one-line summary that can precede DumpList's entries.
STATUS CFVDatabase::DumpListHeader(uint16_t fno, int kind, int options, tagTFILE* file) {
  DatabaseState& st = *state_;
  if (!st.db || !file) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return ST_FAIL;
  }
  std::vector<std::string> lines;
  // The list is built in full just to be counted, so the header costs as much to make as the list
  // itself, and its count matches the lines DumpList writes for the same arguments and data.
  if (!listLines(st, header_, fno, kind, options & 1, lines)) return ST_FAIL;
  const FLDDEF* f = header_.Field(fno);
  std::string kindName, text;
  wuLoadString(*st.ctx, kindName, kindNameId(kind));
  wuLoadString(*st.ctx, text, kListHeader, fno, f ? f->name : std::string(), kindName,
               static_cast<int64_t>(lines.size()));
  return txtfPutS(text + "\r\n", file);
}

// Bit 0 of options asks for the entries as stored. The prefix is put before each line, so "> " and
// the word "cat" give "> cat".
STATUS CFVDatabase::DumpList(uint16_t fno, int kind, int options, tagTFILE* file, std::string_view prefix) {
  DatabaseState& st = *state_;
  if (!st.db || !file) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return ST_FAIL;
  }
  if (kind != LIST_TERMS && kind != LIST_WORDS && kind != LIST_SUBSTITUTION && kind != LIST_VALIDATION &&
      kind != LIST_ANNOTATIONS) {
    engine::raiseError(st.Err(), kNoSuchList, ERRSEV_INPUT, fno, kind);
    return ST_FAIL;
  }
  std::vector<std::string> lines;
  if (!listLines(st, header_, fno, kind, options & 1, lines)) return ST_FAIL;
  std::string text;
  // The whole text is gathered before the single write, so a list that fails while being read
  // leaves nothing in the file.
  for (const std::string& line : lines) text.append(prefix).append(line).append("\r\n");
  return txtfPutS(text, file);
}

// Writes name and data pairs in field number order through the tagged writer. A failed read passes
// GetRecord's own status on to the caller, before anything is put out.
STATUS CFVDatabase::DumpRecordAux(TPLCTX& out, int32_t recno) {
  CFValueList values;
  values.BindTextbase(&header_);
  if (const STATUS read = GetRecord(recno, GETREC_ALL, values); read != ST_OK) return read;
  for (uint16_t fno = 1; fno <= header_.FieldCount(); ++fno) {
    const CFormattedValue* v = values.FindField(&header_, fno);
    // Field numbers run from 1 to FieldCount inclusive, and deleted fields keep their number,
    // hence the Gone test. Fields without data are left out entirely, name included.
    if (!v || v->getData().empty() || header_.Field(fno)->Gone()) continue;
    if (out.putFieldName(header_.Field(fno)->name) != ST_OK || out.putField(v->getData()) != ST_OK) return ST_FAIL;
  }
  // The end mark is written even if no field had data, so that the record still counts as one in
  // the output.
  return out.putRecordEnd();
}

// Shows the rows as the store holds them, without going through GetRecord, so values whose field
// is marked Gone are listed too.
STATUS CFVDatabase::DumpRecordDbg(tagTFILE* file, int32_t recno, int withData) {
  DatabaseState& st = *state_;
  if (!st.db || !file) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return ST_FAIL;
  }
  store::RecordRow row;
  bool found = false;
  const bool read = store::recordRow(*st.db, recno, row, found);
  if (!read || !found) {
    // Only a record that is really absent gets this message; a failed read returns the same status
    // without it.
    if (read) engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_INPUT);
    return ST_NO_RECORD;
  }
  std::string text, line;
  wuLoadString(*st.ctx, line, kRecordRow, recno, static_cast<int32_t>(row.status), row.version, timeText(row.created),
               timeText(row.modified));
  text += line + "\r\n";
  store::FieldValues values;
  if (!store::readValues(*st.db, recno, values)) return ST_FAIL;
  for (const auto& [fno, data] : values) {
    const FLDDEF* f = header_.Field(fno);
    // The byte count is that of the stored data, so it can be smaller than the text shown: a
    // single 0x0A byte counts as 1 but prints as <0A>. A field number unknown to the header
    // appears as "?", and with withData zero the value is left empty while the counts remain.
    wuLoadString(*st.ctx, line, kValueRow, fno, f ? f->name : std::string("?"), static_cast<int32_t>(data.size()),
                 static_cast<int32_t>(entriesOf(data).size()), withData ? visible(data) : std::string());
    text += line + "\r\n";
  }
  return txtfPutS(text, file);
}

// Hands the current field definitions to the store for its field_parameters table; a missing or
// read-only database is refused first.
STATUS CFVDatabase::doUndocumentedSQLFunction() {
  DatabaseState& st = *state_;
  if (!st.db || st.db->ReadOnly()) return engine::raiseNotWriteable(st.Err(), st.path);
  std::vector<store::FieldParameters> fields;
  for (uint16_t fno = 1; fno <= header_.FieldCount(); ++fno) {
    const FLDDEF& f = *header_.Field(fno);
    // Numbers are not closed up over deleted fields: with field 2 of 3 gone, the rows are for 1
    // and 3, which still match the field numbers used in the header.
    if (f.Gone()) continue;
    fields.push_back({fno, f.name, f.type, f.flags, f.indexFlags, engine::propsToText(engine::fieldProperties(f))});
  }
  return store::writeFieldParameters(*st.db, fields) ? ST_OK : ST_FAIL;
}
