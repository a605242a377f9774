// Form boxes: the script button box and its button.
#include "forms/boxes/script_button_box.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include "app/messages.h"
#include "app/app_context.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/boxes/box_contents.h"
#include "forms/connector_metrics.h"
#include "forms/form_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/scroll_view.h"

namespace {

enum : uint16_t {
  IDS_DESC_SCRIPT_BUTTON = 33178,  // "script button"
  IDS_SCRIPT_BUTTON_CAPTION = 33179,
  IDS_SCRIPT_BUTTON = 33182,       // "Script Button"
};

// CreateWindows reports this through fwCheckInternal when the box has no helper or ComputeRects
// answers 0.
constexpr uint16_t kInternalNoRects = 0x7600;

// Takes a size, not a far corner: MakeRect(10, 20, 100, 30) gives {10, 20, 110, 50}.
RECT MakeRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return RECT{left, top, left + width, top + height};
}

// A COLORREF keeps red in its lowest byte and blue in its third, so 0x00FF8000 becomes red 0,
// green 128, blue 255.
QColor ColorOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// --- The button -------------------------------------------------------------------------

CScriptButton::CScriptButton(CFormWindowViewHelper* helper, CScriptButtonBox* box, QWidget* parent)
    : QPushButton(parent), helper_(helper), box_(box) {
  // Qt emits clicked for the mouse and for the Space key alike, so both end in OnClicked.
  connect(this, &QPushButton::clicked, this, [this]() { OnClicked(); });
}

void CScriptButton::OnClicked() {
  if (!helper_ || !box_) return;
  // On a design surface the press went to the layout surface, which
  // selected the box.
  if (!helper_->AreFormEventsEnabled(0)) return;
  // Without a name no procedure name can be formed. The design surface test stands before this
  // one, so an unnamed button being designed stays silent.
  if (box_->m_name.empty()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  helper_->RunFormScript(box_->m_name + "_onClick");
}

void CScriptButton::mousePressEvent(QMouseEvent* event) {
  // The box sees a left press first. When it answers nonzero the press ends here: QPushButton
  // never goes down and no click follows. The position is relative to the button, which
  // ComputeRects places at 0, 0 of the box's widget.
  if (box_ && event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    if (box_->OnDesignMouseDown(at.x(), at.y(), frmKeyFlags(event->modifiers()))) return;
  }
  QPushButton::mousePressEvent(event);
}

void CScriptButton::keyPressEvent(QKeyEvent* event) {
  if (box_) {
    const uint32_t flags = frmKeyFlags(event->modifiers());
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
      // Tab goes to the box as a character, the other keys as key-down messages. Qt reports
      // Shift+Tab as the separate key Backtab, so the shift flag is added here to let the box tell
      // backward from forward.
      if (box_->OnKey(VK_TAB, flags | (event->key() == Qt::Key_Backtab ? uint32_t{KEYF_SHIFT} : 0u), WM_CHAR)) return;
    } else if (box_->OnKey(frmVirtualKey(event->key()), flags, WM_KEYDOWN)) {
      return;
    }
  }
  QPushButton::keyPressEvent(event);
}

void CScriptButton::keyReleaseEvent(QKeyEvent* event) {
  // A release the box does not take must reach QPushButton, which completes a Space press, and so
  // the click, on the release.
  if (box_ && box_->OnKey(frmVirtualKey(event->key()), frmKeyFlags(event->modifiers()), WM_KEYUP)) return;
  QPushButton::keyReleaseEvent(event);
}

void CScriptButton::wheelEvent(QWheelEvent* event) {
  if (helper_) helper_->OnMouseWheel(event->angleDelta().y());
  // Accepted even without a helper: Qt offers an ignored wheel event to the parent widgets, so the
  // same turn could be handled twice.
  event->accept();
}

// --- The box ------------------------------------------------------------------------------

CScriptButtonBox::CScriptButtonBox() {
  m_kind = BOXK_BUTTON;
  m_type = BOXT_BUTTON;
  m_hasContents = 0;  // the button takes the contents' place
  m_namedByDescription = true;
}

const QFont& CScriptButtonBox::ButtonFont() const {
  // The helper is used without a test, so callers must have checked Helper() first, as the ones in
  // this class do.
  CFormWindowViewHelper* helper = Helper();
  return m_labelFont == 1 ? helper->GetDefaultFont() : helper->GetFont(m_labelFont, false);
}

void CScriptButtonBox::ApplyButtonColor() {
  if (!m_button) return;
  // Works on a copy of the button's palette, so only the text colour changes and the other roles
  // stay as they were.
  QPalette palette = m_button->palette();
  palette.setColor(QPalette::ButtonText, ColorOf(m_labelColor));
  m_button->setPalette(palette);
}

// Lays the box out as nothing but the button: width from m_pixelWidth, height from the connector
// metrics, no label area. With keep the box stays at its left and top, otherwise it starts at 0,
// 0. For a width of 120, a height of 24 and a box at 40, 60, keep gives {40, 60, 160, 84} before
// SnapToGrid. Answers 0 only when there is no helper.
int CScriptButtonBox::ComputeRects(bool keep, int32_t* extra) {
  if (!Helper()) return 0;
  const int32_t height = docGetConnectorButtonHeight();
  m_contentsRect = MakeRect(0, 0, m_pixelWidth, height);
  m_labelRect = RECT{};
  m_state &= ~BOXS_LABEL_AREA;
  m_contentsTop = 0;
  if (extra) *extra = 0;
  m_boxRect = keep ? MakeRect(m_boxRect.left, m_boxRect.top, m_pixelWidth, height) : m_contentsRect;
  SnapToGrid();
  return 1;
}

// Can be called again: an existing widget and button are reused and only brought up to date.
// Answers -1 when the rectangles or the widget cannot be made. Without a view to hold the widget
// nothing is created, yet the answer is 0.
int CScriptButtonBox::CreateWindows() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper || ComputeRects(false, nullptr) == 0) {
    fwCheckInternal(0, kInternalNoRects);
    return -1;
  }
  // BOXF_EMPTY_LABEL marks a caption that is to stay empty; without it an empty one gets the
  // default text. This is settled before the button takes its text from m_label.
  if (m_label.empty() && !(m_flags & BOXF_EMPTY_LABEL)) m_label = LoadText(IDS_SCRIPT_BUTTON_CAPTION);
  QWidget* parent = ViewContent();
  if (parent && !GetWidget() && !Create(helper->View())) return -1;
  if (QWidget* widget = GetWidget()) {
    widget->setProperty("controlId", IDC_BOX_WINDOW);
    widget->setGeometry(m_boxRect.left, m_boxRect.top, m_boxRect.Width(), m_boxRect.Height());
    widget->setVisible(!IsHidden() && !IsDeleted() && !(m_state & BOXS_WINDOW_HIDDEN));
    widget->lower();
    // The button is a child of the box's widget, so Qt deletes it along with that widget and the
    // QPointer then turns null by itself.
    if (!m_button) m_button = new CScriptButton(helper, this, widget);
    m_button->setProperty("controlId", IDC_BOX_CONTENTS);
    m_button->setText(QString::fromStdString(m_label));
    m_button->setFont(ButtonFont());
    ApplyButtonColor();
    m_button->setGeometry(m_contentsRect.left, m_contentsRect.top, m_contentsRect.Width(), m_contentsRect.Height());
    m_button->show();
    // Comes last because fitting needs the widget to exist, and it moves the button again through
    // ResizeTo.
    if (m_flags & BOXF_SIZE2C) FitWidthToCaption();
  }
  m_state &= ~BOXS_WINDOWS_GONE;
  return 0;
}

void CScriptButtonBox::DestroyWindows() {
  if (m_button) {
    m_button->hide();
    // Deletion waits for the event loop, so the QPointer would stay set until then. Clearing it by
    // hand makes a following CreateWindows build a new button instead of reusing the one about to
    // go.
    m_button->deleteLater();
    m_button = nullptr;
  }
  CDisplayBox::DestroyWindows();
}

void CScriptButtonBox::ResolveFontUse() {
  // The base box's resolution: a button has no contents to style.
  CBox::ResolveFontUse();
  if (m_button && Helper()) m_button->setFont(ButtonFont());
}

// Sets the size in every form the box keeps: pixel width, both rectangles, stored width and
// height, and the button's geometry. Left and top stay. The sizes must fit in 16 bits because of
// the casts.
void CScriptButtonBox::ResizeTo(int32_t width, int32_t height) {
  CFormWindowViewHelper* helper = Helper();
  m_pixelWidth = static_cast<int16_t>(width);
  m_contentsRect = MakeRect(m_contentsRect.left, m_contentsRect.top, width, height);
  m_boxRect = MakeRect(m_boxRect.left, m_boxRect.top, width, height);
  if (helper) {
    // The conversion works on the box itself, so the pixel value has to be in m_width, and below
    // in m_height, before each call.
    m_width = static_cast<int16_t>(width);
    helper->ConvertGeometryToUnits(*this, 3);
    m_height = static_cast<int16_t>(height);
    helper->ConvertGeometryToUnits(*this, 6);
  }
  MoveToViewCoords();
  if (m_button)
    m_button->setGeometry(m_contentsRect.left, m_contentsRect.top, m_contentsRect.Width(), m_contentsRect.Height());
  if (GetWidget()) GetWidget()->update();
}

void CScriptButtonBox::FitWidthToCaption() {
  CFormWindowViewHelper* helper = Helper();
  if (!GetWidget() || m_label.empty() || !helper || !helper->IsInteractive()) return;
  const QFont& font = ButtonFont();
  const CFormDevice& dc = helper->GetOutputDC();
  // The width of one "M" is added as room around the text: a caption of 80 pixels with an "M" of
  // 12 gives a button 92 wide. An empty caption leaves the width alone.
  const int32_t width = dc.TextWidth(font, QString::fromStdString(m_label)) + dc.TextWidth(font, QStringLiteral("M"));
  ResizeTo(width, m_contentsRect.Height());
}

int CScriptButtonBox::FitHeightToText() {
  CFormWindowViewHelper* helper = Helper();
  if (!GetWidget() || !helper || !helper->IsInteractive()) return 4;
  // The width is fitted first because ResizeTo below takes it from m_contentsRect.
  if (m_flags & BOXF_SIZE2C) FitWidthToCaption();
  const FONTMETRICS metrics = helper->GetOutputDC().Metrics(ButtonFont());
  // One line of text plus a margin above and below: height 16, leading 1 and margin 4 give 25. The
  // answer is 3 when the height changed, and 4 when it did not or could not be fitted.
  const int32_t height = metrics.height + metrics.externalLeading + 2 * docGetConnectorButtonMargin();
  if (height == m_contentsRect.Height()) return 4;
  ResizeTo(m_contentsRect.Width(), height);
  return 3;
}

// The argument is not used: the text comes from m_label, which must already hold the new caption.
void CScriptButtonBox::SetCaption(const std::string&) {
  if (m_button) m_button->setText(QString::fromStdString(m_label));
  FitHeightToText();
}

void CScriptButtonBox::ApplyFont() {
  if (m_button && Helper()) m_button->setFont(ButtonFont());
  FitHeightToText();
}

void CScriptButtonBox::SetHidden(bool hidden) {
  CDisplayBox::SetHidden(hidden);
  // Asks IsHidden() after the base call instead of using the argument, so the button follows the
  // state the box really ended in.
  if (m_button) m_button->setVisible(!IsHidden() && !(m_state & BOXS_WINDOW_HIDDEN));
}

void CScriptButtonBox::Relayout() {
  if (!GetWidget()) return;
  // The button is private to this class, so the base cannot place it; it is moved once the base
  // has finished the layout.
  CDisplayBox::Relayout();
  if (m_button)
    m_button->setGeometry(m_contentsRect.left, m_contentsRect.top, m_contentsRect.Width(), m_contentsRect.Height());
}

int CScriptButtonBox::OnGotFocus() {
  CFormWindowViewHelper* helper = Helper();
  // If the helper refuses to make this box current, the keyboard focus is not moved either.
  if (!helper || helper->TestState(COND_SYNCHRONISING) || !helper->SetCurrentBox(this)) return 0;
  if (m_button) m_button->setFocus(Qt::OtherFocusReason);
  RefreshCommandState();
  return 0;
}

int CScriptButtonBox::SetFocus() {
  if (!m_button) return 0;
  m_button->setFocus(Qt::OtherFocusReason);
  return 1;
}

void CScriptButtonBox::Refresh() {
  const CFormWindowViewHelper* helper = Helper();
  if (helper && helper->IsAreaPrinted(m_type)) SetHidden(true);
  if (QWidget* widget = GetWidget()) widget->update();
}

// While the width follows the caption, a width set by hand would be lost at the next fitting.
int CScriptButtonBox::CanResize() const { return (m_flags & BOXF_SIZE2C) ? 0 : 1; }

int CScriptButtonBox::SaveSnapshot(std::span<uint8_t> record) const { return CBox::SaveSnapshot(record); }

int CScriptButtonBox::RestoreSnapshot(std::span<const uint8_t> record) {
  const int result = CBox::RestoreSnapshot(record);
  // The restored geometry is brought to view coordinates first; then a caption-sized box gets its
  // width measured anew.
  MoveToViewCoords();
  if (m_flags & BOXF_SIZE2C) FitWidthToCaption();
  return result;
}

void CScriptButtonBox::GetDescription(std::string& text) const {
  const std::string word = LoadText(IDS_DESC_SCRIPT_BUTTON);
  text += m_label.empty() ? uFormat("<%s=\"\">", word) : uFormat("<%s=\"%.80s\">", word, m_label);
}

// Three cases: a caption-sized button passes on only that flag, a button of fixed width passes on
// its width in units and pixels, and any other template, or none, leads to the form defaults. The
// font number is copied in the first two.
void CScriptButtonBox::CopyFormatFrom(const CBox* templ, const CBox* other, int options) {
  CBox::CopyFormatFrom(templ, other, options);
  if (templ && templ->m_kind == BOXK_BUTTON) {
    if (templ->m_flags & BOXF_SIZE2C) {
      m_flags |= BOXF_SIZE2C;
    } else {
      m_width = templ->m_width;
      m_pixelWidth = templ->m_pixelWidth;
      ComputeRects(true, nullptr);
    }
    m_labelFont = templ->m_labelFont;
  } else {
    ApplyFormDefaults(options);
  }
}

void CScriptButtonBox::ApplyFormDefaults(int options) {
  CDisplayBox::ApplyFormDefaults(options);
  m_flags |= BOXF_SIZE2C;
  m_labelFont = 1;
}

uint16_t CScriptButtonBox::GetKindNameId() const { return IDS_SCRIPT_BUTTON; }
