// Engine records: the tagged record format, the text form of records in
// dumps, exports, skeleton files and sample data. UTF-8 lines:
//
//   Title=Strange Case of Dr Jekyll and Mr Hyde     a field line: name, '=', an entry
//   Author=Stevenson, Robert Louis                  a further entry: the same name again
//   "Shelf Mark"=SC 823.8 STE                       names with blanks in double quotes
//   Notes=First paragraph                           an entry with a line break ...
//   +=second paragraph                              ... continues on a "+=" line
//   $                                               the end of a record
//
// A value (after "=" or "+=") that begins with '$', '+' or '\' is written
// with a '\' in front. A line break inside an entry is written as a
// continuation line that says which break it was: "+=" CR LF, "+r=" a lone
// CR, "+n=" a lone LF, so every value reads back byte for byte (tabs, end
// blanks, formatting sequences and empty entries are written as they are).
// Dumps put a line "$record 12" before each record (the record's number)
// and may end their records with a line ":::", after which the
// image-annotation keys follow (engine/maintenance.h); a whole dump ends
// with a line "$end 50000" that says how many records it holds (dumps
// made before it was written have none). The reader also
// takes names in single quotes and lines ending in CR LF, LF or CR. A line
// it cannot read is noted with its number and passed over; nothing read
// before it is lost. Files written before the lone-break and number lines
// existed read as they always did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"

class CFVDatabase;
struct tagTFILE;

// Writes records in the tagged format to a text file: per field the name,
// then the value (in as many pieces as the caller has), then flushLine;
// putRecordEnd after each record. Once a write to the file has failed,
// every call answers ST_FAIL (the file's error is pending in its context);
// writes the file still buffers may fail only at tclose.
class TPLCTX {
 public:
  STATUS Initialize(CFVDatabase* db, tagTFILE* file);
  STATUS putFieldName(std::string_view name);
  STATUS putField(std::string_view data);
  STATUS flushLine();
  STATUS putRecordEnd();

 private:
  CFVDatabase* db_ = nullptr;
  tagTFILE* file_ = nullptr;
  std::string name_;
  std::string value_;
  bool pending_ = false;
  bool failed_ = false;  // a write to the file failed
};

// The lines of one field (every line ends in CR LF).
std::string tagFormatField(std::string_view name, std::string_view value);
// The line naming the number of the record that follows ("$record 12").
std::string tagRecordNumberLine(int32_t recno);
// The last line of a whole dump: the number of records it holds
// ("$end 50000").
std::string tagDumpEndLine(uint32_t records);
// The count of a dump's end line; -1 when `line` is none.
int64_t tagDumpEndCount(std::string_view line);

struct TAGGEDFIELD {
  std::string name;
  std::string value;   // the entries joined by 0x1F
  uint32_t line = 0;   // the line of its first entry
};
struct TAGGEDRECORD {
  std::vector<TAGGEDFIELD> fields;  // in the order of their first lines
  uint32_t firstLine = 0;
  int32_t recno = 0;                // from its "$record" line; 0 without one
  void Clear() { *this = TAGGEDRECORD(); }
};

// Why a line was passed over.
enum : uint8_t {
  TAGBAD_NO_EQUALS = 1,     // neither a field line, nor "+=", nor "$"
  TAGBAD_CONTINUATION = 2,  // "+=" with no entry before it in the record
  TAGBAD_QUOTE = 3,         // a quoted name without its closing quote and '='
};
struct TAGGEDPROBLEM {
  uint32_t line;
  uint8_t reason;  // TAGBAD_*
};

class CTaggedRecordReader {
 public:
  // Gives the next line without its end; false at the end of the input.
  using LineSource = std::function<bool(std::string& line)>;

  explicit CTaggedRecordReader(LineSource source) : source_(std::move(source)) {}
  // Reads a text file (prepared by the reader with txtfInitInput).
  explicit CTaggedRecordReader(tagTFILE* file);

  // The next record with at least one field; false when the input has none
  // left, or the ":::" line or a dump's end line has been read. The last
  // record needs no "$".
  bool ReadRecord(TAGGEDRECORD& out);
  // With this on, a "$" that ends no field (an empty record, as a writer
  // writes one) is a record of its own, with no field, rather than passed
  // over: an import counts every record it was given.
  void SetEmptyRecords(bool on) { emptyRecords_ = on; }
  // The count of the dump's end line once it has been read, else -1.
  int64_t DumpEndCount() const { return endCount_; }
  // The ":::" line was read: the lines after it are annotation keys, for
  // IATableRestoreKeys on the same file.
  bool AtAnnotations() const { return annotations_; }
  const std::vector<TAGGEDPROBLEM>& Problems() const { return problems_; }
  uint32_t LinesRead() const { return lineNo_; }

 private:
  LineSource source_;
  uint32_t lineNo_ = 0;
  int32_t nextRecno_ = 0;  // a number line read at the end of the record before
  bool annotations_ = false;
  bool emptyRecords_ = false;
  int64_t endCount_ = -1;
  std::vector<TAGGEDPROBLEM> problems_;
};

// Lines of a text in memory (ends CR LF, LF or CR), for CTaggedRecordReader.
CTaggedRecordReader::LineSource tagLinesOf(std::string_view text);
