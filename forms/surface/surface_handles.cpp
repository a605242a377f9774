// CDesignUtilViewHelper: the sizing handles of the one selected box, and
// resizing a box with them.
#include <QWidget>
#include <algorithm>

#include "app/messages.h"
#include "forms/box.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/scroll_view.h"

namespace {

// Puts three sizing handles on one box and turns a finished drag into a new width, height or
// position. AttachHandles binds the handles, then shows and places them. OnHandleMouseDown runs
// the tracker within pixel limits, and its callback hands the final rectangle to ResizeWithHandle,
// which converts pixels to units, stores them, lays the box out again and commits. CreateHandles
// has to come first, since ShowHandles does nothing while the left handle has no window.
constexpr uint16_t IDS_APPLY_CHANGES_NOW = 16822;
constexpr uint16_t kLabelAbove = LBL_ABOVE_LEFT | LBL_ABOVE_CENTRE | LBL_ABOVE_RIGHT;

}  // namespace

int CDesignUtilViewHelper::CreateHandles() {
  QWidget* content = m_view ? m_view->GetContentWidget() : nullptr;
  if (!content) return -1;
  // Handles that already have a window are skipped, so a call after a failure creates just the
  // missing ones.
  for (auto& handle : m_handles)
    if (!handle->Window() && !handle->Create(this, content)) return -1;
  return 0;
}

void CDesignUtilViewHelper::DestroyHandles() {
  for (auto& handle : m_handles)
    if (handle) handle->Destroy();
}

void CDesignUtilViewHelper::AttachHandles(CBox* box) {
  for (uint8_t position : {HANDLE_LEFT, HANDLE_RIGHT, HANDLE_CORNER}) m_handles[position]->AttachToBox(box, position);
  if (!box) {
    ShowHandles(false, nullptr);
    return;
  }
  ShowHandles(true, box);
  PositionHandles(box);
}

void CDesignUtilViewHelper::ShowHandles(bool show, CBox* box) {
  if (!m_handles[HANDLE_LEFT]->Window()) return;
  if (!show || !box) {
    for (auto& handle : m_handles) handle->Show(false);
    return;
  }
  const bool sideways = m_layoutKind != LAYOUT_TABULAR || TestSurfaceOption(SURF_WORK_IN_MARGIN);
  m_handles[HANDLE_LEFT]->Show(sideways);
  // The corner also changes the height, so it needs a fixed height and a box that is not rich
  // text.
  m_handles[HANDLE_CORNER]->Show(sideways && box->m_fixedHeight && box->m_type != BOXT_RICH_TEXT);
  m_handles[HANDLE_RIGHT]->Show(true);
}

int CDesignUtilViewHelper::PositionHandles(CBox* box) {
  if (!box) box = m_primary;
  if (!box || m_handles[HANDLE_LEFT]->Box() != box) return 0;
  for (auto& handle : m_handles) handle->MoveToBox();
  return 1;
}

int CDesignUtilViewHelper::OnHandleMouseDown(CBox* box, uint8_t position, QPoint at) {
  if (!box) return 0;
  if (HasPendingProperties()) {
    if (m_ctx && fwAskQuestion(*m_ctx, IDS_APPLY_CHANGES_NOW) == IDYES) ApplyPendingProperties(true);
    // The press is used up by the question, whatever the answer; a resize needs a new press.
    return 0;
  }
  if (!box->CanResize() || !m_view) return 0;
  // The narrowest the box may become: its contents the base unit wide.
  const int32_t least = BaseUnit() + box->m_boxRect.Width() - box->m_contentsRect.Width();
  const RECT r = box->m_boxRect;
  const QRect from(r.left, r.top, r.Width(), r.Height());
  m_resizeTracker.Run(m_view->GetContentWidget(), at, from, position, r.right - least, r.left + least,
                      r.top + BaseUnit(), [this, box, position, from](bool completed, QRect to) {
                        // A drag cancelled, or a click that moved nothing, changes nothing.
                        if (!completed || to == from) return;
                        ResizeWithHandle(*box, position, to);
                      });
  return 1;
}

void CDesignUtilViewHelper::ResizeWithHandle(CBox& box, uint8_t position, QRect to) {
  const RECT& r = box.m_boxRect;
  int32_t d = 0;
  if (position == HANDLE_LEFT) {
    d = r.left - to.left();
  } else {
    // Left plus width is used because QRect::right() is one less than the edge a RECT holds.
    d = to.left() + to.width() - r.right;
    // A label above wider than the contents: the drag moved the label's edge.
    if ((box.m_labelFlags & kLabelAbove) && box.m_labelRect.Width() > box.m_contentsRect.Width())
      d += box.m_labelRect.Width() - box.m_contentsRect.Width();
  }
  if (d != 0) {
    int32_t width = box.m_pixelWidth + d;
    PixelsToUnitsX(width);
    box.SetWidth(static_cast<int16_t>(width));
    ApplyBoxPropertyChange(box, 3518);
  }
  // The corner handle's height follows the dragged bottom edge.
  const int32_t bottom = to.top() + to.height();
  if (position == HANDLE_CORNER && box.m_type != BOXT_RICH_TEXT && bottom != r.bottom) {
    int32_t height = std::max(bottom - r.top, BaseUnit());
    PixelsToUnitsY(height, &box);
    box.SetHeight(static_cast<int16_t>(height));
    ApplyBoxPropertyChange(box, 3543);
  }
  box.Relayout();
  // The width grew to the right, so a left-handle drag shifts the box back: an edge dragged from
  // 100 to 80 gives d = 20 and a move by -20.
  if (position == HANDLE_LEFT)
    MoveSelectionBy(-d, 0);
  else
    CommitBoxChange(true, false);
  OnBoxesChanged();
  PositionHandles(&box);
}

void CDesignUtilViewHelper::ApplyGrid(uint16_t horizontal, uint16_t vertical) {
  m_horizontalGrid = horizontal;
  m_verticalGrid = vertical;
  MarkFormChanged();
}
