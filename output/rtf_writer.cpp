// The RTF report writer.
#include "output/rtf_writer.h"

#include <algorithm>
#include <cstdlib>

#include "app/app_context.h"
#include "app/application.h"
#include "app/form_defaults.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_units.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/colorref.h"

namespace {

// The words for single-line borders on all four sides of a table cell. They describe the cell
// whose \cellx comes next, so RowDefinition must add them before that \cellx, not after it.
constexpr const char* kCellBorders = "\\clbrdrb\\brdrs\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrr\\brdrs ";

// A label that is switched on but empty counts as no label, so no empty label paragraph or cell is
// made for it.
bool ShowsLabel(const CBox& box) { return (box.m_flags & BOXF_SHOW_LABEL) && !box.m_label.empty(); }
bool LabelLeft(const CBox& box) { return ShowsLabel(box) && (box.m_labelFlags & LBL_LEFT); }
bool Framed(const CBox& box) { return (box.m_flags & BOXF_BORDER) != 0; }

// Whether the box has something to write: content, a value, or a fill.
bool HasOutput(const CBox& box) {
  const CBoxContents* contents = box.Contents();
  return (contents && contents->HasText()) || box.GetValueLength() > 0 || (box.m_state & BOXS_FILLED);
}

// The alignment words of a label.
std::string LabelAlignment(const CBox& box, bool tabular) {
  const uint16_t f = box.m_labelFlags;
  // In a tabular heading each label has a cell to itself, so its place left of the box has no
  // meaning there. The width flags align only a label that does stand left.
  const bool left = (f & LBL_LEFT) != 0 && !tabular;
  std::string words;
  if ((f & LBL_ABOVE_LEFT) || (left && (f & LBL_FIXED_WIDTH))) words += "\\ql";
  if ((f & LBL_ABOVE_RIGHT) || (left && (f & LBL_WIDTH_LESS_GAP)))
    words += "\\qr";
  else if (f & LBL_ABOVE_CENTRE)
    words += "\\qc";
  // Empty when no flag matches; the paragraph then keeps the left alignment that \pard resets to.
  return words;
}

std::string RtfText(const std::string& utf8) {
  std::string rtf;
  frmAppendRtfText(rtf, utf8);
  return rtf;
}

}  // namespace

// A resolution of zero or less becomes 96, because WriteFontChange divides by it. The two members
// set in the body belong to the sink base class and are read from the helper once, whereas TwipsX
// and TwipsY ask the helper on each call.
CRtfReportWriter::CRtfReportWriter(CPersistentViewHelper& helper, int screenPpiY, Out out)
    : m_helper(helper), m_screenPpiY(screenPpiY > 0 ? screenPpiY : 96), m_out(std::move(out)) {
  hitStyle = helper.GetHighlightMode();
  devicePpiX = helper.PixelsPerInchX();
}

const char* CRtfReportWriter::FamilyWord(uint8_t pitchAndFamily) {
  // Only the upper four bits count: 0x22 gives 0x20, so "swiss ". The trailing space of each word
  // ends the RTF control word; without it the face name that WriteHead adds next would run into
  // it.
  switch (pitchAndFamily & 0xF0) {
    case 0x10: return "roman ";
    case 0x20: return "swiss ";
    case 0x30: return "modern ";
    case 0x40: return "script ";
    case 0x50: return "decor ";
    default: return "nil ";
  }
}

int32_t CRtfReportWriter::TwipsX(int32_t pixels) const {
  // A twip is 1/1440 inch: 48 pixels at 96 per inch give 720. The lower bound of 1 keeps a helper
  // that reports no resolution from causing a division by zero.
  return frmMulDiv(pixels, 1440, std::max(1, m_helper.PixelsPerInchX()));
}

int32_t CRtfReportWriter::TwipsY(int32_t pixels) const {
  return frmMulDiv(pixels, 1440, std::max(1, m_helper.PixelsPerInchY()));
}

// The boxes come in list order, and the heading row, the row definition and the record cells of a
// tabular form all rely on that same order. The pointers are borrowed from the list, which keeps
// ownership. Hidden boxes are included; WriteFlowingRecord drops them itself.
std::vector<CBox*> CRtfReportWriter::RecordBoxes() const {
  std::vector<CBox*> boxes;
  if (CBoxList* list = m_helper.GetBoxList(BOXLIST_RECORD))
    for (const auto& box : list->Boxes())
      if (!box->IsDeleted()) boxes.push_back(box.get());
  return boxes;
}

uint16_t CRtfReportWriter::LabelFontUse(const CBox& box) const {
  // The exact pair of font and colour is tried first, then the font in whatever colour comes
  // first. The index returned is the font use number WriteFontChange expects.
  const auto& uses = m_helper.Context().fontUses.Entries();
  for (size_t i = 0; i < uses.size(); ++i)
    if (uses[i].fontNumber == box.m_labelFont && uses[i].textColor == box.m_labelColor) return static_cast<uint16_t>(i);
  for (size_t i = 0; i < uses.size(); ++i)
    if (uses[i].fontNumber == box.m_labelFont) return static_cast<uint16_t>(i);
  return kNoFontUse;
}

PAGESETUP CRtfReportWriter::Page() const {
  // A copy, so the values filled in below never reach the form's own settings.
  PAGESETUP page = m_helper.Context().pageSetup;
  // One missing dimension is enough to replace both width and height.
  if (page.pageWidth != 0 && page.pageHeight != 0) return page;
  // The page fields are 16 bits wide: -5 becomes 0 and 70000 becomes 65535 instead of wrapping
  // round.
  const auto fit = [](int32_t value) { return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, UINT16_MAX)); };
  // frmConvertUnits changes the value in place and returns 0 on success; a failed conversion gives
  // 0, not the unconverted number.
  const auto convert = [&](int32_t value, uint8_t from, uint8_t to) {
    return frmConvertUnits(value, from, to) == 0 ? fit(value) : uint16_t{0};
  };
  // The defaults as the program starts them (a U.S. letter or an A4 page)
  // where the settings hold none.
  FORMDEFAULTS builtIn;
  const FORMDEFAULTS* defaults = frmFormDefaults();
  if ((!defaults || defaults->PageWidth <= 0 || defaults->PageLength <= 0) && g_engineCtx) {
    fwInitPageSetup(*g_engineCtx, builtIn, nullptr);
    defaults = &builtIn;
  }
  const CFvarTNGApp* app = fwGetApp();
  const PrinterPage* sheet = app ? &app->GetPrinterPage() : nullptr;
  if (sheet && sheet->width > 0 && sheet->height > 0 && sheet->pixelsPerInchX > 0 && sheet->pixelsPerInchY > 0) {
    // Pixels become hundredths of an inch before the unit conversion: 5100 pixels at 600 per inch
    // give 850. Multiplying before dividing keeps the fraction of an inch in this integer
    // arithmetic.
    page.pageWidth = convert(sheet->width * 100 / sheet->pixelsPerInchX, UNIT_INCH_100, m_helper.m_horizontalUnits);
    page.pageHeight = convert(sheet->height * 100 / sheet->pixelsPerInchY, UNIT_INCH_100, m_helper.m_verticalUnits);
  } else if (defaults) {
    page.pageWidth = convert(defaults->PageWidth, defaults->XUnits, m_helper.m_horizontalUnits);
    page.pageHeight = convert(defaults->PageLength, defaults->YUnits, m_helper.m_verticalUnits);
  }
  // A single margin that is not zero means the form has set its own, and then none of the four is
  // replaced.
  const bool margins = page.topMargin || page.leftMargin || page.bottomMargin || page.rightMargin;
  if (!margins && defaults && m_helper.m_layoutKind != LAYOUT_LABELS) {
    page.leftMargin = convert(defaults->PageLeftMargin, defaults->XUnits, m_helper.m_horizontalUnits);
    page.rightMargin = convert(defaults->PageRightMargin, defaults->XUnits, m_helper.m_horizontalUnits);
    page.topMargin = convert(defaults->PageTopMargin, defaults->YUnits, m_helper.m_verticalUnits);
    page.bottomMargin = convert(defaults->PageBottomMargin, defaults->YUnits, m_helper.m_verticalUnits);
  }
  return page;
}

int32_t CRtfReportWriter::TextWidth() const {
  const PAGESETUP page = Page();
  // Signed and wider than the page fields, so margins larger than the page give a negative width;
  // WriteFlowingBox limits the indents it derives from this to zero.
  int32_t width = page.pageWidth;
  width -= page.leftMargin;
  if (m_helper.m_layoutKind != LAYOUT_LABELS) width -= page.rightMargin;
  m_helper.UnitsToPixelsX(width);
  return width;
}

void CRtfReportWriter::WriteFontChange(uint16_t fontUse) {
  const FONTUSE* use = m_helper.GetFontUse(fontUse);
  const FORMFONT* font = use ? m_helper.GetFontEntry(use->fontNumber) : nullptr;
  if (!font) return;
  const LOGFONT& lf = font->description;
  // The attributes are compared as well as the number, so a font use whose font has since changed
  // gets new words instead of the old ones.
  for (const FontWords& kept : m_fontWords)
    if (kept.fontUse == fontUse && kept.font.lfHeight == lf.lfHeight && kept.font.lfItalic == lf.lfItalic &&
        kept.font.lfUnderline == lf.lfUnderline && kept.font.lfStrikeOut == lf.lfStrikeOut &&
        kept.font.lfWeight == lf.lfWeight) {
      m_out(kept.words);
      return;
    }
  // \plain clears the earlier character formatting, so only what is switched on needs writing. The
  // font number is the index plus one, as WriteHead numbers the font table.
  std::string words = "\\plain\\f" + std::to_string(fontUse + 1);
  // \fs counts half points, and a character height is negative in a LOGFONT: -16 at 96 per inch is
  // -12 points, which gives \fs24.
  words += "\\fs" + std::to_string(-2 * frmMulDiv(lf.lfHeight, 72, m_screenPpiY));
  if (lf.lfItalic) words += "\\i";
  if (lf.lfUnderline) words += "\\ul";
  if (lf.lfStrikeOut) words += "\\strike";
  words += lf.lfWeight > 500 ? "\\b" : "\\b0";
  // The colour index has no plus one: WriteHead writes one colour for each font use, starting from
  // 0.
  words += "\\cf" + std::to_string(fontUse) + " ";
  // After 16 entries nothing more is kept; further fonts still come out right, but their words are
  // built each time.
  if (m_fontWords.size() < 16) m_fontWords.push_back({fontUse, lf, words});
  m_out(words);
}

void CRtfReportWriter::WriteHead() {
  // The brace opened here stays open across all records until WriteEnd closes it.
  std::string head = "{\\rtf1\\ansi\\defflang1033\r\n{\\fonttbl ";
  const auto& uses = m_helper.Context().fontUses.Entries();
  for (size_t i = 0; i < uses.size(); ++i) {
    const FORMFONT* font = m_helper.GetFontEntry(uses[i].fontNumber);
    // A font use without a font leaves a gap in the numbering, so the later ones keep their index
    // plus one.
    if (!font) continue;
    head += "\r\n{\\f" + std::to_string(i + 1) + "\\f" + FamilyWord(font->description.lfPitchAndFamily) +
            RtfText(font->description.lfFaceName) + ";} ";
  }
  head += "}\r\n{\\colortbl";
  // No entry is skipped or merged here, even for equal colours or a missing font, since \cf uses
  // the font use's index directly.
  for (const FONTUSE& use : uses) {
    const COLORREF c = use.textColor;
    head += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue" +
            std::to_string(GetBValue(c)) + ";";
  }
  head += "}";

  const PAGESETUP page = Page();
  const bool labels = m_helper.m_layoutKind == LAYOUT_LABELS;
  // The units are taken by value because the helper converts them in place; the page itself stays
  // in form units.
  const auto x = [&](int32_t units) {
    m_helper.UnitsToPixelsX(units);
    return std::to_string(TwipsX(units));
  };
  const auto y = [&](int32_t units) {
    m_helper.UnitsToPixelsY(units, nullptr);
    return std::to_string(TwipsY(units));
  };
  head += "\r\n\\paperw" + x(page.pageWidth) + "\\paperh" + y(page.pageHeight) + "\\margl" + x(page.leftMargin) +
          "\\margr" + (labels ? std::string("0") : x(page.rightMargin)) + "\\margt" + y(page.topMargin) + "\\margb" +
          (labels ? std::string("0") : y(page.bottomMargin));
  if (page.flags & PAGE_LANDSCAPE) head += "\\landscape";
  if (!labels && page.firstPage > 1) head += "\\pgnstart" + std::to_string(page.firstPage);
  m_out(head);

  m_recordRow.clear();
  if (m_helper.m_layoutKind == LAYOUT_TABULAR) {
    const std::vector<CBox*> boxes = RecordBoxes();
    if (m_helper.HeadingHeight() > 0 && !boxes.empty()) {
      m_out(RowDefinition(boxes, false, false));
      for (CBox* box : boxes) {
        m_out("\\pard\\intbl");
        if (ShowsLabel(*box)) {
          m_out(LabelAlignment(*box, true));
          if (const uint16_t use = LabelFontUse(*box); use != kNoFontUse) WriteFontChange(use);
          m_out(RtfText(box->m_label));
        }
        // Written for a box without a label too: the row needs as many cells as its definition has
        // \cellx words.
        m_out("\\cell ");
      }
      m_out("\\row ");
    }
    // Built once and repeated for each record, so WriteHead must run before WriteRecord, and the
    // record's boxes must stay the same in between. Unlike the heading, record cells show the
    // frames of their boxes.
    m_recordRow = RowDefinition(boxes, true, false);
  }
}

std::string CRtfReportWriter::RowDefinition(const std::vector<CBox*>& boxes, bool borders, bool labelCells) const {
  if (boxes.empty()) return {};
  std::string row = "\r\n\\trowd\\trleft" + std::to_string(TwipsX(boxes.front()->m_boxRect.left));
  for (CBox* box : boxes) {
    if (labelCells && LabelLeft(*box))
      row += "\\cellx" + std::to_string(TwipsX(box->m_boxRect.left + box->m_labelRect.right));
    // Added after the label cell is closed, so the frame goes round the box's cell alone.
    if (borders && Framed(*box)) row += kCellBorders;
    row += "\\cellx" + std::to_string(TwipsX(box->m_boxRect.right));
  }
  return row;
}

void CRtfReportWriter::WriteRecord() {
  if (m_helper.m_layoutKind == LAYOUT_TABULAR)
    WriteTabularRecord();
  else
    WriteFlowingRecord();
}

void CRtfReportWriter::WriteTabularRecord() {
  m_out(m_recordRow);
  for (CBox* box : RecordBoxes()) {
    m_out("\\pard\\intbl ");
    box->WriteRtf(*this);
    m_out("\\cell ");
  }
  m_out("\\row");
}

void CRtfReportWriter::WriteFlowingRecord() {
  // The boxes not yet written; each written box leaves it, marked written
  // for this output (its output state).
  std::vector<CBox*> pending;
  // Boxes with nothing to write are left out before rows are formed, so they take neither a cell
  // nor vertical space.
  for (CBox* box : RecordBoxes())
    if (!box->IsHidden() && HasOutput(*box)) pending.push_back(box);
  int32_t bottom = 0;  // of what was written so far
  bool first = true;
  while (!pending.empty()) {
    // The next box in reading order: the smallest top, then the smallest left.
    CBox* next = nullptr;
    for (CBox* box : pending) {
      if (!next || box->m_boxRect.top < next->m_boxRect.top ||
          (box->m_boxRect.top == next->m_boxRect.top && box->m_boxRect.left < next->m_boxRect.left))
        next = box;
    }
    // The gap above the row becomes an empty paragraph of exact height, which is what a negative
    // \sl means: a top of 120 after a bottom of 96 is 24 pixels, so \sl-360 at 96 per inch. The
    // first row gets none.
    if (next->m_boxRect.top > bottom && !first)
      m_out("\\pard{\\sl-" + std::to_string(std::max(0, TwipsY(next->m_boxRect.top - bottom))) + "\\par}");
    // The boxes beside it: overlapping it from top to bottom and to its
    // right, each the nearest one after the last taken.
    std::vector<CBox*> row{next};
    for (CBox* last = next;;) {
      CBox* beside = nullptr;
      for (CBox* box : pending) {
        if (std::find(row.begin(), row.end(), box) != row.end()) continue;
        // Overlap is measured against the row's first box, not the last one taken, and edges that
        // only touch do not count: a box starting exactly at the first one's bottom goes to a
        // later row.
        const bool overlaps = box->m_boxRect.top < next->m_boxRect.bottom && box->m_boxRect.bottom > next->m_boxRect.top;
        // A box that starts before the last one's right edge would need a cell reaching back over
        // it, so it waits for a later row. Starting exactly on that edge is allowed.
        if (!overlaps || box->m_boxRect.left < last->m_boxRect.right) continue;
        if (!beside || box->m_boxRect.left < beside->m_boxRect.left) beside = box;
      }
      if (!beside) break;
      row.push_back(beside);
      last = beside;
    }
    const bool inRow = row.size() > 1;
    if (inRow) m_out(RowDefinition(row, true, true));
    for (size_t i = 0; i < row.size(); ++i) {
      WriteFlowingBox(*row[i], inRow, i + 1 < row.size());
      row[i]->SetOutputState(OUTPUT_DONE);
      // The box chosen first is in its own row, so each pass removes at least one box and the
      // outer loop ends.
      std::erase(pending, row[i]);
      // The lowest edge so far, not that of the last box: a short box beside a tall one must not
      // make the next gap too large.
      bottom = std::max(bottom, row[i]->m_boxRect.bottom);
    }
    first = false;
  }
}

void CRtfReportWriter::WriteFlowingBox(CBox& box, bool inRow, bool moreInRow) {
  const int32_t textWidth = TextWidth();
  RECT contents{};
  // Without a usable output rectangle, the contents rectangle serves. It is relative to the box,
  // hence the shift by the box's left edge; only the horizontal edges are used below.
  if (!box.GetContentsOutputRect(contents) || contents.Width() <= 0) {
    contents = box.m_contentsRect;
    contents.left += box.m_boxRect.left;
    contents.right += box.m_boxRect.left;
  }
  if (ShowsLabel(box)) {
    // Outside a table, \keepn holds the label on the same page as the paragraph that follows it.
    m_out(inRow ? "\\pard\\intbl" : "\\pard\\keepn");
    m_out(LabelAlignment(box, false));
    if (!inRow) {
      const int32_t right = (box.m_labelFlags & LBL_LEFT) ? textWidth - contents.right : textWidth - box.m_boxRect.right;
      m_out("\\li" + std::to_string(TwipsX(box.m_boxRect.left)) + "\\ri" + std::to_string(TwipsX(std::max(0, right))));
    }
    if (const uint16_t use = LabelFontUse(box); use != kNoFontUse) WriteFontChange(use);
    if (HasOutput(box)) m_out(RtfText(box.m_label));
    // This must agree with RowDefinition, which gives a left label a cell of its own. Another
    // label in a row ends with \par instead, and so shares the cell with its box's text.
    if (inRow && LabelLeft(box))
      m_out(std::string((box.m_labelFlags & LBL_WIDTH_LESS_GAP) ? "\\~" : "") + "\\cell ");
    else
      m_out("\\par ");
  }
  // The hanging indent of a box whose first line stands out to the left.
  const int16_t indent = static_cast<int16_t>(box.m_indent);
  int32_t hanging = 0;
  if (indent < 0) {
    hanging = -indent;
    m_helper.UnitsToPixelsX(hanging);
  }
  std::string words = "\\pard";
  if (inRow) {
    words += "\\intbl";
    if (hanging > 0) words += "\\li" + std::to_string(TwipsX(hanging));
  } else {
    words += "\\li" + std::to_string(TwipsX(contents.left + hanging)) + "\\ri" +
             std::to_string(TwipsX(std::max(0, textWidth - contents.right)));
    // Only for a paragraph outside a table; in a row the frame comes from the cell borders in
    // RowDefinition.
    if (Framed(box) && HasOutput(box)) words += "\\box\\brdrs";
  }
  m_out(words);
  box.WriteRtf(*this);
  // The last box closes its cell and then the row; \row any earlier would leave the cells after it
  // outside the row.
  if (inRow)
    m_out(moreInRow ? "\\cell " : "\\cell \\row ");
  else
    m_out("\\par ");
}

void CRtfReportWriter::WriteSpacer(int32_t pixels) {
  // A height of zero or less writes nothing at all, not even an empty paragraph.
  if (pixels > 0) m_out("\\pard{\\sl-" + std::to_string(TwipsY(pixels)) + "\\par}");
}

// Closes the group WriteHead opened, so it must be the last call.
void CRtfReportWriter::WriteEnd() { m_out("}"); }
