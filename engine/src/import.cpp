// Engine import: the import record, the readers of tagged and delimited
// text, matching, validation, the write batch and the exception file.
#include "engine/import.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/doc_filter.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "engine/valid.h"
#include "engine/values.h"
#include "engine/write_batch_tally.h"
#include "engine/xlist.h"
#include "engine/src/delimited_text.h"
#include "engine/src/raise.h"

using engine::LineEndAt;

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kChunkRecords = 5000;
// Delimited text is read through a window of about this many characters.
constexpr size_t kWindowChars = size_t{1} << 20;
constexpr auto kChunkTime = std::chrono::milliseconds(1000);
// Fields a user cannot see or that are gone: a structure-order import skips them.
constexpr uint16_t kNotImportedFlags = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;

bool IsEngineGiven(uint8_t type) {
  return type == FT_COMP_NUMBER || type == FT_COMP_DATE || type == FT_AUTO_NUMBER || type == FT_AUTO_DATE ||
         type == FT_AUTO_ID;
}

// The first entry of a stored value.
std::string_view FirstEntry(std::string_view value) { return value.substr(0, value.find(kEntrySeparator)); }

// Every entry without its leading blanks.
std::string TrimEntries(std::string_view value) {
  std::string out;
  bool start = true;
  for (char c : value) {
    if (start && (c == ' ' || c == '\t')) continue;
    start = c == kEntrySeparator;
    out += c;
  }
  return out;
}

// A record as read, before it is matched and written.
struct InRecord {
  std::vector<std::pair<uint16_t, std::string>> fields;
  uint32_t line = 0;       // its first line (its number for XML input)
  std::string raw;         // its lines as they stood
  uint16_t badReason = 0;  // IDS_IMPORT_* or 0
  std::string badArg;
  uint32_t badLine = 0;
  std::string badText;     // a finished reason (an engine error's text)
  uint16_t emptyWhy = IDS_IMPORT_SKIP_NO_VALUE;  // why it is skipped when it holds no value
};

}  // namespace

// --- IMPDESC -----------------------------------------------------------

IMPDESC::IMPDESC() { status.state.store(0); }

void IMPDESC::ResetResults() {
  added = 0;
  rejected = 0;
  replaced = 0;
  skipped = 0;
  notAllUpdated = 0;
  rejections.clear();
  skips.clear();
  elapsedH = elapsedM = elapsedS = 0;
  endMessageId = 0;
  fastLoadState = FASTLOAD_IDLE;
  fastLoadSeen = 0;
  dumpRecordsRead = 0;
  dumpEndCount = -1;
  rejectedNotKept = 0;
  status.state = 0;
  status.done = 0;
  status.processed = 0;
  status.total = 0;
  status.fraction = 0.0f;
  status.interrupted = 0;
  status.questionId = 0;
  status.answer = 0;
}

void IMPDESC::Init(CDBCtx& dbctx, int docflag, int /*mode*/) {
  kind = docflag ? IMPKIND_DOCUMENT : IMPKIND_FILE;
  format = docflag ? IMPFMT_DOCUMENT : IMPFMT_TAGGED;
  importFile.clear();
  exceptionFile.clear();
  writeExceptions = 0;
  method = IMPMETHOD_INTERRUPTIBLE;
  match = IMPMATCH_NONE;
  noMatch = IMPNOMATCH_ADD;
  matchFields = {};
  updateAll = 0;
  validation = IMPVALID_REJECT;
  trim = 0;
  importFields.clear();
  if (dbctx.Ctx()) ieInitCommaDLTokenTable(*dbctx.Ctx(), tokens);
  fieldOrder = IMPORDER_TEXTBASE;
  docTextField = docNameField = 0;
  docIncludePath = docUseFilter = 0;
  xslMode = 1;
  xslFile.clear();
  xslSavedFile.clear();
  xmlFile.clear();
  maxBufferedRecords = 30000;
  runStart1 = runStart2 = 1;
  dialogMark1 = dialogMark2 = 0;
  docFolder.clear();
  docFiles.clear();
  thirdCount = IMPTHIRD_NONE;
  ResetResults();
}

int IMPDESC::GetExceptionFileName() {
  namespace fs = std::filesystem;
  fs::path base(importFile);
  for (int n = 0; n < 100; ++n) {
    fs::path candidate = base;
    candidate.replace_extension(std::string(".x") + char('0' + n / 10) + char('0' + n % 10));
    std::error_code ec;
    if (!fs::exists(candidate, ec)) {
      exceptionFile = candidate.string();
      return 1;
    }
  }
  fs::path first = base;
  first.replace_extension(".x00");
  exceptionFile = first.string();
  return 0;
}

// --- CImportCtx --------------------------------------------------------

struct CImportCtx::Impl {
  CDBCtx* dbctx = nullptr;
  IMPDESC* desc = nullptr;
  CDBHeader* header = nullptr;
  CFVDatabase* db = nullptr;
  bool batchOpen = false;
  bool bulkSet = false;
  bool finished = false;
  bool atEnd = false;
  Clock::time_point started;

  std::string text;  // delimited input: the window being read, UTF-8
  size_t windowBase = 0;      // characters read before the window
  bool inputEnd = false;      // the window holds the end of the file
  tagTFILE* input = nullptr;  // the input file, read a line or a window at a time
  int64_t inputLength = 0;
  ERRORDESC inputError;       // a read that failed half way
  size_t pos = 0;             // bytes read (about, for tagged input)
  uint32_t line = 1;      // the line `pos` is on
  uint32_t recordNo = 0;  // records read (XML input counts them)

  // Tagged input.
  std::unique_ptr<CTaggedRecordReader> tagged;
  // The reader does not see comment lines: from reader line `first` on,
  // `skipped` comments lie before it in the file.
  std::vector<std::pair<uint32_t, uint32_t>> commentOffsets;
  uint32_t readerLines = 0, commentsSkipped = 0;
  uint32_t FileLineOf(uint32_t readerLine) const {
    auto it = std::upper_bound(commentOffsets.begin(), commentOffsets.end(), std::make_pair(readerLine, UINT32_MAX));
    return readerLine + (it == commentOffsets.begin() ? 0 : std::prev(it)->second);
  }
  std::string capturedRaw;
  size_t problemsSeen = 0;

  // Documents: one record per file.
  bool documents = false;
  size_t docIndex = 0;

  // Delimited input.
  std::vector<int32_t> columns;  // field number; 0 left out; -1 a field that may not be written
  std::string headerRow;         // the first row as it stood (field order 1)
  std::unique_ptr<engine::DelimitedReader> delimited;
  std::string comment;
  bool columnsPending = false;
  bool readingNames = false;  // the row of field names is being read

  // The exception file (made at the first rejected record). Once it cannot
  // be made or written, the run stops with its error (exceptionsError) and
  // counts the rejected records it could not keep.
  tagTFILE* exceptions = nullptr;
  bool exceptionsFailed = false;
  ERRORDESC exceptionsError;

  // Counts of the group not yet committed.
  uint32_t pendingAdded = 0, pendingRejected = 0, pendingReplaced = 0, pendingSkipped = 0;
  size_t chunkLimit = kChunkRecords;
  bool express = false;
  bool bulkPath = false;  // the store sends each group in bulk and tells its phases (imxBeginExpressLoad)
  // A write or delete found its group lost (it could not begin, or a
  // connection to the server broke inside it): the run ends with that
  // error, as at a commit that failed.
  bool groupLost = false;

  CTX& Ctx() const { return *dbctx->Ctx(); }
  std::string Text(uint16_t id, const std::string& arg = {}) const {
    std::string out;
    if (arg.empty())
      wuLoadString(Ctx(), out, id);
    else
      wuLoadString(Ctx(), out, id, arg);
    return out;
  }

  bool OpenInput();
  size_t TotalUnits() const {
    return documents ? desc->docFiles.size() : static_cast<size_t>(std::max<int64_t>(inputLength, 0));
  }
  bool GrowWindow(size_t ahead);
  bool ReadTagged(InRecord& rec);
  bool ReadDocument(InRecord& rec);
  bool ReadDelimitedRow(std::vector<std::string>& values, InRecord& rec);
  bool ReadDelimited(InRecord& rec);
  bool PrepareColumns();
  void AddField(InRecord& rec, uint16_t fno, std::string value, bool linked);
  void Import(InRecord& rec);
  bool Validate(InRecord& rec, CFValueList& list);
  bool WriteValues(InRecord& rec, CFValueList& list, int32_t recno);
  int ApplyMatch(InRecord& rec, const std::vector<int32_t>& targets);
  std::vector<int32_t> Matches(const InRecord& rec);
  void Reject(InRecord& rec);
  void Skip(uint32_t line, uint16_t why);
  void SkipEmptyLines(const std::vector<uint32_t>& lines);
  void ExceptionsFailed();
  bool Commit();
  void UpdateElapsed();
};

CImportCtx::CImportCtx() = default;
CImportCtx::~CImportCtx() { Destroy(); }

STATUS CImportCtx::Initialize(CDBCtx& dbctx, IMPDESC& desc, int /*mode*/) {
  Destroy();
  impl_ = std::make_unique<Impl>();
  impl_->dbctx = &dbctx;
  impl_->desc = &desc;
  impl_->header = dbctx.engPrimaryDBh();
  if (!impl_->header) {
    impl_.reset();
    return ST_FAIL;
  }
  impl_->db = &impl_->header->Database();
  desc.ResetResults();
  desc.thirdCount = desc.match == IMPMATCH_APPEND || desc.match == IMPMATCH_REPLACE_FIELDS ? IMPTHIRD_AMENDED
                    : desc.match == IMPMATCH_REPLACE_RECORD                               ? IMPTHIRD_REPLACED
                    : desc.match == IMPMATCH_DELETE_RECORD                                ? IMPTHIRD_DELETED
                                                                                          : IMPTHIRD_NONE;
  impl_->express = desc.method == IMPMETHOD_EXPRESS ||
                   (desc.method == IMPMETHOD_SCRIPT_EXPRESS && impl_->db->testUpdateSetting(UPD_EXCLUSIVE));
  if (impl_->express) impl_->chunkLimit = std::max<uint32_t>(desc.maxBufferedRecords, 1);
  return ST_OK;
}

void CImportCtx::Destroy() {
  if (!impl_) return;
  if (!impl_->finished && impl_->batchOpen) FinishImport();
  if (impl_->bulkPath) imxEndExpressLoad(*impl_->db);
  if (impl_->exceptions) tclose(impl_->exceptions);
  if (impl_->input) tclose(impl_->input);
  impl_.reset();
}

bool CImportCtx::IsImportStopped() const {
  return impl_ && impl_->desc->status.state.load() == WS_STOP;
}

bool CImportCtx::Impl::OpenInput() {
  input = tFileOpen(Ctx(), desc->importFile, TFO_READ);
  if (!input || txtfInitInput(input) != ST_OK) {
    if (input) tclose(input);
    input = nullptr;
    dbctx->ErrorDesc() = Ctx().errorDesc;
    Ctx().errorDesc.Clear();
    return false;
  }
  inputLength = tlength(input);
  return true;
}

int CImportCtx::InitializeImport() {
  if (!impl_) return 1;
  Impl& m = *impl_;
  IMPDESC& d = *m.desc;
  m.documents = d.kind == IMPKIND_DOCUMENT || d.format == IMPFMT_DOCUMENT;
  if (m.documents) {
    if (d.docFiles.empty() && !d.importFile.empty()) d.docFiles.push_back(d.importFile);
  } else if (!m.OpenInput()) {
    return 1;
  }
  if (m.documents) {
    // Each file is read when its turn comes.
  } else if (d.format == IMPFMT_DELIMITED) {
    auto token = [&](uint16_t id) {
      const IMPEXP_ASC_TOKEN* t = ieFindImpExpCommaDLToken(d.tokens, id);
      return t ? t->text : std::string();
    };
    engine::DelimitedTokens tokens{token(IETOK_RECORD_SEP), token(IETOK_FIELD_SEP), token(IETOK_ENTRY_SEP),
                                   token(IETOK_QUOTE_OPEN), token(IETOK_COMMENT)};
    m.comment = tokens.comment;
    m.delimited = std::make_unique<engine::DelimitedReader>(m.text, std::move(tokens));
    // The columns are worked out on the worker: a question about them goes
    // through the status dialog.
    m.columnsPending = true;
  } else {
    // Tagged text (XML input arrives converted to it), read a line at a
    // time: memory stays bounded however long the file is.
    m.tagged = std::make_unique<CTaggedRecordReader>([&m](std::string& out) {
      for (;;) {
        if (!m.input || txtfReadS(out, 0, m.input) < 0) {
          if (m.input && m.Ctx().errorDesc.Pending()) {
            m.inputError = m.Ctx().errorDesc;
            m.Ctx().errorDesc.Clear();
          }
          return false;
        }
        m.pos = std::min<size_t>(m.pos + out.size() + 2, static_cast<size_t>(std::max<int64_t>(m.inputLength, 0)));
        m.capturedRaw.append(out);
        m.capturedRaw += "\r\n";
        ++m.line;
        if (!out.empty() && out[0] == '!') {
          m.capturedRaw.resize(m.capturedRaw.size() - out.size() - 2);  // a comment is no part of a record
          m.commentOffsets.emplace_back(m.readerLines + 1, ++m.commentsSkipped);
          continue;
        }
        ++m.readerLines;
        return true;
      }
    });
    m.tagged->SetEmptyRecords(true);
  }
  if (m.db->BeginWriteBatch() != ST_OK) return 1;
  m.batchOpen = true;
  m.bulkSet = m.db->setUpdateSetting(UPD_BULK) == ST_OK;
  if (m.express) m.bulkPath = imxBeginExpressLoad(*m.db, d);
  m.db->LogEvent(LOG_IMPORT_START, 0, nullptr);
  m.started = Clock::now();
  d.status.total.store(static_cast<uint32_t>(m.TotalUnits()));
  if (d.status.state.load() == 0) d.status.state.store(WS_RUNNING);
  return 0;
}

bool CImportCtx::Impl::PrepareColumns() {
  columns.clear();
  IMPDESC& d = *desc;
  auto columnOf = [&](uint16_t fno) -> int32_t {
    const FLDDEF* f = header->Field(fno);
    if (!f || f->Gone()) return 0;
    if (f->flags & (FF_HIDDEN | FF_READ_ONLY)) return -1;
    return fno;
  };
  if (d.fieldOrder == IMPORDER_FIRST_ROW) {
    std::vector<std::string> names;
    InRecord row;
    readingNames = true;
    const bool named = ReadDelimitedRow(names, row);
    readingNames = false;
    if (!named) return true;  // an empty file
    headerRow = row.raw;
    for (size_t i = 0; i < names.size(); ++i) {
      std::string name = names[i];
      std::replace(name.begin(), name.end(), kEntrySeparator, ' ');
      if (name.find('@') != std::string::npos) {  // a linked field: passed over
        columns.push_back(0);
        continue;
      }
      const uint16_t fno = header->FldNameToFldNo(name);
      if (fno) {
        columns.push_back(columnOf(fno));
        continue;
      }
      // Ask the user; without a dialog the column is left out.
      int32_t answer = 6;
      if (d.status.askInDialog.load()) {
        d.questionText = name;
        answer = d.status.Ask(IDS_IMPORT_UNKNOWN_COLUMN, static_cast<int32_t>(i + 1), 0);
      }
      if (answer != 6) {
        d.endMessageId = IDS_IMPORT_STOPPED_COLUMNS;
        return false;
      }
      columns.push_back(0);
    }
  } else if (d.fieldOrder == IMPORDER_SPECIFY) {
    for (const FLDSPEC& ref : d.importFields) {
      if (ref.field == 0) break;
      columns.push_back(ref.link ? 0 : columnOf(ref.field));
    }
  } else {
    for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno)
      if ((header->Field(fno)->flags & kNotImportedFlags) == 0) columns.push_back(columnOf(fno));
  }
  return true;
}

// One row of delimited text into its values (entries joined by 0x1F);
// false at the end of the input.
bool CImportCtx::Impl::ReadDelimitedRow(std::vector<std::string>& values, InRecord& rec) {
  engine::DelimitedRow row;
  // A row is read again with a larger window while it reaches the window's
  // end before the file's: its end, or its closing quote, may lie beyond.
  for (size_t ahead = kWindowChars;; ahead *= 2) {
    if (!GrowWindow(ahead)) return false;
    const engine::DelimitedReader::State before = delimited->Save();
    row = engine::DelimitedRow();
    const bool got = delimited->ReadRow(row);
    if (!inputEnd && (!got || row.openQuote || delimited->Position() >= text.size())) {
      delimited->Restore(before);
      continue;
    }
    if (!got) {
      SkipEmptyLines(row.emptyLinesBefore);
      return false;
    }
    break;
  }
  SkipEmptyLines(row.emptyLinesBefore);
  values = std::move(row.values);
  rec.line = row.line;
  rec.raw = std::move(row.raw);
  if (row.openQuote) {
    rec.badReason = IDS_IMPORT_OPEN_QUOTE;
    rec.badLine = rec.line;
  }
  pos = std::min(windowBase + delimited->Position(), TotalUnits());
  return true;
}

// Keeps at least `ahead` characters of the file after the reader's
// position in the window (or the rest of the file); what was read goes.
bool CImportCtx::Impl::GrowWindow(size_t ahead) {
  size_t at = delimited->Position();
  if (at >= kWindowChars) {
    text.erase(0, at);
    windowBase += at;
    at = 0;
  }
  while (!inputEnd && text.size() - at < ahead) {
    if (txtfReadChunk(input, text, std::max(ahead, kWindowChars)) == 0) {
      inputEnd = true;
      if (Ctx().errorDesc.Pending()) {
        inputError = Ctx().errorDesc;
        Ctx().errorDesc.Clear();
        delimited->Rebase(text, at);
        return false;
      }
    }
  }
  delimited->Rebase(text, at);
  return true;
}

bool CImportCtx::Impl::ReadDelimited(InRecord& rec) {
  std::vector<std::string> values;
  if (!ReadDelimitedRow(values, rec)) return false;
  if (rec.badReason) return true;
  if (std::all_of(values.begin(), values.end(), [](const std::string& v) { return v.empty(); }))
    rec.emptyWhy = IDS_IMPORT_SKIP_SEPARATORS;
  if (values.size() > columns.size()) {
    // An empty last value after a final separator is no extra value.
    while (values.size() > columns.size() && values.back().empty()) values.pop_back();
    if (values.size() > columns.size()) {
      rec.badReason = IDS_IMPORT_TOO_MANY_VALUES;
      rec.badLine = rec.line;
      return true;
    }
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].empty() || columns[i] == 0) continue;
    if (columns[i] < 0) {
      rec.badReason = IDS_IMPORT_FIELD_READ_ONLY;
      rec.badArg = header->Field(static_cast<uint16_t>(-columns[i]))
                       ? header->Field(static_cast<uint16_t>(-columns[i]))->name
                       : std::string();
      rec.badLine = rec.line;
      return true;
    }
    AddField(rec, static_cast<uint16_t>(columns[i]), std::move(values[i]), false);
  }
  return true;
}

bool CImportCtx::Impl::ReadTagged(InRecord& rec) {
  TAGGEDRECORD in;
  capturedRaw.clear();
  const bool got = tagged->ReadRecord(in);
  rec.raw = std::move(capturedRaw);
  capturedRaw.clear();
  if (!got && rec.raw.empty()) return false;
  ++recordNo;
  auto fileLine = [&](uint32_t readerLine) {
    return readerLine >= 1 && readerLine <= readerLines ? FileLineOf(readerLine) : line;
  };
  rec.line = desc->format == IMPFMT_XML ? recordNo : fileLine(in.firstLine ? in.firstLine : 1);
  const auto& problems = tagged->Problems();
  if (problems.size() > problemsSeen) {
    rec.badReason = IDS_IMPORT_BAD_LINE;
    rec.badLine = desc->format == IMPFMT_XML ? recordNo : fileLine(problems[problemsSeen].line);
    problemsSeen = problems.size();
    if (!got) rec.line = rec.badLine;
  }
  if (!got) {
    if (!rec.badReason) return false;
  }
  if (!rec.raw.ends_with("$\r\n")) rec.raw += "$\r\n";
  if (rec.badReason) return true;
  for (TAGGEDFIELD& f : in.fields) {
    if (f.name.find('@') != std::string::npos) continue;  // a linked field: passed over
    const uint16_t fno = header->FldNameToFldNo(f.name);
    const uint32_t at = desc->format == IMPFMT_XML ? recordNo : fileLine(f.line);
    if (!fno) {
      rec.badReason = IDS_IMPORT_UNKNOWN_FIELD;
      rec.badArg = f.name;
      rec.badLine = at;
      return true;
    }
    const FLDDEF* def = header->Field(fno);
    if (def->flags & (FF_HIDDEN | FF_READ_ONLY)) {
      rec.badReason = IDS_IMPORT_FIELD_READ_ONLY;
      rec.badArg = def->name;
      rec.badLine = at;
      return true;
    }
    AddField(rec, fno, std::move(f.value), false);
  }
  return true;
}

// The next document: its text into the text field and its name (with its
// folder when asked) into the name field. A file that cannot be read is
// rejected with the reason.
bool CImportCtx::Impl::ReadDocument(InRecord& rec) {
  IMPDESC& d = *desc;
  if (docIndex >= d.docFiles.size()) return false;
  std::filesystem::path path(d.docFiles[docIndex++]);
  if (path.is_relative() && !d.docFolder.empty()) path = std::filesystem::path(d.docFolder) / path;
  rec.line = static_cast<uint32_t>(docIndex);
  rec.raw = path.string() + "\r\n";
  std::string body;
  if (d.docUseFilter && !cvtIsPlainText(path.string())) {
    std::string error;
    if (!cvtConvertDocument(path.string(), body, error)) {
      rec.badReason = IDS_IMPORT_BAD_LINE;
      rec.badText = path.string() + ": " + error;
      return true;
    }
  } else {
    // Read by its byte-order mark, else as UTF-8.
    tagTFILE* in = tFileOpen(Ctx(), path.string(), TFO_READ);
    const bool ok = in && txtfInitInput(in) == ST_OK && txtfReadWholeFile(in, body) == ST_OK;
    if (in) tclose(in);
    if (!ok) {
      rec.badReason = IDS_IMPORT_BAD_LINE;
      rec.badText = uErrorText(Ctx(), Ctx().errorDesc);
      if (rec.badText.empty()) rec.badText = path.string();
      Ctx().errorDesc.Clear();
      return true;
    }
  }
  if (d.docTextField) AddField(rec, d.docTextField, std::move(body), false);
  if (d.docNameField)
    AddField(rec, d.docNameField, d.docIncludePath ? path.string() : path.filename().string(), false);
  return true;
}

void CImportCtx::Impl::AddField(InRecord& rec, uint16_t fno, std::string value, bool /*linked*/) {
  const FLDDEF* def = header->Field(fno);
  // The engine gives automatic and computed values itself.
  if (!def || IsEngineGiven(def->type)) return;
  if (desc->trim & 1) value = TrimEntries(value);
  if (value.empty()) return;
  for (auto& f : rec.fields)
    if (f.first == fno) {
      f.second += kEntrySeparator + value;
      return;
    }
  rec.fields.emplace_back(fno, std::move(value));
}

std::vector<int32_t> CImportCtx::Impl::Matches(const InRecord& rec) {
  std::vector<int32_t> found;
  bool first = true;
  for (uint16_t mf : desc->matchFields) {
    if (!mf) break;
    std::string_view entry;
    for (const auto& f : rec.fields)
      if (f.first == mf) entry = FirstEntry(f.second);
    if (entry.empty()) return {};
    std::unique_ptr<CRecSet> set = db->tiQuery(mf, entry);
    if (!set) {
      dbctx->ErrorDesc().Clear();
      return {};
    }
    std::vector<int32_t> these;
    for (int32_t i = 0; i < set->getSetCount(); ++i) these.push_back(set->getRecno(i));
    if (first) {
      found = std::move(these);
      first = false;
    } else {
      std::vector<int32_t> both;
      std::set_intersection(found.begin(), found.end(), these.begin(), these.end(), std::back_inserter(both));
      found = std::move(both);
    }
    if (found.empty()) break;
  }
  return found;
}

bool CImportCtx::Impl::Validate(InRecord& rec, CFValueList& list) {
  if (desc->validation == IMPVALID_ACCEPT) return true;
  for (size_t i = 0; i < list.Count(); ++i) {
    CFormattedValue* value = list.At(i);
    const uint16_t fno = value->FieldNo();
    if (!value->IsModified() || value->getData().empty()) continue;
    std::string stored;
    bool changed = false;
    const std::string data = value->getData();
    for (std::string_view entry : entriesOf(data)) {
      std::string result;
      const STATUS st = vStrToVal(*header, &list, fno, entry, result);
      if (st != ST_OK) {
        if (desc->validation == IMPVALID_ACCEPT_AND_UPDATE) {
          dbctx->ErrorDesc().Clear();
          if (st == ST_NOT_IN_LIST) {
            CXlist listOf;
            if (listOf.RedirectList(header, XLIST_VALIDATION, fno) == ST_OK) listOf.InsertListEntry(entry);
            dbctx->ErrorDesc().Clear();
          }
          result.assign(entry);
        } else {
          rec.badText = dbctx->ErrorDesc().Pending() ? uErrorText(Ctx(), dbctx->ErrorDesc()) : std::string(entry);
          dbctx->ErrorDesc().Clear();
          rec.badLine = rec.line;
          return false;
        }
      }
      if (!stored.empty() || changed) stored += kEntrySeparator;
      // The check drops blanks at the ends; the entry keeps them as it came.
      const size_t first = entry.find_first_not_of(" \t"), last = entry.find_last_not_of(" \t");
      const bool blanksOnly = first != std::string_view::npos && entry.substr(first, last - first + 1) == result;
      stored += blanksOnly ? std::string(entry) : result;
      changed = true;
    }
    if (stored != data) value->setData(stored);
  }
  if (desc->validation == IMPVALID_REJECT) {
    uint16_t missing = 0;
    if (vValidCheckRequired(*header, list, missing) != ST_OK) {
      rec.badText = uErrorText(Ctx(), dbctx->ErrorDesc());
      dbctx->ErrorDesc().Clear();
      rec.badLine = rec.line;
      return false;
    }
  }
  return true;
}

bool CImportCtx::Impl::WriteValues(InRecord& rec, CFValueList& list, int32_t recno) {
  if (!Validate(rec, list)) return false;
  int32_t number = recno;
  const int64_t lostBefore = dbGetWriteBatchTally(*db).lostGroups;
  if (db->WriteRecord(list, number, 0, 1) != ST_OK) {
    if (dbGetWriteBatchTally(*db).lostGroups != lostBefore) {
      groupLost = true;  // the error stays pending
      return false;
    }
    rec.badText = dbctx->ErrorDesc().Pending() ? uErrorText(Ctx(), dbctx->ErrorDesc()) : std::string();
    dbctx->ErrorDesc().Clear();
    rec.badLine = rec.line;
    return false;
  }
  return true;
}

// Applies a matching record to the records it matched: how many were
// changed (-1: the record was refused, its reason set).
int CImportCtx::Impl::ApplyMatch(InRecord& rec, const std::vector<int32_t>& targets) {
  int done = 0;
  for (int32_t target : targets) {
    if (db->GetRecordACLevel(target) != RAC_WRITE || db->LockRecord(target) != ST_OK) {
      dbctx->ErrorDesc().Clear();
      desc->notAllUpdated = 1;
      if (!desc->updateAll) break;
      continue;
    }
    bool ok = true;
    if (desc->match == IMPMATCH_DELETE_RECORD) {
      const int64_t lostBefore = dbGetWriteBatchTally(*db).lostGroups;
      ok = db->DeleteRecord(target, DEL_BY_MODE) == ST_OK;
      if (!ok && dbGetWriteBatchTally(*db).lostGroups != lostBefore) {
        groupLost = true;  // the error stays pending
      } else if (!ok) {
        rec.badText = uErrorText(Ctx(), dbctx->ErrorDesc());
        dbctx->ErrorDesc().Clear();
      }
    } else {
      CFValueList list;
      list.Initialize(*dbctx);
      list.setUsage(VLU_BATCH);
      list.BindTextbase(header);
      list.SetRecordNumber(target);
      if (desc->match == IMPMATCH_APPEND && db->GetRecord(target, GETREC_ALL, list) != ST_OK) {
        dbctx->ErrorDesc().Clear();
        list.Clear(1);
      }
      if (desc->match == IMPMATCH_REPLACE_RECORD) {
        // Every field the new record does not give is emptied.
        for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
          const FLDDEF* f = header->Field(fno);
          if (f->Gone() || IsEngineGiven(f->type) || (f->flags & (FF_HIDDEN | FF_READ_ONLY))) continue;
          list.AddValue(fno)->setData(std::string());
        }
      }
      if (desc->match == IMPMATCH_APPEND) {
        // Only the appended values are checked and written.
        for (size_t i = 0; i < list.Count(); ++i) list.At(i)->ClearModified();
      }
      for (const auto& [fno, value] : rec.fields) {
        CFormattedValue* v = list.FindField(header, fno);
        if (!v) v = list.AddValue(fno);
        if (desc->match == IMPMATCH_APPEND && !v->getData().empty())
          v->setData(v->getData() + kEntrySeparator + value);
        else
          v->setData(value);
      }
      ok = WriteValues(rec, list, target);
    }
    db->UnlockRecord(target);
    if (groupLost) return -1;
    dbctx->ErrorDesc().Clear();
    if (!ok) return done ? done : -1;
    ++done;
    if (!desc->updateAll) break;
  }
  return done;
}

void CImportCtx::Impl::Import(InRecord& rec) {
  if (rec.badReason) return Reject(rec);
  if (rec.fields.empty()) return Skip(rec.line, rec.emptyWhy);
  const bool matching = desc->match != IMPMATCH_NONE && desc->matchFields[0] != 0;
  std::vector<int32_t> targets;
  if (matching) targets = Matches(rec);
  if (!targets.empty()) {
    if (desc->match == IMPMATCH_REJECT) {
      rec.badReason = IDS_IMPORT_MATCH_EXISTS;
      rec.badLine = rec.line;
      return Reject(rec);
    }
    const int done = ApplyMatch(rec, targets);
    if (groupLost) return;
    if (done > 0) {
      pendingReplaced += static_cast<uint32_t>(done);
      return;
    }
    if (done == 0) {
      rec.badReason = IDS_IMPORT_MATCH_LOCKED;
      rec.badLine = rec.line;
    }
    return Reject(rec);
  }
  if (matching && desc->noMatch == IMPNOMATCH_REJECT) {
    rec.badReason = IDS_IMPORT_NO_MATCH;
    rec.badLine = rec.line;
    return Reject(rec);
  }
  CFValueList list;
  list.Initialize(*dbctx);
  list.setUsage(VLU_BATCH);
  list.BindTextbase(header);
  for (const auto& [fno, value] : rec.fields) list.AddValue(fno)->setData(value);
  if (!WriteValues(rec, list, 0)) return groupLost ? void() : Reject(rec);
  ++pendingAdded;
}

void CImportCtx::Impl::ExceptionsFailed() {
  exceptionsFailed = true;
  exceptionsError = Ctx().errorDesc;
  Ctx().errorDesc.Clear();
  if (!exceptionsError.Pending()) engine::raiseSysError(exceptionsError, ERRT_WRITE, EIO, desc->exceptionFile);
}

// A line or record with nothing to store is counted and named, not lost.
void CImportCtx::Impl::Skip(uint32_t line, uint16_t why) {
  ++pendingSkipped;
  if (desc->skips.size() >= IMPDESC::kMaxRejectionsKept) return;
  std::string where;
  wuLoadString(Ctx(), where, desc->format == IMPFMT_XML ? IDS_IMPORT_AT_RECORD : IDS_IMPORT_AT_LINE,
               static_cast<unsigned long>(line), Text(why));
  desc->skips.push_back(where);
}

// Empty lines between the rows of delimited text (not those before the
// first row of field names).
void CImportCtx::Impl::SkipEmptyLines(const std::vector<uint32_t>& lines) {
  if (readingNames) return;
  for (const uint32_t line : lines) Skip(line, IDS_IMPORT_SKIP_EMPTY_LINE);
}

void CImportCtx::Impl::Reject(InRecord& rec) {
  ++pendingRejected;
  std::string reason = rec.badText;
  if (reason.empty()) reason = Text(rec.badReason ? rec.badReason : uint16_t{IDS_IMPORT_BAD_LINE}, rec.badArg);
  std::replace(reason.begin(), reason.end(), '\r', ' ');
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  std::string where;
  wuLoadString(Ctx(), where, desc->format == IMPFMT_XML ? IDS_IMPORT_AT_RECORD : IDS_IMPORT_AT_LINE,
               static_cast<unsigned long>(rec.badLine ? rec.badLine : rec.line), reason);
  if (desc->rejections.size() < IMPDESC::kMaxRejectionsKept) desc->rejections.push_back(where);
  if (!(desc->writeExceptions & 1)) return;
  if (!exceptions && !exceptionsFailed) {
    exceptions = tFileOpen(Ctx(), desc->exceptionFile, TFO_CREATE);
    if (exceptions) {
      txtfInitOutput(exceptions, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE);
      if (!headerRow.empty()) txtfWriteBuffer(exceptions, headerRow);
    } else {
      ExceptionsFailed();
    }
  }
  // A record that cannot be kept is counted, and the run stops after it.
  if (exceptionsFailed) {
    ++desc->rejectedNotKept;
    return;
  }
  const bool delimited = desc->format == IMPFMT_DELIMITED;
  const std::string lead = delimited ? comment : std::string("!");
  if (!lead.empty()) txtfWriteBuffer(exceptions, lead + where + "\r\n");
  // Each rejected record is handed to the system at once, so that a full
  // disk stops the run at the first record it could not keep.
  if (txtfWriteBuffer(exceptions, rec.raw) != ST_OK || tflush(exceptions) != ST_OK) {
    ExceptionsFailed();
    ++desc->rejectedNotKept;
  }
}

void CImportCtx::Impl::UpdateElapsed() {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
  desc->elapsedH = static_cast<int32_t>(secs / 3600);
  desc->elapsedM = static_cast<int32_t>(secs / 60 % 60);
  desc->elapsedS = static_cast<int32_t>(secs % 60);
}

// Commits the group and only then shows its counts.
bool CImportCtx::Impl::Commit() {
  if (express && !bulkPath) desc->TellFastLoadState(FASTLOAD_TERMS);
  bool ok = db->EndWriteBatch() == ST_OK;
  if (express && !bulkPath) desc->TellFastLoadState(FASTLOAD_WORDS);
  batchOpen = false;
  if (ok) {
    desc->added += pendingAdded;
    desc->replaced += pendingReplaced;
  }
  desc->rejected += pendingRejected;
  desc->skipped += pendingSkipped;
  pendingAdded = pendingRejected = pendingReplaced = pendingSkipped = 0;
  if (exceptions) tflush(exceptions);
  if (!atEnd && ok) {
    ok = db->BeginWriteBatch() == ST_OK;
    batchOpen = ok;
  }
  const size_t total = TotalUnits();
  const size_t done = documents ? docIndex : pos;
  desc->status.fraction.store(total == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(total));
  desc->status.processed.store(static_cast<uint32_t>(done));
  UpdateElapsed();
  if (express) desc->TellFastLoadState(FASTLOAD_RECORDS);
  return ok;
}

int CImportCtx::ContinueImport() {
  if (!impl_ || !impl_->batchOpen) return 1;
  Impl& m = *impl_;
  if (m.desc->status.WaitWhilePaused()) return 1;
  if (m.columnsPending) {
    m.columnsPending = false;
    if (!m.PrepareColumns()) {
      // Declined: nothing is written.
      m.atEnd = true;
      m.Commit();
      return 1;
    }
  }
  if (m.express) m.desc->TellFastLoadState(FASTLOAD_RECORDS);
  const auto chunkStart = Clock::now();
  for (size_t n = 0; n < m.chunkLimit; ++n) {
    if (!m.express && Clock::now() - chunkStart > kChunkTime) break;
    InRecord rec;
    const bool got = m.documents                             ? m.ReadDocument(rec)
                     : m.desc->format == IMPFMT_DELIMITED ? m.ReadDelimited(rec)
                                                          : m.ReadTagged(rec);
    if (!got) {
      m.atEnd = true;
      break;
    }
    m.Import(rec);
    if (m.groupLost || m.exceptionsFailed) break;
    if (m.dbctx->ErrorDesc().Pending()) m.dbctx->ErrorDesc().Clear();
    if (IsImportStopped()) break;
  }
  if (m.groupLost) {
    // What the lost group held is not shown (a chunk's records may have
    // begun in a group that committed: they go uncounted, never counted
    // twice); the run ends with the write's error.
    m.pendingAdded = m.pendingReplaced = 0;
    m.atEnd = true;
    m.Commit();
    return 1;
  }
  if (!m.Commit()) return 1;
  if (m.exceptionsError.Pending()) {
    // The rejected records could not be kept: the run stops, saying why.
    m.dbctx->ErrorDesc() = m.exceptionsError;
    m.exceptionsError.Clear();
    return 1;
  }
  if (m.inputError.Pending()) {
    // The file could not be read to its end: said after the run.
    m.dbctx->ErrorDesc() = m.inputError;
    m.inputError.Clear();
    return 1;
  }
  return m.atEnd || IsImportStopped() ? 1 : 0;
}

void CImportCtx::FinishImport() {
  if (!impl_ || impl_->finished) return;
  Impl& m = *impl_;
  m.atEnd = true;
  if (m.batchOpen) m.Commit();
  if (m.bulkPath) imxEndExpressLoad(*m.db);
  m.bulkPath = false;
  m.finished = true;
  if (m.exceptions) {
    // Every record was handed over as it came; only the close is left to fail.
    if (tclose(m.exceptions) != ST_OK && !m.dbctx->ErrorDesc().Pending()) {
      m.dbctx->ErrorDesc() = m.Ctx().errorDesc;
      m.Ctx().errorDesc.Clear();
    }
    m.exceptions = nullptr;
  }
  if (m.input) {
    tclose(m.input);
    m.input = nullptr;
  }
  if (m.bulkSet) m.db->clearUpdateSetting(UPD_BULK);
  m.db->LogEvent(LOG_IMPORT_END, 0, nullptr);
  m.desc->TellFastLoadState(FASTLOAD_IDLE);
  m.UpdateElapsed();
}

int imxRunImport(CImportCtx& import, IMPDESC& desc, int delayMs) {
  for (;;) {
    const uint32_t before = desc.added.load();
    const int more = import.ContinueImport();
    if (more != 0) break;
    if (delayMs <= 0 || desc.added.load() == before) continue;
    // The pause between chunks ends early when the user stops the run: a
    // long delay never holds a stop back.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    while (desc.status.state.load() != WS_STOP && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          std::chrono::milliseconds(50), until - std::chrono::steady_clock::now()));
  }
  import.FinishImport();
  desc.status.Finish();
  return 0;
}
