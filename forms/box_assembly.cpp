// Form boxes: content assembly, the box's side: whether a box shows
// anything in a window, its text built item by item from the record
// (treatments, fonts, begin, punctuate and end texts; the entries of a
// field's value are box_entries.cpp's), the placeholder text of a blank
// form, and report runs' clearing.
#include <QChar>
#include <algorithm>

#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/display.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/recset.h"
#include "engine/rich_text.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/content_assembly.h"
#include "forms/format_sequences.h"
#include "forms/form_fonts.h"
#include "forms/form_view_helper.h"

namespace {

enum : uint16_t {
  IDS_AREA_LEVEL = 20694,   // "Level %d"
  IDS_REPORT_HEADER = 20688,
  IDS_REPORT_FOOTER = 20689,
  IDS_SORT_HEADER = 20690,  // "Sort Header"
  IDS_SORT_FOOTER = 20691,  // "Sort Footer"
  IDS_BOX_SUFFIX = 20709,   // " box"
};

constexpr uint16_t kNumbering = ITEMS_NUMBERED | ITEMS_ROMAN | ITEMS_LETTERS;

// The sort-break band of an area: its level (1 to 5) and whether it is the
// header; 0 for any other area.
int BandLevel(uint16_t area, bool* header = nullptr) {
  for (int n = 0; n < 5; ++n) {
    const uint32_t first = static_cast<uint32_t>(BOXA_SORT_1) << (2 * n);
    if (area == first || area == first << 1) {
      if (header) *header = area == first;
      return n + 1;
    }
  }
  return 0;
}

bool IsReportOutput(uint32_t kind) { return frmIsOutputWindow(kind); }

bool EndsLine(char32_t c) { return c == 0 || c == '\n' || c == static_cast<char32_t>(kEntrySeparator); }

// Whether the user may see a field: the fields of this textbase by the
// password's hidden fields, those of a linked textbase also by the link
// field and whether that textbase can be reached.
bool FieldVisible(CDBCtx* dbctx, const FBOXITEM& item) {
  if (item.unseen || !dbctx || !dbctx->engPrimaryDBh()) return false;
  if (item.linkField == 0) {
    const FLDDEF* field = dbctx->engPrimaryDBh()->Field(item.field);
    return field && !field->Gone() && !(field->flags & FF_HIDDEN);
  }
  return lnkTestFieldAccess(*dbctx, item.field, item.linkField) != 0;
}

// The definition of an item's field in the textbase that holds it
// (CBox::FieldHeader).
const FLDDEF* FieldOf(const CDBHeader* header, const FBOXITEM& item) {
  return header ? header->Field(item.field) : nullptr;
}

bool IsRawHtml(const FBOXITEM& item) { return (item.webFlags & TREAT_RAW_HTML) != 0; }

}  // namespace

// --- Whether the box shows anything --------------------------------------------------------

int CBox::IsSuppressed(bool) {
  const CFormWindowViewHelper* helper = Helper();
  if (!helper) return 0;
  const uint32_t kind = helper->WindowKind();
  if (kind == KIND_FORM_DESIGNER || kind == KIND_PREVIEW) return 0;
  if (m_area == BOXA_MARGIN) return kind == KIND_PRINTING ? 0 : 1;
  const int level = BandLevel(m_area);
  if (level > 0) {
    const SORTDESC* sort = helper->GetActiveSortSpec();
    if (!sort || sort->keyCount < level) return 1;
  }
  if (m_area == BOXA_HEADER || m_area == BOXA_FOOTER || level > 0) {
    if (!IsReportOutput(kind) || !(helper->m_bandsNow & m_area)) return 1;
    return helper->IsAreaPrinted(m_type);
  }
  return helper->IsAreaPrinted(m_type);
}

// --- Assembling the text for a record --------------------------------------------------------

int CBox::LoadContent(bool fill) {
  if (fill) return AssembleBoxContent(true, 0);
  // The items are shown once for each record the first linked field's link
  // reaches; a field the user may not see repeats nothing.
  int32_t linked = 0;
  const auto first = std::find_if(m_items.begin(), m_items.end(),
                                  [](const FBOXITEM& item) { return item.IsFieldItem() && item.linkField != 0; });
  CDBCtx* dbctx = DbCtx();
  const CFormWindowViewHelper* helper = Helper();
  if (first != m_items.end() && helper && FieldVisible(dbctx, *first)) {
    // A linked textbase out of reach shows nothing of it, and no error.
    const ERRORDESC before = dbctx->ErrorDesc();
    linked = lnkGetLinkEntryCnt(*dbctx, helper->GetRecno(), first->linkField, helper->GetValueList());
    dbctx->ErrorDesc() = before;
  }
  if (AssembleBoxContent(false, 0) == 0) return 0;
  for (int32_t i = 1; i < linked; ++i) AssembleBoxContent(false, i);
  return 1;
}

int CBox::AssembleBoxContent(bool fill, int linkEntry) {
  if (m_area == BOXA_RECORD && m_items.empty()) return 1;
  if (linkEntry == 0) FreeValueData();
  CFormWindowViewHelper* helper = Helper();
  CDBCtx* dbctx = DbCtx();
  FRMDISPCTX c = frmPrepareDisplayContext(helper, this, false);
  CDispDCtx& d = c.d;

  const bool allRaw = !m_items.empty() && std::all_of(m_items.begin(), m_items.end(), IsRawHtml);
  m_webFlags = static_cast<uint16_t>(allRaw ? (m_webFlags | BOXW_ALL_RAW_HTML) : (m_webFlags & ~BOXW_ALL_RAW_HTML));
  const uint32_t kind = helper ? helper->WindowKind() : 0;
  CTBRSet* set = helper ? helper->CurrentSet() : nullptr;
  const int32_t recno = helper ? helper->GetRecno() : 0;
  const bool highlight = helper && (helper->m_formOptions & FORMO_HIGHLIGHT) && set && set->getStatement() &&
                         (kind == KIND_DISPLAY || IsReportOutput(kind));
  uint16_t previousFont = kFirstFontChange;

  for (const FBOXITEM& item : m_items) {
    c.item = &item;
    d.entryFlags = DISPE_ENTRY_START;
    if (item.type == 0) continue;
    bool empty = true, automatic = false;
    if ((item.itemFlags & kNumbering) && !(item.itemFlags & ITEMS_CONTINUE_NUMBERING)) d.itemCounter = 1;

    // c. Whether the item shows anything.
    const FLDDEF* field = nullptr;
    switch (item.type) {
      case ITEM_FIELD: {
        d.BindField(item.field, item.linkField);
        if (!FieldVisible(dbctx, item)) continue;
        field = FieldOf(FieldHeader(item.linkField), item);
        // The value shown is read here once: for a field of a linked
        // textbase, the linked record of this pass, so that an item is
        // skipped (or shows its default text) by the value it would show.
        if (d.fieldValue.InitField(recno, item.field, item.linkField, linkEntry,
                                   helper ? helper->GetValueList() : nullptr) != ST_OK) {
          dbctx->ErrorDesc().Clear();  // a record gone meanwhile shows nothing here
        } else {
          empty = d.fieldValue.LoadField().empty();
        }
        if (empty && fill && (kind == KIND_EDIT || kind == KIND_EDIT_SECONDARY) && item.linkField == 0 &&
            recno == RECNO_NEW && linkEntry == 0 && field &&
            (field->type == FT_AUTO_NUMBER || field->type == FT_AUTO_DATE || field->type == FT_AUTO_ID)) {
          automatic = true;
          empty = false;
        }
        if (empty && item.defaultText.empty()) continue;
        break;
      }
      case ITEM_VARIABLE:
        if ((item.varKind == VAR_RECORD_COUNT || item.varKind == VAR_SEARCH) && !set) continue;
        if (item.varKind == VAR_SORT_KEY && (!helper || !frmSortLevelHasKey(item.varLevel, *helper))) continue;
        break;
      case ITEM_SETS:
        continue;
      case ITEM_PROMPT: {
        const auto* answers = helper ? &helper->Context().promptAnswers : nullptr;
        if (!answers || item.runNumber == 0 || item.runNumber > answers->size() ||
            (*answers)[item.runNumber - 1].empty())
          continue;
        break;
      }
      default:
        break;
    }

    // d. Items on lines of their own.
    if (d.lineBreakFlags && !EndsLine(d.lastChar) && !allRaw && !IsRawHtml(item)) {
      frmAppendDisplayText(c, "\n", 0);
      d.atLineStart = true;
    }
    // e. The item's font.
    const uint16_t font = helper ? helper->AddFontUse(item.font, item.color, kWindowColor) : 0;
    if (!allRaw && !(m_viewFlags & BOXV_FORCED_VALUE)) {
      FRMSEQUENCE seq;
      frmAppendDisplayText(c, frmSequenceText(seq, frmWriteFontChange(previousFont, font, seq)), 0);
    }
    previousFont = font;
    // f, g. A blank between items, the begin text, the treatment.
    if (!d.atLineStart && !(m_flags & BOXF_NOSPACE)) {
      frmAppendDisplayText(c, " ", 0);
      d.atLineStart = true;
    }
    if (IsRawHtml(item)) {
      OpenTreatment(c, item);
      frmAppendDisplayText(c, item.beginText, 0);
    } else {
      frmAppendDisplayText(c, item.beginText, 0);
      OpenTreatment(c, item);
    }

    // h. The value.
    if (item.type == ITEM_FIELD && !empty && !automatic) {
      d.hitValues.clear();
      d.hitFont = d.highlightFont = 0;
      if (highlight) {
        d.hitValues = qGetFldSrchValList(*set->getStatement(), item.field, item.linkField);
        d.hitFont = font;
        d.highlightFont = helper->GetHighlightFontUse(font);
      }
      d.valueStart = true;
      if (field && field->type == FT_RICH_TEXT) {
        if (m_viewFlags & BOXV_RICH_AS_TEXT) {
          frmAppendDisplayText(c, CRichTextHelper::StripRTF(d.fieldValue.LoadField()), APPEND_VALUE | APPEND_ENTRY_START);
        } else {
          frmFlushItemBuffer(c);
          AppendValueText(d.fieldValue.LoadField());
        }
        continue;  // a rich-text value ends its item
      }
      AppendEntries(c);
    } else {
      frmAppendItemValue(dbctx, c, empty, automatic);
    }

    // i, j. Punctuation, the treatment's end and the end text.
    if (!item.punctuation.empty() && !frmIsEntryPunct(d.lastChar)) frmAppendDisplayText(c, item.punctuation, 0);
    if (IsRawHtml(item)) {
      frmAppendDisplayText(c, item.endText, 0);
      CloseTreatment(c);
    } else {
      CloseTreatment(c);
      frmAppendDisplayText(c, item.endText, 0);
    }
    d.atLineStart = frmIsEntrySpace(d.lastChar);
  }
  frmFlushItemBuffer(c);
  ResetValue();
  return 1;
}

// --- Treatments ----------------------------------------------------------------------------

void CBox::OpenTreatment(FRMDISPCTX& c, const FBOXITEM& item) {
  if (!c.helper || c.helper->IsInteractive()) return;
  if (!(item.webFlags & TREAT_OPENING)) return;
  uint16_t first = 0, second = 0;
  if (item.webFlags & TREAT_SEE_ALSO) {
    // A see-also link searches through a field of this box.
    if (!item.IsFieldItem() || item.field == 0) return;
    first = item.field;
    second = item.linkField;
  }
  FRMSEQUENCE seq;
  frmAppendDisplayText(c, frmSequenceText(seq, frmWriteTreatment(seq, item.webFlags, first, second)), 0);
  c.d.treatmentOpen = true;
  if (item.webFlags & TREAT_ALT_TEXT) frmAppendDisplayText(c, item.fileAltText + kEntrySeparator, 0);
}

void CBox::CloseTreatment(FRMDISPCTX& c) {
  if (!c.d.treatmentOpen) return;
  FRMSEQUENCE seq;
  frmAppendDisplayText(c, frmSequenceText(seq, frmWriteEndTreatment(seq)), 0);
  c.d.treatmentOpen = false;
}

// --- Blank forms ---------------------------------------------------------------------------

int CBox::LoadBlankContent() {
  FreeValueData();
  CFormWindowViewHelper* helper = Helper();
  CDBCtx* dbctx = DbCtx();
  FRMDISPCTX c = frmPrepareDisplayContext(helper, this, true);
  CDispDCtx& d = c.d;
  uint16_t previousFont = kFirstFontChange;
  bool first = true;
  for (const FBOXITEM& item : m_items) {
    if (item.type == 0) continue;
    c.item = &item;
    d.entryFlags = DISPE_ENTRY_START;
    if ((item.itemFlags & kNumbering) && !(item.itemFlags & ITEMS_CONTINUE_NUMBERING)) d.itemCounter = 1;
    if (d.lineBreakFlags && !EndsLine(d.lastChar)) {
      frmAppendDisplayText(c, "\n", 0);
      d.atLineStart = true;
    }
    const uint16_t font = helper ? helper->AddFontUse(item.font, item.color, kWindowColor) : 0;
    if (!(m_webFlags & BOXW_ALL_RAW_HTML) && !(m_viewFlags & BOXV_FORCED_VALUE)) {
      FRMSEQUENCE seq;
      frmAppendDisplayText(c, frmSequenceText(seq, frmWriteFontChange(previousFont, font, seq)), 0);
    }
    previousFont = font;
    if (first) AppendItemContent(c);
    first = false;
    if (!d.atLineStart && !(m_flags & BOXF_NOSPACE)) frmAppendDisplayText(c, " ", 0);
    frmAppendDisplayText(c, item.beginText, 0);
    if (item.type == ITEM_FIELD || item.type == ITEM_LINK_DISPLAY) {
      std::string name = FieldName(item.field, item.linkField);
      const FLDDEF* field = FieldOf(FieldHeader(item.linkField), item);
      if (item.type == ITEM_LINK_DISPLAY) {
        name = "[" + name + "]";
      } else if (field && field->type == FT_RICH_TEXT && (m_type == BOXT_FIELD || m_type == BOXT_RICH_TEXT)) {
        const LOGFONT font = frmToLOGFONT(g_engineCtx ? g_engineCtx->boxLogFont : LogFont());
        name = CFormWindowViewHelper::BuildDefaultRtfHeader(font, helper ? helper->ScreenDevice().PixelsPerInchY() : 96) +
               " " + name + "\\par}";
      }
      frmAppendDisplayText(c, name, APPEND_VALUE | APPEND_ENTRY_START);
    } else {
      frmAppendItemPlaceholder(item, c, dbctx);
    }
    frmAppendDisplayText(c, item.punctuation, 0);
    frmAppendDisplayText(c, item.endText, 0);
    d.atLineStart = frmIsEntrySpace(d.lastChar);
  }
  frmFlushItemBuffer(c);
  ResetValue();
  return 1;
}

int CBox::AppendItemContent(FRMDISPCTX& c) {
  if (m_area == BOXA_RECORD || m_area == BOXA_MARGIN) return 1;
  CDBCtx* dbctx = DbCtx();
  std::string name;
  bool header = false;
  if (m_area == BOXA_HEADER) {
    name = LoadText(IDS_REPORT_HEADER);
  } else if (m_area == BOXA_FOOTER) {
    name = LoadText(IDS_REPORT_FOOTER);
  } else if (const int level = BandLevel(m_area, &header)) {
    std::string levelText;
    if (const CTX* ctx = dbctx && dbctx->Ctx() ? dbctx->Ctx() : g_engineCtx)
      wuLoadString(*ctx, levelText, IDS_AREA_LEVEL, level);
    name = LoadText(header ? IDS_SORT_HEADER : IDS_SORT_FOOTER) + ": " + levelText;
  }
  frmAppendDisplayText(c, "<" + name + LoadText(IDS_BOX_SUFFIX) + ">", 0);
  return 1;
}

// --- Values ------------------------------------------------------------------------------------

void CBox::ClearIfNotRecordBox() {
  if (m_area == BOXA_RECORD) return;
  FreeValueData();
  ResetValue();
}

void CBox::ResetValue() {
  if (CFormattedValue* value = Value()) value->ClearModified();
}
