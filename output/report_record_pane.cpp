// CReportViewRecordPane: one record of the report in view.
#include "output/report_record_pane.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

#include "app/frames/find_replace_dialog.h"
#include "app/window_kind_ids.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "output/report_view_helper.h"
#include "output/ws_record.h"
#include "platform/framework/scroll_view.h"

// Shows one report record in a child window and serves as the form helper for its boxes. Build
// makes the hidden window and the form, Bind ties the pane to an entry and restores its snapshot,
// PlacePane puts the window where the entry lies, and Release unties and hides it. While bound,
// m_entry and the entry's pane pointer refer to each other. A press or a focused box on a pane
// that is not current first goes to the report's OnPaneActivated.
CReportViewRecordPane::CReportViewRecordPane(CReportViewHelper& report)
    : CReportWSViewHelper(KIND_REPORT), m_report(report) {
  m_helperFlags |= HELPER_PANE | HELPER_PANE_HIDDEN;
  m_outputMode = OUTMODE_REPORT;
  m_outputMask = 1;
  m_displayOptions |= DISP_NO_ACTIVATE;
  m_contextMenuId = report.m_contextMenuId;
}

CReportViewRecordPane::~CReportViewRecordPane() {
  if (m_entry) m_entry->pane = nullptr;
  // The boxes' windows go before the pane's own.
  CloseForm();
}

// The parent passed in is ignored: the widget goes into the report view's content widget, where
// PlacePane's coordinates apply, and stays hidden until ShowView.
QWidget* CReportViewRecordPane::CreateWidget(QWidget*) {
  CScrollView* view = m_report.View();
  auto* widget = new QWidget(view ? view->GetContentWidget() : nullptr);
  widget->setProperty("controlId", IDC_RECORD_PANE);
  widget->hide();
  return widget;
}

bool CReportViewRecordPane::Build() {
  // The window must exist before RevertToSaved makes the form, since BoxWindowParent gives the
  // boxes this widget as their parent.
  if (!Create(m_report.View())) return false;
  SetDocument(m_report.Document());
  AttachView(m_report.View(), m_report.Frame());
  m_bandsNow = m_report.m_bandsNow;
  if (QWidget* widget = GetWidget()) {
    if (CScrollView* view = m_report.View(); view && view->GetContentWidget())
      widget->resize(view->GetContentWidget()->size());
  }
  return RevertToSaved(m_report) == 0;
}

int CReportViewRecordPane::PrepareRunTimeValues() {
  m_date = m_report.m_date;
  m_time = m_report.m_time;
  DetachAllValues();
  return 0;
}

// Bind overwrites m_entry without looking at it, so a pane that still has an entry goes through
// Release first. The entry is kept by address and must not move or die while bound.
void CReportViewRecordPane::Bind(WSRECORD& entry) {
  m_entry = &entry;
  entry.pane = this;
  m_recno = entry.recno;
  m_setPosition = entry.setPosition;
  m_report.CopyFontUsesTo(*this);
  RestoreLayoutSnapshot(entry);
}

void CReportViewRecordPane::Release() {
  if (m_current) SetCurrent(false);
  if (m_entry) m_entry->pane = nullptr;
  m_entry = nullptr;
  ShowView(false);
}

void CReportViewRecordPane::SetCurrent(bool current, bool focusFirst) {
  m_current = current;
  if (current) {
    if (focusFirst) FocusFirstBox(false);
    return;
  }
  // The selection is hidden before ClearCurrentBox, because m_currentBox is the way to the box
  // that shows it.
  if (CBox* box = m_currentBox) {
    if (CBoxContents* contents = box->Contents()) contents->HideSelection();
  }
  ClearCurrentBox();
}

CBox* CReportViewRecordPane::FocusEdgeBox(bool down) {
  CBox* box = down ? GetFirstTabBox(true) : GetLastTabBox(true);
  if (!box) return nullptr;
  SetHelperFlag(HELPER_SEARCH_MOVING, true);
  box->OnGotFocus();
  box->SetFocus();
  // A search down starts before the first character and a search up after the last: in a text of
  // 12 characters the caret goes to 0 or to 12.
  const int at = down ? 0 : box->GetTextLength();
  box->SetSel(at, at, false);
  SetHelperFlag(HELPER_SEARCH_MOVING, false);
  return box;
}

int CReportViewRecordPane::GoToEdgeHit(bool down) {
  CBox* box = down ? GetFirstTabBox(true) : GetLastTabBox(true);
  if (!box) return 0;
  int position = -1;
  // Only a result of 2 counts as a hit; box and position then say where it lies. On other results
  // this method leaves the focus alone.
  if (FindNextHighlightBox(box, position, down) != 2) return 0;
  SetHelperFlag(HELPER_SEARCH_MOVING, true);
  box->OnGotFocus();
  box->SetFocus();
  box->SetSel(position, position, true);
  SetHelperFlag(HELPER_SEARCH_MOVING, false);
  EnsureBoxVisible(box);
  return 1;
}

// --- The helper part ---------------------------------------------------------------------------

void CReportViewRecordPane::PlacePane(const WSRECORD& entry) {
  QWidget* widget = GetWidget();
  CScrollView* view = m_report.View();
  if (!widget || !view) return;
  // The content widget scrolls by the view's own position; a tall report
  // (scroll shift) is further along by the rest of the true position.
  const int32_t offset = m_report.GetScrollPosition().y() - view->GetScrollPosition().y();
  // With a true scroll position of 50000 and a view position of 30000 the offset is 20000, so an
  // entry with top 50100 is placed at 30100 in the content widget.
  widget->setGeometry(kReportLeftMargin, entry.top - offset, entry.width, entry.height);
  ShowView(true);
}

void CReportViewRecordPane::ShowView(bool show) {
  if (QWidget* widget = GetWidget()) widget->setVisible(show);
  SetHelperFlag(HELPER_PANE_HIDDEN, !show);
}

int CReportViewRecordPane::OnRecordBoxPress(CBox*) {
  if (m_current || !m_entry) return 0;
  m_report.OnPaneActivated(*this, true);
  return 1;
}

int CReportViewRecordPane::SetCurrentBox(CBox* box) {
  if (!m_current && m_entry) m_report.OnPaneActivated(*this, false);
  return CReportWSViewHelper::SetCurrentBox(box);
}

int CReportViewRecordPane::RunFormScript(const std::string& procedure) { return m_report.RunFormScript(procedure); }

int CReportViewRecordPane::OnKeyMessage(uint32_t key, uint32_t flags, unsigned message) {
  return m_report.OnKeyMessage(key, flags, message);
}

int CReportViewRecordPane::OnMouseWheel(int delta) { return m_report.OnMouseWheel(delta); }

void CReportViewRecordPane::EnsureBoxVisible(CBox* box) {
  if (!box || !m_entry || (box->m_state & BOXS_LOADING)) return;
  int x = 0;
  int y = 0;
  if (!box->GetCaretPoint(x, y)) y = 0;
  // Record, box and caret offsets add up to a report position: 4000 + 120 + 30 gives 4150. If the
  // box has no caret point, its top is used.
  m_report.ScrollPointIntoView(m_entry->top + box->m_contentsRect.top + y);
}

void CReportViewRecordPane::ShowContextMenu(int x, int y) {
  if (!m_current && m_entry) m_report.OnPaneActivated(*this, true);
  m_report.ShowContextMenu(x, y);
}

int CReportViewRecordPane::Relayout(int) {
  ResetExtent();
  for (const auto& box : Context().recordBoxes.Boxes()) {
    if (box->IsDeleted()) continue;
    box->MoveToViewCoords();
    // A hidden box adds nothing to the height but still counts for the width. The height uses the
    // visible part: a box at top 200 showing 50 reaches 250, whatever its rectangle says.
    if (!box->IsHidden()) m_extent.bottom = std::max(m_extent.bottom, box->m_boxRect.top + box->GetVisibleHeight());
    m_extent.right = std::max(m_extent.right, box->m_boxRect.right);
  }
  return 0;
}

void CReportViewRecordPane::Invalidate(bool updateNow) {
  QWidget* widget = GetWidget();
  if (!widget) return;
  if (updateNow)
    widget->repaint();
  else
    widget->update();
}

int CReportViewRecordPane::IsPlainTextOutput() const { return m_report.IsPlainTextOutput(); }

int CReportViewRecordPane::ReplaceInForm(CBox* box, int position, uint32_t flags, const std::string& findText) {
  CBox* found = box;
  int at = position;
  if (FindTextInBoxes(found, at, flags | FR_NOWRAP | FR_NOPROMPT | FIND_SHOW, findText) != 2) return 0;
  SetHelperFlag(HELPER_SEARCH_MOVING, true);
  // A box that is already current is not told again that it got the focus.
  if (found != m_currentBox) found->OnGotFocus();
  found->SetFocus();
  found->ScrollToCaret(1);
  SetHelperFlag(HELPER_SEARCH_MOVING, false);
  EnsureBoxVisible(found);
  return 1;
}

bool CReportViewRecordPane::OnWidgetEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // A press on the pane itself (between its boxes).
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !m_entry) break;
      m_report.SetBusyFlag(true);
      m_report.OnPaneActivated(*this, true);
      m_report.SetBusyFlag(false);
      break;
    }
    case QEvent::ContextMenu: {
      const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
      ShowContextMenu(at.x(), at.y());
      // The event ends here; a left press, by contrast, goes on to CWnd after the activation.
      return true;
    }
    default:
      break;
  }
  return CWnd::OnWidgetEvent(event);
}
