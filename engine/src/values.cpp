// Engine records: field values, value lists and the piecewise field reader.
#include "engine/values.h"

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/raise.h"
#include "engine/src/read_buffers.h"
#include "engine/src/security.h"
#include "engine/src/store/record_store.h"
#include "engine/src/utf8.h"

using engine::utf8Length;
using engine::utf8Offset;

// CFormattedValue

void CFormattedValue::BindField(const CDBHeader* header, uint16_t fno) {
  // A null header keeps the one bound before and changes only the field number.
  if (header) header_ = header;
  fno_ = fno;
}

void CFormattedValue::setData(std::string data) {
  data_ = std::move(data);
  modified_ = true;
}

void CFormattedValue::freeRaw() {
  // The room stays: a box fills its value again for the next record.
  data_.clear();
  modified_ = true;
}

int CFormattedValue::appendData(std::string_view text) {
  // Bytes that are no text (a value stored by an older engine) are shown,
  // as U+FFFD, never dropped.
  if (!engine::utf8Valid(text)) data_ += engine::utf8Repaired(text);
  else data_ += text;
  modified_ = true;
  return 0;
}

// Inserting is replacing zero characters at pos.
void CFormattedValue::insertRawData(size_t pos, std::string_view text, size_t len) {
  replaceRawData(pos, 0, text, len);
}

// pos, oldLen and len count characters, while the string is cut by bytes. In "aéb", pos 1 and
// oldLen 1 give start 1 and end 3, so both bytes of é go.
void CFormattedValue::replaceRawData(size_t pos, size_t oldLen, std::string_view text, size_t len) {
  const size_t start = utf8Offset(data_, pos);
  // oldLen is measured on the text from start onward, so its byte offset is relative and start is
  // added back.
  const size_t end = start + utf8Offset(std::string_view(data_).substr(start), oldLen);
  data_.replace(start, end - start, text.substr(0, utf8Offset(text, len)));
  modified_ = true;
}

size_t CFormattedValue::getRawDataLength() const { return utf8Length(data_); }

// Gives 0 when index lies past the last character.
char32_t CFormattedValue::getDataChar(size_t index) const {
  size_t pos = utf8Offset(data_, index);
  return pos < data_.size() ? engine::utf8Next(data_, pos) : 0;
}

// Counts separators plus one, so a trailing separator adds an empty last entry; an empty value has
// no entries.
size_t CFormattedValue::EntryCount() const {
  size_t n = 1;
  for (char c : data_) n += c == kEntrySeparator ? 1 : 0;
  return data_.empty() ? 0 : n;
}

// Entries count from 0. The search runs over bytes and the result is turned into characters at the
// end; n past the last entry gives the value's length.
size_t CFormattedValue::getEntryStart(size_t n) const {
  size_t byte = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t sep = data_.find(kEntrySeparator, byte);
    if (sep == std::string::npos) return getRawDataLength();
    byte = sep + 1;
  }
  return utf8Length(std::string_view(data_).substr(0, byte));
}

// The end is the position of the separator itself, or the value's length for the last entry. With
// "ab" and "cde" as entries, entry 0 runs from 0 to 2 and entry 1 from 3 to 6.
size_t CFormattedValue::getEntryEnd(size_t n) const {
  const size_t startByte = utf8Offset(data_, getEntryStart(n));
  const size_t sep = data_.find(kEntrySeparator, startByte);
  return sep == std::string::npos ? getRawDataLength() : utf8Length(std::string_view(data_).substr(0, sep));
}

// Finds the entry around a character position and returns its length in characters. A position on
// a separator belongs to the entry before it: with entries "ab" and "cde", pos 2 gives "ab" and
// pos 3 gives "cde".
size_t CFormattedValue::getEntryText(size_t pos, std::string& out) const {
  const size_t byte = utf8Offset(data_, pos);
  // At byte 0 the subtraction would wrap round and rfind would search the whole value, so that
  // case is set apart.
  const size_t before = byte == 0 ? std::string::npos : data_.rfind(kEntrySeparator, byte - 1);
  const size_t start = before == std::string::npos ? 0 : before + 1;
  const size_t end = std::min(data_.find(kEntrySeparator, start), data_.size());
  out = data_.substr(start, end - start);
  return utf8Length(out);
}

// CFValueList

void CFValueList::Initialize(CDBCtx& dbctx) {
  dbctx_ = &dbctx;
  if (!header_) header_ = dbctx.engPrimaryDBh();
}

// The list does not take ownership: the caller's object must outlive its place in values_.
void CFValueList::AppendDataObject(CFormattedValue* value) {
  if (!value) return;
  value->list_ = this;
  if (!value->header_) value->header_ = header_;
  values_.push_back(value);
}

// The list owns this value. The pointer stays good as more are added, because each object is
// allocated on its own, but Clear with dropValues ends it.
CFormattedValue* CFValueList::AddValue(uint16_t fno) {
  owned_.push_back(std::make_unique<CFormattedValue>());
  owned_.back()->BindField(header_, fno);
  owned_.back()->list_ = this;
  values_.push_back(owned_.back().get());
  return values_.back();
}

// The header plays no part in the match; if a field was added twice, the first value wins.
CFormattedValue* CFValueList::FindField(const CDBHeader* header, uint16_t fno) const {
  (void)header;
  for (CFormattedValue* v : values_)
    if (v->FieldNo() == fno) return v;
  return nullptr;
}

// Without dropValues the objects stay in the list, emptied and marked modified by freeRaw.
void CFValueList::Clear(int dropValues) {
  if (dropValues) {
    values_.clear();
    owned_.clear();
    return;
  }
  for (CFormattedValue* v : values_) v->freeRaw();
}

bool CFValueList::IsModified() const {
  for (const CFormattedValue* v : values_)
    if (v->IsModified()) return true;
  return false;
}

void CFValueList::ClearModified() {
  for (CFormattedValue* v : values_) v->ClearModified();
}

// The views point into the caller's text and must not outlive it. Neighbouring or trailing
// separators give empty entries, but an empty value gives none.
std::vector<std::string_view> entriesOf(std::string_view value) {
  std::vector<std::string_view> out;
  if (value.empty()) return out;
  for (size_t start = 0;;) {
    const size_t end = value.find(kEntrySeparator, start);
    out.push_back(value.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

// CFldVal

void CFldVal::Initialize(CDBCtx& dbctx) { dbctx_ = &dbctx; }

// Sources are tried in order: the field's name for recno -2, a pending value, the read buffers,
// then the store.
STATUS CFldVal::InitField(int32_t recno, uint16_t fno, const CFValueList* pending) {
  value_.clear();
  // Done before the first return, so that after a failure here data does not point at the previous
  // value's text.
  SetPiece(0);
  CDBHeader* header = dbctx_ ? dbctx_->engPrimaryDBh() : nullptr;
  const FLDDEF* field = header ? header->Field(fno) : nullptr;
  if (!field) {
    if (dbctx_) engine::raiseError(dbctx_->ErrorDesc(), 16453, ERRSEV_INPUT, std::to_string(fno));  // unknown field
    return ST_FAIL;
  }
  if (recno == -2) {
    value_ = field->name;
  } else if (const CFormattedValue* v = pending ? pending->FindField(header, fno) : nullptr) {
    // A pending value is taken without looking the record up, so it can be read before the record
    // is written.
    value_ = v->getData();
  } else {
    CFVDatabase& db = header->Database();
    engine::DatabaseState& st = db.State();
    // A skeleton's or a batch's value is read already.
    const engine::Buffered buffered = engine::readBuffered(st, recno, fno, value_);
    // Stays 0 when the buffers supply the value, so the deleted test below then turns on found
    // alone.
    uint8_t status = 0;
    bool found = buffered == engine::Buffered::Value;
    if (buffered == engine::Buffered::No &&
        (!st.db || !engine::store::recordStatus(*st.db, recno, status, found)))
      return ST_FAIL;
    // A deleted record is reported just as a missing one, with ST_NO_RECORD rather than ST_FAIL.
    if (!found || (status & (RS_DELETED | RS_GONE))) {
      engine::raiseError(st.Err(), 16411, ERRSEV_INPUT);  // "No record found."
      return ST_NO_RECORD;
    }
    if (buffered == engine::Buffered::No) {
      if (engine::hidesRecords(st)) {
        uint8_t level = RAC_NONE;
        if (!engine::recordLevel(*header, recno, level)) return ST_FAIL;
        if (level == RAC_NONE) return engine::refuseHiddenRecord(st, recno);
      }
      st.readFlags = engine::readFlagsOf(status);
      // A hidden field gives no value.
      if (!(st.access && (field->flags & FF_HIDDEN)) && !engine::store::readValue(*st.db, recno, fno, value_))
        return ST_FAIL;
    }
  }
  // Filling value_ may have moved its bytes, so the piece is set again.
  SetPiece(0);
  return ST_OK;
}

STATUS CFldVal::ReadField(size_t position) {
  SetPiece(utf8Offset(value_, position));
  return ST_OK;
}

// Returns 0 after moving on to the next piece, and 1, with the piece unchanged, when the current
// one was the last.
int CFldVal::MoreField() {
  if (!continued) return 1;
  SetPiece(pieceEnd_);
  return 0;
}

// Moves offset, in characters, just past the next separator; with none left it returns 1 and
// offset keeps its value.
int CFldVal::NextSubfield(size_t& offset) const {
  const size_t sep = value_.find(kEntrySeparator, utf8Offset(value_, offset));
  if (sep == std::string::npos) return 1;
  offset = utf8Length(std::string_view(value_).substr(0, sep + 1));
  return 0;
}

// data points into value_ without a copy, so a piece holds only until value_ changes.
void CFldVal::SetPiece(size_t byteOffset) {
  byteOffset = std::min(byteOffset, value_.size());
  // If the limit falls on the third byte of a three-byte character, end steps back two bytes and
  // the whole character opens the next piece.
  size_t end = std::min(byteOffset + kPieceBytes, value_.size());
  // Cut at a character boundary: never inside a UTF-8 sequence.
  while (end < value_.size() && end > byteOffset && (static_cast<unsigned char>(value_[end]) & 0xC0) == 0x80) --end;
  data = value_.data() + byteOffset;
  // The cast needs kPieceBytes to fit in 16 bits.
  len = static_cast<uint16_t>(end - byteOffset);
  pieceEnd_ = end;
  continued = end < value_.size() ? 1 : 0;
}
