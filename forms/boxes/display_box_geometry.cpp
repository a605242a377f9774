// Form boxes: the display box's geometry: its rectangles from its label and
// lines, its place by anchor, growth by lines, width changes and the output
// rectangles.
#include <algorithm>

#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_view_helper.h"

namespace {

// Hidden or unfocusable boxes drop their own vertical distance in PositionByAnchor and are refused
// a new height in SetHeightLines.
constexpr uint32_t kHiddenStates = BOXS_HIDDEN | BOXS_NOT_FOCUSABLE;
// MeasureLabel and AlignContentRect both convert this to device pixels, so a width stored less the
// gap and the gap added back in front of the contents must use the same constant.
constexpr int32_t kLabelGapUnits = 10;      // between a left label and the contents, horizontal units
constexpr int32_t kAutomaticChars = 6400;   // the text an automatically sized box shows at most

RECT MakeRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return RECT{left, top, left + width, top + height};
}

void Offset(RECT& rect, int32_t dx, int32_t dy) { rect.Offset(dx, dy); }

}  // namespace

// --- Measuring --------------------------------------------------------------------------

bool CDisplayBox::MeasureLabel(RECT& label) {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return false;
  label = RECT{};
  // An empty rectangle with true means there is no label to place; false is kept for a missing
  // helper, on which ComputeRects gives up.
  if (!(m_flags & BOXF_SHOW_LABEL)) return true;
  const QFont& font = helper->GetFont(m_labelFont, false);
  const std::string& text = ShownLabel();
  // An empty label is measured as one "A", so the rectangle keeps a width and the label area still
  // counts as shown.
  int32_t width = helper->GetOutputDC().TextWidth(font, text.empty() ? QStringLiteral("A") : QString::fromStdString(text));
  // A stored width replaces the measured one for a left label only. With LBL_WIDTH_LESS_GAP alone,
  // a stored 60 gives a label of 50 units, and AlignContentRect adds the 10 back, so the contents
  // start at 60. When the conversion fails, the text width stays.
  if ((m_labelFlags & LBL_POSITION_MASK) == LBL_LEFT && (m_labelFlags & (LBL_FIXED_WIDTH | LBL_WIDTH_LESS_GAP))) {
    int32_t fixed = m_labelWidth - ((m_labelFlags & LBL_WIDTH_LESS_GAP) ? kLabelGapUnits : 0);
    if (helper->UnitsToPixelsX(fixed) == 0) width = std::max<int32_t>(0, fixed);
  }
  label = MakeRect(0, 0, width, helper->FontMetrics(m_labelFont).height);
  return true;
}

bool CDisplayBox::MeasureContents(uint32_t lines, int32_t width, RECT& contents) {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return false;
  const FONTUSE* use = helper->GetFontUse(m_fontUse);
  const uint16_t font = use ? use->fontNumber : (m_items.empty() ? 0 : m_items.front().font);
  const FONTMETRICS metrics = helper->FontMetrics(font);
  // At least one pixel of leading goes between lines. Height 16 without leading gives 17 a line,
  // so three lines take 51 pixels, or 53 with the border added below.
  const int32_t lineHeight = metrics.height + (metrics.externalLeading > 0 ? metrics.externalLeading : 1);
  int32_t height = static_cast<int32_t>(lines) * lineHeight;
  const bool output = &helper->GetOutputDC() != &helper->ScreenDevice();
  // On a graphic output device, a forced value with a stored pixel height takes that height
  // whatever the number of lines.
  if (output && !helper->IsPlainTextOutput() && HasForcedValue() && m_pixelHeight > 0) {
    height = m_pixelHeight;
  } else if (HasForcedValue()) {
    // A rich-text value carries its own fonts and sizes: its lines are as
    // tall as their largest run, not as the box's font, and none may be
    // cut off.
    if (const CBoxContents* text = Contents(); text && text->Exists())
      height = std::max(height, text->LinesHeight(static_cast<int>(lines)));
  }
  if (m_contentsStyle & CS_BORDER) height += 2;
  contents = MakeRect(0, 0, width, height);
  // Measuring has this side effect: AutoSize compares the stored count with the text's lines, and
  // ComputeRects measures with it again when `keep` is set.
  m_currentLines = lines;
  return true;
}

void CDisplayBox::AlignContentRect(RECT& contents, RECT& label, int32_t* extra) {
  CFormWindowViewHelper* helper = Helper();
  const bool shown = (m_flags & BOXF_SHOW_LABEL) && !label.IsEmpty();
  contents = MakeRect(0, 0, contents.Width(), contents.Height());
  if (shown) {
    const uint16_t position = m_labelFlags & LBL_POSITION_MASK;
    if (position == LBL_LEFT) {
      label = MakeRect(0, 0, label.Width(), label.Height());
      int32_t gap = kLabelGapUnits;
      if (helper) helper->UnitsToPixelsX(gap);
      // A fixed label width is the whole distance to the contents; otherwise the gap follows the
      // label.
      const int32_t start = (m_labelFlags & LBL_FIXED_WIDTH) ? label.right : label.right + gap;
      contents = MakeRect(start, 0, contents.Width(), contents.Height());
    } else {
      int32_t x = 0;
      if (position == LBL_ABOVE_CENTRE) x = (contents.Width() - label.Width()) / 2;
      if (position == LBL_ABOVE_RIGHT) x = contents.Width() - label.Width();
      // A label wider than its contents would get a negative place: 140 over 100, aligned right,
      // gives -40. It starts at 0 instead, and ComputeRects widens the box to hold it.
      label = MakeRect(std::max<int32_t>(0, x), 0, label.Width(), label.Height());
      // In a tabular row the label does not push the contents down; they stay at the top.
      if (!(m_state & BOXS_TABULAR_ROW)) contents = MakeRect(0, label.bottom, contents.Width(), contents.Height());
    }
  } else {
    label = RECT{};
  }
  // `extra` works both ways: coming in, it is height added to the contents; going out, it is the
  // contents' top.
  if (extra && *extra) contents.bottom += *extra;
  if (extra) *extra = contents.top;
}

// --- Rectangles ----------------------------------------------------------------------------

int CDisplayBox::ComputeRects(bool keep, int32_t* extra) {
  // With `keep` the box holds its place and its current lines. Without it, the box is measured at
  // its minimum lines and left at the origin, to be placed by PositionByAnchor.
  const int32_t keptLeft = m_boxRect.left;
  const int32_t keptTop = m_boxRect.top;
  RECT contents{};
  RECT label{};
  if (!MeasureContents(keep ? m_currentLines : m_minLines, m_pixelWidth, contents)) return 0;
  if (!MeasureLabel(label)) return 0;
  int32_t top = extra ? *extra : 0;
  AlignContentRect(contents, label, &top);
  if (extra) *extra = top;
  ClearViewStates();
  m_contentsTop = contents.top;
  if (!label.IsEmpty())
    m_state |= BOXS_LABEL_AREA;
  else
    m_state &= ~BOXS_LABEL_AREA;
  RECT box = contents;
  if (m_state & BOXS_LABEL_AREA) {
    // A tabular row box takes only width from its label. Other boxes enclose both: a label of 40
    // by 18, a 10 pixel gap and contents of 200 by 17 make a box of 250 by 18.
    if (m_state & BOXS_TABULAR_ROW) {
      box.right = std::max(box.right, label.right);
    } else {
      box.left = std::min(box.left, label.left);
      box.top = std::min(box.top, label.top);
      box.right = std::max(box.right, label.right);
      box.bottom = std::max(box.bottom, label.bottom);
    }
  }
  // Contents and label are kept relative to the box's top-left.
  Offset(contents, -box.left, -box.top);
  Offset(label, -box.left, -box.top);
  if (keep)
    box = MakeRect(keptLeft, keptTop, box.Width(), box.Height());
  else
    box = MakeRect(0, 0, box.Width(), box.Height());
  m_boxRect = box;
  m_contentsRect = contents;
  m_labelRect = label;
  // This comes last because it reads the stored rectangles and derives the output rectangles from
  // them.
  SnapToGrid();
  return 1;
}

void CDisplayBox::ComputeOutputRects() {
  // The contents rectangle is relative to the box, so the box's place is added. The result goes
  // stale as soon as either rectangle changes.
  m_contentsOutputRect = m_contentsRect;
  Offset(m_contentsOutputRect, m_boxRect.left, m_boxRect.top);
  m_boxOutputRect = m_boxRect;
}

int CDisplayBox::GetContentsOutputRect(RECT& rect) const {
  rect = m_contentsOutputRect;
  return 1;
}

int CDisplayBox::GetBoxOutputRect(RECT& rect) const {
  rect = m_boxOutputRect;
  return 1;
}

// --- Placing ---------------------------------------------------------------------------------

int CDisplayBox::PositionByAnchor() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return -1;
  // Placing moves the box without resizing it. On a return of -1 the old rectangle is untouched.
  const int32_t width = m_boxRect.Width();
  const int32_t height = m_boxRect.Height();
  int32_t left = 0;
  int32_t top = 0;
  helper->GetPixelPosition(*this, left, top);
  const std::vector<CBox*>& anchors = Anchors();
  switch (m_anchorMode) {
    case ANCHOR_FORM: {
      int32_t dx = 0;
      int32_t dy = 0;
      if (helper->GetDesignHitInfo(m_area, dx, dy)) {
        left += dx;
        top += dy;
      }
      if (m_state & kHiddenStates) top = 0;
      break;
    }
    case ANCHOR_BOXES: {
      const CBox* anchor = anchors.empty() ? nullptr : anchors.front();
      if (!anchor) return -1;
      // The box goes to the right of its first anchor, level with its top; the helper's position
      // is a distance from that corner.
      left += anchor->m_boxRect.left + anchor->m_boxRect.Width();
      top += anchor->m_boxRect.top;
      if (top < 0) top = 1;
      if (left < 0) left = 0;
      break;
    }
    default: {
      // Otherwise the box goes below the lowest of its anchors. A hidden box loses its own
      // distance first, so it sits directly at the anchor's visible bottom.
      const CBox* anchor = frmLatestBottomBox(anchors);
      if (m_state & kHiddenStates) top = 0;
      if (anchor) top += anchor->m_boxRect.top + anchor->GetVisibleHeight();
      // A floating margin box hangs on its anchor, which carries the form
      // designer's page shift already (GetPixelPosition).
      break;
    }
  }
  m_boxRect = MakeRect(left, top, width, height);
  // A tabular row box in a form designer sits at the top of its area.
  if (m_anchorMode == ANCHOR_FORM && (m_state & BOXS_TABULAR_ROW) && helper->WindowKind() == KIND_FORM_DESIGNER)
    helper->AlignBoxToAreaTop(*this);
  SnapToGrid();
  return 0;
}

void CDisplayBox::SnapToGrid() {
  const CFormWindowViewHelper* helper = Helper();
  if (helper && helper->IsPlainTextOutput()) {
    // Plain text is written in character cells.
    const int32_t cellWidth = std::max(1, helper->CharWidth());
    // Rounding goes down to a whole cell: with cells of 8 by 16, a box at 83, 50 moves to 80, 48.
    // The size stays, and the minimum of 1 keeps the remainder from dividing by zero.
    const int32_t cellHeight = std::max(1, helper->LineHeight());
    const int32_t left = m_boxRect.left - m_boxRect.left % cellWidth;
    const int32_t top = m_boxRect.top - m_boxRect.top % cellHeight;
    m_boxRect = MakeRect(left, top, m_boxRect.Width(), m_boxRect.Height());
  }
  ComputeOutputRects();
}

// --- Height by lines -------------------------------------------------------------------------

void CDisplayBox::UpdateAutomaticLines() {
  CFormWindowViewHelper* helper = Helper();
  // 0 means no limit, and stays so for a box without a window, outside interactive use or in an
  // HTML form.
  m_autoLines = 0;
  if (!helper || !helper->IsInteractive() || !GetWidget() || (m_viewFlags & BOXV_HTML_FORM)) return;
  const FONTUSE* use = helper->GetFontUse(m_fontUse);
  const FONTMETRICS metrics = helper->FontMetrics(use ? use->fontNumber : 0);
  const int32_t width = std::max<int32_t>(1, m_contentsRect.Width());
  // Lines needed for that many average characters: 6400 * 8 / 640 gives 80. A frame 600 pixels
  // high with 16 pixel lines holds 37, so the limit becomes 37.
  const int32_t byText = kAutomaticChars * std::max(1, metrics.averageCharWidth) / width;
  const int32_t byFrame = helper->GetFrameContentHeight() / std::max(1, metrics.height);
  int32_t lines = byFrame > 0 ? std::min(byText, byFrame) : byText;
  m_autoLines = static_cast<uint32_t>(std::max<int32_t>(1, lines));
}

void CDisplayBox::ComputeGrowth(const RECT& contents, int32_t& contentsDelta, int32_t& boxDelta) {
  // With a label 18 high beside contents going from 17 to 34, the contents grow by 17 but the box
  // only by 16, as it was 18 high already.
  contentsDelta = contents.Height() - m_contentsRect.Height();
  // The box ends where its contents end, but never above the bottom of a
  // label beside them: a box is never less tall than its label.
  int32_t bottom = m_contentsRect.top + contents.Height();
  if (!(m_state & BOXS_TABULAR_ROW) && (m_state & BOXS_LABEL_AREA)) bottom = std::max(bottom, m_labelRect.bottom);
  boxDelta = bottom - m_boxRect.Height();
}

int CDisplayBox::SetHeightLines(int lines, int width) {
  // Results: 3 when the box's height changed, 4 when it did not, 2 without a helper or a resolved
  // font. Only 3 makes AutoSize lay out the form again.
  if (m_state & kHiddenStates) return 4;
  // The limit is worked out once and then kept while it is not 0.
  if (m_autoLines == 0) UpdateAutomaticLines();
  uint32_t n = static_cast<uint32_t>(std::max(0, lines));
  if (m_maxLines > 0) n = std::min<uint32_t>(n, m_maxLines);
  if (m_autoLines > 0) n = std::min(n, m_autoLines);
  CFormWindowViewHelper* helper = Helper();
  if (!helper || m_fontUse == kNoFontUse || !helper->GetFontUse(m_fontUse)) return 2;
  RECT contents{};
  MeasureContents(n, width, contents);
  Offset(contents, 0, m_contentsTop);
  int32_t contentsDelta = 0;
  int32_t boxDelta = 0;
  ComputeGrowth(contents, contentsDelta, boxDelta);
  // Contents that change inside a box kept as tall as its label still
  // change: their text would be cut off otherwise.
  if (boxDelta == 0 && contentsDelta == 0) return 4;
  m_boxRect.bottom += boxDelta;
  m_contentsRect.bottom += contentsDelta;
  MoveWindows();
  SnapToGrid();
  return boxDelta == 0 ? 4 : 3;
}

int CDisplayBox::FitHeightToText() {
  if (m_state & BOXS_AUTO_SIZED) return 4;
  // Unlike AutoSize on screen, this can also shrink the box, down to its minimum lines.
  return SetHeightLines(std::max<int>(GetLineCount(), m_minLines), m_pixelWidth);
}

int CDisplayBox::SetContentsHeight(int height) {
  const CBoxContents* contents = Contents();
  if (!contents || height == m_contentsRect.Height()) return 4;
  // Box and contents change by the same amount, with no line limit applied, and the current line
  // count is left as it was.
  const int32_t delta = height - m_contentsRect.Height();
  m_boxRect.bottom += delta;
  m_contentsRect.bottom += delta;
  MoveWindows();
  SnapToGrid();
  return 3;
}

int CDisplayBox::AutoSize() {
  // Loading ends with the box fitted to its text: no growth step by step.
  if (m_state & (BOXS_SIZING | BOXS_LOADING)) return 1;
  if (m_viewFlags & BOXV_SNAPSHOT_RESTORED) return 1;
  const int lines = GetLineCount();
  if (!(m_state & BOXS_PRINTING) && m_currentLines >= static_cast<uint32_t>(lines)) return 1;
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return 1;
  // The flag stops a nested call, since resizing and laying out may lead back here. It must be
  // cleared on every way out below this line.
  m_state |= BOXS_SIZING;
  if (m_state & BOXS_PRINTING) {
    AutoSizeForOutput();
  } else if (SetHeightLines(lines, m_contentsRect.Width()) == 3) {
    helper->Relayout(0);
    if (!(helper->m_formOptions & 0x0001)) helper->EnsureBoxVisible(this);
  }
  m_state &= ~BOXS_SIZING;
  return 1;
}

// --- Width ------------------------------------------------------------------------------------

int CDisplayBox::ApplyWidth() {
  // For a box from 10 to 210 and a pixel width of 250 the change is 50; the contents' right edge
  // moves with the box's.
  const int32_t delta = m_boxRect.left + m_pixelWidth - m_boxRect.right;
  m_boxRect.right += delta;
  m_contentsRect.right += delta;
  MoveWindows();
  return 3;
}

int CDisplayBox::ResizeWidth(int delta) {
  CFormWindowViewHelper* helper = Helper();
  m_boxRect.right += delta;
  const int32_t width = m_contentsRect.Width() + delta;
  m_contentsRect.right = m_contentsRect.left + width;
  m_contentsOutputRect.right = m_contentsOutputRect.left + width;
  // Later measuring starts from this width, so it has to follow the contents.
  m_pixelWidth = static_cast<int16_t>(width);
  if ((m_state & BOXS_LABEL_AREA) && width < m_boxOutputRect.Width()) {
    m_boxOutputRect.right = m_boxOutputRect.left + width;
    m_labelRect.right = std::min(m_labelRect.right, m_labelRect.left + width);
    if (helper && &helper->GetOutputDC() != &helper->ScreenDevice()) {
      // The label drawn is shortened to what fits; the stored label, which
      // a saved definition writes, stays as it is.
      const QFont& font = helper->GetFont(m_labelFont, false);
      // Cutting starts from the full stored label each time, so a second narrowing does not build
      // on the first.
      const QString label = QString::fromStdString(m_label);
      qsizetype fits = label.size();
      while (fits > 0 && helper->GetOutputDC().TextWidth(font, label.left(fits)) > width) --fits;
      m_shownLabel = label.left(fits).toStdString();
      // The flag, not an empty copy, tells ShownLabel to use the short text: a label cut to
      // nothing must not come back whole.
      m_labelShortened = true;
    }
  }
  if (GetWidget()) MoveWindows();
  return 0;
}

const std::string& CDisplayBox::ShownLabel() const { return m_labelShortened ? m_shownLabel : m_label; }
