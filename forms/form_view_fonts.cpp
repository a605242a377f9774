// CFormWindowViewHelper: form units on the output device, box geometry
// between units and pixels, the form's fonts and font uses, and the basic
// form.
#include <algorithm>
#include <cstdlib>

#include "app/app_context.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/values.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"
#include "forms/surface/unit_format.h"

namespace {

// A new form's grids and record spacing, in 1/100 inch.
constexpr int32_t kNewGridX = 5;
constexpr int32_t kNewGridY = 5;
constexpr int32_t kNewQueryGridY = 10;
constexpr int32_t kNewRecordSpacing = 15;
// Fields a basic form has no box for: deleted, or hidden from this user.
constexpr uint16_t kNotSelectable = FF_GONE | FF_HIDDEN;
// The margin boxes of a new report form: kept inside the page margin.
constexpr uint16_t kMarginBoxFlag = 0x0040;
constexpr uint8_t kPageLandscape = 0x10;
constexpr char kReportTitleText[] = "<Report Title Goes Here>";
// The window mode that shows whole values (filling boxes in update mode).
constexpr uint32_t kModeWholeValues = 0x4000;
constexpr uint8_t kQueryBoxLines = 5;

// Fields the engine fills itself, which a record skeleton leaves out.
bool frmIsAutomaticField(uint8_t type) {
  return type == FT_COMP_NUMBER || type == FT_COMP_DATE || type == FT_AUTO_NUMBER || type == FT_AUTO_DATE ||
         type == FT_AUTO_ID;
}

// A unit that is not a fixed length leaves the hundredths unconverted. For example, 5 hundredths
// give 12.7, rounded to 13, in tenths of a millimetre, and 3.6, rounded to 4, in points.
int32_t InFormUnits(int32_t hundredths, uint8_t unit) {
  int32_t value = hundredths;
  return frmConvertUnits(value, UNIT_INCH_100, unit) == 0 ? value : hundredths;
}

}  // namespace

// --- Units ------------------------------------------------------------------------

int CFormWindowViewHelper::UnitsToPixelsX(int32_t& value) const {
  return frmUnitsToDevicePixels(value, m_horizontalUnits, m_pixelsPerInchX);
}

int CFormWindowViewHelper::PixelsToUnitsX(int32_t& value) const {
  return frmDevicePixelsToUnits(value, m_horizontalUnits, m_pixelsPerInchX);
}

int CFormWindowViewHelper::UnitsToPixelsY(int32_t& value, const CBox* box) const {
  int lineHeight = 0;
  if (m_verticalUnits == UNIT_LINE_10) {
    const uint16_t font = box && !box->m_items.empty() ? box->m_items.front().font : 0;
    // A line is measured in the font of the box's first item, or in font 0 when there is no box or
    // it has no items. The cast is needed because FontMetrics may have to make the font first.
    lineHeight = const_cast<CFormWindowViewHelper*>(this)->FontMetrics(font).LineHeight();
  }
  return frmUnitsToDevicePixels(value, m_verticalUnits, m_pixelsPerInchY, lineHeight);
}

int CFormWindowViewHelper::PixelsToUnitsY(int32_t& value, const CBox* box) const {
  int lineHeight = 0;
  if (m_verticalUnits == UNIT_LINE_10) {
    const uint16_t font = box && !box->m_items.empty() ? box->m_items.front().font : 0;
    lineHeight = const_cast<CFormWindowViewHelper*>(this)->FontMetrics(font).LineHeight();
  }
  return frmDevicePixelsToUnits(value, m_verticalUnits, m_pixelsPerInchY, lineHeight);
}

int CFormWindowViewHelper::ShortUnitsToPixelsX(int16_t& value) const {
  int32_t wide = value;
  if (UnitsToPixelsX(wide) != 0) return -1;
  // Values outside the 16-bit range stop at its limit instead of wrapping round: 40000 pixels are
  // stored as 32767. When the conversion fails, the method has already returned and the value is
  // untouched.
  value = static_cast<int16_t>(std::clamp<int32_t>(wide, INT16_MIN, INT16_MAX));
  return 0;
}

int CFormWindowViewHelper::ShortUnitsToPixelsY(int16_t& value, const CBox* box) const {
  int32_t wide = value;
  if (UnitsToPixelsY(wide, box) != 0) return -1;
  value = static_cast<int16_t>(std::clamp<int32_t>(wide, INT16_MIN, INT16_MAX));
  return 0;
}

int CFormWindowViewHelper::ShortPixelsToUnitsX(int16_t& value) const {
  int32_t wide = value;
  if (PixelsToUnitsX(wide) != 0) return -1;
  value = static_cast<int16_t>(std::clamp<int32_t>(wide, INT16_MIN, INT16_MAX));
  return 0;
}

int CFormWindowViewHelper::ShortPixelsToUnitsY(int16_t& value, const CBox* box) const {
  int32_t wide = value;
  if (PixelsToUnitsY(wide, box) != 0) return -1;
  value = static_cast<int16_t>(std::clamp<int32_t>(wide, INT16_MIN, INT16_MAX));
  return 0;
}

// --- Box geometry -------------------------------------------------------------------

void CFormWindowViewHelper::GetPixelPosition(const CBox& box, int32_t& left, int32_t& top) const {
  left = box.m_left;
  top = box.m_top;
  UnitsToPixelsX(left);
  UnitsToPixelsY(top, &box);
  // The two origins depend on different tests: the horizontal one on the anchor mode, the vertical
  // one on the anchor list. A floating box that has anchors therefore gets its area's left origin
  // but no vertical origin or page shift.
  if (box.m_anchorMode != ANCHOR_BOXES) left += GetAreaOriginX(box.m_area);
  if (box.Anchors().empty()) top += GetAreaOriginY(box.m_area) + GetPageShift(box);
}

// With keepSize the present rectangle only moves. Otherwise the width is converted afresh, but the
// height only for a box of fixed height; other boxes keep the height that their rectangle has now.
void CFormWindowViewHelper::ConvertGeometryToPixels(CBox& box, bool keepSize) {
  int32_t width = box.m_boxRect.Width();
  int32_t height = box.m_boxRect.Height();
  if (!keepSize) {
    int32_t pixelWidth = box.m_width;
    // If the unit cannot be converted, the pixel width from before stays in use.
    if (UnitsToPixelsX(pixelWidth) == 0) box.m_pixelWidth = static_cast<int16_t>(pixelWidth);
    width = box.m_pixelWidth;
    if (box.m_fixedHeight) {
      int32_t pixelHeight = box.m_height;
      if (UnitsToPixelsY(pixelHeight, &box) == 0) box.m_pixelHeight = static_cast<int16_t>(pixelHeight);
      height = box.m_pixelHeight;
    }
  }
  int32_t left = 0;
  int32_t top = 0;
  GetPixelPosition(box, left, top);
  box.m_boxRect = RECT{left, top, left + width, top + height};
  // A tabular row box in a form designer sits at the top of its area (the
  // margin boxes below the page body moved in GetPixelPosition).
  if (box.m_anchorMode == ANCHOR_FORM && (box.m_state & BOXS_TABULAR_ROW) && m_windowKind == KIND_FORM_DESIGNER)
    AlignBoxToAreaTop(box);
}

// The chosen field must hold pixels on entry and holds form units afterwards, so a second call for
// the same code would convert it again. An unknown code answers -1 and changes nothing.
int CFormWindowViewHelper::ConvertGeometryToUnits(CBox& box, int code) {
  // The lambda is generic because the fields differ in integer type; each result is cast back to
  // the type of its own field, and stored only on success.
  auto convert = [&](auto& field, bool vertical) {
    int32_t value = field;
    const int result = vertical ? PixelsToUnitsY(value, &box) : PixelsToUnitsX(value);
    if (result == 0) field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    return result;
  };
  switch (code) {
    case 1: return convert(box.m_left, false);
    case 2: return convert(box.m_top, true);
    case 3: return convert(box.m_width, false);
    case 4: return convert(box.m_labelWidth, false);
    case 5: return convert(box.m_indent, false);
    case 6: return convert(box.m_height, true);
    default: return -1;
  }
}

// --- Fonts ------------------------------------------------------------------------------

uint16_t CFormWindowViewHelper::FindFont(const LOGFONT& description) {
  return m_context->fonts.FindFont(description);
}

// Fonts are made on first use and kept in their entry until a caller asks for recreation, as
// MeasureForm does after a change of device. A number without an entry answers the helper's own
// box font.
const QFont& CFormWindowViewHelper::GetFont(uint16_t number, bool recreate) {
  FORMFONT* entry = m_context->fonts.Entry(number);
  if (!entry) return m_boxFont;
  if (recreate || !entry->made) {
    // The scaling works on a copy. The stored description must keep its screen height, or each
    // recreation would scale the font again.
    LOGFONT description = entry->description;
    if (m_outputDC) {
      // Stored heights are screen pixels: through points to the device's.
      const int points = frmMulDiv(description.lfHeight, 72, m_screen->PixelsPerInchY());
      description.lfHeight = frmMulDiv(points, m_outputDC->PixelsPerInchY(), 72);
    }
    CFormDevice& device = GetOutputDC();
    entry->font = device.MakeFont(description);
    // Boxes ask for metrics on every fit and paint; measuring once here
    // spares building them each time.
    entry->metrics = device.Metrics(entry->font);
    entry->made = true;
  }
  return entry->font;
}

const QFont& CFormWindowViewHelper::GetDefaultFont() {
  const CBox* first = GetFirstBox();
  return GetFont(first && !first->m_items.empty() ? first->m_items.front().font : 0, false);
}

FONTMETRICS CFormWindowViewHelper::FontMetrics(uint16_t number) {
  // This call comes before the entry is read because making the font is what fills the entry's
  // metrics. Only a number without an entry is measured directly, on each call.
  const QFont& font = GetFont(number, false);
  const FORMFONT* entry = m_context->fonts.Entry(number);
  return entry ? entry->metrics : GetOutputDC().Metrics(font);
}

const LOGFONT* CFormWindowViewHelper::GetFontLogFont(const QFont* font) const {
  const FORMFONT* entry = m_context->fonts.FindByFont(font);
  return entry ? &entry->description : nullptr;
}

const FORMFONT* CFormWindowViewHelper::GetFontEntry(uint16_t number) const { return m_context->fonts.Entry(number); }

const FONTUSE* CFormWindowViewHelper::GetFontUse(uint16_t index) const { return m_context->fontUses.Get(index); }

uint16_t CFormWindowViewHelper::FindFontUse(uint16_t font, COLORREF text, COLORREF background) const {
  return m_context->fontUses.Find(font, text, background);
}

uint16_t CFormWindowViewHelper::FindFontUseByFont(const QFont* font, COLORREF text, COLORREF background) const {
  return m_context->fontUses.FindByFont(font, text, background);
}

// Equal combinations of font and colours share one index, so this can be called repeatedly without
// growing the table.
uint16_t CFormWindowViewHelper::AddFontUse(uint16_t font, COLORREF text, COLORREF background) {
  const uint16_t found = FindFontUse(font, text, background);
  if (found != kNoFontUseIndex) return found;
  // The address is that of the font held in the chain entry. When GetFont recreates a font it
  // assigns to that same object, so the use goes on to see the current font.
  return m_context->fontUses.Append(FONTUSE{font, &GetFont(font, false), text, background});
}

void CFormWindowViewHelper::CopyFontUsesTo(CFormWindowViewHelper& other) const {
  // A copy is walked because adding to the other helper could grow this very table if both share a
  // context. Font numbers are passed on as they are, so they must mean the same fonts in both
  // helpers.
  const std::vector<FONTUSE> entries = m_context->fontUses.Entries();
  for (const FONTUSE& entry : entries) other.AddFontUse(entry.fontNumber, entry.textColor, entry.background);
}

int CFormWindowViewHelper::ResetFontUses() {
  CFontUseTable& table = m_context->fontUses;
  table.Reset();
  const FORMDEFAULTS* defaults = FormDefaults();
  const COLORREF window = WindowColor();
  // The regular and bold uses go in first, ahead of those found in the boxes. Font use indexes
  // taken before the reset must be looked up again.
  table.Append(FONTUSE{0, &GetFont(0, false), defaults ? defaults->RegFontColor : 0, window});
  table.Append(FONTUSE{1, &GetFont(1, false), defaults ? defaults->BoldFontColor : 0, window});
  for (CBoxList* list : {GetBoxList(BOXLIST_RECORD), GetBoxList(BOXLIST_MARGIN)}) {
    for (const auto& box : list->Boxes()) {
      AddFontUse(box->m_labelFont, box->m_labelColor, window);
      for (const FBOXITEM& item : box->m_items) AddFontUse(item.font, item.color, window);
    }
  }
  return 0;
}

int CFormWindowViewHelper::GetHighlightMode() const {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return frmHighlightMode(m_windowKind, m_context->writeJob != nullptr, static_cast<uint8_t>(GetObjectKind()),
                          options ? options->Display : 1, options ? options->Printing : 1);
}

// Derives the font use for highlighted text from the one the text has normally. The result goes
// through AddFontUse, so asking again for the same index in the same mode finds the existing
// entry. An unknown index, or a mode not handled here, comes back unchanged.
uint16_t CFormWindowViewHelper::GetHighlightFontUse(uint16_t index) {
  const FONTUSE* found = GetFontUse(index);
  if (!found) return index;
  const FONTUSE entry = *found;  // adding may move the table
  const int mode = GetHighlightMode();
  switch (mode) {
    case HILITE_REVERSE:
      // Reverse highlighting is the same font with text and background colours exchanged.
      return AddFontUse(entry.fontNumber, entry.background, entry.textColor);
    case HILITE_COLOR: {
      const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
      return AddFontUse(entry.fontNumber, options ? options->Color : 0, entry.background);
    }
    case HILITE_BOLD:
    case HILITE_ITALIC:
    case HILITE_BOLD_ITALIC:
    case HILITE_UNDERLINE: {
      const FORMFONT* font = GetFontEntry(entry.fontNumber);
      LOGFONT description = font ? font->description : frmToLOGFONT(g_engineCtx ? g_engineCtx->boxLogFont : LogFont());
      // The combined mode passes both this test and the next one, so it gets weight and slant
      // together.
      if (mode == HILITE_BOLD || mode == HILITE_BOLD_ITALIC) description.lfWeight = 700;
      if (mode == HILITE_ITALIC || mode == HILITE_BOLD_ITALIC) description.lfItalic = 1;
      if (mode == HILITE_UNDERLINE) description.lfUnderline = 1;
      return AddFontUse(FindFont(description), entry.textColor, entry.background);
    }
    default:
      return index;
  }
}

int CFormWindowViewHelper::MeasureForm() {
  m_extent.left = 0;
  m_extent.top = 0;
  CFormDevice& device = GetOutputDC();
  // The unit conversions read these two resolutions, so positions converted before this call would
  // still be in the previous device's pixels.
  m_pixelsPerInchX = device.PixelsPerInchX();
  m_pixelsPerInchY = device.PixelsPerInchY();
  // Both fonts made again for the device; the box font sets the units.
  const QFont& boxFont = GetFont(0, true);
  GetFont(1, true);
  // While the chain has no font 0, GetFont answers the helper's own box font, and the form is
  // measured with that.
  const FONTMETRICS metrics = device.Metrics(boxFont);
  m_charWidth = metrics.averageCharWidth;
  m_lineHeight = metrics.LineHeight();
  return 0;
}

// --- A new form ---------------------------------------------------------------------------

int CFormWindowViewHelper::CreateDefaultFonts(int options) {
  // This builds the whole new form, not just its fonts. NewForm has to run first because it sets
  // the units and the page height that are used further down.
  const int result = NewForm(options);
  if (result == -1) return -1;
  CFormFontChain& fonts = m_context->fonts;
  fonts.Clear();
  // The order gives the fonts their numbers: 0 is the box font that MeasureForm measures, and 1 is
  // the title font.
  fonts.Append(frmToLOGFONT(g_engineCtx ? g_engineCtx->boxLogFont : LogFont()));
  fonts.Append(frmToLOGFONT(g_engineCtx ? g_engineCtx->titleLogFont : LogFont()));

  const bool pages = frmIsOutputWindow(m_windowKind) || m_windowKind == KIND_FORM_DESIGNER;
  CBoxList& margin = m_context->marginBoxes;
  if (pages && !margin.Empty()) {
    // CreateDefaultMarginBoxes appends a report title before the page number, so the page number
    // is the second box when there are two and the first when it stands alone.
    CBox* box = margin.Size() > 1 ? margin.At(1) : margin.At(0);
    int32_t pageHeight = m_context->pageSetup.pageHeight;
    // A form on the printer's own page has no height of its own: its page
    // number goes near the foot of a letter page, which every paper holds.
    if (pageHeight <= 0) pageHeight = m_horizontalUnits == UNIT_INCH_100 ? 1100 : 2794;
    // The page number starts half an inch above the foot of the page: on a letter page, 1100 - 50
    // = 1050 hundredths, or 2794 - 127 = 2667 tenths of a millimetre.
    box->m_top = static_cast<int16_t>(pageHeight - (m_horizontalUnits == UNIT_INCH_100 ? 50 : 127));
  }

  HTMLOPTIONS& html = m_context->htmlOptions;
  if (m_windowKind == KIND_QUERY_DESIGNER) {
    html.SetQueryScreenDefaults();
    html.SetWebFlags(html.WebFlags() | HTMLW_S);
  } else if (m_windowKind == KIND_MENU_DESIGNER) {
    html.SetRecordLimit(20);
  } else {
    html.SetUseRecordSeparator(1);
    html.SetWebFlags(html.WebFlags() | HTMLW_S);
  }
  // NewForm measured before the chain was refilled, so the character width and line height are
  // taken again from the new box font.
  MeasureForm();
  return result;
}

int CFormWindowViewHelper::NewForm(int options) {
  // The fallback is a named local because the reference below may be bound to it for the rest of
  // the method.
  const FORMDEFAULTS fallback;
  const FORMDEFAULTS& defaults = FormDefaults() ? *FormDefaults() : fallback;
  m_reference.Clear();
  m_reference.flags = OBJF_NONE;
  // A new form must be renamed before it is saved.
  m_formOptions = static_cast<uint16_t>((defaults.FormFlags | FORMO_NEW_FORM) & ~FORMO_BACKGROUND);
  m_layoutKind = LAYOUT_FORM;
  m_sort = SORTDESC();
  const bool queryScreen = m_formType == 2;
  // A default outside the valid codes falls back to 1/100 inch. The horizontal unit stops at 3,
  // since tenths of a line exist only vertically.
  m_horizontalUnits = defaults.XUnits >= 1 && defaults.XUnits <= 3 ? defaults.XUnits : uint8_t{UNIT_INCH_100};
  const uint8_t vertical = queryScreen ? defaults.YQBEUnits : defaults.YUnits;
  m_verticalUnits = vertical >= 1 && vertical <= 4 ? vertical : uint8_t{UNIT_INCH_100};
  m_backgroundColor = defaults.FormBkgColor;
  // The conversions below use the vertical resolution and the line height, so the device is
  // measured before them.
  MeasureForm();
  // Grids and record spacing are given in 1/100 inch; down the page, lines
  // are measured with the form's box font.
  m_horizontalGrid = static_cast<uint16_t>(InFormUnits(kNewGridX, m_horizontalUnits));
  int32_t gridY = queryScreen ? kNewQueryGridY : kNewGridY;
  int32_t spacing = kNewRecordSpacing;
  // InFormUnits would not do here: it knows only the fixed units and would leave the hundredths as
  // they are for a form measured in text lines.
  desConvertUnitsY(gridY, UNIT_INCH_100, m_verticalUnits, PixelsPerInchY(), LineHeight());
  desConvertUnitsY(spacing, UNIT_INCH_100, m_verticalUnits, PixelsPerInchY(), LineHeight());
  // A small grid can round to 0 in a coarse unit; it is raised to 1 so that the grid always has a
  // step.
  m_verticalGrid = static_cast<uint16_t>(std::max<int32_t>(gridY, 1));
  m_recordSpacing = static_cast<uint16_t>(spacing);
  // Boxes need the units chosen above. When one fails, those already appended are still in the
  // list, so the form is closed before -1 is answered.
  if (CreateDefaultBoxes(options) != 0) {
    CloseForm();
    return -1;
  }
  // Every new form starts from a blank page setup, and only form type 1 then takes the default
  // page size and margins.
  m_context->pageSetup = PAGESETUP();
  if (m_formType == 1) {
    PAGESETUP& page = m_context->pageSetup;
    page.flags = static_cast<uint8_t>(defaults.PageFlags);
    page.pageHeight = static_cast<uint16_t>(defaults.PageLength);
    page.pageWidth = static_cast<uint16_t>(defaults.PageWidth);
    page.topMargin = static_cast<uint16_t>(defaults.PageTopMargin);
    page.leftMargin = static_cast<uint16_t>(defaults.PageLeftMargin);
    page.bottomMargin = static_cast<uint16_t>(defaults.PageBottomMargin);
    page.rightMargin = static_cast<uint16_t>(defaults.PageRightMargin);
    page.firstPage = 1;
  }
  // Tab order comes last, when all the boxes are in place.
  AssignTabOrder(m_windowKind == KIND_EDIT || (m_displayOptions & DISP_FILL_MARK));
  return 0;
}

int CFormWindowViewHelper::CreateDefaultBoxes(int options) {
  // Non-zero options, like a missing header, give a form without boxes, and that counts as
  // success.
  if (options) return 0;
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header) return 0;
  CBoxList& list = m_context->recordBoxes;
  CBox* previous = nullptr;
  // Field numbers start at 1, so the last one equals the field count.
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
    const FLDDEF* field = header->Field(fno);
    if (!field || (field->flags & kNotSelectable) || field->name.empty()) continue;
    // A query screen offers only fields that have a term or word index.
    if (m_windowKind == KIND_QUERY_SCREEN && !(field->indexFlags & (IF_TERM | IF_WORD))) continue;
    if (m_windowKind == KIND_RECORD_SKELETON && frmIsAutomaticField(field->type)) continue;
    std::unique_ptr<CBox> box = CreateBox(field->type == FT_RICH_TEXT ? BOXK_RICH_TEXT : BOXK_FIELD);
    if (!box || desInitBoxFromDefaults(*box, *header, fno, 0, field->name, m_windowKind, m_windowKind,
                                       m_displayOptions) != 0)
      return -1;
    box->m_anchorMode = ANCHOR_FLOAT;
    // Each box is anchored to the one before it, forming a chain down the form. The first has no
    // anchor, so GetPixelPosition gives it the area's vertical origin. Skipped fields do not break
    // the chain, since only an appended box becomes the previous one.
    if (previous) box->SetAnchorList({previous});
    // The list takes ownership, and the pointer it answers serves as the next box's anchor.
    previous = list.Append(std::move(box));
  }
  return 0;
}

int CFormWindowViewHelper::CreateDefaultMarginBoxes() {
  const FORMDEFAULTS fallback;
  const FORMDEFAULTS& defaults = FormDefaults() ? *FormDefaults() : fallback;
  const bool landscape = (m_context->pageSetup.flags & kPageLandscape) || (defaults.PageFlags & kPageLandscape);
  CBoxList& margin = m_context->marginBoxes;
  // Positions and widths are passed in 1/100 inch and converted here, the vertical one by the
  // line-aware conversion.
  const auto place = [&](CBox& box, int32_t left, int32_t top, int32_t width) {
    box.m_area = BOXA_MARGIN;
    box.m_anchorMode = ANCHOR_FORM;
    box.m_flags = static_cast<uint16_t>(box.m_flags | kMarginBoxFlag);
    box.m_left = static_cast<int16_t>(InFormUnits(left, m_horizontalUnits));
    int32_t y = top;
    desConvertUnitsY(y, UNIT_INCH_100, m_verticalUnits, PixelsPerInchY(), LineHeight());
    box.m_top = static_cast<int16_t>(y);
    box.m_width = static_cast<int16_t>(InFormUnits(width, m_horizontalUnits));
  };
  // Only a report gets a title. It must be appended before the page number, because
  // CreateDefaultFonts finds the page number by its place in the list.
  if (m_windowKind == KIND_REPORT) {
    std::unique_ptr<CBox> title = CreateBox(BOXK_LITERAL);
    if (!title) return -1;
    // These offsets centre the box on letter paper: 225 + 400 / 2 = 425 is half of 8.5 inches, and
    // 350 + 200 = 550 is half of 11.
    place(*title, landscape ? 350 : 225, 30, 400);
    FBOXITEM& item = title->AddContentItem();
    item.type = ITEM_TEXT;
    item.text = kReportTitleText;
    margin.Append(std::move(title));
  }
  std::unique_ptr<CBox> page = CreateBox(BOXK_FIELD);
  if (!page) return -1;
  // Centred in the same way: 375 + 50 = 425 upright and 500 + 50 = 550 in landscape. The top of 0
  // is provisional for windows with pages, where CreateDefaultFonts moves the box to the foot.
  place(*page, landscape ? 500 : 375, 0, 100);
  FBOXITEM& item = page->AddContentItem();
  item.type = ITEM_VARIABLE;
  item.varKind = VAR_PAGE;
  margin.Append(std::move(page));
  return 0;
}

// Expects a freshly created box, since the field's item is added to whatever the box already
// holds. The form kind chooses the set of defaults, while the window kind matters only for the
// offsets at the end. A field number that the header does not know answers -1 and leaves the box
// untouched.
int desInitBoxFromDefaults(CBox& box, CDBHeader& header, uint16_t field, uint16_t linkField, const std::string& label,
                           uint32_t windowKind, uint32_t formKind, uint32_t mode) {
  const FORMDEFAULTS* given = frmFormDefaults();
  const FORMDEFAULTS fallback;
  const FORMDEFAULTS& d = given ? *given : fallback;
  const FLDDEF* definition = header.Field(field);
  if (!definition) return -1;
  box.m_area = BOXA_RECORD;
  box.SetLabelText(label);
  box.m_left = d.BoxXOffset;
  box.m_top = d.BoxYOffset;
  box.m_width = d.BoxWidth;
  if (box.m_fixedHeight) box.m_height = d.BoxHeight;
  box.m_minLines = d.BoxMinLines;
  box.m_backgroundColor = d.BoxBkgColor;
  // Common flags come first, and the branch for the form kind adds its own. The own-background bit
  // is removed from the common defaults only.
  uint16_t flags = static_cast<uint16_t>(d.BoxFlags & ~BOXF_OWN_BACKGROUND);
  const bool whole = mode & kModeWholeValues;
  const bool report = formKind == KIND_REPORT || formKind == KIND_PRINTING || formKind == KIND_WRITE_TO_FILE ||
                      formKind == KIND_WRITE_TO_HTML;
  // In the whole-values mode, reports and query screens skip their own branches and take the
  // record defaults, with a line maximum of 0.
  if (report && !whole) {
    box.m_maxLines = d.BoxRptMaxLines;
    flags |= d.BoxRptFlags;
    box.m_labelFlags = d.BoxRptLabel;
    box.m_labelWidth = static_cast<uint16_t>(d.BoxRptLabelWidth);
  } else if (formKind == KIND_QUERY_SCREEN && !whole) {
    // Replaces the common top offset that was set above.
    box.m_top = d.BoxQBEYOffset;
    box.m_maxLines = d.BoxQBEMaxLines;
    flags |= d.BoxQBEFlags;
    box.m_labelFlags = d.BoxQBELabel;
    box.m_labelWidth = static_cast<uint16_t>(d.BoxQBELabelWidth);
  } else {
    box.m_maxLines = whole ? uint8_t{0} : d.BoxRecMaxLines;
    flags |= d.BoxRecFlags;
    box.m_labelFlags = d.BoxRecLabel;
    box.m_labelWidth = static_cast<uint16_t>(d.BoxRecLabelWidth);
  }
  // This overwrites all the box's flags, so the lock for read-only fields can only be added after
  // it.
  box.m_flags = flags;
  FBOXITEM& item = box.AddContentItem();
  desInitFieldItem(item, field, linkField);
  item.color = d.RegFontColor;
  if (formKind == KIND_EDIT) item.separator = std::string(1, kEntrySeparator);
  if (formKind == KIND_DISPLAY || report) box.m_lineBreakFlags = LBRK_NEWLINES_I;
  if ((formKind == KIND_DISPLAY || formKind == KIND_EDIT || formKind == KIND_RECORD_SKELETON) &&
      (definition->flags & FF_READ_ONLY))
    box.m_flags |= BOXF_LOCKED;
  // This comes after the branches on purpose: a query box gets its five lines even in the
  // whole-values mode, which has just set 0.
  if (formKind == KIND_QUERY_SCREEN) {
    box.m_type = BOXT_QUERY;
    box.m_maxLines = kQueryBoxLines;
  }
  if (windowKind == KIND_WRITE_TO_FILE) box.m_left = box.m_top = 0;
  return 0;
}
