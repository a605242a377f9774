// CDialogSizer: the minimum-size rule, the moves, and the kept placement.
#include "app/dialogs/dialog_sizer.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

#include "app/application.h"
#include "platform/framework/messages.h"
#include "platform/framework/window_placement.h"
#include "platform/framework/wnd.h"

namespace {

// Passes the dialog's resizes to its sizer, and counts a move the window
// system reports (the user's, not the program's own) as a change of its
// placement.
class SizeWatch : public QObject {
 public:
  SizeWatch(QWidget* dialog, CDialogSizer* sizer) : QObject(dialog), sizer_(sizer) { dialog->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      sizer_->OnSize(0, size.width(), size.height());
    } else if (event->type() == QEvent::Move && event->spontaneous()) {
      sizer_->MarkChanged();
    }
    // The watch only observes: false lets the dialog handle its own events as usual.
    return false;
  }

 private:
  CDialogSizer* sizer_;
};

}  // namespace

CDialogSizer::CDialogSizer() { Reset(); }

CDialogSizer::~CDialogSizer() { delete m_watch.data(); }

void CDialogSizer::Reset() {
  delete m_watch.data();
  m_owner = nullptr;
  m_placementId = 0;
  // Waiting again makes the next size reported the new minimum.
  m_flags = SIZER_WAIT_FIRST;
  m_move.clear();
  m_grow.clear();
}

void CDialogSizer::Init(CWnd* dialog, UINT placementId, uint8_t flags) {
  m_owner = dialog;
  m_placementId = placementId;
  // Added with |= so that SIZER_WAIT_FIRST from Reset survives for the OnSize call below. Flags of
  // 0 mean both directions.
  m_flags |= flags ? flags : (SIZER_WIDTH | SIZER_HEIGHT);
  QWidget* widget = dialog ? dialog->GetWidget() : nullptr;
  if (!widget) return;
  // A dialog its layout sizes gets that size when it shows: take it now.
  if (!widget->testAttribute(Qt::WA_Resized)) widget->adjustSize();
  // Records the present size as the minimum and moves nothing. The controls must still be at their
  // template places at this point.
  OnSize(0, widget->width(), widget->height());
  m_watch = new SizeWatch(widget, this);
}

void CDialogSizer::AddControls(bool toMoveList, DlgItemIds ids) {
  std::vector<int>& list = toMoveList ? m_move : m_grow;
  for (int id : ids) {
    // An id of 0 ends the list early; ids past kMostControls are dropped silently.
    if (id == 0) break;
    if (list.size() < kMostControls) list.push_back(id);
  }
}

void CDialogSizer::RestorePlacement() {
  CFvarTNGApp* app = fwGetApp();
  QWidget* widget = m_owner ? m_owner->GetWidget() : nullptr;
  if (!app || !widget) return;
  WINDOWPLACEMENT placement;
  if (!app->LoadWindowPlacement(placement, m_placementId) || !placement.rcNormalPosition.isValid()) return;
  // Not shown here: the dialog shows itself when it runs.
  widget->setGeometry(placement.rcNormalPosition);
  // Qt holds back the resize event of a hidden widget until it is shown, so the controls are moved
  // now. The late event then finds the size already handled, and clearing SIZER_CHANGED afterwards
  // keeps a mere restore from counting as a change.
  OnSize(0, widget->width(), widget->height());
  m_flags &= ~SIZER_CHANGED;
}

// Returns how far the controls must shift in one direction, never taking them below the minimum.
// With minimum 300 and last 400, a size of 250 gives -100 and sets the flag; 200 then gives 0; 320
// gives 20, measured from 300 and not from 200.
int CDialogSizer::Follow(int size, int minimum, int& last, uint8_t atMinimumFlag) {
  int change = 0;
  if (size >= minimum) {
    change = size - last;
    last = size;
    m_flags &= ~atMinimumFlag;
  } else if (!(m_flags & atMinimumFlag)) {
    change = minimum - last;
    last = minimum;
    m_flags |= atMinimumFlag;
  }
  return change;
}

void CDialogSizer::OnSize(UINT /*type*/, int width, int height) {
  if (m_flags & SIZER_WAIT_FIRST) {
    m_minWidth = m_lastWidth = width;
    m_minHeight = m_lastHeight = height;
    // The first size is the minimum itself, so both flags start set and shrinking below it yields
    // no change.
    m_flags = static_cast<uint8_t>((m_flags & ~SIZER_WAIT_FIRST) | SIZER_WIDTH_AT_MIN | SIZER_HEIGHT_AT_MIN);
    return;
  }
  if (width == m_lastWidth && height == m_lastHeight) return;
  const int dw = (m_flags & SIZER_WIDTH) ? Follow(width, m_minWidth, m_lastWidth, SIZER_WIDTH_AT_MIN) : 0;
  const int dh = (m_flags & SIZER_HEIGHT) ? Follow(height, m_minHeight, m_lastHeight, SIZER_HEIGHT_AT_MIN) : 0;
  // Reached when the dialog shrinks further below its minimum, or when only a direction that is
  // not followed has changed.
  if (dw == 0 && dh == 0) return;
  for (int id : m_move) fwOffsetDlgItems(m_owner, dw, dh, {id});
  for (int id : m_grow) fwGrowDlgItems(m_owner, dw, -dh, {id});
  if (m_owner) {
    // Sent after both lists are handled, so the dialog can adjust whatever else it lays out by the
    // same amounts.
    m_owner->SendMessage(WM_FV_DIALOGSIZED, static_cast<WPARAM>(dw), static_cast<LPARAM>(dh));
    if (QWidget* widget = m_owner->GetWidget()) widget->update();
  }
  m_flags |= SIZER_CHANGED;
}

void CDialogSizer::SavePlacement() {
  CFvarTNGApp* app = fwGetApp();
  WINDOWPLACEMENT placement;
  if ((m_flags & SIZER_CHANGED) && app && m_owner && m_owner->GetWindowPlacement(&placement))
    app->SaveWindowPlacement(placement, m_placementId);
  // Runs even when nothing was saved. It drops the owner, the watch and both lists, so the sizer
  // needs Init and AddControls again before another use.
  Reset();
}
