// CWriteToFileViewHelper: binding a job, the record loop, the idle slices.
#include "output/write_to_file_helper.h"

#include <chrono>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "engine/textfile.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_document.h"
#include "output/plain_text_writer.h"
#include "output/rtf_writer.h"
#include "output/write_desc.h"

namespace {

constexpr uint16_t IDS_RECORDS_SKIPPED = 17227;  // "Records deleted since the search was performed have been skipped."
constexpr uint16_t IDS_EMPTY_REPORT = 17269;     // "The report is empty because none of these records contain the sort field."
constexpr uint16_t IDS_CLIPBOARD_LIMIT = 18018;  // "Cannot cut/copy/paste more than 64K characters."

// The fixed font every form font becomes in a plain-text report.
LOGFONT FixedFont() {
  LOGFONT font;
  font.lfHeight = -13;
  font.lfWeight = 400;
  font.lfOutPrecision = 3;
  font.lfClipPrecision = 2;
  font.lfQuality = 1;
  font.lfPitchAndFamily = 0x31;
  font.lfFaceName = "Courier New";
  return font;
}

int64_t SteadyTicks() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The first `chars` characters of UTF-8 text.
void KeepChars(std::string& text, size_t chars) {
  for (size_t i = 0; i < text.size(); ++i) {
    if ((text[i] & 0xC0) == 0x80) continue;
    if (chars == 0) {
      text.resize(i);
      return;
    }
    --chars;
  }
}

}  // namespace

CWriteToFileViewHelper::CWriteToFileViewHelper(uint32_t windowKind)
    : CReportWSViewHelper(windowKind), m_ticks(SteadyTicks) {
  m_formType = static_cast<uint8_t>(windowKind);
  m_displayOptions |= DISP_NO_ACTIVATE | DISP_FRAME_HIDDEN;
  if (const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
      options && options->WriteToFileFormatInterval > 0)
    m_interval = options->WriteToFileFormatInterval;
}

CWriteToFileViewHelper::~CWriteToFileViewHelper() {
  // A window closed with its job still running: the job goes with it.
  if (WRITEDESC* job = m_job) {
    m_job = nullptr;
    if (job->writerOwnsJob)
      delete job;
    else
      job->writer = nullptr;
  }
}

bool CWriteToFileViewHelper::HasJobInProgress() const { return m_job && !m_job->done; }

int CWriteToFileViewHelper::IsAreaPrinted(uint16_t type) const {
  if (type == BOXT_BUTTON || type == BOXT_INPUT) return 1;
  if (type != BOXT_PICTURE || !m_job) return 0;
  const uint8_t kind = m_job->outputKind;
  return kind == OUTKIND_TEXT || kind == OUTKIND_RTF || kind == OUTKIND_CLIPBOARD || m_job->command == JOBCMD_MAIL;
}

int CWriteToFileViewHelper::IsPlainTextOutput() const { return m_job && m_job->outputKind == OUTKIND_TEXT ? 1 : 0; }

int CWriteToFileViewHelper::GetOutputKind() const { return m_job ? static_cast<int>(m_job->command) : 0; }

int CWriteToFileViewHelper::GetPrintExtra(uint16_t kind) const { return kind == BOXK_BUTTON || kind == BOXK_INPUT; }

// --- Binding ---------------------------------------------------------------------------------

void CWriteToFileViewHelper::UseFixedFont() {
  CFormFontChain& fonts = Context().fonts;
  const LOGFONT fixed = FixedFont();
  if (fonts.Count() == 0) fonts.Append(fixed);
  for (uint16_t i = 0; i < fonts.Count(); ++i) {
    FORMFONT* entry = fonts.Entry(i);
    entry->description = fixed;
    entry->made = false;
  }
  ResetFontUses();
  MeasureForm();
  const FONTMETRICS metrics = GetOutputDC().Metrics(GetFont(0, true));
  m_grid.charWidth = std::max(1, metrics.averageCharWidth);
  m_grid.lineHeight = std::max(1, metrics.LineHeight());
}

int CWriteToFileViewHelper::BindJob(int formClass, int lookup, WRITEDESC* job) {
  ShowView(false);
  m_job = job;
  job->dbctx = DbCtx();
  job->writer = this;
  m_headerNeeded = true;
  if (job->outputKind == OUTKIND_CLIPBOARD)
    m_formType = static_cast<uint8_t>(formClass == 1 ? KIND_DISPLAY : formClass == 2 ? KIND_EDIT : KIND_REPORT);
  m_formClass = formClass;
  // A mail job writes through the form its mail options chose.
  const TBOBJINFO* reference = job->command == JOBCMD_HTML_PREVIEW ? job->suppliedForm
                               : job->command == JOBCMD_MAIL       ? job->mailForm
                                                                   : nullptr;
  int result = LoadForm(reference, lookup);
  if (result == 0) result = PrepareRunTimeValues();
  if (result == 0) {
    if (job->outputKind == OUTKIND_RTF) {
      for (const auto& box : Context().recordBoxes.Boxes())
        if (box->m_viewFlags & BOXV_FORCED_VALUE) box->m_viewFlags = (box->m_viewFlags & ~BOXV_FORCED_VALUE) | BOXV_RICH_AS_TEXT;
    }
    ResetFontUses();
    if (job->outputKind == OUTKIND_TEXT || job->outputKind == OUTKIND_CLIPBOARD) {
      // Plain text shows no highlighting: the hits are not looked for. The
      // clipboard's text is plain text too: in the form's own fonts its
      // lines would not fall on the grid's, and a line between two grid
      // lines was lost.
      m_formOptions &= static_cast<uint16_t>(~FORMO_HIGHLIGHT);
      UseFixedFont();
    } else {
      m_grid.charWidth = std::max(1, CharWidth());
      m_grid.lineHeight = std::max(1, LineHeight());
    }
    result = PrepareForm();
  }
  if (result != 0) {
    fwCheckDbError(DbCtx(), 0, nullptr, 1);
    return result;
  }
  ComputeRowHeight();
  FireFormOpen();
  job->form = m_reference;
  return 0;
}

int CWriteToFileViewHelper::CurrentFormClass() const {
  return m_formClass > 0 ? m_formClass : CReportWSViewHelper::CurrentFormClass();
}

// --- The output ------------------------------------------------------------------------------

int CWriteToFileViewHelper::BeginOutput(int flag) {
  if (!m_job) return -1;
  m_written = 0;
  m_stopped = false;
  m_clipboardChars = 0;
  m_job->done = 0;
  m_headerNeeded = true;
  m_setPosition = 0;
  RestartSortBreaks();
  if (m_job->recno < 1) {
    if (!BeginSortedOutput(0, nullptr)) {
      // A failed sort says why (a stopped one has nothing pending).
      if (m_dbctx) fwCheckDbError(m_dbctx, 0, nullptr, 1);
      m_recno = -1;
      return -1;
    }
    const CRecSet* ordered = OrderedCopy();
    m_total = ordered ? ordered->getSetCount() : 0;
    if (m_total == 0 || SetSetRecord(MOVE_FIRST) < 0) {
      m_recno = -1;
      EndSortedOutput();
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_EMPTY_REPORT);
      return -1;
    }
    if (m_sortedByIndex) {
      if (const CTBRSet* set = CurrentSet(); set && idxReadRootNodeNum(*set, 1, 7))
        idxBTLeastKey(*set, m_sortIndexPosition);
    }
    // The records are read a part of the set at a time (the write job's
    // own batch: a report window may be reading in its own).
    if (CFVDatabase* db = Database())
      m_batched = db->BeginBatchedRecordGet(*ordered, m_sortedByIndex ? 1 : 0, BATCH_OUTPUT) == ST_OK;
  } else {
    m_recno = m_job->recno;
    m_total = 1;
  }
  ConvertRecordSpacing();

  const uint8_t kind = m_job->outputKind;
  m_text.reset();
  m_rtf.reset();
  if (kind == OUTKIND_TEXT || kind == OUTKIND_CLIPBOARD) {
    m_text = std::make_unique<CPlainTextWriter>(
        *this, m_grid, m_recordSpacingPixels,
        kind == OUTKIND_CLIPBOARD ? CPlainTextWriter::Target::Clipboard : CPlainTextWriter::Target::File);
  } else if (kind == OUTKIND_RTF) {
    // The RTF of a record is gathered and written in one piece.
    m_rtf = std::make_unique<CRtfReportWriter>(*this, ScreenDevice().PixelsPerInchY(),
                                               [this](std::string_view text) { m_rtfText.append(text); });
  }
  FireReportInitialize();
  return 0;
}

bool CWriteToFileViewHelper::AppendClipboardLine(std::string_view line) {
  if (!m_job->clipboardText) m_job->clipboardText = std::make_unique<std::string>();
  m_job->clipboardText->append(line);
  m_clipboardChars += CharCount(line);
  if (m_clipboardChars <= kClipboardChars - 1) return true;
  if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_CLIPBOARD_LIMIT);
  return false;
}

bool CWriteToFileViewHelper::WriteRecord() {
  const bool first = m_job->atStart != 0;
  if (m_rtf) {
    if (m_headerNeeded) m_rtf->WriteHead();
    m_headerNeeded = false;
    m_rtf->WriteRecord();
    return FlushRtf();
  }
  if (!m_text) return false;
  if (m_job->outputKind == OUTKIND_CLIPBOARD)
    return m_text->WriteRecord(first, [this](std::string_view line) { return AppendClipboardLine(line); });
  return m_text->WriteRecord(first, [this](std::string_view line) {
    if (!m_job->outputFile || txtfPutS(line, m_job->outputFile) != ST_OK) {
      m_job->failed = 1;
      return false;
    }
    return true;
  });
}

bool CWriteToFileViewHelper::FlushRtf() {
  if (!m_rtfText.empty() && m_job && m_job->outputFile && !m_job->failed &&
      txtfPutS(m_rtfText, m_job->outputFile) != ST_OK)
    m_job->failed = 1;
  m_rtfText.clear();
  return m_job && !m_job->failed;
}

int CWriteToFileViewHelper::ProgressStep() {
  if (!m_job->progressShown) return 0;
  ++m_written;
  m_job->progress = m_total > 0 ? static_cast<float>(m_written) / static_cast<float>(m_total) : 1.0f;
  CMainFrame* main = fwGetMainFrame();
  return main && main->SetProgress(m_job->progress) ? 1 : 2;
}

CFVDatabase* CWriteToFileViewHelper::Database() const {
  const CDBHeader* header = GetHeader();
  return header ? &const_cast<CDBHeader*>(header)->Database() : nullptr;
}

bool CWriteToFileViewHelper::RecordStillThere() {
  CFVDatabase* db = Database();
  if (!db) return true;  // the load says what is wrong
  if (m_batched) {
    const STATUS status = db->GetBatchedRecord(m_setPosition, BATCH_OUTPUT);
    if (status != ST_FAIL) return status == ST_OK;
    // The part could not be read: the records are read one by one from here.
    if (m_dbctx) m_dbctx->ErrorDesc().Clear();
    EndBatchedReading();
  }
  return m_recno <= 0 || db->IsValidRecord(m_recno);
}

int CWriteToFileViewHelper::WriteRecords() {
  while (m_recno != -1 && !m_stopped) {
    if (!RecordStillThere()) {
      // A record deleted since the search: left out, and told at the end.
      if (m_job->recno > 0) break;
      MarkSkipped(m_setPosition);
      if (SetSetRecord(MOVE_NEXT) < 0) m_recno = -1;
      continue;
    }
    ComputeSortBreaks(m_setPosition, m_total);
    if (LoadRecord(m_batched ? LOADREC_KEEP_READ : LOADREC_AFTER_MOVE) == 0) {
      if (!WriteRecord()) {
        m_stopped = true;
        break;
      }
      m_job->atStart = 0;
    }
    if (m_job->recno > 0) break;
    if (m_rtf) {
      m_rtf->WriteSpacer(m_recordSpacingPixels);
      FlushRtf();
    }
    if (SetSetRecord(MOVE_NEXT) < 0) {
      m_recno = -1;
      break;
    }
    const int step = ProgressStep();
    if (step == 1) break;
    if (step == 2) return 0;
  }
  FinishOutput();
  return m_stopped ? -1 : 0;
}

void CWriteToFileViewHelper::FinishOutput() {
  if (!m_job || m_job->done) return;
  m_recno = -1;
  if (m_rtf) {
    if (m_headerNeeded) m_rtf->WriteHead();
    m_headerNeeded = false;
    m_rtf->WriteEnd();
    FlushRtf();
  }
  if (m_job->clipboardText) KeepChars(*m_job->clipboardText, kClipboardChars);
  m_job->done = 1;
  EndBatchedReading();
  EndSortedOutput();
}

void CWriteToFileViewHelper::EndBatchedReading() {
  if (!m_batched) return;
  m_batched = false;
  if (CFVDatabase* db = Database()) db->EndBatchedRecordGet(BATCH_OUTPUT);
}

int CWriteToFileViewHelper::WriteReport() {
  if (!m_job) return -1;
  int result = -1;
  switch (m_job->outputKind) {
    case OUTKIND_TEXT:
    case OUTKIND_RTF:
    case OUTKIND_CLIPBOARD:
    case OUTKIND_HTML:
    case OUTKIND_POSITIONED_HTML: result = WriteRecords(); break;
    default: break;
  }
  m_job->result = static_cast<int16_t>(result);
  return result;
}

void CWriteToFileViewHelper::StopJob() {
  if (!m_job) return;
  FinishOutput();
  CompleteJob();
}

// --- The end ---------------------------------------------------------------------------------

void CWriteToFileViewHelper::CompleteJob() {
  const std::string path = m_job->outputFile ? m_job->outputFile->path : std::string();
  const bool aside = tWritesAside(m_job->outputFile);
  m_job->CloseOutput();
  if (m_job->failed && m_ctx && !aside) outDeleteFailedOutput(*m_ctx, path);
  if (CFormDocument* document = Document()) document->ShowSetStatus();
  if (CTBRSet* set = CurrentSet(); set && set->getRecSet() && (set->getRecSet()->flags & CRecSet::RSF_SKIPPED)) {
    CRecSet& records = *set->getRecSet();
    records.flags = static_cast<uint16_t>((records.flags & ~CRecSet::RSF_SKIPPED) | CRecSet::RSF_REMOVED);
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_RECORDS_SKIPPED);
  }
  EndJob();
}

void CWriteToFileViewHelper::EndJob() {
  // A job ended before its end (prepared only, or refused) puts the set's
  // own order back too.
  EndBatchedReading();
  EndSortedOutput();
  WRITEDESC* job = m_job;
  m_job = nullptr;
  m_text.reset();
  m_rtf.reset();
  if (job) {
    if (job->writerOwnsJob)
      delete job;
    else
      job->writer = nullptr;
  }
  if (CFormDocument* document = Document()) document->CloseWindowOfKind(m_windowKind);
}

int CWriteToFileViewHelper::OnIdle() {
  CReportWSViewHelper::OnIdle();
  if (!m_job) return 0;
  const int64_t start = m_ticks();
  for (;;) {
    if (m_job->done) {
      CompleteJob();
      return 0;
    }
    WriteReport();
    const int64_t now = m_ticks();
    if (now < start || now - start > m_interval) return 1;
  }
}
