// HTML output (output/box_html.h): the writers of display boxes and
// picture boxes into a page (table cells, flowing and positioned blocks,
// labels, values with their formatting sequences and web treatments), and
// the choice of a box's writer by its kind.
#include <algorithm>
#include <charconv>

#include "app/form_defaults.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "platform/richtext/rtf_html.h"
#include "engine/util.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/boxes/picture_box.h"
#include "forms/boxes/query_box.h"
#include "forms/boxes/search_menu_box.h"
#include "forms/form_fonts.h"
#include "forms/form_view_helper.h"
#include "output/box_html.h"
#include "output/box_html_parts.h"
#include "output/html_page.h"
#include "forms/html_text.h"

namespace {

// The web treatments a treatment sequence carries, by letter.
bool IsImageTreatment(char letter) { return letter >= 'I' && letter <= 'N'; }

// A text written with line breaks on: CR LF gives one break.
std::string HtmlLines(std::string_view text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const char32_t c = uNextChar(text, pos);
    if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    // rptHtmlCharEntity writes the character itself when it returns true. Otherwise the original
    // bytes from `start` to `pos` are copied, so a multi-byte character goes through unchanged
    // instead of being encoded again.
    if (!rptHtmlCharEntity(c, out, true)) out.append(text.substr(start, pos - start));
  }
  return out;
}

// The text of a treated item: what follows its sequence up to the end of
// the treatment, sequences left out; npos when the end is missing.
size_t TreatedItemEnd(std::string_view value, size_t from) {
  for (size_t i = from; i < value.size(); ++i) {
    if (value[i] != kSequenceStart) continue;
    FRMSEQUENCE seq;
    if (frmParseSequenceAtByte(value, i, seq) == 0 && seq[1] == SEQ_END_TREATMENT) return i;
    // frmSkipSequence gives the position after the sequence and the loop adds one, hence the minus
    // one. A sequence at 10 that ends before 22 sets i to 21, and the search goes on at 22 without
    // looking inside the sequence.
    i = frmSkipSequence(value, i) - 1;
  }
  return std::string_view::npos;
}

// The link text and the address of an item with an alternate text: the
// text before the first 0x1F is shown, the rest is the address.
void SplitAlternate(const std::string& item, std::string& shown, std::string& address) {
  // "Home", 0x1F, "page.htm" gives shown "Home" and address "page.htm". Without the separator the
  // whole item is the address, and the empty `shown` tells the caller that there is no link text.
  const size_t unit = item.find('\x1F');
  if (unit == std::string::npos) {
    shown.clear();
    address = item;
    return;
  }
  shown = item.substr(0, unit);
  address = item.substr(unit + 1);
}

// A character written as it stands: ASCII that is neither a control
// character (sequences, line and entry ends) nor one HTML escapes.
bool IsPlainAscii(char c) {
  // Bytes of multi-byte characters fail this test whether char is signed (negative) or unsigned
  // (above 0x7F), so they are left to the decoding path of WriteHtmlDisplay.
  return c >= 0x20 && c < 0x7F && c != '"' && c != '&' && c != '<' && c != '>';
}

// Positions of the contents control: characters, those beyond the Basic
// Multilingual Plane two.
int32_t ControlWidth(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace

// --- Rules the boxes' writers share ------------------------------------------------

bool htmlIsPositioned(const CBox& box, const CFormWindowViewHelper& helper) {
  // In a tabular layout the table places the box, so its positioned flag is ignored here.
  // htmlIsCss does not look at the layout: such a box still gets a division and font classes, but
  // no left and top.
  return (box.m_viewFlags & BOXV_POSITIONED) && helper.m_layoutKind != LAYOUT_TABULAR;
}

bool htmlIsCss(const CBox& box) { return (box.m_viewFlags & (BOXV_POSITIONED | BOXV_HTML_CLASSES)) != 0; }

bool htmlShowsOperators(const CFormWindowViewHelper& helper) {
  return helper.Context().htmlOptions.UseRecordSeparator() != 0;
}

bool htmlShowsQueryButtons(const CFormWindowViewHelper& helper) { return (helper.m_formOptions & FORMO_EDIT) != 0; }

bool htmlQueryScreenShift(const CFormWindowViewHelper& helper) {
  return helper.WindowKind() == KIND_QUERY_DESIGNER && htmlShowsOperators(helper) && !htmlShowsQueryButtons(helper);
}

std::string htmlPx(int32_t value) { return std::to_string(value) + "px"; }

void htmlAppendNumber(std::string& out, int32_t value, bool px) {
  // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room and
  // its error code needs no check.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
  if (px) out += "px";
}

// The box's own colour wins over the form defaults. When neither sets one, `color` is left
// untouched, and htmlInputBackground relies on that to keep the window colour it starts with.
bool htmlBoxBackground(const CBox& box, COLORREF& color) {
  if (box.m_flags & BOXF_OWN_BACKGROUND) {
    color = box.m_backgroundColor;
    return true;
  }
  const FORMDEFAULTS* defaults = frmFormDefaults();
  if (!defaults || !(defaults->BoxFlags & BOXF_OWN_BACKGROUND)) return false;
  color = defaults->BoxBkgColor;
  return true;
}

COLORREF htmlInputBackground(const CBox& box) {
  COLORREF color = kWindowColor;
  htmlBoxBackground(box, color);
  return color;
}

std::string htmlScriptArgument(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // The script escapes go in before the HTML escapes because a browser undoes them in the
    // opposite order: it decodes the attribute first and then runs the script. The text it's
    // reaches rptHtmlEscape as it\'s and can then stand inside a quoted script string.
    if (c == '\\' || c == '\'' || c == '"') out += '\\';
    out += c;
  }
  return rptHtmlEscape(out);
}

// --- Rectangles and classes ------------------------------------------------------

// --- the writer of a box's kind ---

int boxhtml::WriteHtmlTableCell(CBox& box, tagTFILE* file, bool even, uint16_t& counter) {
  // A picture box is a display box too, so its cell is also written here. The cell writer comes
  // back through boxhtml::WriteHtmlRichText to reach the picture's own value writer.
  if (auto* display = dynamic_cast<CDisplayBox*>(&box)) return CDisplayBoxHtml(*display).WriteHtmlTableCell(file, even, counter);
  return 0;
}

// The writers' methods are not virtual, so the kind is chosen by these casts and their order
// matters. A picture box also passes the display box cast; with the tests swapped it would be
// written as text.
int boxhtml::WriteHtmlBreaks(CBox& box, tagTFILE* file, uint16_t& counter, int kind, int32_t top, int32_t* bottom) {
  if (auto* picture = dynamic_cast<CPictureBox*>(&box))
    return CPictureBoxHtml(*picture).WriteHtmlBreaks(file, counter, kind, top, bottom);
  if (auto* display = dynamic_cast<CDisplayBox*>(&box))
    return CDisplayBoxHtml(*display).WriteHtmlBreaks(file, counter, kind, top, bottom);
  return 0;
}

int boxhtml::WriteHtmlRichText(CBox& box, tagTFILE* file, uint16_t& counter, int32_t top) {
  if (auto* picture = dynamic_cast<CPictureBox*>(&box)) return CPictureBoxHtml(*picture).WriteHtmlRichText(file, counter, top);
  if (auto* display = dynamic_cast<CDisplayBox*>(&box)) return CDisplayBoxHtml(*display).WriteHtmlRichText(file, counter, top);
  return 0;
}

// There is no picture case because the label of a picture box is written in the same way as that
// of any other display box.
int boxhtml::WriteHtmlPositioned(CBox& box, tagTFILE* file, uint16_t* counter, int32_t top, bool breakAfter) {
  if (auto* display = dynamic_cast<CDisplayBox*>(&box))
    return CDisplayBoxHtml(*display).WriteHtmlPositioned(file, counter, top, breakAfter);
  return 0;
}

int boxhtml::WriteHtmlLinks(CBox& box, tagTFILE* file) {
  // A menu box's description is no fixed text of the page.
  if (dynamic_cast<CSearchMenuBox*>(&box)) return 0;
  if (auto* picture = dynamic_cast<CPictureBox*>(&box)) return CPictureBoxHtml(*picture).WriteHtmlLinks(file);
  if (auto* display = dynamic_cast<CDisplayBox*>(&box)) return CDisplayBoxHtml(*display).WriteHtmlLinks(file);
  return 0;
}

int boxhtml::WriteHtmlEditInput(CBox& box, tagTFILE* file, uint16_t& counter) {
  if (auto* query = dynamic_cast<CQueryBox*>(&box)) return CQueryBoxHtml(*query).WriteHtmlEditInput(file, counter);
  // A menu box writes its links itself (forms/boxes/search_menu_box.h).
  if (auto* menu = dynamic_cast<CSearchMenuBox*>(&box)) return menu->WriteHtmlEditInput(file, counter);
  // This stops picture boxes before the display box test, which they would pass, and so keeps them
  // from getting a text input.
  if (dynamic_cast<CPictureBox*>(&box)) return 0;
  if (auto* display = dynamic_cast<CDisplayBox*>(&box)) return CDisplayBoxHtml(*display).WriteHtmlEditInput(file, counter);
  return 0;
}

int boxhtml::WriteHtmlPasswordInput(CBox& box, tagTFILE* file, uint16_t& counter) {
  if (auto* display = dynamic_cast<CDisplayBox*>(&box)) return CDisplayBoxHtml(*display).WriteHtmlPasswordInput(file, counter);
  return 0;
}

// Both classes hold a reference named m_box to the same box. The base's is private and typed as a
// display box, while this one gives the picture methods access to the picture's own members.
CPictureBoxHtml::CPictureBoxHtml(CPictureBox& box) : CDisplayBoxHtml(box), m_box(box) {}

// --- display boxes ---

RECT CDisplayBoxHtml::HtmlContentsRect() const {
  // The contents rectangle is stored relative to the box, so the box's corner is added: a box at
  // left 100 with contents at left 5 gives 105. The label rectangle below is treated alike.
  RECT rect = m_box.m_contentsRect;
  rect.Offset(m_box.m_boxRect.left, m_box.m_boxRect.top);
  return rect;
}

RECT CDisplayBoxHtml::HtmlLabelRect() const {
  RECT rect = m_box.m_labelRect;
  rect.Offset(m_box.m_boxRect.left, m_box.m_boxRect.top);
  return rect;
}

RECT CDisplayBoxHtml::HtmlValueRect() const {
  RECT rect = HtmlContentsRect();
  const CFormWindowViewHelper* helper = m_box.Helper();
  if (helper && htmlQueryScreenShift(*helper)) {
    // The edges move by different amounts: a rectangle from 100 to 300 becomes 157 to 346, so its
    // width falls from 200 to 189.
    rect.left += 57;
    rect.right += 46;
  }
  return rect;
}

std::string CDisplayBoxHtml::HtmlContentClass() const {
  const CFormWindowViewHelper* helper = m_box.Helper();
  uint16_t use = m_box.m_fontUse;
  // Font uses are looked up against the window colour as background. Index 3 becomes class FC4, as
  // classes count from 1; the missing index is tested before the addition and gives FC1. A box
  // without items uses its own font use.
  if (helper && !m_box.m_items.empty()) use = helper->FindFontUse(m_box.m_items.front().font, m_box.m_items.front().color, kWindowColor);
  return "FC" + std::to_string(use == kNoFontUseIndex ? 1 : use + 1);
}

std::string CDisplayBoxHtml::HtmlLabelClass() const {
  const CFormWindowViewHelper* helper = m_box.Helper();
  const uint16_t use = helper ? helper->FindFontUse(m_box.m_labelFont, m_box.m_labelColor, kWindowColor) : kNoFontUseIndex;
  // The fallback FC2 stands for index 1, the same index the flowing branch of WriteHtmlPositioned
  // falls back to, so a label looks alike in both.
  return "FC" + std::to_string(use == kNoFontUseIndex ? 2 : use + 1);
}

// --- Cells and blocks -------------------------------------------------------------

int CDisplayBoxHtml::WriteHtmlTableCell(tagTFILE* file, bool even, uint16_t& counter) {
  std::string start = even ? "\r\n<td class=\"even\"" : "\r\n<td class=\"odd\"";
  if (m_box.m_flags & BOXF_CENTRED) start += " align=\"center\"";
  else if (m_box.m_flags & BOXF_RIGHT) start += " align=\"right\"";
  rptWriteString(file, start + ">");
  boxhtml::WriteHtmlRichText(m_box, file, counter, 0);
  // A hidden box writes no value but keeps its cell, since leaving the cell out would move the
  // later columns of the row to the left.
  if (m_box.IsHidden() || m_box.GetValueLength() == 0) rptWriteString(file, " &nbsp; ");
  rptWriteString(file, "</td>");
  m_box.SetOutputState(OUTPUT_DONE);
  return 1;
}

int CDisplayBoxHtml::WriteHtmlBreaks(tagTFILE* file, uint16_t& counter, int kind, int32_t top, int32_t* bottom) {
  // A hidden box returns before its output state or `bottom` is touched, so the caller must not
  // read `bottom` after a 0.
  if (m_box.IsHidden()) return 0;
  const bool labelled = (m_box.m_flags & BOXF_SHOW_LABEL) && !m_box.m_label.empty();
  // The divisions of a CSS box are blocks of their own, so neither a break before the box nor one
  // after its label is needed.
  if (htmlIsCss(m_box)) {
    if (labelled) boxhtml::WriteHtmlPositioned(m_box, file, &counter, top, false);
    boxhtml::WriteHtmlRichText(m_box, file, counter, top);
    m_box.SetOutputState(OUTPUT_DONE);
    if (bottom) *bottom = m_box.m_boxRect.bottom;
    return 1;
  }
  // Raw HTML, asked for by the box or by its first item, gets only a line end in the source before
  // it and no break or paragraph tag, just like the first box of the job.
  const bool raw = (m_box.m_webFlags & BOXW_ALL_RAW_HTML) || (!m_box.m_items.empty() && (m_box.m_items.front().webFlags & TREAT_RAW_HTML));
  if (kind == 1 || raw) rptWriteString(file, "\r\n");
  else rptWriteString(file, kind == 3 ? "\r\n<p />" : "\r\n<br />");
  if (labelled) boxhtml::WriteHtmlPositioned(m_box, file, &counter, top, true);
  boxhtml::WriteHtmlRichText(m_box, file, counter, top);
  m_box.SetOutputState(OUTPUT_DONE);
  if (bottom) *bottom = m_box.m_boxRect.bottom;
  return 1;
}

int CDisplayBoxHtml::WriteHtmlRichText(tagTFILE* file, uint16_t& counter, int32_t top) {
  // Nothing is written, not even an empty division, for a hidden box or one without contents. A
  // box whose value is null goes on with an empty text.
  CBoxContents* contents = m_box.Contents();
  if (m_box.IsHidden() || !contents) return 0;
  // The text ends where the box's laid-out lines end: a box held to fewer
  // lines than its text has shows only those.
  int32_t limit = -1;
  if (m_box.m_maxLines > 0 && m_box.m_currentLines > 0 && static_cast<int>(m_box.m_currentLines) < m_box.GetLineCount())
    limit = m_box.LineIndex(static_cast<int>(m_box.m_currentLines));
  // The state starts clean for each value, so no tag or link state carries over from the box
  // before.
  uint8_t state = 0;
  // This test must stay the same as that of `rich` in WriteHtmlDisplay. The converter has already
  // applied the limit and made HTML, so the text must pass through there unescaped and without a
  // second limit.
  if (m_box.HasForcedValue() && !(m_box.m_viewFlags & BOXV_RICH_AS_TEXT)) {
    const std::string html = richtext::RTFToHTML(contents->GetRtfText().toStdString(), 1, limit);
    return WriteHtmlDisplay(file, html, state, counter, top);
  }
  const std::string* value = m_box.GetValueData();
  return WriteHtmlDisplay(file, value ? std::string_view(*value) : std::string_view(), state, counter, top, limit);
}

// Writes the division of a CSS box and then walks the text once. Each round takes a formatting
// sequence, a run of plain ASCII, or one decoded character. Characters gather in `out`, while tags
// and links go straight to the file. `state` remembers the open tags and whether the current
// treated item has been written. `position` counts as the contents control does, so that it can be
// compared with `limit`. Returns 0 when the box has no items or no helper.
int CDisplayBoxHtml::WriteHtmlDisplay(tagTFILE* file, std::string_view text, uint8_t& state, uint16_t& counter,
                                  int32_t top, int32_t limit) {
  CFormWindowViewHelper* helper = m_box.Helper();
  if (m_box.m_items.empty() || !helper) return 0;
  const bool rich = m_box.HasForcedValue() && !(m_box.m_viewFlags & BOXV_RICH_AS_TEXT);
  const bool css = htmlIsCss(m_box);

  // The division around the value.
  bool division = false;
  if (css) {
    // Built in place: every value of a positioned page has one.
    const RECT rect = HtmlValueRect();
    std::string start;
    start.reserve(160);
    start += "\r\n<div style=\"";
    COLORREF background = 0;
    // Rich text gets no background from the box here; only plain values do.
    if (!rich && htmlBoxBackground(m_box, background)) {
      start += "background-color:";
      start += rptRgbColor(background);
      start += "; ";
    }
    if (htmlIsPositioned(m_box, *helper)) {
      start += "position:absolute; left:";
      htmlAppendNumber(start, rect.left, true);
      start += "; top:";
      // The rectangle is relative to the view, so the page's offset and the caller's `top` are
      // both added to place the box on the page.
      htmlAppendNumber(start, rect.top + helper->GetPageTopOffset() + top, true);
      start += "; ";
    }
    start += "width:";
    htmlAppendNumber(start, rect.Width(), true);
    start += "; height:";
    htmlAppendNumber(start, rect.Height());
    if (m_box.m_flags & BOXF_CENTRED) start += "; text-align: center";
    else if (m_box.m_flags & BOXF_RIGHT) start += "; text-align: right";
    if (m_box.m_flags & BOXF_BORDER) start += "; border:solid black 1px";
    start += "\">\r\n";
    rptWriteString(file, start);
    division = true;
  }
  if (rich) {
    rptWriteString(file, text);
    if (division) rptWriteString(file, "\r\n</div>\r\n");
    return 1;
  }

  const int hitStyle = helper->GetHighlightMode();
  const bool mail = static_cast<uint32_t>(helper->GetOutputKind()) == kCmdSendReportMail;
  const CDBHeader* header = helper->GetHeader();
  // A change to a font use: the open tags closed, the new font opened.
  const auto fontChange = [&](uint32_t use) {
    // A font change may fall inside a link or a treated item, so those two bits are kept out of
    // the closing and survive in `state`. Clearing them would lose the closing tag of the link or
    // write the item's text twice.
    rptWriteCloseTags(file, state & ~(HTMLS_IN_LINK | HTMLS_ITEM_WRITTEN));
    state &= HTMLS_IN_LINK | HTMLS_ITEM_WRITTEN;
    if (m_box.m_webFlags & BOXW_ALL_RAW_HTML) return;
    if (css) {
      rptWriteFontClassTag(file, static_cast<uint16_t>(use), state);
      return;
    }
    // Without style classes the use is resolved to a font description and colour. When either
    // entry is missing no tag is opened, and the text takes the font around it.
    const FONTUSE* entry = helper->GetFontUse(static_cast<uint16_t>(use));
    const FORMFONT* font = entry ? helper->GetFontEntry(entry->fontNumber) : nullptr;
    if (entry && font) rptWriteFontTag(file, font->description, entry->textColor, state, false);
  };
  const auto hitTag = [&](bool start) {
    switch (hitStyle) {
      case HILITE_BOLD: return start ? "<b>" : "</b>";
      case HILITE_ITALIC: return start ? "<i>" : "</i>";
      case HILITE_BOLD_ITALIC: return start ? "<b><i>" : "</i></b>";
      case HILITE_UNDERLINE: return start ? "<u>" : "</u>";
      // Highlighting by colour does not come here: it is done as a font change. Any other style
      // without a tag pair gives an empty string.
      default: return "";
    }
  };

  std::string out;
  // Must run before anything is written directly to the file; otherwise a tag would land ahead of
  // the text that precedes it.
  const auto flush = [&] {
    rptWriteString(file, out);
    out.clear();
  };
  int32_t position = 0;  // in the contents control
  for (size_t pos = 0; pos < text.size();) {
    if (text[pos] == kSequenceStart) {
      FRMSEQUENCE seq;
      if (frmParseSequenceAtByte(text, pos, seq) != 0) {
        ++pos;  // a cut sequence: its start mark is passed over
        continue;
      }
      const size_t after = frmSkipSequence(text, pos);
      flush();
      switch (seq[1]) {
        case SEQ_FONT_CHANGE: fontChange(frmGetSequenceNumber(seq)); break;
        case SEQ_HIT_START:
        case SEQ_HIT_END:
          // With colour highlighting the sequence itself names the font uses: field 2 is opened
          // where the hit starts and field 1 where it ends.
          if (hitStyle == HILITE_COLOR)
            fontChange(frmGetSequenceNumber(seq, seq[1] == SEQ_HIT_START ? kSequenceField2 : kSequenceField1));
          else
            rptWriteString(file, hitTag(seq[1] == SEQ_HIT_START));
          break;
        case SEQ_TREATMENT: {
          const char letter = seq[2];
          const size_t end = TreatedItemEnd(text, after);
          if (end == std::string_view::npos || letter < 'B' || letter > 'N') break;  // written as text
          std::string item(text.substr(after, end - after));
          frmStripSequences(item);
          // An item that would run past the limit is not written as a link or image but as
          // ordinary characters up to the limit. With limit 20 and position 15, an item of 8
          // characters would reach 23, so only 5 of them appear as text; one of 5 characters still
          // fits.
          if (limit >= 0 && position + static_cast<int32_t>(uCharCount(item)) > limit) break;
          std::string shown, address;
          const bool alternate = letter == 'C' || letter == 'E' || letter == 'H' || letter == 'L' || letter == 'N';
          if (alternate) SplitAlternate(item, shown, address);
          else address = item;
          // Null rather than an empty string is handed on when the item has no text of its own to
          // show.
          const std::string* linkText = alternate && !shown.empty() ? &shown : nullptr;
          const bool newWindow = seq[9] == '1';
          if (mail && IsImageTreatment(letter)) {
            // A mail body carries no images.
          } else if (letter == 'B' || letter == 'C') {
            rptWriteMailLink(file, address, linkText);
          } else if (letter == 'D' || letter == 'E') {
            rptWriteWebLink(file, address, linkText, newWindow);
          } else if (letter == 'F') {
            rptWriteString(file, item);  // raw HTML, as the form asks
          } else if (letter == 'G' || letter == 'H') {
            rptWriteFileLink(header, file, address, linkText);
          } else if (letter == 'I' || letter == 'J') {
            rptWriteHtmlLinks(header, file, letter == 'J' ? HTMLLINK_IMAGE | HTMLLINK_FILE_URL : HTMLLINK_IMAGE, address);
          } else {
            uint16_t flags = letter == 'M' || letter == 'N' ? HTMLLINK_LINK | HTMLLINK_FILE_URL : HTMLLINK_LINK;
            if (newWindow && (letter == 'K' || letter == 'L')) flags |= HTMLLINK_NEW_WINDOW;
            rptWriteHtmlLinks(header, file, flags, address);
          }
          // Set for an image left out of a mail as well, so that its address does not appear as
          // text. Until the end of the treatment the item's characters are counted but not written
          // again.
          state |= HTMLS_ITEM_WRITTEN;
          break;
        }
        case SEQ_END_TREATMENT:
          if (state & HTMLS_IN_LINK) {
            rptWriteString(file, "</a>");
            state &= ~(HTMLS_IN_LINK | HTMLS_ITEM_WRITTEN);
          } else {
            state &= ~HTMLS_ITEM_WRITTEN;
          }
          break;
        default: break;
      }
      // Only the sequence is skipped, not the treated item after it. The item's characters must
      // still be walked to keep `position` in step with the contents control.
      pos = after;
      continue;
    }
    // A run of plain ASCII characters goes out as it stands.
    size_t run = pos;
    while (run < text.size() && IsPlainAscii(text[run])) ++run;
    if (run > pos) {
      size_t count = run - pos;
      if (limit >= 0) {
        if (position >= limit) break;
        // A run crossing the limit is cut: at position 15 with limit 20, only 5 of 12 characters
        // are taken. The next character then finds the limit reached and ends the loop.
        count = std::min(count, static_cast<size_t>(limit - position));
      }
      if (!(state & HTMLS_ITEM_WRITTEN)) out.append(text.substr(pos, count));
      position += static_cast<int32_t>(count);
      pos += count;
      continue;
    }
    const size_t start = pos;
    char32_t c = uNextChar(text, pos);
    // CR LF is one line end, in the contents control as in the page.
    if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    // The limit is tested before the width is added, so a character two positions wide that starts
    // at 9 with limit 10 is still written whole.
    if (limit >= 0 && position >= limit) break;
    position += ControlWidth(c);
    if (state & HTMLS_ITEM_WRITTEN) continue;
    if (!rptHtmlCharEntity(c, out, true)) out.append(text.substr(start, pos - start));
  }
  // The limit can end the loop with text still in the buffer and tags still open. The text goes
  // out first, then the style tags, the link and the division are closed from the inside outwards.
  flush();
  if (state & (HTMLS_BOLD | HTMLS_ITALIC | HTMLS_FONT | HTMLS_UNDERLINE)) rptWriteCloseTags(file, state);
  if (state & HTMLS_IN_LINK) rptWriteString(file, "</a>");
  if (division) rptWriteString(file, "\r\n</div>\r\n");
  return 1;
}

// --- The label ---------------------------------------------------------------------

int CDisplayBoxHtml::WriteHtmlPositioned(tagTFILE* file, uint16_t* counter, int32_t top, bool breakAfter) {
  CFormWindowViewHelper* helper = m_box.Helper();
  if (!helper) return 0;
  const bool password = (m_box.m_webFlags & BOXW_PASSWORD) != 0;
  const bool queryScreen = helper->WindowKind() == KIND_QUERY_DESIGNER;
  // What the label points at: an input of an exported page, with the
  // choices browser's link around the label's text where the input has one.
  std::string labelStart, labelEnd;
  std::pair<std::string, std::string> link;
  // The number must be the one the input will get, so the label has to be written before the
  // input's writer raises the counter. With counter 4 the label points at EI4 on an edit form and
  // at QI4 on a query screen. The password input has the fixed id ID.
  if (counter) {
    if (password) {
      labelStart = "<label for=\"ID\">";
    } else if (helper->WindowKind() == KIND_FORM_DESIGNER || queryScreen) {
      labelStart = std::string("<label for=\"") + (queryScreen ? "QI" : "EI") + std::to_string(*counter) + "\">";
      link = HtmlChoicesLink(*counter, queryScreen);
    }
    if (!labelStart.empty()) labelEnd = "</label>";
  }
  const std::string label = HtmlLines(m_box.ShownLabel());
  const bool left = (m_box.m_labelFlags & LBL_POSITION_MASK) == LBL_LEFT;
  // Only a label to the left of its value can be right-aligned, and only then is a width written
  // in the positioned branch.
  const bool rightAligned = left && (m_box.m_labelFlags & LBL_WIDTH_LESS_GAP);
  const bool operators = queryScreen && htmlShowsOperators(*helper);

  if (htmlIsPositioned(m_box, *helper)) {
    RECT rect = HtmlLabelRect();
    int32_t x = rect.left, width = rect.Width();
    if (queryScreen) {
      const bool buttons = htmlShowsQueryButtons(*helper);
      // The label moves with the controls of the query screen. Operators alone shift it by 57, as
      // HtmlValueRect shifts the value, and buttons alone shift it back by 46. With both, only a
      // label at the left or above left moves: one at 20 and 80 wide goes to 31 and becomes 91
      // wide, which shows only when it is right-aligned.
      if (!buttons && operators) {
        x += 57;
      } else if (buttons && operators && (left || (m_box.m_labelFlags & LBL_POSITION_MASK) == LBL_ABOVE_LEFT)) {
        x += 11;
        width += 11;
      } else if (buttons && !operators) {
        x -= 46;
      }
    }
    std::string out;
    out.reserve(160 + label.size());
    out += "\r\n<div class=\"";
    out += HtmlLabelClass();
    out += "\" style=\"position:absolute; left:";
    htmlAppendNumber(out, x, true);
    out += "; top:";
    htmlAppendNumber(out, rect.top + helper->GetPageTopOffset() + top, true);
    out += "; ";
    if (rightAligned) {
      out += "width:";
      htmlAppendNumber(out, width, true);
      out += "; ";
    }
    out += "height:";
    htmlAppendNumber(out, rect.Height());
    if (rightAligned) out += "; text-align: right";
    out += "\">\r\n";
    out += labelStart + link.first + label + link.second;
    if (rightAligned && operators) out += "&nbsp;";
    out += labelEnd;
    out += "\r\n</div>";
    rptWriteString(file, out);
    return 1;
  }
  // A label that is not positioned is written in the flow: with a font tag in flowing output,
  // otherwise with a font class. The local state holds just the tags opened here, so that they are
  // closed again after the label.
  uint8_t state = 0;
  if (helper->m_outputMode == OUTMODE_HTML_FLOWING) {
    const FORMFONT* font = helper->GetFontEntry(m_box.m_labelFont);
    if (font) rptWriteFontTag(file, font->description, m_box.m_labelColor, state, false);
  } else {
    const uint16_t use = helper->FindFontUse(m_box.m_labelFont, m_box.m_labelColor, kWindowColor);
    rptWriteFontClassTag(file, use == kNoFontUseIndex ? 1 : use, state);
  }
  rptWriteString(file, labelStart + link.first + label + link.second + labelEnd);
  rptWriteCloseTags(file, state);
  // On a query screen a left label keeps its control on the same line, two spaces away, even when
  // the caller asked for a break. A password label gets no break either, so its input follows
  // directly.
  if (queryScreen && left) rptWriteString(file, "&nbsp;&nbsp;");
  else if (breakAfter && !password) rptWriteString(file, "<br />");
  return 1;
}

// --- Picture boxes -----------------------------------------------------------------

// --- picture boxes ---

int CPictureBoxHtml::WriteHtmlBreaks(tagTFILE* file, uint16_t& counter, int kind, int32_t top, int32_t* bottom) {
  if (m_box.IsHidden()) return 0;
  CFormWindowViewHelper* helper = m_box.Helper();
  // The test is for a positioned box, not for a CSS box as in the display box's method, so a
  // picture that merely uses style classes still gets its break and a break after its label.
  const bool positioned = helper && htmlIsPositioned(m_box, *helper);
  if (!positioned) {
    const bool plain = kind == 1 || (m_box.m_webFlags & BOXW_ALL_RAW_HTML) || m_box.TestPictureFlags2(PICW_MAKE_HTML);
    rptWriteString(file, plain ? "\r\n" : kind == 3 ? "\r\n<p> </p>" : "\r\n<br />");
  }
  if ((m_box.m_flags & BOXF_SHOW_LABEL) && !m_box.m_label.empty()) boxhtml::WriteHtmlPositioned(m_box, file, &counter, top, !positioned);
  boxhtml::WriteHtmlRichText(m_box, file, counter, top);
  if (bottom) *bottom = m_box.m_boxRect.bottom;
  m_box.SetOutputState(OUTPUT_DONE);
  return 1;
}

int CPictureBoxHtml::WriteHtmlRichText(tagTFILE* file, uint16_t& counter, int32_t top) {
  CFormWindowViewHelper* helper = m_box.Helper();
  if (m_box.IsHidden() || !helper) return 0;
  // Mail bodies carry no images, as with the image treatments of a text value.
  if (static_cast<uint32_t>(helper->GetOutputKind()) == kCmdSendReportMail) return 0;
  if (m_box.m_imagePath.empty()) {
    // In a table row a picture without an image still needs something in its cell.
    if (helper->m_layoutKind == LAYOUT_TABULAR) rptWriteString(file, " &nbsp; ");
    return 0;
  }
  const bool positioned = htmlIsPositioned(m_box, *helper);
  const RECT rect = HtmlContentsRect();
  if (positioned)
    rptWriteString(file, "\r\n<div style=\"position:absolute; left:" + htmlPx(rect.left) +
                             "; top:" + htmlPx(helper->GetPageTopOffset() + rect.top + top) + ";\">");
  // A picture that takes its image's own size passes 0 for both measures; otherwise the contents
  // rectangle gives them.
  const bool sized = !m_box.TestPictureFlags(PICF_SIZE_TO_IMAGE);
  const uint16_t flags = m_box.TestPictureFlags2(PICW_OPEN_NEW_WINDOW) ? HTMLLINK_IMAGE | HTMLLINK_NEW_WINDOW : HTMLLINK_IMAGE;
  rptWriteHtmlLinks(helper->GetHeader(), file, flags, m_box.m_imagePath, sized ? rect.Width() : 0, sized ? rect.Height() : 0);
  if (positioned) rptWriteString(file, "\r\n</div>");
  return 1;
}

int CPictureBoxHtml::WriteHtmlLinks(tagTFILE* file) {
  const FBOXITEM* source = m_box.SourceItem();
  // Applies to a picture whose source is a fixed text. For another source, or a blank name, the 0
  // lets WriteHtmlContent go on to the edit input, which writes nothing for pictures.
  if (!source || source->type != ITEM_TEXT) return 0;
  std::string name = m_box.GetFileName();
  uKillBlanks(name);
  if (name.empty()) return 0;
  CFormWindowViewHelper* helper = m_box.Helper();
  // A name with a drive and folder is written as the bare file name in
  // the web image folder.
  if (name.find('/') == std::string::npos) name = name.substr(name.find_last_of("\\:") + 1);
  // By now "C:\pics\logo.gif" has been cut to "logo.gif". A name without a backslash or colon is
  // kept whole, because npos plus one is 0, and a name with a forward slash keeps its folders.
  const std::string path = rptWebImagePath(name);
  const bool positioned = helper && htmlIsPositioned(m_box, *helper);
  std::string out = "\r\n";
  if (positioned) {
    RECT rect = HtmlContentsRect();
    int32_t left = rect.left;
    // The picture moves like the other controls of a query screen: 11 pixels beside query buttons,
    // 57 without them, and not at all when no operators are shown.
    if (helper->WindowKind() == KIND_QUERY_DESIGNER && htmlShowsOperators(*helper))
      left += htmlShowsQueryButtons(*helper) ? 11 : 57;
    out += "\r\n<div style=\"position:absolute; left:" + htmlPx(left) + "; top:" + htmlPx(rect.top) + ";\">";
  } else {
    out += m_box.m_top != 0 ? "<p> </p>" : "<br />";
  }
  const std::string href = rptHtmlEscape(path);
  const bool link = m_box.TestPictureFlags2(PICW_OPEN_NEW_WINDOW) != 0;
  if (link) out += "\r\n<a href=\"" + href + "\" target=\"_blank\"><img src=\"" + href + "\"";
  else out += "\r\n<img src=\"" + href + "\"";
  // Only the width is given, so the browser works out the height and the image keeps its
  // proportions.
  if (!m_box.TestPictureFlags(PICF_SIZE_TO_IMAGE)) out += " width=\"" + std::to_string(HtmlContentsRect().Width()) + "\"";
  out += " alt=\"\" />";
  if (link) out += "</a>";
  if (positioned) out += "\r\n</div>\r\n";
  rptWriteString(file, out);
  return 1;
}
