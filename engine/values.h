// Engine records: field values. A stored field value is UTF-8 text whose
// entries are separated by the byte 0x1F (an entry may hold line breaks,
// stored as CR LF). CFormattedValue is one field's value, CFValueList the
// values of one record as the edit windows, batch runs and scripts hold
// them, and CFldVal reads a stored value in pieces.
//
// Positions and lengths given to and by these classes count characters,
// never UTF-8 bytes, except CFldVal's piece (data and len), which is bytes
// cut at a character boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/errors.h"

class CDBCtx;
class CDBHeader;
class CFValueList;

constexpr char kEntrySeparator = '\x1F';

// The entries of a stored value, in order (none for an empty value).
std::vector<std::string_view> entriesOf(std::string_view value);

class CFormattedValue {
 public:
  CFormattedValue() = default;
  // Binds the value to a field of a textbase; the data stays.
  void BindField(const CDBHeader* header, uint16_t fno);
  uint16_t FieldNo() const { return fno_; }

  // The raw value and its editing. Every change marks the value modified.
  const std::string& getData() const { return data_; }
  void setData(std::string data);
  void freeRaw();
  // Appends text; bytes of it that are not UTF-8 come in as U+FFFD (a
  // value an older engine stored). Answers 0.
  int appendData(std::string_view text);
  // appendData for text the caller has checked is UTF-8 (uIsUtf8, engine/
  // util.h) where it came in: appended without checking it again.
  void appendCheckedData(std::string_view text) {
    data_ += text;
    modified_ = true;
  }
  // appendCheckedData for text written in place: `write(at)` is given room
  // for `room` bytes at the value's end and answers how many it wrote
  // there (at most `room`). The room is not filled before it is written,
  // as growing the value with resize would: a long value assembled in runs
  // is written once, not into a buffer and then again into the value.
  template <class Write>
  void appendWritten(size_t room, Write&& write) {
    appendWritten(
        room, [](char* at, void* w) -> size_t { return (*static_cast<std::remove_reference_t<Write>*>(w))(at); },
        &write);
  }
  // Room for `bytes` in all, so that a long value appended piece by piece
  // is not moved as it grows.
  void reserveData(size_t bytes) { data_.reserve(bytes); }
  void insertRawData(size_t pos, std::string_view text, size_t len);
  void replaceRawData(size_t pos, size_t oldLen, std::string_view text, size_t len);
  size_t getRawDataLength() const;        // characters
  char32_t getDataChar(size_t index) const;  // 0 past the end

  // Entries, numbered from 0. getEntryStart/End give the character range
  // of entry n (the end is past its last character); past the last entry
  // both answer the value's length. getEntryText copies the entry holding
  // position `pos` and answers its length.
  size_t EntryCount() const;
  size_t getEntryStart(size_t n) const;
  size_t getEntryEnd(size_t n) const;
  size_t getEntryText(size_t pos, std::string& out) const;

  bool IsModified() const { return modified_; }
  void ClearModified() { modified_ = false; }

  // The value's length as the editors count it (characters).
  size_t getFmtValueLen() const { return getRawDataLength(); }
  // Validates the entries that lie in the range [start, start + length)
  // (characters) with vStrToVal (engine/valid.h) against the field's rules
  // and the checks the value's list names for it (CFValueList::FieldStatus);
  // an entry converted on the way (a date typed in the user's form, a list
  // entry's own spelling) is replaced by its stored form. 0 when all pass;
  // ST_NO_THESAURUS, ST_NO_SILENT_PW, ST_NOT_IN_LIST, ST_LINK_NOT_FOUND or
  // ST_FAIL (the error pending in the textbase context) at the first that
  // does not. A value bound to no textbase passes.
  STATUS olValidateEntries(size_t start, size_t length);

 private:
  friend class CFValueList;
  void appendWritten(size_t room, size_t (*write)(char* at, void* context), void* context);

  std::string data_;
  uint16_t fno_ = 0;
  bool modified_ = false;
  const CDBHeader* header_ = nullptr;  // the textbase BindField named
  CFValueList* list_ = nullptr;  // the list the value was put in
};

// Checks that validation runs on a field's entries (CFValueList's field
// status word; vStrToVal and olValidateEntries look at it). A field the
// list was told nothing about gets all of them (FVS_ALL).
enum : uint16_t {
  FVS_LIST = 0x010,      // the validation list (and a thesaurus used as one; link entries)
  FVS_TYPE = 0x020,      // the type: a number or a date, strictly or with trailing text
  FVS_RANGE = 0x040,     // the minimum, the maximum and the mask
  FVS_SINGLE = 0x080,    // a single entry only
  FVS_UNIQUE = 0x100,    // no other record has the entry
  FVS_ALL = 0x1F0,
};

// Usages of a value list (setUsage).
enum : uint8_t {
  VLU_EDIT = 2,
  VLU_LINKED_EDIT = 3,
  VLU_BATCH = 4,      // batch runs, scripts and checkers
  VLU_SKELETON = 5,
  VLU_RECOMPUTE = 6,
};

class CFValueList {
 public:
  void Initialize(CDBCtx& dbctx);
  void setUsage(uint8_t usage) { usage_ = usage; }
  uint8_t Usage() const { return usage_; }
  void BindTextbase(CDBHeader* header) { header_ = header; }
  CDBHeader* Header() const { return header_; }

  // Adds a value that its owner keeps (a box's value): the list only
  // refers to it and the owner keeps it alive while it is listed.
  void AppendDataObject(CFormattedValue* value);
  // Adds a value the list owns, bound to the field.
  CFormattedValue* AddValue(uint16_t fno);
  // Room for `more` values added after those listed (a record read whole).
  void ReserveValues(size_t more) {
    values_.reserve(values_.size() + more);
    owned_.reserve(owned_.size() + more);
  }
  // The value of a field, null when the list holds none.
  CFormattedValue* FindField(const CDBHeader* header, uint16_t fno) const;
  // Clear(1) drops every value from the list (the owned ones are freed);
  // Clear(0) keeps them listed and empties their data.
  void Clear(int dropValues);

  size_t Count() const { return values_.size(); }
  CFormattedValue* At(size_t i) const { return values_[i]; }
  bool IsModified() const;
  void ClearModified();

  // The record the list holds (0: a new one). LoadCompStgs sets it too.
  void SetRecordNumber(int32_t recno) { recno_ = recno; }
  int32_t RecordNumber() const { return recno_; }

  // The version of the record the values were read from (GetRecord sets
  // it; an edit window sets what it read); 0 for none. A user's save
  // writes only over that version (CFVDatabase::WriteRecord).
  void SetReadVersion(int32_t recno, int64_t version) {
    readRecno_ = recno;
    readVersion_ = version;
  }
  int64_t ReadVersion(int32_t recno) const { return recno == readRecno_ ? readVersion_ : 0; }

  // Which checks validation runs on a field's entries (FVS_*); field 0
  // sets the word of every field (and forgets the ones set before).
  void SetFieldStatus(uint16_t fno, uint16_t status);
  uint16_t FieldStatus(uint16_t fno) const;

  // Computed and automatic values of the record being edited, as the edit
  // windows show them (the computed strings). LoadCompStgs(recno) makes
  // them for a record: the computed fields' values from the list's values
  // first, then the stored ones; the automatic fields' stored values, or
  // for a new record (0) the texts "Automatic Number" and "Automatic Date"
  // and the identifier its first write will keep. ST_FAIL with the error
  // pending in the list's textbase context when the record cannot be read.
  STATUS LoadCompStgs(int32_t recno);
  // Recomputes the computed fields' strings from the list's current values
  // (option 0: all of them; the edit windows call it as values change, batch
  // runs call ForceRecalc after changing values). A write computes the
  // stored values itself. Formulas are parsed once per textbase and kept.
  STATUS RecalcAll(int option);
  STATUS ForceRecalc() { return RecalcAll(0); }
  void ClearAllCompStgs();
  // The computed string of a field ("" when it has none).
  const std::string& FieldCompStg(uint16_t fno) const;
  // The computed or automatic value of a field of `recno` for the caller
  // to keep: the list's computed string when the list holds that record,
  // else computed now. "" (an error pending in the textbase context when
  // the record could not be read) for a field that is neither.
  std::string ComputedFldVal(int32_t recno, uint16_t fno);

 private:
  ERRORDESC& Errors() const;
  std::string* CompStg(uint16_t fno);
  // The computed or automatic string of a field of `recno`; false (error
  // pending) when the record cannot be read.
  bool MakeCompStg(uint16_t fno, int32_t recno, std::string& out);

  CDBCtx* dbctx_ = nullptr;
  CDBHeader* header_ = nullptr;
  uint8_t usage_ = VLU_EDIT;
  std::vector<CFormattedValue*> values_;
  std::vector<std::unique_ptr<CFormattedValue>> owned_;
  int32_t recno_ = 0;
  int32_t readRecno_ = 0;     // SetReadVersion
  int64_t readVersion_ = 0;
  uint16_t defaultStatus_ = FVS_ALL;
  std::vector<std::pair<uint16_t, uint16_t>> status_;  // field, status word (those set one by one)
  std::vector<std::pair<uint16_t, std::string>> compStgs_;  // field, computed string
};

// Reads one field of a record in pieces of at most 32 KB. After InitField
// the first piece is in data/len; while `continued` is set, MoreField reads
// the next one. A value in the pending list (the edit window's or a
// script's values not yet written) is read instead of the stored one.
class CFldVal {
 public:
  static constexpr size_t kPieceBytes = 32 * 1024;

  void Initialize(CDBCtx& dbctx);
  // Record -2 gives the field's name as the value. ST_NO_RECORD with the
  // error pending for a record that does not exist.
  STATUS InitField(int32_t recno, uint16_t fno, const CFValueList* pending = nullptr);
  // A field of the n-th linked record (`linkEntry`, from 0) of record
  // `recno` through link field `link` (0: the record's own field, as
  // above): its value is empty when there is no such linked record; the
  // list's value of the link field counts before the stored one, and
  // record -2 gives the linked field's name. ST_FAIL with the error pending
  // when the linked textbase cannot be reached (engine/links.h).
  STATUS InitField(int32_t recno, uint16_t fno, uint16_t link, int32_t linkEntry,
                   const CFValueList* pending = nullptr);
  STATUS InitField(int32_t recno, uint16_t fno, uint16_t link, const CFValueList* pending) {
    return InitField(recno, fno, link, 0, pending);
  }
  // Reads the piece that starts at character `position` of the value.
  STATUS ReadField(size_t position);
  // 0 when a further piece was read; nonzero when the value was complete.
  int MoreField();
  // Moves `offset` (characters) to the start of the next entry; nonzero when
  // there is none.
  int NextSubfield(size_t& offset) const;
  // The whole value.
  const std::string& LoadField() const { return value_; }

  // The current piece, read directly by the callers.
  const char* data = "";
  uint16_t len = 0;
  uint8_t continued = 0;

 private:
  void SetPiece(size_t byteOffset);

  CDBCtx* dbctx_ = nullptr;
  std::string value_;
  size_t pieceEnd_ = 0;  // byte offset past the current piece
};
