// CReportViewHelper: moving between the formatted records (the record
// commands and Tab), following the set position, and finding text and
// highlighted terms across records.
#include <algorithm>

#include "app/frames/find_replace_dialog.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/form_document.h"
#include "output/report_record_pane.h"
#include "output/report_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"

namespace {

constexpr uint16_t IDS_STILL_FORMATTING = 17000;  // "Still formatting..."
constexpr uint16_t IDS_REPORT_END_WRAP = 17238;   // "%p has reached the end of the report. ..."
constexpr uint16_t IDS_REPORT_START_WRAP = 17239; // "%p has reached the beginning of the report. ..."
constexpr uint16_t IDS_AT_FIRST = 17240;          // "Already at first record."
constexpr uint16_t IDS_AT_LAST = 17241;           // "Already at last record."
constexpr uint16_t IDS_NOT_FOUND = 17233;         // "%p has finished searching the form. The search item was not found."
constexpr uint16_t IDS_NO_VISIBLE_HITS = 17552;   // "There are no visible hits in the formatted report."

}  // namespace

// --- Moving -------------------------------------------------------------------------------------

int32_t CReportViewHelper::NearestFormattedAtOrBefore(int32_t index) const {
  for (int32_t i = std::min<int32_t>(index, static_cast<int32_t>(m_entries.size()) - 1); i >= 0; --i)
    if (m_entries[i]->formatted) return i;
  return -1;
}

int32_t CReportViewHelper::NearestFormattedAfter(int32_t index) const {
  for (int32_t i = std::max(index, 0); i < static_cast<int32_t>(m_entries.size()); ++i)
    if (m_entries[i]->formatted) return i;
  return -1;
}

int CReportViewHelper::GoToRecord(int move, bool wrap) {
  const int32_t current = m_currentEntry;
  int32_t target = -1;
  switch (move) {
    case MOVE_PREVIOUS:
      // Records passed over (deleted since the search) are passed over here.
      target = current > 0 ? NearestFormattedAtOrBefore(current - 1) : -1;
      if (target < 0) {
        if (wrap) return GoToRecord(MOVE_LAST, false);
        if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_AT_FIRST);
        return 0;
      }
      break;
    case MOVE_NEXT:
      target = current >= 0 ? NearestFormattedAfter(current + 1) : -1;
      if (target < 0) {
        if (wrap) return GoToRecord(MOVE_FIRST, false);
        if (m_ctx)
          fwReportMessage(*m_ctx, FWMB_INFORMATION,
                          TestState(STATE_REPORT_FORMATTING) ? IDS_STILL_FORMATTING : IDS_AT_LAST);
        return 0;
      }
      break;
    case MOVE_FIRST:
      target = NearestFormattedAfter(0);
      break;
    case MOVE_LAST:
      target = NearestFormattedAtOrBefore(static_cast<int32_t>(m_entries.size()) - 1);
      break;
    default:
      return -1;
  }
  if (target < 0) return -1;
  MakeCurrent(target);
  return 0;
}

int CReportViewHelper::OnKeyMessage(uint32_t key, uint32_t flags, unsigned message) {
  if (message != WM_CHAR || key != VK_TAB) return 0;
  // Tab moves between records, not boxes.
  GoToRecord((flags & KEYF_SHIFT) ? MOVE_PREVIOUS : MOVE_NEXT, true);
  return 1;
}

int CReportViewHelper::OnMouseWheel(int delta) {
  // The view's scroll bar tells the view, which rebinds the panes.
  return CReportWSViewHelper::OnMouseWheel(delta);
}

int CReportViewHelper::GoToSetPosition(int32_t position) {
  int32_t where = position;
  int32_t recno = 0;
  const int result = GetSetRecno(MOVE_AT, where, recno);
  if (result == kRecordGone) {
    if (m_dbctx) m_dbctx->ErrorDesc().Clear();
    if (m_document) m_document->RemoveRecordFromSet(recno);
    return 0;
  }
  if (result != 0) return 0;
  m_currentRecno = recno;
  m_currentPosition = where;
  int32_t index = -1;
  for (const auto& entry : m_entries)
    if (entry->formatted && entry->setPosition == where) index = entry->index;
  if (index < 0) index = NearestFormattedAtOrBefore(static_cast<int32_t>(m_entries.size()) - 1);
  if (index >= 0) MakeCurrent(index);
  return 1;
}

void CReportViewHelper::GoToCurrentSetPosition() {
  int32_t where = m_setPosition;
  int32_t recno = 0;
  if (GetSetRecno(MOVE_AT, where, recno) != 0) {
    if (m_dbctx) m_dbctx->ErrorDesc().Clear();
    where = m_setPosition;
  }
  for (const auto& entry : m_entries) {
    if (entry->formatted && entry->setPosition == where) {
      MakeCurrent(entry->index);
      return;
    }
  }
  const int32_t last = NearestFormattedAtOrBefore(static_cast<int32_t>(m_entries.size()) - 1);
  if (last >= 0) MakeCurrent(last);
}

// --- Finding across records ----------------------------------------------------------------------

int CReportViewHelper::FindInForm(bool, uint32_t flags, const std::string& findText, const std::string&) {
  CReportViewRecordPane* pane = CurrentPane();
  if (m_currentEntry < 0 || !pane) return 0;
  const bool down = (flags & FR_DOWN) != 0;
  // The current record first, from its box's selection on.
  CBox* box = pane->CurrentBox() ? pane->CurrentBox() : pane->FocusEdgeBox(down);
  if (box && pane->ReplaceInForm(box, box->GetSelEdge(!down), flags, findText)) return 0;
  const int32_t start = m_currentEntry;
  const int32_t count = static_cast<int32_t>(m_entries.size());
  int32_t index = start;
  bool wrapped = false;
  for (;;) {
    index += down ? 1 : -1;
    if (index < 0 || index >= count) {
      if (!m_ctx || fwAskQuestion(*m_ctx, down ? IDS_REPORT_END_WRAP : IDS_REPORT_START_WRAP) != IDYES) return 3;
      index = down ? 0 : count - 1;
      wrapped = true;
    }
    WSRECORD& entry = *m_entries[index];
    CReportViewRecordPane* found = entry.formatted ? AcquirePane(entry) : nullptr;
    if (found) {
      CBox* edge = down ? found->GetFirstTabBox(true) : found->GetLastTabBox(true);
      // A hit focuses its box, which makes the record current.
      if (edge && found->ReplaceInForm(edge, -1, flags, findText)) return 0;
    }
    // Round the whole report once: the start record was searched again
    // from its edge.
    if (wrapped && index == start) {
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_NOT_FOUND);
      RebindPanes(true);
      return 1;
    }
  }
}

bool CReportViewHelper::AnyEntryHasHits() const {
  return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return rptSnapshotHits(*e) > 0; });
}

int CReportViewHelper::FindNextHit(bool down) {
  if (m_currentEntry < 0 || m_currentEntry >= static_cast<int32_t>(m_entries.size())) return 0;
  // Within the current record first.
  if (CReportViewRecordPane* pane = CurrentPane(); pane && rptSnapshotHits(*m_entries[m_currentEntry]) > 0) {
    if (pane->FindNextHit(down) == 2) return 2;
  }
  const bool any = AnyEntryHasHits();
  m_hasHighlights = any;
  const int32_t count = static_cast<int32_t>(m_entries.size());
  int32_t index = m_currentEntry;
  for (int32_t steps = 0; steps <= count; ++steps) {
    index += down ? 1 : -1;
    if (index < 0 || index >= count) {
      if (!any) {
        if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_NO_VISIBLE_HITS);
        return 3;
      }
      if (!m_ctx || fwAskQuestion(*m_ctx, down ? IDS_REPORT_END_WRAP : IDS_REPORT_START_WRAP) != IDYES) return 3;
      index = down ? 0 : count - 1;
    }
    if (!m_entries[index]->formatted || rptSnapshotHits(*m_entries[index]) == 0) continue;
    MakeCurrent(index);
    if (CReportViewRecordPane* pane = CurrentPane()) pane->GoToEdgeHit(down);
    return 2;
  }
  return 3;
}
