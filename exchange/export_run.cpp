// The export run: the record walk and the three file formats.
#include "exchange/export_run.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <numeric>
#include <thread>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "platform/richtext/rtf_html.h"
#include "engine/sort.h"
#include "engine/strings.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "textbase/sort/sort_set_status.h"
#include "textbase/textbase_doc.h"
#include "textbase/work_status_dlg.h"

namespace {

// Writes the records of a textbase to a file as tagged text, delimited text or XML. OpenOutput
// opens the file, PrepareSort may sort the current set, and Run then pulls records from NextRecord
// and passes them to ExportRecord, whose field writers share the value loaded in m_reader. Results
// above 0 are errors that end the run; 0 and -1 let it go on. Run closes or discards the file and
// leaves its outcome in errorCode; RestoreSort must follow it. RunInline does all these steps
// without a window.
constexpr char kStoredEntrySep = '\x1F';

// The bytes of `text` at `pos` equal `what`, letter case ignored.
bool MatchesNoCase(std::string_view text, size_t pos, std::string_view what) {
  // An empty text matches nothing, since the caller advances by its length and would otherwise
  // stand still. The subtraction is unsigned, so pos must not lie beyond the end of text.
  if (what.empty() || text.size() - pos < what.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[pos + i])) != std::tolower(static_cast<unsigned char>(what[i])))
      return false;
  return true;
}

// A character XML 1.0 cannot hold (the control characters but tab, CR and
// LF) as the private-use character U+E000 plus its code, which the import
// turns back.
void AppendPrivateUse(std::string& out, unsigned char c) {
  // The character takes three UTF-8 bytes: code 0x01 becomes U+E001, written EE 80 81.
  const unsigned code = 0xE000 + c;
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace

STATUS rptSinkWrite(TEXTSINK& sink, std::string_view text) { return txtfWriteBuffer(sink.file, text); }

STATUS rptSinkWriteLine(TEXTSINK& sink, std::string_view text) { return txtfWriteLine(sink.file, text, -1); }

EXPDESC::EXPDESC() : m_tagged(std::make_unique<TPLCTX>()) {
  status.state.store(0);
  sink.encoding = TextFileEncodingOption::eUTF8;
}

EXPDESC::~EXPDESC() {
  // An export that never ran to its end is not put in place.
  if (sink.file) tdiscard(sink.file);
  // Gives the set its earlier sort back when a run is dropped between PrepareSort and RestoreSort;
  // after a normal end it does nothing.
  RestoreSort();
}

// Keeps plain pointers, so the document and the context must outlive the run. The options are
// bound before their defaults are set because the field capacity is counted from the bound
// textbase.
void EXPDESC::Attach(CFvarTNGDoc* doc, CDBCtx& context) {
  document = doc;
  dbctx = &context;
  header = context.engPrimaryDBh();
  options.Bind(context);
  options.SetDefaults();
}

// With a document, its set is asked for anew at each call and the currentSet member is ignored.
CTBRSet* EXPDESC::CurrentSet() const {
  if (document) return document->GetCurrentSet();
  return currentSet;
}

const SORTDESC* EXPDESC::CurrentSort() const {
  if (document) return document->GetReportSort();
  return currentSort;
}

EXPDESC::Start EXPDESC::OpenOutput() {
  const uint8_t format = options.format;
  // The format is checked before the file is opened, so an unknown one touches nothing on disk.
  if (format != EXPFMT_TAGGED && format != EXPFMT_DELIMITED && format != EXPFMT_XML) return Start::BadFormat;
  // Written aside: a failed or killed export leaves the older file whole.
  sink.file = tFileOpen(*dbctx->Ctx(), options.fileName, TFO_REPLACE);
  if (!sink.file) return Start::NoFile;
  sink.encoding = format == EXPFMT_XML ? TextFileEncodingOption::eUTF8 : TextFileEncodingOption::eDefault;
  return Start::Ok;
}

// Sorts just when the export takes the current set, sorting was asked for and there is a sort to
// apply. In all other cases m_sortedSet stays null and Run walks the set in its own order.
void EXPDESC::PrepareSort(bool withWindow) {
  m_sortedSet = nullptr;
  CTBRSet* set = CurrentSet();
  if (options.allRecords || !options.sort || !set || !set->getRecSet()) return;
  const SORTDESC* current = CurrentSort();
  if (!current) return;
  SORTDESC desc = *current;
  // The textbase's own sort is replaced by the one stored in its header, treated as a sort by
  // fields. If that has no keys, nothing is sorted.
  if (desc.kind == SORTK_TEXTBASE) {
    SORTDESC stored;
    if (header) stored.Unpack(header->defaultSort);
    stored.kind = SORTK_FIELDS;
    desc = stored;
  }
  if (desc.kind == SORTK_UNSORTED || desc.keyCount == 0) return;
  // The earlier sort is set aside before the new one is made. It may be null, so m_sortTaken, not
  // the pointer, tells RestoreSort that there is something to undo.
  m_savedSortSet = set->takeSortSet();
  m_sortTaken = true;
  SORTSETCTX job;
  job.dbctx = dbctx;
  job.set = set;
  job.desc = desc;
  job.status.state.store(WS_RUNNING);
  if (withWindow) {
    // The sort runs before the export's worker, and shows its own status
    // only when it takes more than half a second.
    docRunWorker(*dbctx, job.status, WORKER_BUSY | WORKER_DELAYED_DIALOG,
                 [&job] { job.result.store(rsSortSet(&job)); },
                 [&job] {
                   CSortSetStatus sorting(job);
                   sorting.DoModal();
                 });
  } else {
    job.result.store(rsSortSet(&job));
  }
  // A failed or stopped sort leaves m_sortedSet null, and the export goes on unsorted.
  if (job.result.load() == ST_OK && job.status.state.load() != WS_STOP) m_sortedSet = set->getSortSet();
}

void EXPDESC::RestoreSort() {
  if (!m_sortTaken) return;
  m_sortTaken = false;
  m_sortedSet = nullptr;
  CTBRSet* set = CurrentSet();
  // With none before, the sort made for the export stays the set's.
  if (set && m_savedSortSet) set->setSortSet(std::move(m_savedSortSet));
  m_savedSortSet.reset();
}

// Returns -1 for an unknown format, 0 when the file could not be opened and 1 once the run was
// made. Errors during the run are found in errorCode.
int EXPDESC::RunInline() {
  switch (OpenOutput()) {
    case Start::BadFormat:
      return -1;
    case Start::NoFile:
      return 0;
    case Start::Ok:
      break;
  }
  // The context may already be in a long run, so its earlier value is put back at the end and not
  // simply cleared.
  const uint8_t longRun = dbctx->longRun;
  dbctx->longRun = 1;
  CFVDatabase& db = header->Database();
  db.setUpdateSetting(UPD_BULK);
  PrepareSort(false);
  status.state.store(WS_RUNNING);
  Run();
  status.Finish();
  RestoreSort();
  db.clearUpdateSetting(UPD_BULK);
  dbctx->longRun = longRun;
  return 1;
}

// The batch needs a record set. For a walk over the whole textbase one is made with the numbers 1
// to m_highest: with 3 as the highest it holds 1, 2, 3 at positions 0, 1, 2, which is why
// NextRecord uses recno - 1 as the position.
void EXPDESC::BeginBatchedReading() {
  CFVDatabase& db = header->Database();
  const CRecSet* walk = m_recordSet;
  if (!walk) {
    std::vector<int32_t> recnos(static_cast<size_t>(std::max(m_highest, 0)));
    std::iota(recnos.begin(), recnos.end(), 1);
    m_everyRecord = std::make_unique<CRecSet>(std::move(recnos));
    walk = m_everyRecord.get();
  }
  m_batched = db.BeginBatchedRecordGet(*walk, 0, BATCH_EXPORT) == ST_OK;
  // Without a batch the records are still read one by one. The error is cleared because Run takes
  // a pending one as the end of the export.
  if (!m_batched) {
    dbctx->ErrorDesc().Clear();
    m_everyRecord.reset();
  }
}

// May be called twice: NextRecord ends the batch when a part cannot be read, and Run ends it after
// the walk. The batch is closed before the record list made for it is freed.
void EXPDESC::EndBatchedReading() {
  if (!m_batched) return;
  m_batched = false;
  header->Database().EndBatchedRecordGet(BATCH_EXPORT);
  m_everyRecord.reset();
}

// Moves to the next record that may be exported and leaves its number in m_current; false means
// the walk is over. Errors met while passing over records are cleared, so that they do not end the
// run.
bool EXPDESC::NextRecord() {
  CFVDatabase& db = header->Database();
  for (;;) {
    int32_t recno;
    int32_t position;
    if (m_recordSet) {
      // Run starts m_setPosition at -1, so the first step lands on position 0. A negative record
      // number marks the end of the set.
      position = ++m_setPosition;
      recno = m_recordSet->getRecno(position);
      if (recno < 0) return false;
    } else {
      if (m_recno >= m_highest) return false;
      recno = ++m_recno;
      position = recno - 1;
    }
    if (m_batched) {
      // The batch answers as the checks below do: a record missing,
      // deleted or of a hidden class is passed over, one deleted under
      // deferred indexing counted as not exported. Its values are then
      // read from the batch.
      const STATUS read = db.GetBatchedRecord(position, BATCH_EXPORT);
      if (read == ST_OK) {
        m_current = recno;
        return true;
      }
      dbctx->ErrorDesc().Clear();
      if (read == ST_DEFERRED_DELETED) notExported.fetch_add(1);
      // After ST_FAIL the same record goes on to the single checks below, so it is not lost when
      // the batch ends.
      if (read != ST_FAIL) continue;
      // The part could not be read: the records are read one by one from
      // here.
      EndBatchedReading();
    }
    if (!db.IsValidRecord(recno)) {
      dbctx->ErrorDesc().Clear();
      continue;
    }
    uint8_t recordStatus = 0;
    if (db.GetRecordStatus(recno, recordStatus) != ST_OK) {
      dbctx->ErrorDesc().Clear();
      continue;
    }
    // Tested ahead of RS_GONE, so a record with both marks is still counted as not exported. Other
    // gone records are passed over uncounted.
    if (recordStatus & RS_DEFERRED_DELETE) {
      notExported.fetch_add(1);
      continue;
    }
    if (recordStatus & RS_GONE) continue;
    if (db.GetRecordACLevel(recno) == RAC_NONE) continue;
    m_current = recno;
    return true;
  }
}

void EXPDESC::Run() {
  CFVDatabase& db = header->Database();
  int result = 0;
  db.InitReadRecord();
  CTBRSet* set = CurrentSet();
  // Without a record set the walk covers the whole textbase, even if the options ask for the
  // current set.
  if (options.allRecords || !set || !set->getRecSet()) {
    m_recordSet = nullptr;
    db.TotRecs();
    m_total = static_cast<uint32_t>(db.getRecordTotal(0));
    m_recno = 0;
    m_highest = db.getHighestRecordID();
  } else {
    m_recordSet = m_sortedSet ? m_sortedSet : set->getRecSet();
    // The total includes records that NextRecord will pass over, so it can be higher than the
    // number exported.
    m_total = static_cast<uint32_t>(m_recordSet->getSetCount());
    m_setPosition = -1;
  }
  status.total.store(m_total);
  const uint8_t format = options.format;
  BeginBatchedReading();
  // The separators are copied once for the whole run. The array starts at IETOK_RECORD_SEP, so
  // TokenText takes ids from there to IETOK_QUOTE_CLOSE and no others.
  for (uint16_t id = IETOK_RECORD_SEP; id <= IETOK_QUOTE_CLOSE; ++id)
    m_tokenText[static_cast<size_t>(id - IETOK_RECORD_SEP)] = options.Token(id);
  const std::string& quote = TokenText(IETOK_QUOTE_OPEN);
  // Marks the bytes that can start the quote text in either letter case: for a quote text
  // beginning with q, the entries 113 (q) and 81 (Q) are set. WriteDelimitedField then compares
  // the full text at those bytes alone.
  for (int b = 0; b < 256; ++b)
    m_quoteStart[static_cast<size_t>(b)] =
        !quote.empty() && std::tolower(b) == std::tolower(static_cast<unsigned char>(quote[0]));

  if (NextRecord()) {
    // The byte-order mark comes with the first record: a run that finds
    // none leaves the file empty.
    txtfInitOutput(sink.file, sink.encoding, TXTBOM_UNICODE);
    m_tagged->Initialize(&db, sink.file);
    m_reader = std::make_unique<CFldVal>();
    m_reader->Initialize(*dbctx);
    m_runFields.clear();
    if (options.fieldSubset) {
      m_runFields = options.FieldList();
    } else {
      for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno)
        if ((header->Field(fno)->flags & kExportExcludedFieldFlags) == 0) m_runFields.push_back({fno, 0});
    }
    m_runNames.clear();
    m_runRich.clear();
    // m_runNames and m_runRich run parallel to m_runFields and share its index. Delimited runs
    // need no names here, as WriteNameRow fetches its own.
    for (const FLDSPEC ref : m_runFields) {
      m_runNames.push_back(format == EXPFMT_TAGGED ? FieldName(ref)
                           : format == EXPFMT_XML  ? XmlName(ref)
                                                   : std::string());
      m_runRich.push_back(IsRichText(ref) ? 1 : 0);
    }
    m_recordCounter = 0;
    // Turns false when the opening lines could not be written; the record loop is then skipped and
    // the file discarded.
    bool head = true;
    if (format == EXPFMT_DELIMITED && options.storeFieldNames) {
      if (WriteNameRow() != 0) {
        result = 1;
        head = false;
      }
    } else if (format == EXPFMT_XML) {
      const CTX& ctx = *dbctx->Ctx();
      std::string line;
      wuLoadString(ctx, line, IDS_XML_DECLARATION, "UTF-8");
      bool ok = rptSinkWriteLine(sink, line) == ST_OK;
      wuLoadString(ctx, line, IDS_XML_RESULTS, appProgramName(), kExportXmlVersion, kExportXmlNamespace);
      ok = ok && rptSinkWriteLine(sink, line) == ST_OK;
      ok = ok && rptSinkWriteLine(sink, "<trl:Recordset setCount=\"" + std::to_string(m_total) + "\">") == ST_OK;
      if (!ok) {
        result = 1;
        head = false;
      }
    }
    while (head) {
      // Stopping is not an error. The result of the last record stands, the XML elements are still
      // closed, and the file is kept with the records written so far.
      if (status.WaitWhilePaused()) break;
      result = ExportRecord();
      // What the engine left pending ends the run; the starter shows it.
      if (result <= 0 && dbctx->ErrorDesc().Pending()) result = 1;
      if (result > 0) break;
      const uint32_t exported = status.processed.fetch_add(1) + 1;
      // Records not exported count as progress too: 49 exported and 1 passed over of 200 give 50 /
      // 200 = 0.25.
      status.fraction.store(m_total ? static_cast<float>(exported + notExported.load()) / static_cast<float>(m_total)
                                    : 1.0f);
      if (!NextRecord()) break;
    }
    if (format == EXPFMT_XML && result <= 0 && rptSinkWriteLine(sink, "</trl:Recordset>\r\n</trl:Results>") != ST_OK)
      result = 1;
  }
  EndBatchedReading();
  if (format == EXPFMT_TAGGED && sink.file && m_tagged->flushLine() != ST_OK && result <= 0) result = 1;
  // A write the buffer held back fails at the latest here; a failed export
  // is not put in place (the older file stays).
  if (sink.file && result > 0) tdiscard(sink.file);
  else if (sink.file && tclose(sink.file) != ST_OK) result = 1;
  // Keeps the destructor from discarding a file that was already closed or discarded here.
  sink.file = nullptr;
  // The -1 that ExportRecord returns for a finished record becomes 0, so a value above 0 means
  // failure.
  errorCode = static_cast<int16_t>(result > 0 ? result : 0);
}

// The return value carries no outcome; callers read errorCode.
int imxExportThreadProc(EXPDESC* run) {
  run->Run();
  return 0;
}

// Leaves the field loaded in m_reader, which ExportRecord relies on for the first field it writes.
// False can also mean a failed load, so the caller checks for a pending error.
bool EXPDESC::FieldHasValue(size_t index) {
  const FLDSPEC ref = m_runFields[index];
  if (m_reader->InitField(m_current, ref.field, ref.link, nullptr) != ST_OK) return false;
  return !m_reader->LoadField().empty();
}

// Looks for the first field with a value before writing anything, so that a record without content
// leaves no trace in tagged or delimited output. In XML it still becomes an element with an empty
// element for each field.
int EXPDESC::ExportRecord() {
  const uint8_t format = options.format;
  const size_t count = m_runFields.size();
  size_t index = 0;
  while (index < count && !FieldHasValue(index)) {
    if (dbctx->ErrorDesc().Pending()) return 1;
    ++index;
  }
  m_hasContent = index < count;
  if (!m_hasContent && format != EXPFMT_XML) return -1;

  if (format == EXPFMT_DELIMITED) {
    // Writes one separator fewer than there are empty fields in front, because WriteDelimitedField
    // adds its own. With the first value at index 3, two are written here and one there, which
    // puts the value in the fourth column.
    for (size_t i = 1; i < index; ++i)
      if (WriteToken(IETOK_FIELD_SEP) != 0) return 1;
  } else if (format == EXPFMT_XML) {
    if (rptSinkWriteLine(sink, "<trl:Record setEntry=\"" + std::to_string(m_recordCounter++) + "\">") != ST_OK)
      return 1;
    for (size_t i = 0; i < index; ++i)
      if (rptSinkWriteLine(sink, "<trl:" + m_runNames[i] + " />") != ST_OK) return 1;
  }

  int result = -1;
  if (m_hasContent) {
    for (size_t i = index; i < count; ++i) {
      // The field at index is still loaded from the search above; the later ones have to be loaded
      // here.
      if (i > index) {
        const FLDSPEC ref = m_runFields[i];
        m_reader->InitField(m_current, ref.field, ref.link, nullptr);
        if (dbctx->ErrorDesc().Pending()) {
          result = 1;
          break;
        }
      }
      result = WriteField(i);
      if (result > 0) break;
    }
    if (result > 0) {
      // Tagged text gets a closing remark that the record is incomplete. Its write result is not
      // looked at, as the run is ending with an error already.
      if (format == EXPFMT_TAGGED) {
        std::string text;
        wuLoadString(*dbctx->Ctx(), text, IDS_EXPORT_INCOMPLETE_RECORD);
        rptSinkWriteLine(sink, text);
      }
      return result;
    }
    result = -1;
  }
  switch (format) {
    case EXPFMT_TAGGED:
      if (m_tagged->putRecordEnd() != ST_OK) return 1;
      break;
    case EXPFMT_DELIMITED:
      if (WriteToken(IETOK_RECORD_SEP) != 0) return 1;
      break;
    case EXPFMT_XML:
      if (rptSinkWriteLine(sink, "</trl:Record>") != ST_OK) return 1;
      break;
  }
  return result;
}

int EXPDESC::WriteField(size_t index) {
  // The tagged and XML writers take the index from this member, the delimited one as an argument.
  m_fieldIndex = index;
  switch (options.format) {
    case EXPFMT_TAGGED:
      return WriteTaggedField();
    case EXPFMT_DELIMITED:
      return WriteDelimitedField(index);
    default:
      return WriteXmlField();
  }
}

std::string EXPDESC::FieldName(FLDSPEC ref) const {
  std::string name;
  if (ref.link) {
    // A linked name that cannot be found comes back empty, and its error is cleared so that Run
    // does not stop on it.
    if (!lnkGetLinkFieldName(*dbctx, ref.field, ref.link, name)) dbctx->ErrorDesc().Clear();
  } else if (const FLDDEF* field = header->Field(ref.field)) {
    name = field->name;
  }
  return name;
}

std::string EXPDESC::XmlName(FLDSPEC ref) const {
  std::string name;
  if (ref.link) {
    if (!lnkGetLinkFieldNameXML(*dbctx, ref.field, ref.link, name)) dbctx->ErrorDesc().Clear();
  } else {
    name = header->getFldNameXML(ref.field);
  }
  return name;
}

bool EXPDESC::IsRichText(FLDSPEC ref) const {
  const CDBHeader* owner = ref.link ? lnkGetLinkedTB(*dbctx, ref.link) : header;
  const FLDDEF* field = owner ? owner->Field(ref.field) : nullptr;
  return field && field->type == FT_RICH_TEXT;
}

// Reads whatever m_reader holds, so index must be that of the field loaded last.
std::string EXPDESC::ValueText(size_t index) const {
  if (options.richTextHtml && m_runRich[index]) return richtext::RTFToHTML(m_reader->LoadField(), 1, -1);
  return m_reader->LoadField();
}

int EXPDESC::WriteTaggedField() {
  if (m_reader->LoadField().empty()) return -1;
  // The writer quotes a name that needs it.
  if (m_tagged->putFieldName(m_runNames[m_fieldIndex]) != ST_OK) return 1;
  if (m_tagged->putField(ValueText(m_fieldIndex)) != ST_OK) return 1;
  return m_tagged->flushLine() == ST_OK ? 0 : 1;
}

const std::string& EXPDESC::TokenText(uint16_t id) const {
  return m_tokenText[static_cast<size_t>(id - IETOK_RECORD_SEP)];
}

int EXPDESC::WriteToken(uint16_t id) {
  const std::string& text = TokenText(id);
  // An empty token is allowed: nothing is written and the call succeeds.
  if (text.empty()) return 0;
  return rptSinkWrite(sink, text) == ST_OK ? 0 : 1;
}

int EXPDESC::WriteData(std::string_view data) {
  // The stored entry separator becomes the entry token; a line break (LF,
  // or CR LF) ends a line, written as CR LF once.
  if (data.find_first_of(std::string_view("\x1F\n", 2)) == std::string_view::npos)
    return data.empty() || rptSinkWrite(sink, data) == ST_OK ? 0 : 1;
  const std::string& entry = TokenText(IETOK_ENTRY_SEP);
  std::string out;
  // With ; as the entry token, the value a, 0x1F, b, CR, LF, c is written as the line a;b followed
  // by c without a line end.
  for (char c : data) {
    if (c == kStoredEntrySep) {
      out += entry;
    } else if (c == '\n') {
      // The CR before the LF is dropped because the line writer adds its own line end.
      if (!out.empty() && out.back() == '\r') out.pop_back();
      if (rptSinkWriteLine(sink, out) != ST_OK) return 1;
      out.clear();
    } else {
      out += c;
    }
  }
  if (!out.empty() && rptSinkWrite(sink, out) != ST_OK) return 1;
  return 0;
}

int EXPDESC::WriteDelimitedField(size_t index) {
  // The separator goes out before the test for an empty value, so an empty field keeps its column:
  // A, nothing and C give "A",,"C" with comma and double quote as tokens.
  if (index > 0 && WriteToken(IETOK_FIELD_SEP) != 0) return 1;
  if (m_reader->LoadField().empty()) return -1;
  if (WriteToken(IETOK_QUOTE_OPEN) != 0) return 1;
  const std::string value = ValueText(index);
  const std::string& quote = TokenText(IETOK_QUOTE_OPEN);
  // The quote text inside the value is written twice.
  size_t start = 0;
  for (size_t pos = 0; pos < value.size();) {
    // The quote text is doubled: with a double quote as token, a"b is written as "a""b". A match
    // in another letter case is written in the token's own case. The pieces between matches go
    // through WriteData, which handles entries and line breaks.
    if (m_quoteStart[static_cast<unsigned char>(value[pos])] && MatchesNoCase(value, pos, quote)) {
      if (WriteData(std::string_view(value).substr(start, pos - start)) != 0) return 1;
      if (WriteToken(IETOK_QUOTE_OPEN) != 0 || WriteToken(IETOK_QUOTE_OPEN) != 0) return 1;
      pos += quote.size();
      start = pos;
    } else {
      ++pos;
    }
  }
  if (WriteData(std::string_view(value).substr(start)) != 0) return 1;
  return WriteToken(IETOK_QUOTE_CLOSE);
}

int EXPDESC::WriteNameRow() {
  const std::string& separator = TokenText(IETOK_FIELD_SEP);
  // Tracks the first name written instead of the index, since skipped fields must not leave a
  // separator at the start of the row.
  bool first = true;
  for (const FLDSPEC ref : m_runFields) {
    if (!ref.link) {
      const FLDDEF* field = header->Field(ref.field);
      if (!field || (field->flags & kExportExcludedFieldFlags)) continue;
    }
    if (!first && WriteToken(IETOK_FIELD_SEP) != 0) return 1;
    first = false;
    const std::string name = FieldName(ref);
    // A name is quoted just when it contains the field separator, for example City, State with a
    // comma, which would otherwise read as two columns.
    const bool quoted = !separator.empty() && name.find(separator) != std::string::npos;
    if (quoted && WriteToken(IETOK_QUOTE_OPEN) != 0) return 1;
    if (rptSinkWrite(sink, name) != ST_OK) return 1;
    if (quoted && WriteToken(IETOK_QUOTE_CLOSE) != 0) return 1;
  }
  return WriteToken(IETOK_RECORD_SEP);
}

// Writes the text between the tags; WriteXmlField writes the outer opening and closing tags. The
// name is needed to split a value at its entries: a, 0x1F, b in field N closes N after a and opens
// a new N before b.
int EXPDESC::WriteEscaped(std::string_view data, const std::string& name) {
  // A value with nothing to escape goes out as it is.
  if (std::none_of(data.begin(), data.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '"' || c == '&' || c == '\'' || c == '<' || c == '>' ||
               (byte < 0x20 && c != '\t' && c != '\r' && c != '\n');
      }))
    return rptSinkWrite(sink, data) == ST_OK ? 0 : 1;
  std::string out;
  for (char c : data) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // The separator is itself a control character below 0x20, so it has to be caught before the
      // default branch would turn it into a private-use character.
      case kStoredEntrySep:
        // Each entry is an element of its own.
        if (rptSinkWrite(sink, out) != ST_OK || rptSinkWriteLine(sink, "</trl:" + name + ">") != ST_OK ||
            rptSinkWrite(sink, "<trl:" + name + ">") != ST_OK)
          return 1;
        out.clear();
        break;
      default:
        if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n')
          AppendPrivateUse(out, byte);
        else
          out += c;
    }
  }
  return rptSinkWrite(sink, out) == ST_OK ? 0 : 1;
}

int EXPDESC::WriteXmlField() {
  const std::string& name = m_runNames[m_fieldIndex];
  // An empty field still gets its element, so the fields stay the same from record to record.
  if (m_reader->LoadField().empty()) return rptSinkWriteLine(sink, "<trl:" + name + " />") == ST_OK ? 0 : 1;
  const bool rich = m_runRich[m_fieldIndex] != 0;
  if (rptSinkWrite(sink, "<trl:" + name + (rich ? " isRichText=\"true\">" : ">")) != ST_OK) return 1;
  if (WriteEscaped(ValueText(m_fieldIndex), name) != 0) return 1;
  return rptSinkWriteLine(sink, "</trl:" + name + ">") == ST_OK ? 0 : 1;
}
