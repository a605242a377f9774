// CReportViewHelper: the report window's logic. The current set is laid
// out record by record through the report form, at idle time in slices of
// at most ReportFormatInterval milliseconds; each record's layout is kept
// as a snapshot (WSRECORD), and only the records in view get a record pane
// (CReportViewRecordPane) from a pool, into which the snapshot is
// restored. One record is current and framed on the overlay; the commands
// of the window act on it.
//
// Its files: report_formatting.cpp (start, slices, one record, progress,
// end, stop), report_panes.cpp (rebinding, panes, the current record,
// removing entries, the overlay's place), report_navigation.cpp (moves,
// Tab, find and highlighted terms across records).
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/report_ws_view_helper.h"
#include "output/ws_record.h"
#include "textbase/report_window.h"

class CRecordsChanged;
class CReportViewRecordPane;
class QWidget;

// A monotonic millisecond count (the tick count); tests give their own.
using ReportTickSource = std::function<uint32_t()>;
uint32_t rptTickCount();

// Formatting states.
enum : uint8_t {
  RPT_IDLE = 0,
  RPT_FORMATTING = 1,
  RPT_FINISHED = 2,  // the last record was formatted, or a stop; the end is still to be processed
};

// Stop requests.
enum : uint8_t {
  RPT_RUN = 1,
  RPT_STOP = 3,
};

// Where record frames start, pixels from the left.
constexpr int32_t kReportLeftMargin = 2;

// The hit count a layout snapshot holds.
uint32_t rptSnapshotHits(const WSRECORD& entry);

class CReportViewHelper : public CReportWSViewHelper, public CReportWindow {
 public:
  CReportViewHelper();
  ~CReportViewHelper() override;

  // --- CReportWindow -----------------------------------------------------------------

  int RestartFormatting(bool openDesigner) override;
  // Records were written: when one of them is among the records formatted
  // (any after a bulk change), the report is formatted again from the top
  // with their new values, and the record current now becomes current
  // again once formatting reaches it (unless the user went to another
  // meanwhile). Records formatting has yet to reach are read when it does.
  void ShowChangedRecords(const CRecordsChanged& changes);
  int StopFormatting(bool ask, bool keepWindow) override;
  int GoToRecord(int move, bool wrap) override;
  // Formats the rest of a report still formatting at once (the end of the
  // report is its last record, not the last one formatted so far); the
  // user waits, the progress bar moving. Nothing when formatting is done.
  void FormatToEnd();
  bool IsFormatting() const { return m_formatState == RPT_FORMATTING; }

  // --- What the view and the document ask --------------------------------------------

  // One formatting slice at idle time; 1 while more idle time is wanted.
  int OnIdle() override;
  // The overlay the frame, row lines and the interruption note are painted
  // on (the view's child, kept lowest); null: none.
  void SetOverlay(QWidget* overlay) { m_overlay = overlay; }
  QWidget* Overlay() const { return m_overlay; }
  void SetTickSource(ReportTickSource ticks) { m_ticks = std::move(ticks); }
  // Records are read in batches when the engine allows it and this allows
  // it (on unless a test or benchmark compares the ways).
  void AllowBatchedReading(bool allow) { m_allowBatched = allow; }
  // The entry of that index becomes current (message 0x543).
  void MakeCurrent(int32_t index);
  // Re-reads the current set position and makes its entry current.
  void GoToCurrentSetPosition();
  // The set changed: a current record is made current again after the
  // next slice.
  void OnSetChanged(bool changed);
  // Panes for the records in view (after scrolling, resizing, formatting,
  // moving); `keepVisible` keeps the current record in view. 1 when
  // anything changed.
  int RebindPanes(bool keepVisible);
  // Places the overlay under the panes (message 0x545).
  void PlaceOverlay();
  // Fit Window to Form: now when a record is formatted, else after the
  // first slice.
  void FitWindowToReport();
  // Whether Fit Window to Form is offered: not in a maximised window, and
  // once a record is formatted only when the fit changes the frame.
  bool CanFitWindowToReport() const;
  // The current record's pane (for Copy, Select All and the Edit tests);
  // null when it has none.
  CReportViewRecordPane* CurrentPane() const;
  // Paints on the overlay: the current-record frame, a tabular form's row
  // lines, the interruption note.
  void PaintOverlay(QPainter& painter);
  // The record frame of the current entry in overlay coordinates (empty
  // without one).
  QRect CurrentFrameRect() const;
  // A box of the report pane was pressed or focused: its entry becomes
  // current (`focusFirst`: the pane's first box takes the focus).
  void OnPaneActivated(CReportViewRecordPane& pane, bool focusFirst);
  // Scrolls so that the point of the report (y) lies in view with an
  // eighth of the height below it, else centred.
  void ScrollPointIntoView(int32_t y);

  // --- Overrides --------------------------------------------------------------------

  int32_t GetRecno() const override;
  int32_t GetSetPosition() const override;
  void SetRecno(int32_t recno) override;
  void SetSetPosition(int32_t position) override;
  // The record being formatted, the current record put back afterwards.
  int LoadRecord(int flags) override;
  int OnRecordRemoved(int32_t recno) override;
  void RepositionAfterRemoval(int32_t recno) override;
  int GoToSetPosition(int32_t position) override;
  int RemoveRecord(int32_t recno) override;
  void Invalidate(bool updateNow) override;
  void OnFormClosed() override;
  CBox* GetFirstRecordBox() const override;
  int FocusCurrentBox() override;
  void GetRecordVersionText(std::string& text) const override;
  bool GetSavedDefinition(std::vector<uint8_t>& definition) const override;
  bool SetSavedDefinition(const std::vector<uint8_t>& definition) override;
  int OnKeyMessage(uint32_t key, uint32_t flags, unsigned message) override;
  int OnMouseWheel(int delta) override;
  int HasEntries() const override { return m_inSlice ? 1 : 0; }
  int IsPlainTextOutput() const override { return m_layoutKind == LAYOUT_TABULAR ? 1 : 0; }
  int IsBoxListCode(uint8_t code) const override { return code == BOXLIST_RECORD ? 1 : 0; }
  // Records are laid out without windows; only the panes show them.
  QWidget* BoxWindowParent() const override { return nullptr; }
  void UpdateScrollSizes(int width, int height) override;
  // A record's pictures come while the window goes on; its layout waits
  // for them (formatting to the end takes them at once).
  bool LoadsPicturesAway() const override { return !m_picturesAtOnce; }
  void PictureArrived() override;
  int FindInForm(bool fromFindDialog, uint32_t flags, const std::string& findText,
                 const std::string& replaceText) override;
  int FindNextHit(bool down) override;

  // --- Reading the report (views, tests, benchmarks) -----------------------------------

  const std::vector<std::unique_ptr<WSRECORD>>& Entries() const { return m_entries; }
  const std::vector<std::unique_ptr<CReportViewRecordPane>>& Panes() const { return m_panes; }
  size_t BoundPaneCount() const;
  int32_t CurrentEntry() const { return m_currentEntry; }
  uint8_t FormattingState() const { return m_formatState; }
  bool IsStartFailed() const { return m_startFailed; }
  int32_t RunningBottom() const { return m_runningBottom; }
  int32_t ScrollHeight() const { return m_scrollHeight; }
  int32_t MaxWidth() const { return m_maxWidth; }
  int32_t VisibleFirstY() const { return m_visibleFirstY; }
  int32_t VisibleExtent() const { return m_visibleExtent; }
  const QString& InterruptionText() const { return m_interruptionText; }
  int32_t InterruptionY() const { return m_interruptionY; }
  // The longest slice so far, milliseconds by the tick source.
  uint32_t LongestSlice() const { return m_longestSlice; }

 private:
  // report_formatting.cpp
  int StartFormatting();
  int FormatSlice();
  int FormatRecord(WSRECORD& entry);
  // Whether a picture of the record being formatted is still on its way.
  bool PicturesComing() const;
  // Pictures on their way are asked for again, to be taken at once.
  void DropComingPictures();
  // A record that could not be read for want of the textbase (not one
  // gone): formatting stops there and the error is told.
  void StopOnReadFailure();
  void ProgressStep();
  // Makes the record at m_returnToPosition current once formatting reached it.
  void ReturnToPosition();
  // False when the window is closing (a failed start).
  bool EndFormatting();
  void CloseReportWindow();
  void RenumberEntries();
  // The next record of the ordered copy after the next position, fetched
  // when reading in batches.
  void AdvanceNext();
  // report_panes.cpp
  void MakeCurrentEntry(int32_t index, bool focusFirst);
  CReportViewRecordPane* AcquirePane(WSRECORD& entry);
  void ReleasePane(CReportViewRecordPane& pane);
  void DiscardEntries(bool destroyPanes);
  void RemoveEntry(int32_t index);
  void SetEntryCurrentLook(int32_t index, bool current);
  // The visible part of the report: top and bottom, report pixels.
  void VisibleRange(int32_t& top, int32_t& bottom) const;
  int32_t ClientHeight() const;
  void ScrollToY(int32_t y);
  // The index of the first entry whose bottom reaches y (entries are in
  // order of their tops and bottoms).
  size_t FirstEntryReaching(int32_t y) const;
  // report_navigation.cpp
  int32_t NearestFormattedAtOrBefore(int32_t index) const;
  int32_t NearestFormattedAfter(int32_t index) const;
  bool HasFormattedEntry() const;
  // The frame's width for Fit Window to Form.
  int32_t FitWidth() const;
  bool AnyEntryHasHits() const;

  std::vector<std::unique_ptr<WSRECORD>> m_entries;
  std::vector<std::unique_ptr<CReportViewRecordPane>> m_panes;
  QWidget* m_overlay = nullptr;
  ReportTickSource m_ticks;
  int32_t m_currentEntry = -1;
  uint8_t m_formatState = RPT_IDLE;
  uint8_t m_stopRequest = RPT_RUN;
  bool m_startFailed = false;
  bool m_readFailed = false;  // the last record's status could not be read
  bool m_openDesigner = false;
  bool m_reactivate = false;
  bool m_inSlice = false;
  bool m_awaitingPictures = false;  // the next record's layout waits for its pictures
  bool m_picturesAtOnce = false;    // formatting to the end: pictures are waited for
  bool m_activateOnFirst = false;
  int32_t m_currentPosition = -1;
  int32_t m_currentRecno = 0;
  int32_t m_nextRecno = -1;
  int32_t m_nextPosition = 0;
  bool m_allowBatched = true;
  int16_t m_batchedOff = 1;
  int16_t m_batchStatus = 0;
  int32_t m_visibleFirstY = 0;
  int32_t m_visibleExtent = 0;
  bool m_reachedEnd = false;
  int32_t m_runningBottom = 0;
  int32_t m_maxWidth = 0;
  int32_t m_scrollHeight = 0;
  int32_t m_setCount = 0;
  bool m_moving = false;
  QString m_interruptionText;
  int32_t m_interruptionY = 0;
  bool m_fitAfterFormatting = false;
  bool m_hasRowLines = false;
  bool m_holdRecord = false;  // a load holds the helper's record fields
  std::vector<uint8_t> m_savedDefinition;
  bool m_hasSavedDefinition = false;
  uint32_t m_longestSlice = 0;
  int32_t m_returnToPosition = -1;  // the set position made current again after a reformatting; -1 none
  bool m_quietRefresh = false;      // formatting again for records written elsewhere: no focus, no followers
};
