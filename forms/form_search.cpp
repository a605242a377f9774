// CPersistentViewHelper: finding in a form. A request of the Find dialog
// searches the boxes in tab order from the current box's selection; a
// search session remembers where the first request began, so that the
// search knows when it has come round to its start. Next and Previous
// Highlighted Term walk the boxes' search hits the same way.
#include <algorithm>

#include "app/frames/find_replace_dialog.h"
#include "app/messages.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/message_box.h"

namespace {

constexpr uint16_t IDS_FORM_NOT_FOUND = 17233;   // "%p has finished searching the form. The search item was not found."
constexpr uint16_t IDS_FORM_FINISHED = 17234;    // "%p has finished searching the form."
constexpr uint16_t IDS_FORM_END_WRAP = 17235;    // "... reached the end of the form. ... continue at the beginning?"
constexpr uint16_t IDS_FORM_START_WRAP = 17236;  // "... reached the beginning of the form. ... continue at the end?"
constexpr uint16_t IDS_FORM_REPLACED = 17237;    // "... finished searching the form. %li replacements were made."

// States that disable Next and Previous Highlighted Term.
constexpr uint32_t kNoHighlightStates = 0x12000800;

}  // namespace

void CPersistentViewHelper::NotifyFormChange() {
  // The search's own focus moves keep its session.
  if (!(m_helperFlags & HELPER_SEARCH_MOVING)) EndSearchSession();
}

void CPersistentViewHelper::ResetForm() {
  EndSearchSession();
  CFormWindowViewHelper::ResetForm();
}

void CPersistentViewHelper::BeginSearchSession(CBox* box, int position) {
  if (m_search.active) return;
  m_search = SEARCHSESSION{true, box, position, false, false};
}

void CPersistentViewHelper::EndSearchSession() { m_search = SEARCHSESSION(); }

int CPersistentViewHelper::FindInForm(bool, uint32_t flags, const std::string& findText,
                                      const std::string& replaceText) {
  CBox* box = m_currentBox;
  if (!box) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  const bool down = (flags & FR_DOWN) != 0;
  const int position = box->GetSelEdge(!down);
  if (flags & (FR_FINDCHANGED | FR_DIRCHANGED)) EndSearchSession();
  if (flags & FR_FINDNEXT) {
    BeginSearchSession(box, position);
    return ReplaceInForm(box, position, flags, findText);
  }
  if (flags & FR_REPLACE) {
    BeginSearchSession(box, position);
    return ReplaceCurrentMatch(box, position, flags, findText, replaceText);
  }
  if (flags & FR_REPLACEALL) return ReplaceAllInForm(box, position, flags, findText, replaceText);
  return 0;
}

int CPersistentViewHelper::FindTextInBoxes(CBox*& box, int& position, uint32_t flags, const std::string& findText) {
  const bool down = (flags & FR_DOWN) != 0;
  const bool noWrap = (flags & FR_NOWRAP) != 0;
  CBox* const given = box;
  const bool atStart = !m_search.active || (given == m_search.startBox && position == m_search.startPosition);
  CBox* current = given;
  int from = position;
  bool first = true;
  bool restarted = false;
  bool wrapped = false;
  for (size_t steps = 0; current && steps < 4 * (Context().tabOrder.size() + 2); ++steps) {
    const bool exempt = first && atStart;
    // 1. Back at the session's start after leaving it: everything was seen.
    if (m_search.active && current == m_search.startBox && m_search.movedOn && !exempt) {
      const int start = m_search.startPosition;
      const bool covered = down ? (from >= start || (from < 0 && start == 0))
                                : ((from >= 0 && from <= start) || (from < 0 && start >= current->GetTextLength()));
      if (covered) return 3;
    }
    // 2. Passing the end (or the beginning) of the form.
    if (!exempt && !restarted && !first) {
      const CBox* edge = down ? GetFirstTabBox(true) : GetLastTabBox(true);
      if (current == edge) {
        if (noWrap) return 3;
        if (flags & FR_NOPROMPT) {
          wrapped = true;
        } else {
          if (!m_ctx || fwAskQuestion(*m_ctx, down ? IDS_FORM_END_WRAP : IDS_FORM_START_WRAP) != IDYES) return 4;
          wrapped = true;
        }
        if (m_search.active) m_search.wrapped = true;
      }
    }
    restarted = false;
    // 3. The box itself.
    const int found = current->FindText(from, static_cast<int>(flags), findText);
    if (found >= 0) {
      // A match at or past the start, after coming round, was found before
      // (also when the walk resumes in the start box before its start).
      if (m_search.active && current == m_search.startBox && m_search.movedOn && !exempt &&
          (down ? found >= m_search.startPosition : found < m_search.startPosition))
        return 3;
      box = current;
      position = found;
      return 2;
    }
    // 4. Back in the given box after searching it whole.
    if (!first && current == given && (from < 0 || wrapped)) return 1;
    // 5. and 6. The next box in tab order.
    CBox* next = GetNextTabBox(current, down, true);
    if (!next) {
      if (noWrap || !first || (down && from == 0)) return 3;
      next = given;
      restarted = true;
    }
    // 7. Leaving the start.
    if (m_search.active && next != m_search.startBox) m_search.movedOn = true;
    current = next;
    from = -1;
    first = false;
  }
  return 1;
}

int CPersistentViewHelper::ReplaceInForm(CBox* box, int position, uint32_t flags, const std::string& findText) {
  CBox* found = box;
  int at = position;
  switch (FindTextInBoxes(found, at, flags | FIND_SHOW, findText)) {
    case 2:
      SetHelperFlag(HELPER_SEARCH_MOVING, true);
      if (found != m_currentBox) found->OnGotFocus();
      found->SetFocus();
      found->ScrollToCaret(1);
      EnsureBoxVisible(found);
      SetHelperFlag(HELPER_SEARCH_MOVING, false);
      return 1;
    case 1:
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_FORM_NOT_FOUND);
      return 0;
    case 3:
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_FORM_FINISHED);
      ReturnToSearchStart();
      EndSearchSession();
      return 0;
    default:
      EndSearchSession();
      return 0;
  }
}

void CPersistentViewHelper::ReturnToSearchStart() {
  if (!m_search.active || !m_search.startBox) return;
  SetHelperFlag(HELPER_SEARCH_MOVING, true);
  CBox* start = m_search.startBox;
  if (start != m_currentBox) start->OnGotFocus();
  start->SetFocus();
  const int at = std::max(0, m_search.startPosition);
  start->SetSel(at, at, true);
  m_search.movedOn = false;
  m_search.wrapped = false;
  SetHelperFlag(HELPER_SEARCH_MOVING, false);
}

int CPersistentViewHelper::ReplaceCurrentMatch(CBox* box, int position, uint32_t flags, const std::string& findText,
                                               const std::string& replaceText) {
  const bool down = (flags & FR_DOWN) != 0;
  int from = position;
  if (box->ReplaceSelectionIfMatch(findText, replaceText, static_cast<int>(flags))) from = box->GetSelEdge(!down);
  return ReplaceInForm(box, from, flags, findText);
}

int CPersistentViewHelper::ReplaceAllInForm(CBox* box, int position, uint32_t flags, const std::string& findText,
                                            const std::string& replaceText) {
  const bool down = (flags & FR_DOWN) != 0;
  EndSearchSession();
  BeginSearchSession(box, position);
  box->SetSel(position < 0 ? 0 : position, position < 0 ? 0 : position, false);
  const uint32_t walk = flags | FR_NOPROMPT | FIND_SHOW;
  long replaced = 0;
  CBox* at = box;
  int from = position;
  for (;;) {
    CBox* found = at;
    int match = from;
    const int result = FindTextInBoxes(found, match, walk, findText);
    if (result == 2) {
      if (found->ReplaceSelectionIfMatch(findText, replaceText, static_cast<int>(walk))) {
        ++replaced;
        from = found->GetSelEdge(!down);
      } else {
        from = down ? match + 1 : match;
      }
      at = found;
      continue;
    }
    if (result == 4) return 0;
    if (result == 3) ReturnToSearchStart();
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_FORM_REPLACED, replaced);
    EndSearchSession();
    return 1;
  }
}

int CPersistentViewHelper::FindNextHighlightBox(CBox*& box, int& position, bool down) {
  CBox* const given = box;
  CBox* current = given;
  int from = position;
  bool first = true;
  const bool report = m_outputMode == OUTMODE_REPORT;
  for (size_t steps = 0; current && steps < 2 * (Context().tabOrder.size() + 2); ++steps) {
    if (!first) {
      const CBox* edge = down ? GetFirstTabBox(true) : GetLastTabBox(true);
      if (current == edge) {
        // The report goes on to the next record instead of wrapping.
        if (report) return 3;
        if (!m_ctx || fwAskQuestion(*m_ctx, down ? IDS_FORM_END_WRAP : IDS_FORM_START_WRAP) != IDYES) return 4;
      }
    }
    if (const auto* display = dynamic_cast<const CDisplayBox*>(current); display && !current->IsHidden()) {
      const int hit = display->GoToNextHit(from, down);
      if (hit >= 0) {
        box = current;
        position = hit;
        return 2;
      }
    }
    if (!first && current == given && from < 0) return 1;
    CBox* next = GetNextTabBox(current, down, true);
    if (!next) {
      if (report) return 3;
      if (!first) return 1;
      next = given;
    }
    current = next;
    from = -1;
    first = false;
  }
  return 1;
}

int CPersistentViewHelper::FindNextHit(bool down) {
  CBox* box = m_currentBox;
  if (!box) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 1;
  }
  int position = box->GetSelEdge(!down);
  const int result = FindNextHighlightBox(box, position, down);
  switch (result) {
    case 2:
      SetHelperFlag(HELPER_SEARCH_MOVING, true);
      if (box != m_currentBox) box->OnGotFocus();
      box->SetFocus();
      box->SetSel(position, position, true);
      EnsureBoxVisible(box);
      SetHelperFlag(HELPER_SEARCH_MOVING, false);
      break;
    case 1:
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_FORM_NOT_FOUND);
      break;
    case 3:
      // The report window moves on to another record itself.
      if (m_outputMode != OUTMODE_REPORT && m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_FORM_FINISHED);
      break;
    default:
      break;
  }
  return result;
}

bool CPersistentViewHelper::CanGoToHighlight() const {
  if (TestState(kNoHighlightStates)) return false;
  return m_hasHighlights && (m_formOptions & FORMO_HIGHLIGHT) && GetHighlightMode() != HILITE_NONE;
}
