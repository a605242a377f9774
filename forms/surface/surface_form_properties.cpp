// CDesignUtilViewHelper: form-wide properties (units, floating, query
// buttons) and the helpers the properties pages use: automatic labels,
// the default label width, calculations and the anchor-box list.
#include <QComboBox>
#include <QVariant>
#include <algorithm>

#include "app/form_defaults.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/calc.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/query_box.h"
#include "forms/form_units.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Applies form-wide properties and serves the pages of the properties dialog. A change of units
// takes three steps in a fixed order: lengths go to pixels under the old unit, the unit member is
// replaced, and ApplyFormProperty turns the pixels into the new unit and lays the form out again.
// The remaining functions work on their own: they fill an automatic label, look up a default
// width, enter a formula in the form's shared calculation table, or list the boxes another box can
// be anchored to.
constexpr uint16_t IDS_TOO_MANY_CALCULATIONS = 17270;  // a form can have at most 255
constexpr uint32_t kAutomaticLabel = 0x00040000;  // a query box whose label is its fields' names

enum : int {
  PROP_FLOATING = 3510,
  PROP_QUERY_BUTTONS = 3526,
  PROP_HORIZONTAL_UNITS = 3538,
  PROP_VERTICAL_UNITS = 3539,
};

}  // namespace

// --- Units ---------------------------------------------------------------------------------

void CDesignUtilViewHelper::ConvertUnitsOfForm(int id, bool toPixels) {
  // Any id other than the horizontal one is treated as vertical.
  const bool horizontal = id == PROP_HORIZONTAL_UNITS;
  // Works on a 32-bit copy because the conversion changes its argument, and writes back only when
  // the result is 0, so a failed conversion leaves the field as it was.
  auto convert = [this, horizontal, toPixels](auto& field, const CBox* box) {
    int32_t value = field;
    const int result = horizontal ? (toPixels ? UnitsToPixelsX(value) : PixelsToUnitsX(value))
                                  : (toPixels ? UnitsToPixelsY(value, box) : PixelsToUnitsY(value, box));
    if (result == 0) field = static_cast<std::remove_reference_t<decltype(field)>>(value);
  };
  // Grid, record spacing and page setup are converted only in the form designer; box lengths are
  // converted in every window kind.
  if (m_windowKind == KIND_FORM_DESIGNER) {
    PAGESETUP& page = Context().pageSetup;
    if (horizontal) {
      convert(m_horizontalGrid, nullptr);
      convert(page.pageWidth, nullptr);
      convert(page.leftMargin, nullptr);
      convert(page.rightMargin, nullptr);
    } else {
      convert(m_verticalGrid, nullptr);
      convert(m_recordSpacing, nullptr);
      convert(page.pageHeight, nullptr);
      convert(page.topMargin, nullptr);
      convert(page.bottomMargin, nullptr);
    }
  }
  for (uint8_t code : {BOXLIST_RECORD, BOXLIST_MARGIN})
    for (const auto& owned : GetBoxList(code)->Boxes()) {
      // Deleted boxes are converted as well, which keeps their lengths in the same unit as the
      // rest of the list.
      CBox& box = *owned;
      if (horizontal) {
        convert(box.m_left, &box);
        convert(box.m_width, &box);
        convert(box.m_indent, &box);
        convert(box.m_labelWidth, &box);
      } else {
        convert(box.m_top, &box);
        // A height that is not fixed is left out of the conversion.
        if (box.m_fixedHeight) convert(box.m_height, &box);
      }
    }
}

int CDesignUtilViewHelper::ApplyFormProperty(int id) {
  // Expects the lengths in pixels and the new unit already set, as ExchangeUnits arranges. Called
  // alone with a unit id, it would read form units as pixels.
  if (id == PROP_HORIZONTAL_UNITS || id == PROP_VERTICAL_UNITS) ConvertUnitsOfForm(id, false);
  if (id == PROP_QUERY_BUTTONS) {
    // Every query box that is not locked shows its connector button while
    // the screen's option says so.
    const bool shown = (m_formOptions & FORMO_EDIT) != 0;
    // The display option is updated before the boxes, and is cleared again when the form option is
    // off.
    if (shown)
      m_displayOptions |= DISP_QUERY_BUTTONS;
    else
      m_displayOptions &= static_cast<uint16_t>(~DISP_QUERY_BUTTONS);
    for (const auto& box : GetBoxList(BOXLIST_RECORD)->Boxes())
      if (auto* query = dynamic_cast<CQueryBox*>(box.get()); query && !query->IsDeleted())
        query->ShowConnectorButton(shown && !(query->m_flags & BOXF_LOCKED));
  }
  if (id == PROP_FLOATING) RebuildAnchors();
  // Runs for every id: the pixel geometry of the live boxes is derived afresh before the layout
  // uses it.
  for (uint8_t code : {BOXLIST_RECORD, BOXLIST_MARGIN})
    for (const auto& box : GetBoxList(code)->Boxes())
      if (!box->IsDeleted()) ConvertGeometryToPixels(*box, false);
  Relayout(0);
  OnBoxesChanged();
  return 0;
}

int CDesignUtilViewHelper::ExchangeUnits(int& horizontalIndex, int& verticalIndex, bool store) {
  // The indexes count from 0 and the units from 1, so index 0 stands for unit 1. Without `store`
  // the function only reports the present units.
  if (!store) {
    horizontalIndex = m_horizontalUnits - 1;
    verticalIndex = m_verticalUnits - 1;
    return 0;
  }
  // Each length goes through pixels, so that it keeps its size on the
  // screen in the new units.
  const auto horizontal = static_cast<uint8_t>(horizontalIndex + 1);
  const auto vertical = static_cast<uint8_t>(verticalIndex + 1);
  if (horizontal != m_horizontalUnits && frmUnitsPerInch(horizontal) != 0) {
    // Has to run before the member below changes, since the conversion is given no unit and works
    // with the form's current one. At 96 pixels per inch and no scaling, 100 hundredths of an inch
    // pass through as 96.
    ConvertUnitsOfForm(PROP_HORIZONTAL_UNITS, true);
    m_horizontalUnits = horizontal;
    ApplyFormProperty(PROP_HORIZONTAL_UNITS);
  }
  // A vertical unit is accepted by its range, both ends included, while a horizontal one needs a
  // nonzero count per inch. A unit that is unchanged or not accepted converts nothing.
  if (vertical != m_verticalUnits && vertical >= UNIT_INCH_100 && vertical <= UNIT_LINE_10) {
    ConvertUnitsOfForm(PROP_VERTICAL_UNITS, true);
    m_verticalUnits = vertical;
    ApplyFormProperty(PROP_VERTICAL_UNITS);
  }
  MarkFormChanged();
  return 0;
}

// --- Labels --------------------------------------------------------------------------------

int CDesignUtilViewHelper::MakeQueryBoxLabel(CBox* box) {
  // Without a box given, a selection of exactly one box stands in for it.
  if (!box && m_selection.size() == 1) box = m_selection.front();
  if (!box || !(box->m_flags & BOXF_SHOW_LABEL) || !box->m_label.empty() || !(box->m_state & kAutomaticLabel))
    return 0;
  std::string description;
  box->GetDescription(description);
  box->SetLabelText(description);
  // Clearing the flag makes this happen once: a label emptied later is not filled again unless the
  // flag is set anew.
  box->m_state &= ~kAutomaticLabel;
  ApplyBoxPropertyChange(*box, 3522);
  LayoutBox(*box);
  OnBoxesChanged();
  return 1;
}

int32_t CDesignUtilViewHelper::GetDefaultLabelWidth(int id) const {
  const FORMDEFAULTS* defaults = FormDefaults();
  // Answers for this one property only; any other id, or missing defaults, gives 0.
  if (id != 3585 || !defaults) return 0;
  int32_t width = defaults->BoxRecLabelWidth;
  switch (m_defaultsKind) {
    case KIND_REPORT: case KIND_PRINTING: case KIND_WRITE_TO_FILE: case KIND_WRITE_TO_HTML:
      width = defaults->BoxRptLabelWidth;
      break;
    case KIND_QUERY_SCREEN:
      width = defaults->BoxQBELabelWidth;
      break;
    default:
      break;
  }
  // The defaults carry their own unit, so the width is converted to the form's before it is
  // returned.
  frmConvertUnits(width, defaults->XUnits, m_horizontalUnits);
  return width;
}

// --- Calculations --------------------------------------------------------------------------

int CDesignUtilViewHelper::AddCalculation(const std::string& expression, int& number, size_t) {
  const CDBHeader* header = GetHeader();
  if (!m_dbctx || !header) return -1;
  auto& table = Context().calculations;
  // A formula checked again (each exchange of the Calculations page) keeps
  // its entry, so that the 8-bit number stays in range and names it.
  for (size_t i = 0; i < table.size(); ++i)
    if (!table[i].formula.empty() && table[i].formula == expression) {
      // Numbers are positions counted from 1: the entry at index 0 is calculation 1.
      number = static_cast<int>(i + 1);
      return 0;
    }
  CALCENTRY entry;
  // Parsed into a local entry, so a formula with an error is reported and leaves the table
  // untouched. This comes before the size check, so in a full table a faulty formula still gets
  // its own error.
  entry.expression = cParseExpression(*m_dbctx, *header, CP_FORM, expression, entry.calc);
  if (!entry.expression) {
    fwCheckDbError(m_dbctx, 0, nullptr, 1);
    return -1;
  }
  // A formula already in the table has returned above, so a full table still accepts it. The
  // message names the count that would have been reached.
  if (table.size() >= CFormObjCtx::kMaxCalculations) {
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_WARNING, IDS_TOO_MANY_CALCULATIONS, static_cast<int32_t>(table.size() + 1));
    return -1;
  }
  entry.type = cGetCalcType(*entry.expression);
  entry.flags = CALC_PARSED | CALC_RECORD_AREA;
  entry.formula = expression;
  table.push_back(std::move(entry));
  // Taken after the push, so the size equals the new entry's index plus 1, matching the numbers
  // given to reused entries.
  number = static_cast<int>(table.size());
  return 0;
}

// --- The anchor-box list ---------------------------------------------------------------------

void CDesignUtilViewHelper::FillAnchorBoxCombo(QComboBox& combo, CBox* box, CBox* anchor) const {
  combo.clear();
  if (!box) return;
  // Record-area boxes in tab order, margin boxes in their list's order.
  std::vector<CBox*> boxes;
  if (box->m_area == BOXA_MARGIN) {
    boxes = LiveBoxes(BOXLIST_MARGIN);
  } else {
    boxes = Context().tabOrder;
  }
  for (CBox* other : boxes) {
    // Only boxes wholly to the left are offered: with this box's left edge at 100, a right edge of
    // 100 qualifies and 101 does not.
    if (other == box || other->IsDeleted() || other->IsHidden() || other->m_boxRect.right > box->m_boxRect.left) continue;
    std::string name;
    other->GetDisplayName(name);
    // The item carries the box's address as an integer, so whoever reads the choice has to cast it
    // back while that box still exists.
    combo.addItem(QString::fromStdString(name), QVariant::fromValue(reinterpret_cast<quintptr>(other)));
    // The item just added is the last one. If the anchor is not among the boxes listed, Qt's own
    // choice stays, which is the first item added to the empty combo.
    if (box->m_anchorMode == ANCHOR_BOXES && other == anchor) combo.setCurrentIndex(combo.count() - 1);
  }
}
