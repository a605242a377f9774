// Form boxes: the display box's text, selection and find operations, its
// names, defaults and font.
#include <algorithm>

#include "app/app_context.h"
#include "engine/calc.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/tagged.h"
#include "engine/util.h"
#include "engine/values.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"

namespace {

// String-table names of the box and its areas.
enum : uint16_t {
  IDS_FORM_BOX = 33173,       // "Form Box"
  IDS_REPORT_HEADER = 20688,
  IDS_REPORT_FOOTER = 20689,
  IDS_RECORD_BOX = 20692,
  IDS_MARGIN_BOX = 20693,
  IDS_SORT_HEADER = 20699,    // "Sort Header: %d"
  IDS_SORT_FOOTER = 20700,
};

constexpr uint16_t kCopiedFlags = 0x08F3;  // the flags a box takes from its template

// A conversion that frmConvertUnits refuses (any answer but 0) hands back the value as it came in,
// never a half-converted one.
int32_t Converted(int32_t value, uint8_t from, uint8_t to) {
  int32_t out = value;
  return frmConvertUnits(out, from, to) == 0 ? out : value;
}

}  // namespace

// --- Text and selection -----------------------------------------------------------------------

int CDisplayBox::HasText() const {
  // A box whose contents control is absent or not yet made counts as empty, so callers need no
  // check of their own; the accessors below answer in the same way.
  const CBoxContents* contents = Contents();
  return contents && contents->Exists() && contents->HasText() ? 1 : 0;
}

int CDisplayBox::HasSelection() const {
  const CBoxContents* contents = Contents();
  return contents && contents->Exists() && contents->HasSelection() ? 1 : 0;
}

int CDisplayBox::GetTextLength() const {
  const CBoxContents* contents = Contents();
  return contents && contents->Exists() ? contents->GetTextLength() : 0;
}

int CDisplayBox::GetLineCount() const {
  const CBoxContents* contents = Contents();
  return contents && contents->Exists() ? contents->GetLineCount() : 0;
}

// The 0 given without a control is also a valid character index, so a caller that must tell the
// two apart checks the control first.
int CDisplayBox::LineIndex(int line) const {
  const CBoxContents* contents = Contents();
  return contents && contents->Exists() ? contents->LineIndex(line) : 0;
}

// Answers -1 for a hidden box or one without a control. A read-only box can still be searched:
// only the two replace flags are refused there.
int CDisplayBox::FindText(int start, int flags, const std::string& text) {
  CBoxContents* contents = Contents();
  if (IsHidden() || !contents || !contents->Exists()) return -1;
  if ((flags & (FIND_REPLACE | FIND_REPLACE_ALL)) && IsReadOnly()) return -1;
  return contents->FindText(start, flags, QString::fromStdString(text));
}

void CDisplayBox::Copy() {
  CBoxContents* contents = Contents();
  if (!contents) return;
  // Whole entries are copied without their marks; the user's selection
  // stays as it was.
  int start = 0, end = 0;
  GetSel(start, end);
  AdjustSelection(ADJUST_COPY);
  contents->CopyToClipboard();
  contents->SetSelection(start, end);
}

void CDisplayBox::SelectAll() { AdjustSelection(ADJUST_SELECT_ALL); }

// `scroll` governs only the contents' own scrolling to the caret line; the call to EnsureVisible
// is made either way.
void CDisplayBox::SetSel(int start, int end, bool scroll) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return;
  contents->SetSelection(start, end);
  if (scroll) contents->ScrollToCaretLine(1);
  EnsureVisible();
}

// Both ends are zeroed first, so without a control the caller gets an empty selection at the start
// rather than its own old values.
void CDisplayBox::GetSel(int& start, int& end) const {
  start = end = 0;
  if (const CBoxContents* contents = Contents()) contents->GetSelection(start, end);
}

int CDisplayBox::GetCaretIndex() const {
  const CBoxContents* contents = Contents();
  return contents && contents->Exists() ? contents->GetCaretIndex() : 0;
}

int CDisplayBox::GetSelEdge(bool start) const {
  int from = 0;
  int to = 0;
  GetSel(from, to);
  return start ? from : to;
}

// The point is 0, 0 on failure too: the answer, not the coordinates, tells whether there is a
// caret position.
int CDisplayBox::GetCaretPoint(int& x, int& y) const {
  x = y = 0;
  QPoint point;
  const CBoxContents* contents = Contents();
  if (!contents || !contents->GetCaretPoint(point)) return 0;
  x = point.x();
  y = point.y();
  return 1;
}

void CDisplayBox::ScrollToCaret(int mode) {
  if (CBoxContents* contents = Contents()) contents->ScrollToCaretLine(mode);
}

// --- Names and the stored part -------------------------------------------------------------------

uint16_t CDisplayBox::GetKindNameId() const { return IDS_FORM_BOX; }

void CDisplayBox::GetDisplayName(std::string& text) const {
  if (!m_namedByDescription) {
    CBox::GetDisplayName(text);
    return;
  }
  // Emptied first so that nothing the caller left in the string can end up in the name.
  text.clear();
  GetDescription(text);
}

// `level` is written for sort bands alone and may be null; for the other areas the caller's number
// stays as it was.
uint16_t CDisplayBox::GetAreaNameId(int* level) const {
  switch (m_area) {
    case BOXA_MARGIN: return IDS_MARGIN_BOX;
    case BOXA_HEADER: return IDS_REPORT_HEADER;
    case BOXA_FOOTER: return IDS_REPORT_FOOTER;
    default: break;
  }
  // Sort bands come in pairs from 64: header, footer, for levels 1 to 5.
  for (int n = 0; n < 5; ++n) {
    // Each level takes two bits: level 1 is 64 and 128, level 2 is 256 and 512, level 5 is 16384
    // and 32768. An area of 512 matches at n = 1 as 256 << 1, so it is the footer of level 2.
    const uint32_t header = 64u << (2 * n);
    if (m_area == header || m_area == header << 1) {
      if (level) *level = n + 1;
      return m_area == header ? IDS_SORT_HEADER : IDS_SORT_FOOTER;
    }
  }
  return IDS_RECORD_BOX;
}

uint32_t CDisplayBox::GetKindPartSize() const {
  // Nine value items, the two colours, and the label when there is one.
  size_t size = 9 * CTagWriter::ValueSize() + 2 * CTagWriter::DataSize(4);
  // An empty label adds nothing at all, so the size differs between boxes with and without one.
  if (!m_label.empty()) size += CTagWriter::DataSize(m_label.size());
  return static_cast<uint32_t>(size);
}

void CDisplayBox::CopyFormatFrom(const CBox* templ, const CBox* other, int options) {
  CBox::CopyFormatFrom(templ, other, options);
  const CBox* source = templ;
  // The template wins. Without one, the other box serves only if both boxes are in the margin or
  // both are outside it; a margin box beside a record box therefore falls through to the form's
  // defaults.
  if (!source && other && (other->m_area == BOXA_MARGIN) == (m_area == BOXA_MARGIN)) source = other;
  if (source) {
    m_labelFlags = source->m_labelFlags;
    m_labelWidth = source->m_labelWidth;
    m_labelFont = source->m_labelFont;
    m_labelColor = source->m_labelColor;
    m_minLines = source->m_minLines;
    m_maxLines = source->m_maxLines;
    m_width = source->m_width;
    m_pixelWidth = source->m_pixelWidth;
    // Flags are added, never taken away: a box with 0x0010 and a source with 0x000F give 0x0013,
    // as the mask lets only 0x0003 of the source through.
    m_flags |= source->m_flags & kCopiedFlags;
    if (source->m_flags & BOXF_OWN_BACKGROUND) m_backgroundColor = source->m_backgroundColor;
  } else {
    ApplyFormDefaults(options);
  }
  // The general copy above leaves the height alone. A rich-text box takes it from a source of its
  // own type, otherwise from the form's defaults, and keeps what it has when neither can be had.
  if (m_type == BOXT_RICH_TEXT) {
    const CFormWindowViewHelper* helper = Helper();
    const FORMDEFAULTS* defaults = frmFormDefaults();
    if (source && source->m_type == BOXT_RICH_TEXT)
      m_height = source->m_height;
    else if (defaults && helper)
      m_height = static_cast<int16_t>(Converted(defaults->BoxHeight, defaults->YUnits, helper->m_verticalUnits));
  }
  // Done last so that it holds whichever branch above filled the flags.
  m_flags &= static_cast<uint16_t>(~BOXF_SHOW_LABEL);
}

// The order matters: the base defaults come first, then those of the window's kind, then the
// tabular report's label, and last the default placement, which overrides some of the sizes set
// before it. Without a helper only the base part is applied.
void CDisplayBox::ApplyFormDefaults(int options) {
  CBox::ApplyFormDefaults(options);
  const CFormWindowViewHelper* helper = Helper();
  const FORMDEFAULTS* defaults = frmFormDefaults();
  if (!helper) return;
  const uint32_t kind = helper->m_defaultsKind;
  const bool tabularRow = (m_state & BOXS_TABULAR_ROW) != 0;
  if (defaults) {
    const uint8_t hUnits = helper->m_horizontalUnits;
    const uint8_t vUnits = helper->m_verticalUnits;
    // The record values stand for every kind other than the report and the query screen, which
    // replace all four below.
    uint16_t flags = defaults->BoxRecFlags;
    uint16_t labelFlags = defaults->BoxRecLabel;
    uint8_t maxLines = defaults->BoxRecMaxLines;
    int16_t labelWidth = defaults->BoxRecLabelWidth;
    if (kind == KIND_REPORT) {
      flags = defaults->BoxRptFlags;
      labelFlags = defaults->BoxRptLabel;
      maxLines = defaults->BoxRptMaxLines;
      labelWidth = defaults->BoxRptLabelWidth;
    } else if (kind == KIND_QUERY_SCREEN) {
      flags = defaults->BoxQBEFlags;
      labelFlags = defaults->BoxQBELabel;
      maxLines = defaults->BoxQBEMaxLines;
      labelWidth = defaults->BoxQBELabelWidth;
    }
    // This test reads the general BoxFlags, not the flags picked for the kind.
    if (defaults->BoxFlags & BOXF_OWN_BACKGROUND) m_backgroundColor = defaults->BoxBkgColor;
    m_labelColor = defaults->BoldFontColor;
    m_width = static_cast<int16_t>(Converted(defaults->BoxWidth, defaults->XUnits, hUnits));
    m_height = static_cast<int16_t>(Converted(defaults->BoxHeight, defaults->YUnits, vUnits));
    m_minLines = defaults->BoxMinLines;
    m_maxLines = maxLines;
    m_flags |= static_cast<uint16_t>(flags & ~BOXF_SHOW_LABEL);
    m_labelFlags = labelFlags;
    m_labelWidth = static_cast<uint16_t>(Converted(labelWidth, defaults->XUnits, hUnits));
    if (kind == KIND_REPORT && tabularRow) {
      m_labelFlags = LBL_ABOVE_LEFT;
      m_labelWidth = 0;
    }
  }
  m_labelFont = 1;
  if (options & 0x2) {
    // A box placed by default: at the top left, across the form.
    if (tabularRow) {
      // Five hundredths of an inch from the left and one inch wide, in the form's own units.
      m_left = static_cast<int16_t>(Converted(5, UNIT_INCH_100, helper->m_horizontalUnits));
      m_width = static_cast<int16_t>(Converted(100, UNIT_INCH_100, helper->m_horizontalUnits));
      m_top = 0;
      m_anchorMode = ANCHOR_FORM;
      m_flags &= static_cast<uint16_t>(~BOXF_SCROLL_BAR);
    } else {
      const PAGESETUP& page = helper->Context().pageSetup;
      const int32_t formWidth = page.pageWidth - page.leftMargin - page.rightMargin;
      m_left = 10;
      m_top = 10;
      m_maxLines = 3;
      // The left offset of 10 is taken off so that the box ends at the right margin: a page of 600
      // with margins of 50 leaves 500, and the box runs from 10 for 490. A form too narrow for
      // that keeps the width set earlier.
      if (formWidth > 10) m_width = static_cast<int16_t>(formWidth - 10);
    }
  }
}

void CDisplayBox::ResolveFontUse() {
  CBox::ResolveFontUse();
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return;
  const uint32_t kind = helper->WindowKind();
  uint32_t style = 0;
  if (m_flags & BOXF_BORDER) style |= CS_BORDER;
  // Right alignment wins when both flags are set.
  if (m_flags & BOXF_RIGHT)
    style |= CS_RIGHT;
  else if (m_flags & BOXF_CENTRED)
    style |= CS_CENTRE;
  if ((m_flags & BOXF_SCROLL_BAR) && kind != KIND_PRINTING && kind != KIND_WRITE_TO_FILE && kind != KIND_WRITE_TO_HTML)
    style |= CS_VSCROLL;
  // The style is replaced as a whole, while the view flags and state below only gain bits: calling
  // this again does not clear those.
  m_contentsStyle = style;
  if ((helper->m_formOptions & FORMO_SHOW_PARAG) || kind == KIND_EDIT || kind == KIND_EDIT_SECONDARY)
    m_viewFlags |= BOXV_EDIT_LOOK;
  // GetPrintParticipation leaves out a box with no text and no minimum lines; one line at least
  // keeps an empty box in a printed table's row.
  if (helper->m_layoutKind == LAYOUT_TABULAR && (frmIsOutputWindow(kind)) && m_minLines < 1) m_minLines = 1;
  if ((helper->m_displayOptions & DISP_QUERY_BUTTONS) && (helper->m_formOptions & FORMO_EDIT) && !(m_flags & BOXF_LOCKED))
    m_state |= BOXS_CONNECTOR_SHOWN;
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  // With this flag LoadControlText neither reuses the last load nor offers the text for taking: it
  // always fills the document anew, then looks for the addresses.
  if (options && options->AutoURLDetect && !(m_viewFlags & BOXV_BOX_LOOK)) m_viewFlags |= BOXV_DETECT_URLS;
  const auto field = std::find_if(m_items.begin(), m_items.end(), [](const FBOXITEM& i) { return i.IsFieldItem(); });
  const CDBHeader* header = Header();
  // Only the first field item counts, and only with a linkField of 0; a rich-text field further on
  // does not set the flag.
  const FLDDEF* def = field != m_items.end() && field->linkField == 0 && header ? header->Field(field->field) : nullptr;
  if (def && def->type == FT_RICH_TEXT) m_viewFlags |= BOXV_FORCED_VALUE;
}

// The font entry is looked up only while unresolved, but the format is applied on each call.
// WalkIntoContents goes back to m_fontUse after loading, so the entry should be resolved before
// text goes in.
void CDisplayBox::ResolveBoxFont(bool wholeText) {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return;
  if (m_fontUseUnresolved || m_fontUse == kNoFontUse) {
    // The first item decides the font of the whole box; a box without items uses entry 0.
    const FBOXITEM* item = m_items.empty() ? nullptr : &m_items.front();
    // A box made after the form started may use a font and colour no box
    // used before: it gets an entry of its own.
    m_fontUse = item ? helper->AddFontUse(item->font, item->color, kWindowColor) : 0;
    m_fontUseUnresolved = false;
  }
  if (CBoxContents* contents = Contents()) contents->ApplyCharFormatIfWindow(m_fontUse, wholeText);
}
