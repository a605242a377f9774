// Form boxes: the plain-text box, its content from the record, its
// rectangles, its placement by anchor and its window.
#include "forms/boxes/plain_text_box.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "engine/calc.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/util.h"
#include "engine/values.h"
#include "forms/form_definition.h"
#include "forms/form_obj_ctx.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"
#include "platform/framework/scroll_view.h"

namespace {

// The box's window: paints what its box shows.
class PlainBoxWidget : public QWidget {
 public:
  PlainBoxWidget(CPlainTextBox* box, QWidget* parent) : QWidget(parent), box_(box) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    box_->Paint(painter);
  }

 private:
  CPlainTextBox* box_;
};

constexpr uint32_t kHiddenStates = BOXS_HIDDEN | BOXS_NOT_FOCUSABLE;
constexpr int kLabelGapUnits = 10;  // between a left label and the contents, horizontal units

RECT MakeRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return RECT{left, top, left + width, top + height};
}

// Breaks one line of text into lines no wider than `width` pixels: at the
// last space that fits, or inside a word too long for a line of its own.
// The longest part that fits is found by halving, so a long entry costs a
// few measurements a line rather than one a character.
void WrapLine(const QString& line, int width, const std::function<int(const QString&)>& measure, QStringList& out) {
  QString rest = line;
  while (!rest.isEmpty() && measure(rest) > width) {
    int fits = 1;  // characters that fit: at least one, so the loop ends
    int over = static_cast<int>(rest.size());  // known not to fit
    while (over - fits > 1) {
      const int middle = fits + (over - fits) / 2;
      (measure(rest.left(middle)) <= width ? fits : over) = middle;
    }
    const int space = rest.lastIndexOf(QLatin1Char(' '), fits);
    const int cut = space > 0 ? space : fits;
    out << rest.left(cut);
    rest = rest.mid(cut).trimmed();
  }
  out << rest;
}

// The stored value with its entries on lines of their own.
std::string EntriesOnLines(std::string value) {
  std::replace(value.begin(), value.end(), kEntrySeparator, '\n');
  return value;
}

// A stored value with its dates in the item's date format: an entry that
// starts with a date (read by the textbase's own rules, so the value is
// the same for every reader) shows that date as the reading user's locale
// writes it, followed by the rest of the entry unless the format omits it.
std::string DatesInFormat(const CDBHeader& header, const CTX& ctx, const FBOXITEM& item, std::string_view value) {
  if (!(item.numberFlags & FMT_DATE)) return std::string(value);
  std::string out;
  const std::vector<std::string_view> entries = entriesOf(value);
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string_view entry = entries[i];
    if (i > 0) out += kEntrySeparator;
    VDATE date;
    int consumed = 0;
    std::string shown;
    if (intlParseStoredDate(header, entry, date, &consumed) != ST_OK ||
        intlFormatDate(ctx, date, item.numberFlags, shown) != ST_OK) {
      out += entry;
      continue;
    }
    out += shown;
    if (!(item.numberFlags & FMT_OMIT_TEXT)) out += entry.substr(uCopyChars(entry, static_cast<size_t>(consumed)).size());
  }
  return out;
}

// A calculation's value for the record shown: a date in the item's date
// format, a number in its number format and decimals; nothing when it
// could not be computed or its formula did not parse.
std::string CalculationText(const CFormWindowViewHelper& helper, const FBOXITEM& item) {
  const auto& table = helper.Context().calculations;
  if (item.runNumber == 0 || item.runNumber > table.size()) return {};
  const CALCENTRY& entry = table[item.runNumber - 1];
  const CTX* ctx = helper.DbCtx() ? helper.DbCtx()->Ctx() : nullptr;
  std::string text;
  if (entry.item != &item || !ctx || entry.result.Empty()) return text;
  if (entry.result.type == CT_DATE)
    intlFormatDate(*ctx, entry.result.date, item.numberFlags, text);
  else
    intlFormatNumber(*ctx, entry.result.number, item.numberFlags, item.decimals, text);
  return text;
}

}  // namespace

// --- Content ---------------------------------------------------------------------

int CPlainTextBox::IsSuppressed(bool) {
  const CFormWindowViewHelper* helper = Helper();
  const uint32_t kind = helper ? helper->WindowKind() : 0;
  if (kind == KIND_FORM_DESIGNER || kind == KIND_PREVIEW) return 0;
  if (m_area == BOXA_MARGIN) return kind == KIND_PRINTING ? 0 : 1;
  if (m_area != BOXA_RECORD && m_area != 0) {
    // Report header, footer and sort bands: their output is the report's.
    return 1;
  }
  return 0;
}

int CPlainTextBox::LoadContent(bool) {
  // A box without items keeps its value.
  if (m_items.empty()) return 1;
  FreeValueData();
  CDBCtx* dbctx = DbCtx();
  const CFormWindowViewHelper* helper = Helper();
  std::string text;
  for (const FBOXITEM& item : m_items) {
    std::string part;
    if (item.type == ITEM_FIELD && item.linkField == 0 && !item.unseen && dbctx && helper) {
      CFldVal value;
      value.Initialize(*dbctx);
      if (value.InitField(helper->GetRecno(), item.field) == ST_OK)
        part = EntriesOnLines(dbctx->Ctx() && Header() ? DatesInFormat(*Header(), *dbctx->Ctx(), item, value.LoadField())
                                                       : value.LoadField());
      else
        dbctx->ErrorDesc().Clear();  // a record gone shows nothing here
    } else if (item.type == ITEM_TEXT) {
      part = item.text;
    } else if (item.type == ITEM_CALC && helper) {
      part = CalculationText(*helper, item);
    }
    // Unserved: variables, prompted texts, sets and fields of linked
    // textbases come with content assembly.
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  AppendValueText(text);
  return text.empty() && m_minLines == 0 ? 0 : 1;
}

int CPlainTextBox::LoadBlankContent() {
  FreeValueData();
  std::string description;
  GetDescription(description);
  AppendValueText(description);
  return 1;
}

QString CPlainTextBox::Text() const {
  const std::string* data = GetValueData();
  return data ? QString::fromStdString(*data) : QString();
}

QStringList CPlainTextBox::Lines() const {
  const QString text = Text();
  CFormWindowViewHelper* helper = Helper();
  const int width = m_pixelWidth - 2;  // the text starts a pixel in, and keeps off the border
  const uint16_t fontNumber = m_items.empty() ? 0 : m_items.front().font;
  if (!helper || width <= 0) return text.split(QLatin1Char('\n'));
  // Laying out and painting ask for the same lines again and again.
  if (wrapped_.valid && wrapped_.text == text && wrapped_.width == width && wrapped_.font == fontNumber)
    return wrapped_.lines;
  const QFont& font = helper->GetFont(fontNumber, false);
  const auto measure = [&](const QString& part) { return helper->GetOutputDC().TextWidth(font, part); };
  QStringList lines;
  for (const QString& entry : text.split(QLatin1Char('\n'))) WrapLine(entry, width, measure, lines);
  wrapped_ = Wrapped{true, text, width, fontNumber, lines};
  return lines;
}

int CPlainTextBox::GetTextLength() const { return static_cast<int>(Text().size()); }

// --- Geometry -----------------------------------------------------------------------

int CPlainTextBox::LineHeightOf(uint16_t font) const {
  CFormWindowViewHelper* helper = Helper();
  const FONTMETRICS m = helper->FontMetrics(font);
  return m.height + (m.externalLeading > 0 ? m.externalLeading : 1);
}

int CPlainTextBox::FitHeightToText() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return 2;
  const RECT before = m_boxRect;

  // Contents: the pixel width by the lines of text.
  const uint16_t font = m_items.empty() ? 0 : m_items.front().font;
  int lines = Text().isEmpty() ? 0 : static_cast<int>(Lines().size());
  lines = std::max<int>(lines, m_minLines);
  if (m_maxLines > 0) lines = std::min<int>(lines, m_maxLines);
  int32_t contentsHeight = lines * LineHeightOf(font) + ((m_flags & BOXF_BORDER) ? 2 : 0);
  if (m_fixedHeight && m_pixelHeight > 0) contentsHeight = m_pixelHeight;
  RECT contents = MakeRect(0, 0, m_pixelWidth, contentsHeight);

  // Label: its text on one line in the label font ("A" for an empty one).
  RECT label{};
  if (m_flags & BOXF_SHOW_LABEL) {
    const QFont& labelFont = helper->GetFont(m_labelFont, false);
    const QString text = m_label.empty() ? QStringLiteral("A") : QString::fromStdString(m_label);
    int32_t width = helper->GetOutputDC().TextWidth(labelFont, text);
    const bool left = (m_labelFlags & LBL_POSITION_MASK) == LBL_LEFT;
    if (left && (m_labelFlags & (LBL_FIXED_WIDTH | LBL_WIDTH_LESS_GAP))) {
      int32_t fixed = m_labelWidth - ((m_labelFlags & LBL_WIDTH_LESS_GAP) ? kLabelGapUnits : 0);
      if (helper->UnitsToPixelsX(fixed) == 0) width = std::max<int32_t>(0, fixed);
    }
    label = MakeRect(0, 0, width, helper->FontMetrics(m_labelFont).height);
  }

  // Placing both (the label above or at the left).
  if (!label.IsEmpty()) {
    const uint16_t position = m_labelFlags & LBL_POSITION_MASK;
    if (position == LBL_LEFT) {
      int32_t gap = kLabelGapUnits;
      helper->UnitsToPixelsX(gap);
      const int32_t start = (m_labelFlags & LBL_FIXED_WIDTH) ? label.right : label.right + gap;
      contents = MakeRect(start, 0, contents.Width(), contents.Height());
    } else {
      const int32_t w = label.Width();
      int32_t x = 0;
      if (position == LBL_ABOVE_CENTRE) x = (contents.Width() - w) / 2;
      if (position == LBL_ABOVE_RIGHT) x = contents.Width() - w;
      label = MakeRect(std::max<int32_t>(0, x), 0, w, label.Height());
      if (!(m_state & BOXS_TABULAR_ROW)) contents = MakeRect(0, label.bottom, contents.Width(), contents.Height());
    }
    m_state |= 0x20;  // the box has a label area
  } else {
    m_state &= ~0x20u;
  }
  m_labelRect = label;
  m_contentsRect = contents;
  RECT box = contents;
  if (!label.IsEmpty()) {
    box.left = std::min(box.left, label.left);
    box.top = std::min(box.top, label.top);
    box.right = std::max(box.right, label.right);
    box.bottom = std::max(box.bottom, label.bottom);
  }
  m_boxRect = MakeRect(m_boxRect.left, m_boxRect.top, box.Width(), box.Height());
  m_currentLines = static_cast<uint32_t>(lines);
  return m_boxRect == before ? 4 : 3;
}

int CPlainTextBox::PositionByAnchor() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return -1;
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
      left += anchor->m_boxRect.left + anchor->m_boxRect.Width();
      top += anchor->m_boxRect.top;
      if (top < 0) top = 1;
      if (left < 0) left = 0;
      break;
    }
    default: {
      const CBox* anchor = frmLatestBottomBox(anchors);
      if (m_state & kHiddenStates) top = 0;
      if (anchor) top += anchor->m_boxRect.top + anchor->GetVisibleHeight();
      break;
    }
  }
  m_boxRect = MakeRect(left, top, width, height);
  return 0;
}

// --- Window ---------------------------------------------------------------------------

QWidget* CPlainTextBox::CreateWidget(QWidget* parent) {
  // The box lives on the form: inside the scrolled content of the view.
  CFormWindowViewHelper* helper = Helper();
  if (helper && helper->View() && helper->View()->GetContentWidget()) parent = helper->View()->GetContentWidget();
  return new PlainBoxWidget(this, parent);
}

int CPlainTextBox::CreateWindows() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return -1;
  // Without a view (output, measuring) the box has no window of its own.
  if (helper->View() && !GetWidget() && !Create(helper->View())) return -1;
  if (QWidget* widget = GetWidget()) widget->setVisible(!(m_state & kHiddenStates) && !IsDeleted());
  m_state &= ~BOXS_WINDOWS_GONE;
  FitHeightToText();
  return 0;
}

void CPlainTextBox::DestroyWindows() {
  if (GetWidget()) DestroyWindow();
  CDisplayBox::DestroyWindows();
}

int CPlainTextBox::MoveToViewCoords() {
  QWidget* widget = GetWidget();
  if (!widget || (m_state & kHiddenStates)) return 0;
  // The content widget scrolls by the view's own position; a scaled form
  // (scroll shift) is further along by the rest of the true position.
  int32_t dy = 0;
  if (const CFormWindowViewHelper* helper = Helper(); helper && helper->View() && helper->ScrollShift() > 0) {
    const int32_t scaled = helper->View()->GetScrollPosition().y();
    dy = helper->GetScrollPosition().y() - scaled;
  }
  widget->setGeometry(m_boxRect.left, m_boxRect.top - dy, m_boxRect.Width(), m_boxRect.Height());
  return 0;
}

void CPlainTextBox::SetHidden(bool hidden) {
  if (hidden)
    m_state |= BOXS_HIDDEN;
  else
    m_state &= ~BOXS_HIDDEN;
  if (QWidget* widget = GetWidget()) widget->setVisible(!(m_state & kHiddenStates) && !IsDeleted());
}

void CPlainTextBox::Refresh() {
  if (QWidget* widget = GetWidget()) widget->update();
}

void CPlainTextBox::Paint(QPainter& painter) {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return;
  if ((m_state & 0x20) && !m_label.empty()) {
    const QFont& font = helper->GetFont(m_labelFont, false);
    frmDrawText(painter, m_labelRect.left, m_labelRect.top, QString::fromStdString(m_label), font, m_labelColor);
  }
  const uint16_t fontNumber = m_items.empty() ? 0 : m_items.front().font;
  const QFont& font = helper->GetFont(fontNumber, false);
  const COLORREF color = m_items.empty() ? 0 : m_items.front().color;
  const int32_t y = m_contentsRect.top + ((m_flags & BOXF_BORDER) ? 1 : 0);
  frmDrawLines(painter, m_contentsRect.left + 1, y, LineHeightOf(fontNumber), m_contentsRect.bottom, Lines(), font,
               color);
  if (m_flags & BOXF_BORDER) frmDrawFrame(painter, m_contentsRect, 0);
}
