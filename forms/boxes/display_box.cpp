// Form boxes: the display box's windows, painting, showing and hiding,
// focus and keys.
#include "forms/boxes/display_box.h"
#include "forms/form_document.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/messages.h"
#include "engine/state.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_view_helper.h"
#include "platform/framework/scroll_view.h"

namespace {

// Gives a form box its window and looks after it on screen. CreateWindows settles the contents
// style, has the rectangles computed, then makes the box window and the contents in it, in that
// order. The window paints through PaintBox, while OnWidgetEvent turns Qt events into key codes
// and clicks. On a layout surface these reach the form's helper as design actions; elsewhere the
// helper or the base class is asked. The bits in m_state decide what shows, and drawing and moving
// rely on the rectangles that ComputeRects worked out.
constexpr uint16_t kInternalNoRects = 0x7600;   // 17247 when the rectangles fail
constexpr COLORREF kDisabledColor = RGB(192, 192, 192);
// Either bit keeps the window, the label and the frame from showing, apart from the tabular row
// exception. BOXS_WINDOW_HIDDEN is tested separately because it concerns the window alone:
// DrawLabel and DrawFrame do not look at it.
constexpr uint32_t kHiddenStates = BOXS_HIDDEN | BOXS_NOT_FOCUSABLE;

// The box window: its box paints it.
class BoxWindow : public QWidget {
 public:
  BoxWindow(CDisplayBox* box, QWidget* parent) : QWidget(parent), box_(box) {
    // Qt does not clear this window before painting, so PaintBox has to fill the whole box before
    // it draws the label.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (event->rect().isEmpty()) return;
    QPainter painter(this);
    box_->PaintBox(painter);
  }

 private:
  CDisplayBox* box_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDisplayBox, CBox)
  ON_MESSAGE(WM_FV_BOXACTIVATE, &CDisplayBox::OnBoxActivate)
  ON_MESSAGE(WM_FV_BOXFOCUSED, &CDisplayBox::OnBoxFocused)
END_MESSAGE_MAP()

CDisplayBox::CDisplayBox() {
  m_kindPart = KINDPART_DISPLAY;
  m_type = BOXT_FIELD;
}

CDisplayBox::~CDisplayBox() = default;

// --- Windows -------------------------------------------------------------------------

QWidget* CDisplayBox::ViewContent() const {
  const CFormWindowViewHelper* helper = Helper();
  return helper && helper->View() ? helper->BoxWindowParent() : nullptr;
}

QWidget* CDisplayBox::CreateWidget(QWidget*) { return new BoxWindow(this, ViewContent()); }

uint32_t CDisplayBox::GetContentsStyle() const {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return (m_viewFlags & BOXV_HTML_FORM) == 0 && options && options->Edge3D ? uint32_t{CS_CLIENT_EDGE} : 0u;
}

// Returns 0, or -1 when the rectangles cannot be computed or the window cannot be made. A box that
// already has a window keeps it, and only its contents, place and visibility are set again.
int CDisplayBox::CreateWindows() {
  CFormWindowViewHelper* helper = Helper();
  QWidget* parent = ViewContent();
  // The contents style, from the style ResolveFontUse worked out.
  const uint32_t resolved = m_contentsStyle;
  const bool htmlForm = (m_viewFlags & BOXV_HTML_FORM) != 0;
  const bool displayOnly = (m_interaction & BOXI_DISPLAY_ONLY) != 0;
  // Only alignment, border and scroll bits are taken over from the resolved style. For example,
  // CS_RIGHT and CS_BORDER on a typed-input box with a view, outside HTML forms and plain text
  // output, give multiline, visible, right, automatic scrolling and border, plus the client edge
  // if Edge3D is on.
  uint32_t style = CS_MULTILINE | (parent ? uint32_t{CS_VISIBLE} : 0u) | (resolved & (CS_RIGHT | CS_CENTRE));
  if (!htmlForm && !displayOnly) style |= CS_AUTO_VSCROLL;
  if (!(m_interaction & BOXI_TYPED_INPUT) || HasForcedValue()) style |= CS_READ_ONLY;
  if ((resolved & CS_BORDER) && !(helper && helper->IsPlainTextOutput())) style |= CS_BORDER | GetContentsStyle();
  // A resolved scroll bar counts only outside HTML forms, and a display-only box gets it without
  // automatic scrolling. BOXF_VSCROLL below adds the bar on either kind of form.
  if (!htmlForm && (resolved & CS_VSCROLL)) style |= CS_VSCROLL | (displayOnly ? 0u : uint32_t{CS_AUTO_VSCROLL});
  if (m_flags & BOXF_VSCROLL) style |= CS_VSCROLL;
  m_contentsStyle = style;
  m_labelShortened = false;
  int32_t top = 0;
  if (!helper || ComputeRects(false, &top) == 0) {
    fwCheckInternal(0, kInternalNoRects);
    return -1;
  }
  if (parent && !GetWidget() && !Create(helper->View())) return -1;
  if (CBoxContents* contents = Contents()) {
    contents->CreateContents(style, m_contentsRect, GetWidget(), IDC_BOX_CONTENTS);
    // OnSetCursor returns 1 for a display-only box, which shows the arrow instead of the text
    // cursor.
    if (OnSetCursor() && contents->Widget()) contents->Widget()->setCursor(Qt::ArrowCursor);
  }
  if (QWidget* widget = GetWidget()) {
    widget->setProperty("controlId", IDC_BOX_WINDOW);
    widget->setGeometry(m_boxRect.left, m_boxRect.top, m_boxRect.Width(), m_boxRect.Height());
    widget->setVisible(!(m_state & (kHiddenStates | BOXS_WINDOW_HIDDEN)) && !IsDeleted());
    // The window starts beneath its siblings; BringToFront raises it when it gets the focus while
    // partly covered.
    widget->lower();
  }
  m_state &= ~BOXS_WINDOWS_GONE;
  ResolveBoxFont();
  SetTargetDevice();
  return 0;
}

void CDisplayBox::DestroyWindows() {
  // The contents goes first, because it was created with the box window as its parent.
  if (CBoxContents* contents = Contents()) contents->DestroyContents();
  if (GetWidget()) DestroyWindow();
  CBox::DestroyWindows();
}

void CDisplayBox::SetTargetDevice() {
  CBoxContents* contents = Contents();
  CFormWindowViewHelper* helper = Helper();
  if (!contents || !helper) return;
  CFormDevice& output = helper->GetOutputDC();
  // The cast keeps the division from rounding: a 600 dpi printer and a 96 dpi screen give 6.25.
  // When the output is the screen itself, the device passed is null and the ratio is 1.
  const double ratio = static_cast<double>(output.PixelsPerInchY()) / helper->ScreenDevice().PixelsPerInchY();
  contents->SetTargetDevice(&output == &helper->ScreenDevice() ? nullptr : output.PaintDevice(), ratio);
}

void CDisplayBox::ApplyBorderStyle() {
  CBoxContents* contents = Contents();
  if (!contents) return;
  // Both border bits are taken off the live style before they are decided again, so its other bits
  // survive. GetContentsStyle reads the 3D option anew, so a changed option takes effect without
  // making the contents again.
  uint32_t style = contents->Style() & ~(CS_BORDER | CS_CLIENT_EDGE);
  if (m_contentsStyle & CS_BORDER) style |= CS_BORDER | GetContentsStyle();
  contents->ApplyStyle(style);
}

void CDisplayBox::ApplyScrollBar() {
  CBoxContents* contents = Contents();
  if (!contents) return;
  uint32_t style = contents->Style() & ~(CS_VSCROLL | CS_AUTO_VSCROLL);
  if (m_contentsStyle & CS_VSCROLL) style |= CS_VSCROLL | CS_AUTO_VSCROLL;
  contents->ApplyStyle(style);
}

// Each group of bits starts its own work. A mask of 0x2 renews border and scroll bar, 0x20 reloads
// the text, and 0x100 acts like 0x2. The contents gets the mask for its background in every case,
// before any text is loaded.
void CDisplayBox::ApplyFormChange(int mask) {
  if (mask & 0x102) {
    ApplyBorderStyle();
    ApplyScrollBar();
  }
  if (CBoxContents* contents = Contents()) contents->ApplyBackground(mask);
  if (mask & 0xE0) LoadControlText();
}

void CDisplayBox::ApplyParagraphFormat() {
  if (CBoxContents* contents = Contents()) contents->ApplyParagraphFormat();
}

// Colours the contents only. PaintBox takes the fill of the box window from the helper, not from
// this member.
void CDisplayBox::SetBackgroundColor(COLORREF color) {
  m_backgroundColor = color;
  if (CBoxContents* contents = Contents()) contents->SetBackground(color);
}

// A call with false needs a later one with true, or Qt goes on leaving the widget unpainted.
// Refresh makes that call once the text is loaded.
void CDisplayBox::SetRedraw(bool redraw) {
  const CFormWindowViewHelper* helper = Helper();
  if (helper && helper->IsInteractive() && GetWidget()) GetWidget()->setUpdatesEnabled(redraw);
}

void CDisplayBox::Refresh() {
  // The text is loaded anew in the box's format: the old one, about to go,
  // is not formatted first.
  ResolveBoxFont(false);
  LoadControlText();
  SetRedraw(true);
  if (QWidget* widget = GetWidget()) widget->update();
  const CFormWindowViewHelper* helper = Helper();
  const uint32_t kind = helper ? helper->WindowKind() : 0;
  // An empty box that shows no value of its own takes no room.
  const bool empty = IsReadOnly() && !HasText() && kind != KIND_EDIT && kind != KIND_EDIT_SECONDARY &&
                     m_minLines == 0 && m_interaction == 0 && !(m_state & 0x1);
  // A read-only box without text in a display window is hidden if m_minLines is 0 and the other
  // tests hold; with m_minLines at 1 it keeps its room. In the edit windows an empty box stays.
  if (empty || (helper && helper->IsAreaPrinted(m_type))) SetHidden(true);
}

void CDisplayBox::PositionLabel() {
  if (!(m_state & BOXS_LABEL_AREA)) return;
  RECT measured{};
  // If measuring fails, the old rectangle stays. Otherwise the top left corner holds still and the
  // size follows the text: left 10 and width 40 give right 50.
  if (!MeasureLabel(measured)) return;
  m_labelRect.right = m_labelRect.left + measured.Width();
  m_labelRect.bottom = m_labelRect.top + measured.Height();
  InvalidateLabel();
}

void CDisplayBox::InvalidateLabel() {
  QWidget* widget = GetWidget();
  if (widget && (m_state & BOXS_LABEL_AREA))
    widget->update(m_labelRect.left, m_labelRect.top, m_labelRect.Width(), m_labelRect.Height());
}

void CDisplayBox::DrawLabel(QPainter& painter, int x, int y) {
  CFormWindowViewHelper* helper = Helper();
  if (!helper || !(m_state & BOXS_LABEL_AREA) || IsDeleted()) return;
  // A hidden box still draws its label if it belongs to a tabular row. PaintBox skips the labels
  // of such rows, so they are drawn only by a direct call to this method.
  if ((m_state & kHiddenStates) && !(m_state & BOXS_TABULAR_ROW)) return;
  const std::string& label = ShownLabel();
  if (label.empty()) return;
  const QFont& font = helper->GetFont(m_labelFont, false);
  // A label at the left of the contents sits on the contents' first line.
  if ((m_labelFlags & LBL_POSITION_MASK) == LBL_LEFT && !m_renderingSlice)
    y += helper->FontMetrics(m_labelFont).externalLeading;
  frmDrawText(painter, x, y, QString::fromStdString(label), font, m_labelColor, (m_labelFlags & 0x40) != 0);
}

void CDisplayBox::DrawLinkOutline(QPainter& painter) {
  // Drawn by a layout surface on its view's content, over the box windows:
  // a selected box's frame always, and with View > Boundaries every box's
  // frame and the arrow from a box to the box it is anchored to.
  const CFormWindowViewHelper* helper = Helper();
  // OnDesignSurface is true only when there is a helper, so the pointer is used below without
  // another test.
  if (!OnDesignSurface() || IsDeleted() || IsHidden() || (m_state & BOXS_WINDOWS_GONE)) return;
  const CFvarTNGApp* app = fwGetApp();
  const bool boundaries = !app || app->m_bShowBoundaries;
  const bool selected = m_frameLook == FRAME_SELECTED;
  if (!boundaries && !selected) return;
  const QColor highlight = QApplication::palette().color(QPalette::Highlight);
  painter.save();
  const RECT& r = m_boxRect;
  if (boundaries && m_anchorMode == ANCHOR_BOXES && helper->m_layoutKind != LAYOUT_TABULAR && !Anchors().empty()) {
    const RECT& a = Anchors().front()->m_boxRect;
    painter.setPen(QPen(highlight, 1));
    // Runs from this box's top left corner to the base of the arrow head. With the anchor's right
    // edge at 100 and its top at 50, the tip is at (100, 50), the other corners are at (106, 46)
    // and (106, 54), and the line ends at (106, 50). Only the first anchor gets an arrow.
    painter.drawLine(r.left, r.top, a.right + 6, a.top);
    const QPoint head[] = {QPoint(a.right, a.top), QPoint(a.right + 6, a.top - 4), QPoint(a.right + 6, a.top + 4)};
    painter.setBrush(highlight);
    painter.drawPolygon(head, 3);
  }
  painter.setPen(QPen(highlight, 1, selected ? Qt::SolidLine : Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  // The outline lies one pixel outside the box. For a box from 10 to 50 it starts at 9 and is 41
  // wide, and since drawRect draws one pixel more than the width, its right side falls on 50, just
  // past the box's last column, 49.
  painter.drawRect(r.left - 1, r.top - 1, r.Width() + 1, r.Height() + 1);
  painter.restore();
}

void CDisplayBox::DrawFrame(QPainter& painter, int dx, int top, int height) {
  if (IsDeleted() || !(m_flags & BOXF_BORDER)) return;
  if ((m_state & kHiddenStates) && !(m_state & BOXS_TABULAR_ROW)) return;
  // The caller sets the vertical place and height, so a frame can be drawn for a part of the box
  // or somewhere else. The right and bottom edges are exclusive, hence the -1: a box from 10 to 50
  // has its sides at 10 and 49.
  const int left = m_boxRect.left + dx;
  const int right = m_boxRect.right + dx - 1;
  const int bottom = top + height - 1;
  painter.save();
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(left, top, right, top);
  painter.drawLine(right, top, right, bottom);
  painter.drawLine(right, bottom, left, bottom);
  painter.drawLine(left, bottom, left, top - 1);
  painter.restore();
}

void CDisplayBox::PaintBox(QPainter& painter) {
  QWidget* widget = GetWidget();
  // The state may have changed while the window was still up, so a paint event for a hidden or
  // deleted box takes the window down instead of drawing.
  if (IsHidden() || IsDeleted()) {
    if (widget) widget->hide();
    return;
  }
  CFormWindowViewHelper* helper = Helper();
  COLORREF background = kWindowColor;
  // The disabled colour goes first, then the background of the box's area, then the helper's
  // general one. Without a helper the window colour set above remains.
  if (m_interaction & BOXI_DISABLED)
    background = kDisabledColor;
  else if (helper && !helper->GetAreaBackground(background, m_area))
    helper->GetBackgroundColor(background, 0);
  frmFillRect(painter, RECT{0, 0, m_boxRect.Width(), m_boxRect.Height()}, background);
  if (!(m_state & BOXS_TABULAR_ROW)) {
    // With bit 0x40 set, the label is placed by its right edge, and DrawLabel passes the same bit
    // on to frmDrawText. m_labelRect is relative to the box window, so no offset is added.
    const int x = (m_labelFlags & 0x40) ? m_labelRect.right : m_labelRect.left;
    DrawLabel(painter, x, m_labelRect.top);
  }
  DrawLinkOutline(painter);
}

// --- Showing and placing ---------------------------------------------------------------

void CDisplayBox::Enable(bool enable) {
  if (enable)
    m_interaction &= static_cast<uint8_t>(~BOXI_DISABLED);
  else
    m_interaction |= BOXI_DISABLED;
  if (QWidget* widget = GetWidget()) widget->setEnabled(enable);
}

void CDisplayBox::SetHidden(bool hidden) {
  if (hidden)
    m_state |= BOXS_HIDDEN;
  else
    m_state &= ~BOXS_HIDDEN;
  // Clearing BOXS_HIDDEN need not show the window: BOXS_NOT_FOCUSABLE, BOXS_WINDOW_HIDDEN or a
  // deleted box each still keep it hidden.
  if (QWidget* widget = GetWidget())
    widget->setVisible(!(m_state & (kHiddenStates | BOXS_WINDOW_HIDDEN)) && !IsDeleted());
}

void CDisplayBox::BringToFront() {
  QWidget* widget = GetWidget();
  // When nothing covers the window there is nothing to raise, and OnGotFocus below is not reached
  // either.
  if (!widget || widget->visibleRegion() == QRegion(widget->rect())) return;
  widget->raise();
  widget->update();
  const CFormWindowViewHelper* helper = Helper();
  // OnGotFocus may set the focus, and the FocusIn event leads back here. The test for the current
  // box ends that round, as OnGotFocus has the helper make this box current before it moves the
  // focus.
  if (helper && helper->CurrentBox() != this) OnGotFocus();
}

// Recomputes the rectangles but moves only the contents. The box window keeps its place until
// MoveToViewCoords or MoveWindows is called.
void CDisplayBox::Relayout() {
  ComputeRects(true, nullptr);
  if (CBoxContents* contents = Contents(); contents && GetWidget()) contents->MoveTo(m_contentsRect);
}

int CDisplayBox::MoveToViewCoords() {
  QWidget* widget = GetWidget();
  if (!widget || (m_state & kHiddenStates)) return 0;
  // The content widget scrolls by the view's own position; a scaled form
  // (scroll shift) is further along by the rest of the true position.
  int32_t dy = 0;
  if (const CFormWindowViewHelper* helper = Helper(); helper && helper->View() && helper->ScrollShift() > 0) {
    const int32_t scaled = helper->View()->GetScrollPosition().y();
    // With a true position of 500 and a view position of 125, dy is 375, so a box at 400 is placed
    // at 25. The view's own scrolling takes off the other 125, which leaves it at -100, the same
    // as 400 - 500.
    dy = helper->GetScrollPosition().y() - scaled;
  }
  widget->setGeometry(m_boxRect.left, m_boxRect.top - dy, m_boxRect.Width(), m_boxRect.Height());
  return 0;
}

void CDisplayBox::MoveWindows() {
  MoveToViewCoords();
  if (CBoxContents* contents = Contents(); contents && contents->Exists()) contents->MoveTo(m_contentsRect);
}

// --- Focus and keys ------------------------------------------------------------------------

int CDisplayBox::OnGotFocus() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper || helper->TestState(COND_SYNCHRONISING) || !helper->SetCurrentBox(this)) return 0;
  CBoxContents* contents = Contents();
  // While the contents guards the focus, it is left where it is; the commands and the record are
  // still brought up to date.
  if (!contents || !contents->FocusGuarded()) {
    if (QWidget* widget = GetWidget())
      widget->setFocus(Qt::OtherFocusReason);
    else if (helper->View() && helper->View()->GetWidget())
      helper->View()->GetWidget()->setFocus(Qt::OtherFocusReason);
  }
  RefreshCommandState();
  UpdateConnectorCommands();
  // The bit is cleared once the focus event has fired, so each time it is set brings one event.
  if (m_state & BOXS_FOCUS_PENDING) {
    helper->FireBoxFocus(*this);
    m_state &= ~BOXS_FOCUS_PENDING;
  }
  helper->NotifyFormChange();
  // The first field item stands for the box; a box without one reports 0 for both field and link
  // field.
  const auto field = std::find_if(m_items.begin(), m_items.end(), [](const FBOXITEM& i) { return i.IsFieldItem(); });
  helper->OnRecordChanged(field == m_items.end() ? 0 : field->field, field == m_items.end() ? 0 : field->linkField);
  return 0;
}

int CDisplayBox::OnLostFocus() {
  if (CFormWindowViewHelper* helper = Helper()) helper->FireBoxBlur(*this);
  if (CBoxContents* contents = Contents()) contents->HideSelection();
  return 0;
}

// Returns 1 if the box took the focus or its contents guards it, and 0 if the focus went to the
// view or there was no widget to give it to.
int CDisplayBox::SetFocus() {
  if (CBoxContents* contents = Contents(); contents && contents->FocusGuarded()) return 1;
  if (QWidget* widget = GetWidget()) {
    widget->setFocus(Qt::OtherFocusReason);
    return 1;
  }
  const CFormWindowViewHelper* helper = Helper();
  if (helper && helper->View() && helper->View()->GetWidget()) helper->View()->GetWidget()->setFocus();
  return 0;
}

void CDisplayBox::LoadOwnTextWhenEmpty() {
  const CBoxContents* contents = Contents();
  if (!GetWidget() || !contents || contents->HasText()) return;
  LoadContent(false);
  FitHeightToText();
  Refresh();
}

// True also guarantees that Helper() is not null, which OnKey and the mouse handlers rely on.
bool CDisplayBox::OnDesignSurface() const {
  const CFormWindowViewHelper* helper = Helper();
  return (m_interaction & BOXI_DISPLAY_ONLY) && helper && helper->IsDesignSurface();
}

int CDisplayBox::OnKey(uint32_t key, uint32_t flags, UINT message) {
  CFormWindowViewHelper* helper = Helper();
  // Tab comes in as WM_CHAR because OnWidgetEvent sends it that way; other pressed keys come as
  // WM_KEYDOWN. A result of 1 means the key was used. On a layout surface Tab is used even when
  // there is no next box.
  if (message == WM_CHAR && key == VK_TAB) {
    if (!OnDesignSurface()) return CBox::OnKey(key, flags, message);
    // On a layout surface Tab selects the next box in tab order.
    if (CBox* next = helper->GetNextTabBox(helper->CurrentBox() ? helper->CurrentBox() : this,
                                           (flags & KEYF_SHIFT) == 0, true))
      next->Activate();
    return 1;
  }
  if (!OnDesignSurface()) return 0;
  // The design keys go to the layout surface.
  if (message == WM_KEYDOWN) {
    if (key == VK_ESCAPE && helper->IsKeyboardDragging()) {
      helper->OnDesignNotify(VK_ESCAPE);
      return 1;
    }
    // The codes from VK_LEFT to VK_DOWN are the four arrows: left, up, right, down.
    if ((key >= VK_LEFT && key <= VK_DOWN) || key == VK_DELETE) {
      helper->OnDesignKey(key, flags);
      return 1;
    }
  } else if (message == WM_KEYUP && key == VK_CONTROL) {
    helper->OnDesignNotify(VK_CONTROL);
    return 1;
  }
  return 0;
}

int CDisplayBox::OnDesignMouseDown(int x, int y, uint32_t keys) {
  if (!OnDesignSurface()) return Helper() ? Helper()->OnRecordBoxPress(this) : 0;
  // The click in box coordinates.
  Helper()->OnBoxClick(keys, x + m_contentsRect.left, y + m_contentsRect.top, this);
  return 1;
}

int CDisplayBox::OnDesignDoubleClick() {
  if (!OnDesignSurface() || !Helper()) return 0;
  return Helper()->OnBoxDoubleClick(this);
}

int CDisplayBox::OnDesignContextMenu(int x, int y) {
  if (!OnDesignSurface() || !Helper()) return 0;
  return Helper()->OnBoxContextMenu(this, x, y);
}

int CDisplayBox::OnSetCursor() { return (m_interaction & BOXI_DISPLAY_ONLY) ? 1 : 0; }

int CDisplayBox::OnContentsMouseUp(int start, int end) {
  CBoxContents* contents = Contents();
  if (!contents) return 0;
  int oldStart = 0;
  int oldEnd = 0;
  // The selection is borrowed to read the text between start and end, so the old one is saved here
  // and put back after the link is opened.
  contents->GetSelection(oldStart, oldEnd);
  contents->SetSelection(start, end);
  const QString address = contents->GetSelectedText().trimmed();
  QString target;
  int linkStart = 0;
  int linkEnd = 0;
  // The address shown, or where the link goes when its text is a name.
  QUrl url = QUrl::fromUserInput(address);
  // The shown text wins. The link's target is used only if that text gives no valid address with a
  // scheme.
  if (contents->LinkAt(start, target, linkStart, linkEnd) && (!url.isValid() || url.scheme().isEmpty()))
    url = QUrl(target);
  QDesktopServices::openUrl(url);
  contents->SetSelection(oldStart, oldEnd);
  return 1;
}

void CDisplayBox::EnsureVisible() {
  if (m_state & BOXS_LOADING) return;
  if (CFormWindowViewHelper* helper = Helper()) helper->EnsureBoxVisible(this);
}

// Asks whether the box that is current now can be left for this one: the box passed in, or else
// the one with the focus. 0 allows it when there is no other box, -1 refuses, and otherwise the
// result of ValidateValue is passed on.
int CDisplayBox::CanLoseCurrent(CBox* box) {
  CBox* current = box ? box : frmFindFocusedBox();
  if (!current || current == this) return 0;
  // An edit window whose secondary record is edited asks to leave it first.
  if (CFormWindowViewHelper* helper = Helper(); helper && !helper->CanLeaveForBox(this)) return -1;
  const int result = current->ValidateValue(1, 1);
  // The value was refused, so the error is reported and the old box is made current again.
  if (result == -1) {
    fwCheckDbError(current->DbCtx(), 0, nullptr, 1);
    current->OnGotFocus();
  }
  return result;
}

int CDisplayBox::RefreshCommandState() {
  // Clearing comes first; done later, it could wipe out what the calls below set for this box.
  ClearViewStates();
  PublishBrowseTarget();
  PublishEditTarget();
  // The thesaurus browse windows of another box make way.
  if (CFormWindowViewHelper* helper = Helper(); helper && helper->Document())
    helper->Document()->CloseThesaurusBrowsers(this);
  // The document's bit 0x10 also tells the commands that the box with the
  // focus is read-only.
  if (CFormWindowViewHelper* helper = Helper()) helper->SetState(STATE_MOVED_IN_WINDOW, IsReadOnly() != 0);
  return 0;
}

bool CDisplayBox::OnWidgetEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      BringToFront();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // A press on the label or the frame of a box on a layout surface.
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      // A double click that OnDesignDoubleClick does not take goes on as an ordinary press.
      if (event->type() == QEvent::MouseButtonDblClick && OnDesignDoubleClick()) return true;
      if (!OnDesignSurface()) {
        if (Helper() && Helper()->OnRecordBoxPress(this)) return true;
        break;
      }
      // The event comes from the box window, so its position is already in box coordinates, unlike
      // the one OnDesignMouseDown gets.
      const QPoint at = mouse->position().toPoint();
      Helper()->OnBoxClick(frmKeyFlags(mouse->modifiers()), at.x(), at.y(), this);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (OnDesignSurface()) return true;  // the press was the layout surface's
      break;
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      return OnKey(frmVirtualKey(key->key()), frmKeyFlags(key->modifiers()), WM_KEYUP) != 0;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (CFormWindowViewHelper* helper = Helper()) helper->NotifyFormChange();
      const uint32_t flags = frmKeyFlags(key->modifiers());
      // Backtab becomes VK_TAB with the Shift flag added, which makes OnKey go to the previous
      // box. A key that OnKey leaves returns false from here, without a call to the base class.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return OnKey(VK_TAB, flags | (key->key() == Qt::Key_Backtab ? uint32_t{KEYF_SHIFT} : 0u), WM_CHAR) != 0;
      return OnKey(frmVirtualKey(key->key()), flags, WM_KEYDOWN) != 0;
    }
    case QEvent::ContextMenu: {
      auto* menu = static_cast<QContextMenuEvent*>(event);
      CFormWindowViewHelper* helper = Helper();
      if (!helper) break;
      if (OnDesignContextMenu(menu->globalPos().x(), menu->globalPos().y())) return true;
      // The box is made current before the menu opens, so that the menu appears for this box and
      // not for the one used before.
      if (!OnDesignSurface()) SendMessage(WM_FV_BOXACTIVATE, 1, 0);
      helper->OnDesignRefresh(0);
      helper->ShowContextMenu(menu->globalPos().x(), menu->globalPos().y());
      return true;
    }
    default:
      break;
  }
  return CBox::OnWidgetEvent(event);
}

LRESULT CDisplayBox::OnBoxActivate(WPARAM wParam, LPARAM) {
  CFormWindowViewHelper* helper = Helper();
  // A wParam other than 0 keeps the busy flag up while OnGotFocus runs. Afterwards the flag is
  // cleared whatever wParam was.
  if (helper) helper->SetBusyFlag(wParam != 0);
  OnGotFocus();
  if (helper) helper->SetBusyFlag(false);
  return 0;
}

LRESULT CDisplayBox::OnBoxFocused(WPARAM, LPARAM) {
  OnQueryFocus();
  return 0;
}
