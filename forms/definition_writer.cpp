// Form definitions: the writer. It writes exactly the items of the form in
// their fixed order and nothing after the end item.
#include <algorithm>

#include "engine/bytes.h"
#include "engine/tagged.h"
#include "forms/form_definition.h"

namespace {

// PackFont sets bytes 4 to 63 of this record: five 32-bit values, eight single bytes and a 32-byte
// face name. The first four and the last two bytes stay as CByteWriter made them.
constexpr size_t kFontRecord = 66;

// The first `room` bytes of a text, or fewer so as not to cut a UTF-8
// character in two (a text that is not UTF-8 is cut at `room`).
std::string_view FitText(std::string_view text, size_t room) {
  if (text.size() <= room) return text;
  // text[n] is the first byte that would be dropped, so a continuation byte there means the cut
  // falls inside a character. With room 31 and a two-byte character at bytes 30 and 31, n steps
  // back to 30 and the whole character goes. After three steps still on a continuation byte, the
  // text cannot be UTF-8 and is cut at room.
  size_t n = room;
  while (n > 0 && n > room - 3 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80 ? room : n);
}

// A string item. A text longer than one item can carry is cut (labels,
// names and item texts never come near).
void WriteText(CTagWriter& w, uint8_t tag, std::string_view text) {
  w.WriteString(tag, FitText(text, kTagMaxBlock));
}

// An empty text leaves no item behind, so in the output a missing tag stands for an empty text.
void WriteTextIfSet(CTagWriter& w, uint8_t tag, std::string_view text) {
  if (!text.empty()) WriteText(w, tag, text);
}

void WriteColor(CTagWriter& w, uint8_t tag, COLORREF color) {
  CByteWriter b(4);
  b.U32(0, color);
  w.WriteData(tag, b.Bytes());
}

// The packed record comes first and the texts that belong to it follow in fixed order.
void WriteItem(CTagWriter& w, const FBOXITEM& item) {
  w.WriteData(TI_CONTENT_ITEM, item.Pack());
  WriteTextIfSet(w, TI_BEGIN_TEXT, item.beginText);
  WriteTextIfSet(w, TI_END_TEXT, item.endText);
  WriteTextIfSet(w, TI_PUNCTUATION, item.punctuation);
  WriteTextIfSet(w, TI_SEPARATOR, item.separator);
  WriteTextIfSet(w, TI_DEFAULT_TEXT, item.defaultText);
  // The flag decides here, not the text alone: an alternate text whose flag is off is not written.
  if (item.webFlags & ITEMW_FILE_ALT) WriteTextIfSet(w, TI_FILE_ALT, item.fileAltText);
  // The same field, item.text, goes out under a tag chosen by the item's type. For other types it
  // is dropped, even when it is set.
  switch (item.type) {
    case ITEM_TEXT:
      WriteTextIfSet(w, TI_ITEM_TEXT, item.text);
      break;
    case ITEM_CALC:
      WriteTextIfSet(w, TI_EXPRESSION, item.text);
      break;
    case ITEM_PROMPT:
      WriteTextIfSet(w, TI_PROMPT, item.text);
      break;
    default:
      break;
  }
}

std::vector<uint8_t> PackFont(const LOGFONT& f, int dpiY) {
  // The 32-bit values carry the low 16 bits of the loaded ones, sign-extended.
  auto low16 = [](int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); };
  CByteWriter b(kFontRecord);
  // The height is stored in points, so the record does not depend on the resolution of the screen
  // it was written on.
  b.U32(4, low16(frmFontHeightToPoints(f.lfHeight, dpiY)));
  b.U32(8, low16(f.lfWidth));
  b.U32(12, low16(f.lfEscapement));
  b.U32(16, low16(f.lfOrientation));
  b.U32(20, low16(f.lfWeight));
  const uint8_t bytes[] = {f.lfItalic,       f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                           f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
  b.Bytes(24, bytes);
  // At most 31 bytes of the face name and its terminating zero.
  b.Text(32, 32, FitText(f.lfFaceName, 31));
  return b.Bytes();
}

}  // namespace

// A negative height gives positive points: -13 at 96 dpi is 936 / 96 = 9.75, so 10. Integer
// division truncates toward zero, which is why a negative value is negated before and after
// rounding. A resolution of zero or less gives 0 instead of a division by zero.
int32_t frmFontHeightToPoints(int32_t height, int dpiY) {
  if (dpiY <= 0) return 0;
  // Rounded to the nearest, halves away from zero.
  const int64_t scaled = -static_cast<int64_t>(height) * 72;
  const int64_t half = dpiY / 2;
  return static_cast<int32_t>(scaled >= 0 ? (scaled + half) / dpiY : -((-scaled + half) / dpiY));
}

// The inverse of frmFontHeightToPoints, though not an exact one, since both round. At 96 dpi -13
// becomes 10 points and -13 again, but -14 becomes 11 points and comes back as -15.
int32_t frmPointsToFontHeight(int32_t points, int dpiY) {
  const int64_t scaled = static_cast<int64_t>(points) * dpiY;
  const int64_t rounded = scaled >= 0 ? (scaled + 36) / 72 : -((-scaled + 36) / 72);
  return static_cast<int32_t>(-rounded);
}

// Entry 0 is neither tested here nor written by frmWriteFormHead. One number or text in a later
// entry is enough to have the whole set written.
bool FORMFIELDS::UsesSeams() const {
  for (size_t i = 1; i < kIncludes; ++i)
    if (!includeTexts[i].empty() || includeNumbers[i] != 0) return true;
  return false;
}

void frmWriteFormHead(CTagWriter& w, const FORMFIELDS& form) {
  w.WriteValue(TI_LAYOUT_KIND, form.layoutKind);
  w.WriteValue(TI_H_UNITS, form.horizontalUnits);
  w.WriteValue(TI_V_UNITS, form.verticalUnits);
  w.WriteValue(TI_FORM_OPTIONS, form.options);
  w.WriteValue(TI_RECORD_SPACING, form.recordSpacing);
  w.WriteValue(TI_H_GRID, form.horizontalGrid);
  w.WriteValue(TI_V_GRID, form.verticalGrid);
  w.WriteValue(TI_SCRIPT_LANGUAGE, form.scriptLanguage);
  const bool seams = form.UsesSeams();
  // Numbers and texts go out in two separate runs that hang on the same test. Each run has an item
  // for every entry from 1 on, zeros and empty texts included, because only the position in the
  // run tells which entry an item belongs to.
  if (seams)
    for (size_t i = 1; i < FORMFIELDS::kIncludes; ++i) w.WriteValue(TI_SEAM_NUMBER, form.includeNumbers[i]);
  if (form.layoutKind == LAYOUT_MENU_SCREEN) w.WriteData(TI_MENU_REFERENCE, form.menuReference);
  w.WriteData(TI_SORT, form.sort.Pack());
  WriteColor(w, TI_FORM_COLOR, form.backgroundColor);
  if (seams)
    for (size_t i = 1; i < FORMFIELDS::kIncludes; ++i) WriteText(w, TI_SEAM_TEXT, form.includeTexts[i]);
}

void frmWriteFontTable(CTagWriter& w, const std::vector<LOGFONT>& fonts, int screenDpiY) {
  w.WriteValue(TI_FONT_TABLE, 0);
  w.WriteValue(TI_COUNT, static_cast<uint16_t>(std::min<size_t>(fonts.size(), 0xFFFF)));
  // The loop stops at the same limit as the count above, so the count always matches the fonts
  // that follow.
  for (size_t i = 0; i < fonts.size() && i < 0xFFFF; ++i) w.WriteData(TI_FONT, PackFont(fonts[i], screenDpiY));
}

// This must come last, since it writes TI_END.
void frmWriteFormTail(CTagWriter& w, const FORMFIELDS& form, int screenDpiY) {
  frmWriteFontTable(w, form.fonts, screenDpiY);
  w.WriteData(TI_PAGE_SETUP, form.pageSetup.Pack());
  w.WriteData(TI_HTML_OPTIONS, form.htmlOptions.Pack());
  WriteTextIfSet(w, TI_LEAD_LOGO, form.htmlOptions.leadLogo);
  WriteTextIfSet(w, TI_TRAIL_LOGO, form.htmlOptions.trailLogo);
  WriteTextIfSet(w, TI_BACKGROUND_IMAGE, form.htmlOptions.backgroundImage);
  w.WriteData(TI_WEB_SETTINGS, form.webSettings.bytes);
  // The script is handed over whole, with a second tag for its continuation, while the other texts
  // here are cut at kTagMaxBlock.
  if (!form.script.empty()) w.WriteLongString(TI_SCRIPT, TI_SCRIPT_MORE, form.script);
  WriteTextIfSet(w, TI_HEAD_TEXT, form.headText);
  w.WriteValue(TI_END, 0);
}

namespace {

void WriteBoxHead(CTagWriter& w, const BOXFIELDS& box, std::span<const uint16_t> anchors) {
  w.WriteValue(TI_BOX_KIND, box.m_kind);
  w.WriteValue(TI_BOX_TYPE, box.m_type);
  w.WriteValue(TI_BOX_AREA, box.m_area);
  // The casts keep the low 16 bits, so a position of -5 goes out as 65531.
  w.WriteValue(TI_BOX_LEFT, static_cast<uint16_t>(box.m_left));
  w.WriteValue(TI_BOX_TOP, static_cast<uint16_t>(box.m_top));
  w.WriteValue(TI_BOX_WIDTH, static_cast<uint16_t>(box.m_width));
  w.WriteValue(TI_BOX_FLAGS, box.m_flags);
  w.WriteValue(TI_BOX_ANCHOR_MODE, box.m_anchorMode);
  w.WriteValue(TI_BOX_TAB_ORDER, box.m_tabOrder);
  w.WriteValue(TI_BOX_TAB_SKIP, box.m_tabSkip);
  // Without a fixed height no height is written, even if m_height holds one.
  if (box.m_fixedHeight) w.WriteValue(TI_BOX_HEIGHT, static_cast<uint16_t>(box.m_height));
  // The anchor list is written even when empty, as a count of 0 and a list end.
  w.WriteValue(TI_ANCHORS, 0);
  w.WriteValue(TI_COUNT, static_cast<uint16_t>(std::min<size_t>(anchors.size(), 0xFFFF)));
  for (uint16_t position : anchors) w.WriteValue(TI_ANCHOR, position);
  w.WriteValue(TI_LIST_END, 0);
  // Unlike the anchors, an empty item list leaves out its count and its list end as well.
  if (!box.m_items.empty()) {
    w.WriteValue(TI_COUNT, static_cast<uint16_t>(std::min<size_t>(box.m_items.size(), 0xFFFF)));
    for (const FBOXITEM& item : box.m_items) WriteItem(w, item);
    w.WriteValue(TI_LIST_END, 0);
  }
  WriteTextIfSet(w, TI_BOX_NAME, box.m_name);
}

void WriteDisplayKindPart(CTagWriter& w, const BOXFIELDS& box) {
  w.WriteValue(TI_BOX_MIN_LINES, box.m_minLines);
  w.WriteValue(TI_BOX_MAX_LINES, box.m_maxLines);
  w.WriteValue(TI_BOX_LABEL_FLAGS, box.m_labelFlags);
  w.WriteValue(TI_BOX_LABEL_WIDTH, box.m_labelWidth);
  w.WriteValue(TI_BOX_LINE_BREAKS, box.m_lineBreakFlags);
  w.WriteValue(TI_BOX_INDENT, box.m_indent);
  w.WriteValue(TI_BOX_LABEL_FONT, box.m_labelFont);
  w.WriteValue(TI_BOX_WEB_FLAGS, box.m_webFlags);
  w.WriteValue(TI_BOX_DROP_LIST, box.m_dropListCount);
  WriteColor(w, TI_LABEL_COLOR, box.m_labelColor);
  WriteColor(w, TI_BACKGROUND_COLOR, box.m_backgroundColor);
  WriteTextIfSet(w, TI_LABEL, box.m_label);
}

void WriteMenuLinePart(CTagWriter& w, const BOXFIELDS& box) {
  if (box.m_menuLine) w.WriteData(TI_MENU_LINE, box.m_menuLine->Pack());
}

}  // namespace

// A menu box gets both parts, the display part first and then its menu line, if it has one. A box
// without a kind part goes straight from its head to TI_BOX_END.
void frmWriteBox(CTagWriter& w, const BOXFIELDS& box, std::span<const uint16_t> anchors) {
  WriteBoxHead(w, box, anchors);
  if (box.m_kindPart != KINDPART_NONE) WriteDisplayKindPart(w, box);
  if (box.m_kindPart == KINDPART_MENU) WriteMenuLinePart(w, box);
  w.WriteValue(TI_BOX_END, 0);
}

void frmWriteBoxList(CTagWriter& w, uint8_t code, const std::vector<BOXDEF>& boxes) {
  // The count stands in front of the boxes, so the boxes that are not deleted have to be counted
  // before the first is written.
  const auto live = std::count_if(boxes.begin(), boxes.end(), [](const BOXDEF& b) { return !b.deleted; });
  // A list with nothing but deleted boxes is left out entirely, its code included.
  if (live == 0) return;
  w.WriteValue(code, 0);
  w.WriteValue(TI_COUNT, static_cast<uint16_t>(std::min<ptrdiff_t>(live, 0xFFFF)));
  for (const BOXDEF& box : boxes) {
    if (box.deleted) continue;
    frmWriteBox(w, box, box.anchors);
  }
  w.WriteValue(TI_LIST_END, 0);
}

std::vector<uint8_t> frmWriteDefinition(const FORMDEF& def, int screenDpiY) {
  CTagWriter w;
  frmWriteFormHead(w, def.form);
  frmWriteBoxList(w, BOXLIST_RECORD, def.recordBoxes);
  frmWriteBoxList(w, BOXLIST_MARGIN, def.marginBoxes);
  frmWriteFormTail(w, def.form, screenDpiY);
  return w.Take();
}
