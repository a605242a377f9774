// Engine records: the tagged record format on text files: the writer
// (TPLCTX) and the reader's file source.
#include "engine/files.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"

// Gathers one field in memory and writes it when the next name, a flush or the record end comes,
// so its value may arrive in pieces. A failed write keeps failed_ set until the next Initialize.
STATUS TPLCTX::Initialize(CFVDatabase* db, tagTFILE* file) {
  db_ = db;
  file_ = file;
  name_.clear();
  value_.clear();
  pending_ = false;
  failed_ = false;
  return file ? ST_OK : ST_FAIL;
}

// The status returned is that of the field before, written out here.
STATUS TPLCTX::putFieldName(std::string_view name) {
  const STATUS st = flushLine();
  name_ = std::string(name);
  value_.clear();
  pending_ = true;
  return st;
}

STATUS TPLCTX::putField(std::string_view data) {
  if (!pending_ || failed_) return ST_FAIL;
  value_ += data;
  return ST_OK;
}

STATUS TPLCTX::flushLine() {
  if (pending_) {
    // Cleared before the write, so a failed field is not written twice.
    pending_ = false;
    if (txtfPutS(tagFormatField(name_, value_), file_) != ST_OK) failed_ = true;
  }
  return failed_ ? ST_FAIL : ST_OK;
}

STATUS TPLCTX::putRecordEnd() {
  const STATUS st = flushLine();
  if (st != ST_OK) return st;
  if (txtfPutS("$\r\n", file_) != ST_OK) failed_ = true;
  return failed_ ? ST_FAIL : ST_OK;
}

CTaggedRecordReader::CTaggedRecordReader(tagTFILE* file) {
  txtfInitInput(file);
  source_ = [file](std::string& line) { return txtfReadS(line, 0, file) >= 0; };
}
