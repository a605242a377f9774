// CReportViewHelper: the records in view. Panes are bound to the visible
// entries from a pool, the current record is framed on the overlay, and
// an entry that leaves the set closes its gap.
#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "engine/bytes.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_document.h"
#include "output/report_record_pane.h"
#include "output/report_view_helper.h"
#include "platform/framework/messages.h"
#include "platform/framework/scroll_view.h"

namespace {

constexpr uint16_t IDS_OLD_VERSION = 17529;  // "(old version)"
constexpr uint16_t IDS_NEW_VERSION = 17528;  // "(new version)"
constexpr int32_t kFrameGap = 2;             // between a record and its frame
constexpr int32_t kOverlayRoom = 20;

// Gives 1 when there is no engine context, no options object, or a stored width of zero or less,
// so the width sums and the frame pen get at least one pixel.
int32_t BorderWidth() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && options->RptBorderWidth > 0 ? options->RptBorderWidth : 1;
}

}  // namespace

// An entry with no snapshot, or with one shorter than the header, counts as having no hits, so
// callers can compare the result with zero without checking the snapshot first.
uint32_t rptSnapshotHits(const WSRECORD& entry) {
  if (!entry.snapshot || entry.snapshotLength < kSnapshotHeader) return 0;
  return CByteReader(std::span<const uint8_t>(entry.snapshot.get(), entry.snapshotLength)).U32(kSnapshotHitsAt);
}

// --- Where the report is in view --------------------------------------------------------------

int32_t CReportViewHelper::ClientHeight() const {
  // Without a view, or with a widget that is no scroll area, the height is 0 and VisibleRange
  // gives an empty range.
  const auto* area = m_view ? dynamic_cast<const QAbstractScrollArea*>(m_view->GetWidget()) : nullptr;
  return area ? area->viewport()->height() : 0;
}

// The bottom is the first pixel below the window: scrolled to 500 with a height of 600, the range
// is 500 to 1100, and an entry starting at 1100 is out of view.
void CReportViewHelper::VisibleRange(int32_t& top, int32_t& bottom) const {
  top = GetScrollPosition().y();
  bottom = top + ClientHeight();
}

void CReportViewHelper::ScrollToY(int32_t y) { ScrollToPosition(QPoint(GetScrollPosition().x(), std::max(0, y))); }

// Binary search, so the entries must stay ordered from top to bottom. An entry ending exactly at y
// still counts as reaching it, and the result is the entry count when all of them end above y.
size_t CReportViewHelper::FirstEntryReaching(int32_t y) const {
  const auto it = std::partition_point(m_entries.begin(), m_entries.end(),
                                       [y](const std::unique_ptr<WSRECORD>& e) { return e->Bottom() < y; });
  return static_cast<size_t>(it - m_entries.begin());
}

void CReportViewHelper::UpdateScrollSizes(int width, int height) {
  // Zero asks for the report's own size. PlaceOverlay works out its width with the same sum, so
  // the two must change together.
  if (width == 0) width = m_maxWidth + 2 * kReportLeftMargin + BorderWidth() + 1;
  if (height == 0) height = m_scrollHeight;
  CReportWSViewHelper::UpdateScrollSizes(width, height);
}

void CReportViewHelper::ScrollPointIntoView(int32_t y) {
  int32_t top = 0;
  int32_t bottom = 0;
  VisibleRange(top, bottom);
  const int32_t height = bottom - top;
  // The lowest eighth of the window counts as out of view. With a window from 1000 to 1800, y =
  // 1700 stays put, while y = 1750 scrolls to 1350, which puts the point in the middle.
  if (y >= top && y <= bottom - height / 8) return;
  ScrollToY(y - height / 2);
}

// --- Rebinding ----------------------------------------------------------------------------------

int CReportViewHelper::RebindPanes(bool keepVisible) {
  // 1.
  for (const auto& pane : m_panes) pane->m_helperFlags &= static_cast<uint16_t>(~HELPER_PANE_IN_USE);
  // The marks just cleared are set again below for the panes of visible entries. AcquirePane does
  // not take a marked pane for another entry, and step 4 releases the bound panes left unmarked.
  int32_t top = 0;
  int32_t bottom = 0;
  VisibleRange(top, bottom);
  // 2.
  int32_t firstY = 0;
  int32_t extent = 0;
  int32_t firstVisible = -1;
  int32_t firstFully = -1;
  bool allBound = true;
  bool reachedEnd = false;
  for (size_t i = FirstEntryReaching(top); i < m_entries.size(); ++i) {
    WSRECORD& entry = *m_entries[i];
    // The entries run downwards, so the first one at or below the bottom edge ends the walk.
    if (entry.top >= bottom) break;
    if (firstVisible < 0) {
      firstVisible = static_cast<int32_t>(i);
      // This becomes the overlay's origin. Beyond the first entry it leaves room for the frame
      // above the record: a top of 500 gives 498.
      firstY = i == 0 ? 0 : entry.top - kFrameGap;
    }
    // Just the top is tested here; the record may still run out of the window at the bottom.
    if (firstFully < 0 && entry.top >= top) firstFully = static_cast<int32_t>(i);
    // Measured from firstY, with the frame's gap added below: a record from 500 to 700 with firstY
    // 498 gives 204.
    extent = entry.Bottom() - firstY + (firstY != 0 ? kFrameGap : 0);
    if (entry.height > 0) {
      // Must be looked at before AcquirePane, which may bind a pane. An entry that had none forces
      // the full pass even if the geometry below is unchanged.
      if (!entry.pane) allBound = false;
      if (CReportViewRecordPane* pane = AcquirePane(entry)) pane->m_helperFlags |= HELPER_PANE_IN_USE;
    }
    if (i + 1 == m_entries.size()) reachedEnd = true;
  }
  if (m_entries.empty()) reachedEnd = true;
  // 3.
  bool currentVisible = true;
  // While MakeCurrentEntry is moving, the old record is still the current one, so its being out of
  // view must not pick a replacement.
  if (!m_moving && keepVisible && m_currentEntry >= 0 && m_currentEntry < static_cast<int32_t>(m_entries.size())) {
    const WSRECORD& current = *m_entries[m_currentEntry];
    currentVisible = current.Bottom() > top && current.top < bottom;
  }
  // Same extent, same origin and each visible entry already bound: nothing to release or repaint,
  // and 0 tells the caller so.
  if (allBound && currentVisible && firstY == m_visibleFirstY && extent == m_visibleExtent &&
      reachedEnd == m_reachedEnd)
    return 0;
  // 4.
  m_visibleFirstY = firstY;
  m_visibleExtent = extent;
  m_reachedEnd = reachedEnd;
  for (const auto& pane : m_panes)
    if (pane->Entry() && !(pane->m_helperFlags & HELPER_PANE_IN_USE)) ReleasePane(*pane);
  // 5.
  PlaceOverlay();
  // 6.
  if (!m_moving && keepVisible && !currentVisible) {
    // A record that starts in the window is preferred; if there is none, as when one tall record
    // fills it, the first visible one is taken. Passed-over entries cannot be current, so the
    // search moves on to the next formatted one.
    int32_t index = firstFully >= 0 ? firstFully : firstVisible;
    if (index >= 0 && !m_entries[index]->formatted) index = NearestFormattedAfter(index);
    // Posted instead of called, because MakeCurrentEntry itself calls RebindPanes and would run
    // inside this pass.
    if (index >= 0 && m_view) m_view->PostMessage(WM_FV_SETCURRENTENTRY, static_cast<WPARAM>(index));
  }
  // 7.
  CReportWSViewHelper::Invalidate(false);
  return 1;
}

// Tries the entry's own pane, then a free one, then one whose record is out of view, and builds a
// new one last. Returns null when the entry has no snapshot or a new pane cannot be built, so
// callers must check.
CReportViewRecordPane* CReportViewHelper::AcquirePane(WSRECORD& entry) {
  if (!entry.snapshot) return nullptr;
  if (entry.pane) {
    // The entry may have moved since it was bound, for instance when one above it was removed, so
    // the pane is placed again.
    entry.pane->PlacePane(entry);
    return entry.pane;
  }
  CReportViewRecordPane* pane = nullptr;
  for (const auto& free : m_panes)
    if (!free->Entry()) {
      pane = free.get();
      break;
    }
  if (!pane) {
    // One whose record is wholly out of view.
    int32_t top = 0;
    int32_t bottom = 0;
    VisibleRange(top, bottom);
    for (const auto& bound : m_panes) {
      const WSRECORD* shown = bound->Entry();
      // A marked pane was already handed to a visible entry in this pass of RebindPanes.
      if ((bound->m_helperFlags & HELPER_PANE_IN_USE) || !shown) continue;
      if (shown->Bottom() <= top || shown->top >= bottom) {
        ReleasePane(*bound);
        pane = bound.get();
        break;
      }
    }
  }
  if (!pane) {
    auto made = std::make_unique<CReportViewRecordPane>(*this);
    // A pane that fails to build never enters the pool and is destroyed on return.
    if (!made->Build()) return nullptr;
    pane = made.get();
    // The pool owns the pane. Moving the pointer leaves the pane where it is, so the raw pointers
    // kept in entries hold when the vector grows.
    m_panes.push_back(std::move(made));
  }
  pane->m_bandsNow = m_bandsNow;
  pane->Bind(entry);
  // A current record scrolled back into view gets its look again, but not the focus.
  if (entry.index == m_currentEntry) pane->SetCurrent(true, false);
  return pane;
}

void CReportViewHelper::ReleasePane(CReportViewRecordPane& pane) {
  // The look is taken off while the entry still leads to its pane. The record stays current
  // without a pane, and AcquirePane restores the look later.
  if (const WSRECORD* entry = pane.Entry(); entry && entry->index == m_currentEntry) SetEntryCurrentLook(m_currentEntry, false);
  pane.Release();
}

size_t CReportViewHelper::BoundPaneCount() const {
  return static_cast<size_t>(std::count_if(m_panes.begin(), m_panes.end(), [](const auto& p) { return p->Entry(); }));
}

// Null also when the current record is scrolled out of view and has lost its pane, so a valid
// m_currentEntry does not promise a pane.
CReportViewRecordPane* CReportViewHelper::CurrentPane() const {
  if (m_currentEntry < 0 || m_currentEntry >= static_cast<int32_t>(m_entries.size())) return nullptr;
  return m_entries[m_currentEntry]->pane;
}

void CReportViewHelper::DiscardEntries(bool destroyPanes) {
  // Panes point at their entries, so they let go before the entries are destroyed.
  for (const auto& pane : m_panes) pane->Release();
  if (destroyPanes) m_panes.clear();
  m_entries.clear();
  // m_recno and m_setPosition are left alone; GoToCurrentSetPosition uses the latter to find the
  // record again.
  m_currentEntry = -1;
  m_currentRecno = 0;
  m_currentPosition = -1;
  m_visibleFirstY = 0;
  m_visibleExtent = 0;
  m_reachedEnd = false;
  if (m_overlay) m_overlay->update();
}

// --- The current record -----------------------------------------------------------------------

void CReportViewHelper::SetEntryCurrentLook(int32_t index, bool current) {
  if (index >= 0 && index < static_cast<int32_t>(m_entries.size())) {
    if (CReportViewRecordPane* pane = m_entries[index]->pane) {
      // This just takes the look away. Giving it needs the choice about focus, which
      // MakeCurrentEntry and AcquirePane pass to SetCurrent themselves.
      if (!current) pane->SetCurrent(false);
    }
  }
  if (m_overlay) m_overlay->update();
}

void CReportViewHelper::MakeCurrent(int32_t index) { MakeCurrentEntry(index, true); }

// Brings the record into view first, so that RebindPanes can give it a pane, and then moves the
// current state over. An index out of range or a passed-over entry changes nothing.
void CReportViewHelper::MakeCurrentEntry(int32_t index, bool focusFirst) {
  if (index < 0 || index >= static_cast<int32_t>(m_entries.size()) || !m_entries[index]->formatted) return;
  // Formatted again for records written elsewhere, the report takes
  // neither the focus nor the other windows along.
  focusFirst = focusFirst && !m_quietRefresh;
  // 1.
  m_moving = true;
  // A record taller than the window and in view stays where it is, its
  // first box taking the focus included: put back at its top, the wheel
  // and the end of the report would never pass it.
  bool keepPlace = false;
  {
    const WSRECORD& entry = *m_entries[index];
    if (!(m_helperFlags & HELPER_BUSY_MARK)) {
      int32_t top = 0;
      int32_t bottom = 0;
      VisibleRange(top, bottom);
      // With a window from 1000 to 1600, a record from 900 to 1900 is in view and taller than the
      // window, so the scroll position is kept.
      keepPlace = entry.Bottom() > top && entry.top < bottom && entry.height > bottom - top;
      if ((entry.top < top || entry.Bottom() > bottom) && !keepPlace)
        ScrollToY(index == 0 ? 0 : entry.top - kFrameGap);
    }
  }
  // Remembered because focusing a box in step 6 may scroll the view; the position is then put back
  // for a record that keeps its place.
  const QPoint place = GetScrollPosition();
  // 2.
  RebindPanes(true);
  // 3.
  if (m_currentEntry >= 0 && m_currentEntry != index) SetEntryCurrentLook(m_currentEntry, false);
  // 4.
  WSRECORD& entry = *m_entries[index];
  // Set after the old record has lost its look, and before SetCurrent below, so that an activation
  // reported back for this same record is ignored by OnPaneActivated.
  m_currentEntry = index;
  m_currentPosition = entry.setPosition;
  m_currentRecno = entry.recno;
  // While the record is held, the report's own current record moves on but m_recno and
  // m_setPosition keep their values.
  if (!m_holdRecord) {
    m_recno = entry.recno;
    m_setPosition = entry.setPosition;
  }
  // 5.
  if (m_activateOnFirst) {
    // Works once, and also during a quiet refresh or while synchronising, when the other branch
    // would not activate the window.
    m_activateOnFirst = false;
    ActivateWindow(false);
  } else if (!TestState(COND_SYNCHRONISING) && !m_quietRefresh) {
    ActivateWindow(false);
  }
  // 6.
  if (entry.pane) entry.pane->SetCurrent(true, focusFirst);
  if (keepPlace && GetScrollPosition() != place) ScrollToPosition(place);
  if (m_overlay) m_overlay->update();
  UpdateRecordCaption();
  if (!m_quietRefresh) OnRecordActivated();
  m_moving = false;
}

void CReportViewHelper::OnPaneActivated(CReportViewRecordPane& pane, bool focusFirst) {
  const WSRECORD* entry = pane.Entry();
  // Ends the round trip when MakeCurrentEntry itself caused the activation.
  if (!entry || entry->index == m_currentEntry) return;
  MakeCurrentEntry(entry->index, focusFirst);
}

QRect CReportViewHelper::CurrentFrameRect() const {
  if (m_currentEntry < 0 || m_currentEntry >= static_cast<int32_t>(m_entries.size())) return {};
  const WSRECORD& entry = *m_entries[m_currentEntry];
  const int32_t left = kReportLeftMargin - kFrameGap;
  // The frame spans the widest record's width, so it does not change size sideways from record to
  // record.
  const int32_t right = kReportLeftMargin + m_maxWidth + kFrameGap;
  // A record at the very top has no room above it for the gap.
  int32_t top = entry.top <= 1 ? entry.top : entry.top - kFrameGap;
  int32_t bottom = entry.Bottom() + kFrameGap;
  if (m_visibleFirstY != 0) {
    top -= m_visibleFirstY - kFrameGap;
    bottom -= m_visibleFirstY - kFrameGap;
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

void CReportViewHelper::PlaceOverlay() {
  CScrollView* view = m_view;
  if (!m_overlay || !view) return;
  // Overlay and panes are children of the scrolled content: a tall report
  // (scroll shift) moves them by the rest of the true position.
  const int32_t offset = GetScrollPosition().y() - view->GetScrollPosition().y();
  const int32_t width = m_maxWidth + 2 * kReportLeftMargin + BorderWidth() + 1;
  // At least as tall as the window, so a short report still has its overlay across the whole view.
  const int32_t height = std::max(m_visibleExtent + kOverlayRoom, ClientHeight());
  m_overlay->setGeometry(0, m_visibleFirstY - offset, width, height);
  // Kept below the sibling panes so that it does not cover the records.
  m_overlay->lower();
  m_overlay->update();
}

void CReportViewHelper::PaintOverlay(QPainter& painter) {
  if (std::none_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->formatted; })) return;
  const QRect frame = CurrentFrameRect();
  if (!frame.isNull()) {
    QPen pen(QColor(0, 120, 215));
    pen.setWidth(BorderWidth());
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
  }
  if (m_layoutKind == LAYOUT_TABULAR && m_hasRowLines) {
    // Each visible record's boxes draw their frames over the full row.
    painter.setPen(QPen(Qt::black));
    for (const auto& entry : m_entries) {
      // The boxes belong to the pane's context, so an entry without a pane has none to draw.
      if (!entry->pane) continue;
      const int32_t y = entry->top - m_visibleFirstY;
      for (const auto& box : entry->pane->Context().recordBoxes.Boxes()) {
        if (box->IsDeleted() || box->IsHidden() || !(box->m_flags & BOXF_BORDER)) continue;
        // The spacing is added so that the lines meet those of the next row: a height of 20 and a
        // spacing of 4 draw 24 pixels.
        box->DrawFrame(painter, kReportLeftMargin, y, entry->height + m_recordSpacingPixels);
      }
    }
  }
  if (!m_interruptionText.isEmpty() && m_reachedEnd) {
    painter.setPen(QPen(Qt::black));
    painter.setFont(GetDefaultFont());
    const QFontMetrics metrics(GetDefaultFont());
    // drawText expects the baseline, so the ascent is added to the top of the line.
    painter.drawText(5, m_interruptionY - m_visibleFirstY + metrics.ascent(), m_interruptionText);
  }
}

// --- Removing entries ----------------------------------------------------------------------------

void CReportViewHelper::RemoveEntry(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_entries.size())) return;
  WSRECORD& entry = *m_entries[index];
  if (CReportViewRecordPane* pane = entry.pane) {
    if (index == m_currentEntry) SetEntryCurrentLook(index, false);
    // The pane must let go before the erase below destroys the entry it points to.
    pane->Release();
  }
  // A skipped entry took no room.
  const int32_t gap = entry.formatted ? entry.height + m_recordSpacingPixels : 0;
  const bool inSet = entry.setPosition >= 0;
  m_entries.erase(m_entries.begin() + index);
  // With entry 5 current, removing entry 3 makes it 4; removing entry 5 itself leaves none, and
  // RepositionAfterRemoval then picks a new one.
  if (m_currentEntry == index)
    m_currentEntry = -1;
  else if (m_currentEntry > index)
    --m_currentEntry;
  for (size_t i = static_cast<size_t>(index); i < m_entries.size(); ++i) {
    WSRECORD& after = *m_entries[i];
    after.top -= gap;
    after.index = static_cast<int32_t>(i);
    // Later records move up one place in the set only if the removed one had a place in it.
    // Positions of 0 or below stay as they are.
    if (inSet && after.setPosition > 0) --after.setPosition;
    if (after.pane) after.pane->PlacePane(after);
  }
  // These totals close up by the same gap as the entries, or the scroll range and the interruption
  // text would sit too low.
  m_scrollHeight -= gap;
  m_runningBottom -= gap;
  if (!m_interruptionText.isEmpty()) m_interruptionY -= gap;
  UpdateScrollSizes(0, 0);
  PlaceOverlay();
}

int CReportViewHelper::RemoveRecord(int32_t recno) {
  // Backwards, because RemoveEntry shifts the entries behind the removed one, and a record may
  // have more than one entry.
  for (int32_t i = static_cast<int32_t>(m_entries.size()) - 1; i >= 0; --i)
    if (m_entries[i]->recno == recno) RemoveEntry(i);
  CReportWSViewHelper::Invalidate(false);
  return 0;
}

int CReportViewHelper::OnRecordRemoved(int32_t recno) {
  AdjustSetPosition(recno);
  return 1;
}

void CReportViewHelper::RepositionAfterRemoval(int32_t) {
  // The record at the set position the removal left becomes current.
  if (m_currentEntry < 0) GoToCurrentSetPosition();
  UpdateRecordCaption();
}

// --- What else the window asks --------------------------------------------------------------------

int32_t CReportViewHelper::GetRecno() const { return m_inSlice ? m_nextRecno : m_currentRecno; }

// During a slice the position being formatted next is reported, not that of the record the user is
// on.
int32_t CReportViewHelper::GetSetPosition() const { return m_inSlice ? m_nextPosition : m_currentPosition; }

void CReportViewHelper::SetRecno(int32_t recno) {
  m_currentRecno = recno;
  // Within a slice m_recno is left alone.
  if (!m_inSlice) m_recno = recno;
}

void CReportViewHelper::SetSetPosition(int32_t position) {
  m_currentPosition = position;
  if (!m_inSlice) m_setPosition = position;
}

void CReportViewHelper::Invalidate(bool updateNow) {
  // Requests made during formatting are dropped. RebindPanes and RemoveRecord call the base class
  // directly, so their repaints still go through.
  if (m_formatState == RPT_FORMATTING) return;
  CReportWSViewHelper::Invalidate(updateNow);
}

void CReportViewHelper::OnFormClosed() {
  // Formatting is stopped before the entries it works on are discarded.
  StopFormatting(false, true);
  DiscardEntries(true);
  m_savedDefinition.clear();
  m_hasSavedDefinition = false;
}

CBox* CReportViewHelper::GetFirstRecordBox() const {
  // In a slice the boxes are the base class's; otherwise they are those of the current record's
  // pane, and null if it has none.
  if (m_inSlice) return CReportWSViewHelper::GetFirstRecordBox();
  const CReportViewRecordPane* pane = CurrentPane();
  return pane ? pane->GetFirstRecordBox() : nullptr;
}

int CReportViewHelper::FocusCurrentBox() {
  CReportViewRecordPane* pane = CurrentPane();
  return pane ? pane->FocusCurrentBox() : 0;
}

void CReportViewHelper::GetRecordVersionText(std::string& text) const {
  text.clear();
  if (m_currentEntry < 0 || m_currentEntry >= static_cast<int32_t>(m_entries.size()) || !m_ctx) return;
  const uint8_t flags = m_entries[m_currentEntry]->readFlags;
  // The old version wins when both flags are set; with neither, the text stays empty.
  if (flags & READF_OLD_VERSION)
    wuLoadString(*m_ctx, text, IDS_OLD_VERSION);
  else if (flags & READF_NEW_VERSION)
    wuLoadString(*m_ctx, text, IDS_NEW_VERSION);
}

bool CReportViewHelper::GetSavedDefinition(std::vector<uint8_t>& definition) const {
  // The caller's buffer is left untouched when nothing was saved.
  if (!m_hasSavedDefinition) return false;
  definition = m_savedDefinition;
  return true;
}

bool CReportViewHelper::SetSavedDefinition(const std::vector<uint8_t>& definition) {
  m_savedDefinition = definition;
  // A separate flag, so an empty definition still counts as saved.
  m_hasSavedDefinition = true;
  return true;
}

void CReportViewHelper::OnSetChanged(bool changed) {
  if (changed && m_currentEntry >= 0) m_reactivate = true;
}

// --- Fit Window to Form --------------------------------------------------------------------------

int32_t CReportViewHelper::FitWidth() const {
  const int32_t width = m_maxWidth + 2 * m_charWidth + 2 * kReportLeftMargin + BorderWidth() + 1;
  // Never narrower than 100 pixels, even for a very narrow report.
  return std::max<int32_t>(width, 100);
}

bool CReportViewHelper::HasFormattedEntry() const {
  return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->formatted; });
}

void CReportViewHelper::FitWindowToReport() {
  if (!HasFormattedEntry()) {
    // With no formatted record there is no width to fit yet, so the request is noted for later.
    m_fitAfterFormatting = true;
    return;
  }
  // The frame keeps its height.
  if (m_frame) m_frame->FitToContent(FitWidth(), m_frame->GetContentHeight());
  UpdateScrollSizes(0, 0);
}

bool CReportViewHelper::CanFitWindowToReport() const {
  if (!m_frame) return false;
  const CMainFrame* main = fwGetMainFrame();
  if (main && main->IsChildMaximized()) return false;
  // Before the first record the fit waits for it; after, only a fit that
  // changes the frame is offered.
  return !HasFormattedEntry() || m_frame->CanFitToContent(FitWidth(), m_frame->GetContentHeight());
}
