// CReportViewHelper: formatting the report. Starting (the sort, batched
// reading, the progress bar), the idle slices, one record into its entry,
// the progress step after each record, the end, and stopping.
#include <QElapsedTimer>
#include <QFontMetrics>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/picture_box.h"
#include "forms/form_document.h"
#include "output/report_record_pane.h"
#include "output/report_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/scroll_view.h"
#include "platform/framework/wait_cursor.h"
#include "platform/framework/win_app.h"
#include "textbase/records_changed.h"

namespace {

constexpr uint16_t IDS_STILL_FORMATTING = 17000;  // the moves say it; here for the list of texts
constexpr uint16_t IDS_RECORDS_SKIPPED = 17227;   // "Records deleted since the search was performed have been skipped."
constexpr uint16_t IDS_STOP_FORMATTING = 17260;   // "Do you want to stop report formatting, which is still in progress?"
constexpr uint16_t IDS_REPORT_EMPTY = 17269;      // "The report is empty because none of these records contain the sort field."
constexpr uint16_t IDS_INTERRUPTED = 20742;       // "*** REPORT INTERRUPTED ***"
constexpr uint16_t IDS_FORMATTING = 21035;        // "Formatting..."
constexpr UINT ID_DESIGN_FORM = 32816;
constexpr int32_t kDefaultInterval = 200;         // ms, when the option is not set
constexpr int32_t kScrollRoom = 20;               // below the last record
constexpr int32_t kNoteGap = 5;                   // between the last record and the interruption note
constexpr int kPicturesComing = 0x7FFF;           // a record's layout waits for its pictures

int32_t FormatInterval() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && options->ReportFormatInterval > 0 ? options->ReportFormatInterval : kDefaultInterval;
}

CMainFrame* MainFrame() { return fwGetMainFrame(); }

}  // namespace

uint32_t rptTickCount() {
  static QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return static_cast<uint32_t>(timer.elapsed());
}

CReportViewHelper::CReportViewHelper() : CReportWSViewHelper(KIND_REPORT) {
  m_outputMode = OUTMODE_REPORT;
  m_outputMask = 1;
  m_objectKind = OBJ_FORM;
  (void)IDS_STILL_FORMATTING;
}

CReportViewHelper::~CReportViewHelper() {
  // The panes hold boxes whose windows are children of the view: they go
  // first, while the view is there.
  for (const auto& entry : m_entries) entry->pane = nullptr;
  m_panes.clear();
}

// --- Starting ----------------------------------------------------------------------------

int CReportViewHelper::RestartFormatting(bool openDesigner) {
  StopFormatting(false, true);
  DiscardEntries(false);
  m_openDesigner = openDesigner;
  m_returnToPosition = -1;
  m_quietRefresh = false;
  if (StartFormatting() != 0) return -1;
  m_formatState = RPT_FORMATTING;
  m_activateOnFirst = true;
  // Idle time starts with the next message.
  if (m_view) m_view->PostMessage(WM_FV_SIZECHANGED);
  return 0;
}

void CReportViewHelper::ShowChangedRecords(const CRecordsChanged& changes) {
  if (m_startFailed || m_entries.empty()) return;
  // Records formatting has still to reach are read when it does; a report
  // that shows none of those written stays as it is.
  const bool shown = changes.All() || std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
                       return entry->formatted && changes.Contains(entry->recno);
                     });
  if (!shown) return;
  const int32_t position =
      m_currentEntry >= 0 && m_currentEntry < static_cast<int32_t>(m_entries.size())
          ? m_entries[m_currentEntry]->setPosition
          : -1;
  if (RestartFormatting(false) != 0) return;
  m_activateOnFirst = false;
  m_quietRefresh = true;
  m_returnToPosition = position;
}

int CReportViewHelper::StartFormatting() {
  // 1.
  m_interruptionText.clear();
  m_interruptionY = 0;
  m_hasHighlights = false;
  m_visibleFirstY = 0;
  m_visibleExtent = 0;
  m_reachedEnd = false;
  m_runningBottom = 0;
  m_maxWidth = 0;
  m_scrollHeight = 0;
  m_startFailed = false;
  m_readFailed = false;
  m_awaitingPictures = false;
  m_stopRequest = RPT_RUN;
  m_sortedByIndex = false;
  m_reactivate = false;
  m_longestSlice = 0;
  m_nextRecno = -1;
  m_nextPosition = 0;
  m_batchedOff = 1;
  // 2.
  SetState(STATE_REPORT_FORMATTING, true);
  // 3. A tabular form's first row holds the column headings.
  m_runningBottom = ComputeRowHeight();
  // 4.
  ConvertRecordSpacing();
  // 5.
  m_hasRowLines = false;
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && (box->m_flags & BOXF_BORDER)) m_hasRowLines = true;
  Relayout(0);
  // 6. and 7.
  const int16_t sorted = SortSetForReport(0, nullptr);
  const CRecSet* ordered = OrderedCopy();
  if (sorted == kSortStopped) m_stopRequest = RPT_STOP;
  if (sorted != ST_OK && sorted != ST_END) {
    m_startFailed = true;
  } else if (!ordered || ordered->getSetCount() == 0) {
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_REPORT_EMPTY);
    m_startFailed = true;
  }
  if (m_startFailed) {
    // 11.
    EndFormatting();
    return -1;
  }
  m_sortedByIndex = sorted == ST_OK;
  m_setCount = ordered->getSetCount();
  // 8. The first record; reading in batches when the engine allows.
  m_nextPosition = 0;
  m_nextRecno = ordered->getRecno(0);
  if (const CDBHeader* header = GetHeader(); header && m_allowBatched) {
    CFVDatabase& db = const_cast<CDBHeader*>(header)->Database();
    m_batchedOff = db.BeginBatchedRecordGet(*ordered, m_sortedByIndex ? 1 : 0) == ST_OK ? 0 : 1;
    if (!m_batchedOff) m_batchStatus = db.GetBatchedRecord(0);
  }
  m_recno = m_nextRecno;
  m_setPosition = 0;
  // 9.
  if (m_sortedByIndex) {
    if (const CTBRSet* set = CurrentSet(); set && idxReadRootNodeNum(*set, 1, 7))
      idxBTLeastKey(*set, m_sortIndexPosition);
  }
  // 10.
  if (CMainFrame* main = MainFrame()) main->BeginProgress(IDS_FORMATTING, nullptr, PROGRESS_STOP);
  ClearCalculationFunctions();
  for (const auto& box : Context().recordBoxes.Boxes()) box->ClearIfNotRecordBox();
  FireReportInitialize();
  return 0;
}

// --- Idle slices -------------------------------------------------------------------------

int CReportViewHelper::OnIdle() {
  if (m_formatState != RPT_FORMATTING) return CReportWSViewHelper::OnIdle();
  return FormatSlice();
}

int CReportViewHelper::FormatSlice() {
  // The record that waited for its pictures has its sort breaks: they are
  // reckoned against the record before it, once.
  bool breaksKnown = false;
  if (m_awaitingPictures) {
    // The record's pictures wake the formatting as they come.
    if (PicturesComing()) return 0;
    m_awaitingPictures = false;
    breaksKnown = true;
    // Another window may have read meanwhile: the record is read again.
    if (const CDBHeader* header = GetHeader(); header && !m_batchedOff)
      m_batchStatus = const_cast<CDBHeader*>(header)->Database().GetBatchedRecord(m_nextPosition);
  }
  const ReportTickSource& tick = m_ticks ? m_ticks : ReportTickSource(rptTickCount);
  const uint32_t interval = static_cast<uint32_t>(FormatInterval());
  const uint32_t start = tick();
  m_inSlice = true;
  bool more = false;
  bool finished = false;
  while (m_nextRecno != -1) {
    // 1.
    if (m_stopRequest == RPT_STOP) {
      finished = true;
      break;
    }
    bool formattedOne = false;
    if (!m_batchedOff && m_batchStatus == ST_FAIL) {
      // The textbase could not be read at all (its server went away): no
      // record is known gone, so none leaves the set. The formatting stops
      // where it is, told once, and the window keeps what it shows.
      StopOnReadFailure();
      finished = true;
      break;
    }
    if (!m_batchedOff && m_batchStatus != ST_OK) {
      // 2. A record the batch could not read.
      breaksKnown = false;
      MarkSkipped(m_nextPosition);
      AdvanceNext();
    } else {
      // 3.
      if (!breaksKnown) ComputeSortBreaks(m_nextPosition, m_setCount);
      breaksKnown = false;
      if (m_stopRequest == RPT_STOP) {
        finished = true;
        break;
      }
      // 4.
      auto entry = std::make_unique<WSRECORD>();
      entry->recno = m_nextRecno;
      entry->setPosition = m_nextPosition;
      entry->index = static_cast<int32_t>(m_entries.size());
      entry->top = m_runningBottom;
      m_entries.push_back(std::move(entry));
      const int result = FormatRecord(*m_entries.back());
      if (result == kPicturesComing) {
        // Laid out again, whole, once its pictures are here; the window
        // goes on meanwhile.
        m_entries.pop_back();
        m_awaitingPictures = true;
        break;
      }
      if (result == ST_FAIL && m_readFailed) {
        StopOnReadFailure();
        finished = true;
        break;
      }
      // 5. Deleted since the search, or unreadable: kept unformatted.
      if (result == ST_FIELD_KILLED || result == ST_DEFERRED_DELETED) MarkSkipped(m_nextPosition);
      // 6.
      if (m_stopRequest == RPT_STOP) {
        finished = true;
        break;
      }
      AdvanceNext();
      formattedOne = true;
    }
    if (formattedOne) {
      m_inSlice = false;
      ProgressStep();
      m_inSlice = true;
    }
    // 7.
    const uint32_t now = tick();
    m_longestSlice = std::max(m_longestSlice, now - start);
    if (m_nextRecno == -1) break;
    if (now < start || now - start > interval) {
      more = true;
      break;
    }
  }
  if (m_nextRecno == -1) finished = true;
  m_inSlice = false;
  if (finished) {
    more = false;
    m_formatState = RPT_FINISHED;
  }
  ProgressStep();
  return more ? 1 : 0;
}

void CReportViewHelper::StopOnReadFailure() {
  m_readFailed = false;
  m_stopRequest = RPT_STOP;
  if (m_dbctx) fwCheckDbError(m_dbctx, 0, nullptr, 1);
}

void CReportViewHelper::FormatToEnd() {
  if (m_formatState != RPT_FORMATTING) return;
  CWaitCursor wait;
  // The user asked to wait: the pictures are taken as the records are
  // laid out, each within the load's limits.
  DropComingPictures();
  m_picturesAtOnce = true;
  while (m_formatState == RPT_FORMATTING && FormatSlice()) {
  }
  m_picturesAtOnce = false;
}

bool CReportViewHelper::PicturesComing() const {
  const auto& boxes = Context().recordBoxes.Boxes();
  return std::any_of(boxes.begin(), boxes.end(), [](const auto& box) {
    const auto* picture = dynamic_cast<const CPictureBox*>(box.get());
    return picture && picture->IsLoading();
  });
}

void CReportViewHelper::DropComingPictures() {
  for (const auto& box : Context().recordBoxes.Boxes())
    if (auto* picture = dynamic_cast<CPictureBox*>(box.get()); picture && picture->IsLoading()) picture->FreeImage();
}

void CReportViewHelper::PictureArrived() {
  // Formatting runs at idle time: the last picture the record waited for
  // asks for it again.
  if (m_awaitingPictures && !PicturesComing()) AfxWakeIdle();
}

void CReportViewHelper::AdvanceNext() {
  const CTBRSet* set = CurrentSet();
  int32_t position = m_nextPosition;
  const int32_t recno = set ? set->getSetRecno(MOVE_NEXT, position) : -1;
  if (recno <= 0 || position == m_nextPosition) {
    m_nextRecno = -1;
    return;
  }
  m_nextPosition = position;
  m_nextRecno = recno;
  if (!m_batchedOff) {
    if (const CDBHeader* header = GetHeader())
      m_batchStatus = const_cast<CDBHeader*>(header)->Database().GetBatchedRecord(position);
  }
}

int CReportViewHelper::LoadRecord(int flags) {
  if (m_nextRecno <= 0) return -1;
  const CDBHeader* header = GetHeader();
  if (!header) return -1;
  if (flags & LOADREC_READ_VALUES) {
    // Read one by one: a record gone since the search is found here.
    uint8_t status = 0;
    if (const STATUS read = const_cast<CDBHeader*>(header)->Database().GetRecordStatus(m_nextRecno, status);
        read != ST_OK) {
      // A status that could not be read says nothing of the record.
      if (read == ST_FAIL) {
        m_readFailed = true;
        return ST_FAIL;
      }
      if (m_dbctx) m_dbctx->ErrorDesc().Clear();
      return ST_FIELD_KILLED;
    }
    if (status & (RS_DELETED | RS_GONE)) return ST_FIELD_KILLED;
    if (status & RS_DEFERRED_DELETE) return ST_DEFERRED_DELETED;
  }
  const int32_t recno = m_recno;
  const int32_t position = m_setPosition;
  m_holdRecord = true;
  m_recno = m_nextRecno;
  m_setPosition = m_nextPosition;
  const int result = CReportWSViewHelper::LoadRecord(flags);
  m_recno = recno;
  m_setPosition = position;
  m_holdRecord = false;
  return result;
}

int CReportViewHelper::FormatRecord(WSRECORD& entry) {
  // 1.
  const int result = LoadRecord(m_batchedOff ? LOADREC_READ_VALUES : LOADREC_KEEP_READ);
  if (result != 0) return result;
  if (PicturesComing()) return kPicturesComing;
  // 2.
  CapRecordHeight();
  const int32_t height = RecordHeight();
  const int32_t width = RecordWidth();
  // 3.
  m_runningBottom += height + m_recordSpacingPixels;
  m_maxWidth = std::max(m_maxWidth, width);
  m_scrollHeight = m_runningBottom + kScrollRoom;
  UpdateScrollSizes(0, 0);
  // 4.
  if (const CDBHeader* header = GetHeader())
    entry.readFlags = const_cast<CDBHeader*>(header)->Database().GetReadRecordFlags();
  entry.width = width;
  entry.height = height;
  SaveLayoutSnapshot(entry);
  if (rptSnapshotHits(entry) > 0) m_hasHighlights = true;
  entry.formatted = 1;
  return 0;
}

// --- Progress -----------------------------------------------------------------------------

void CReportViewHelper::ReturnToPosition() {
  if (m_returnToPosition < 0 || m_entries.empty()) return;
  // A record the user went to meanwhile stays current.
  if (m_currentEntry >= 0 && m_currentEntry != NearestFormattedAfter(0)) {
    m_returnToPosition = -1;
    m_quietRefresh = false;
    return;
  }
  // Entries come in set order: the last one formatted is the first to
  // reach the place (or to pass it, when that record is gone).
  const WSRECORD& last = *m_entries.back();
  if (!last.formatted || last.setPosition < m_returnToPosition) return;
  m_returnToPosition = -1;
  const int32_t index = NearestFormattedAtOrBefore(last.index);
  if (index >= 0 && index != m_currentEntry) MakeCurrent(index);
  m_quietRefresh = false;
}

void CReportViewHelper::ProgressStep() {
  if (m_formatState == RPT_FORMATTING) {
    if (CMainFrame* main = MainFrame()) {
      const double done = m_setCount > 0 ? static_cast<double>(m_nextPosition) / m_setCount : 1.0;
      if (main->SetProgress(std::min(done, 1.0))) m_stopRequest = RPT_STOP;
    }
    RebindPanes(false);
    ReturnToPosition();
    if (m_currentEntry < 0) {
      const int32_t first = NearestFormattedAfter(0);
      if (first >= 0) {
        MakeCurrent(first);
        // The first records show: the commands on them (Print, Print
        // Preview) are offered now, not at the next input.
        if (CMainFrame* main = MainFrame()) main->OnIdleUpdateCmdUI();
      }
    }
    if (m_reactivate && m_currentEntry >= 0) {
      // The window that was active stays so.
      CMainFrame* main = MainFrame();
      CFrameWnd* active = main ? main->MDIGetActive() : nullptr;
      MakeCurrent(m_currentEntry);
      if (active && active != m_frame) active->ActivateFrame();
    }
    m_reactivate = false;
    if (m_fitAfterFormatting && m_currentEntry >= 0) {
      m_fitAfterFormatting = false;
      FitWindowToReport();
    }
    return;
  }
  if (m_formatState != RPT_FINISHED) return;
  m_formatState = RPT_IDLE;
  if (!EndFormatting()) return;
  RebindPanes(false);
  ReturnToPosition();
  m_returnToPosition = -1;
  m_quietRefresh = false;
  if (m_currentEntry < 0) {
    const int32_t first = NearestFormattedAfter(0);
    if (first >= 0) MakeCurrent(first);
  }
  if (m_fitAfterFormatting && m_currentEntry >= 0) {
    m_fitAfterFormatting = false;
    FitWindowToReport();
  }
  if (CMainFrame* main = MainFrame()) main->OnIdleUpdateCmdUI();
  if (m_openDesigner) {
    m_openDesigner = false;
    if (CMainFrame* main = MainFrame()) main->PostMessage(WM_COMMAND, ID_DESIGN_FORM);
  }
}

// --- The end --------------------------------------------------------------------------------

bool CReportViewHelper::EndFormatting() {
  CTBRSet* set = CurrentSet();
  // 1.
  if (const CDBHeader* header = GetHeader()) const_cast<CDBHeader*>(header)->Database().EndBatchedRecordGet();
  // 2. Records found gone leave the set, and the user is told once.
  if (TestState(COND_TEXTBASE_OPEN) && set && set->getRecSet()) {
    CRecSet* records = set->getRecSet();
    CRecSet* ordered = set->getSortSet();
    const bool skipped = (records->flags & CRecSet::RSF_SKIPPED) || (ordered && (ordered->flags & CRecSet::RSF_SKIPPED));
    if (skipped) {
      records->RemoveMarkedRecnos(2);
      if (ordered && ordered != records) ordered->RemoveMarkedRecnos(2);
      RenumberEntries();
    }
    const bool removed = (records->flags & CRecSet::RSF_REMOVED) || (ordered && (ordered->flags & CRecSet::RSF_REMOVED));
    if (removed) {
      records->flags &= static_cast<uint16_t>(~CRecSet::RSF_REMOVED);
      if (ordered) ordered->flags &= static_cast<uint16_t>(~CRecSet::RSF_REMOVED);
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_RECORDS_SKIPPED);
    }
    if (records->getSetCount() == 0) SetState(STATE_SET_EMPTY, true);
  }
  // 3.
  if (set) idxClose(*set);
  if (CMainFrame* main = MainFrame()) main->EndProgress();
  SetState(STATE_REPORT_FORMATTING, false);
  // 4. A failed start closes the window.
  if (m_startFailed) {
    if (m_stopRequest != RPT_STOP && m_dbctx) fwCheckDbError(m_dbctx, 0, nullptr, 1);
    CloseReportWindow();
    return false;
  }
  // 5. A stop leaves the note below the last record.
  if (m_stopRequest == RPT_STOP) {
    m_scrollHeight += kNoteGap;
    std::string text;
    if (m_ctx) wuLoadString(*m_ctx, text, IDS_INTERRUPTED);
    m_interruptionText = QString::fromStdString(text);
    m_interruptionY = m_runningBottom + kNoteGap;
    m_scrollHeight += QFontMetrics(GetDefaultFont()).height();
    UpdateScrollSizes(0, 0);
  }
  // 6.
  CReportWSViewHelper::Invalidate(true);
  if (m_overlay) m_overlay->update();
  return true;
}

void CReportViewHelper::CloseReportWindow() {
  // The window goes once the message at hand is done, never under the
  // feet of the helper that asks.
  if (CMainFrame* main = MainFrame())
    main->PostMessage(WM_FV_CLOSEWINDOWKIND, 0, static_cast<LPARAM>(KIND_REPORT));
  else if (m_document)
    m_document->CloseWindowOfKind(KIND_REPORT);
}

void CReportViewHelper::RenumberEntries() {
  // The skipped records left the set: the entries after them take their
  // new places, and a skipped entry has none.
  int32_t position = 0;
  for (const auto& entry : m_entries) entry->setPosition = entry->formatted ? position++ : -1;
  if (m_currentEntry >= 0) {
    m_currentPosition = m_entries[m_currentEntry]->setPosition;
    m_setPosition = m_currentPosition;
  }
}

// --- Stopping --------------------------------------------------------------------------------

int CReportViewHelper::StopFormatting(bool ask, bool keepWindow) {
  if (!TestState(STATE_REPORT_FORMATTING) || m_formatState != RPT_FORMATTING) return 1;
  if (ask && (!m_ctx || fwAskQuestion(*m_ctx, IDS_STOP_FORMATTING) != IDYES)) return 0;
  m_stopRequest = RPT_STOP;
  m_formatState = RPT_FINISHED;
  ProgressStep();
  if (m_entries.empty() && !keepWindow) CloseReportWindow();
  return 1;
}
