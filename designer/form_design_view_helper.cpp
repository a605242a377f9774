// CFormDesignViewHelper: starting the form designer, Open Form, the new
// layouts, label sheets, View Records, the margin area, report bands, the
// compulsory sort, page set-up, form properties and script, the box
// factory, colours and painting, and a tabular form's columns.
#include "designer/form_design_view_helper.h"

#include <QPen>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "designer/designer_installers.h"
#include "designer/init_tabular_form_dlg.h"
#include "designer/label_setup_dlg.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_definition.h"
#include "forms/form_units.h"
#include "platform/framework/dialog.h"
#include "platform/framework/messages.h"
#include "platform/framework/scroll_view.h"
#include "textbase/ask_load_object_dlg.h"
#include "textbase/sort/ask_sort_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

// These repeat values from the enum in form_design_view.cpp, which sits in an unnamed namespace
// and cannot be seen from here. The two must agree, or the wrong menu item is renamed or the
// posted Open is not recognised.
constexpr UINT ID_OPEN_FORM = 32921;
constexpr UINT ID_VIEW_RECORDS = 32930;
constexpr UINT ID_SHOW_MARGIN = 32936;
constexpr UINT ID_WORK_IN_MARGIN = 32937;
constexpr uint16_t IDS_COMPULSORY_SORT = 21315;  // "Specify Compulsory Sort Order"
constexpr uint16_t FORMO_EDIT_FORM = 0x0040;      // the form is an edit form
constexpr uint32_t kBoxChangeCode = 224;          // every box is told the form changed
// GetAreaBackground gives this grey to the area not being worked in and the white below to the
// other one. PaintDesignDecorations fills with the same grey, written out as 0xC0 three times.
constexpr COLORREF kOtherArea = 0xC0C0C0;
constexpr COLORREF kActiveArea = RGB(255, 255, 255);
constexpr int32_t kNewSurfaceWidth = 425;
constexpr uint32_t kTabularCell = BOXS_TABULAR_ROW;   // box flag of a tabular cell
constexpr uint16_t kRichTextOutput = 0x0800;          // rich-text output flag of a rich-text box

// The record-area list's band order: headers outside in, the record area,
// footers inside out.
constexpr uint16_t kBandOrder[] = {16, 64, 256, 1024, 4096, 16384, 1, 32768, 8192, 2048, 512, 128, 32};

// The rank is the position in kBandOrder, so a smaller rank stands nearer the top: area 16 gives
// 0, area 1 gives 6 and area 32 gives 12.
int BandRank(uint16_t area) {
  for (size_t i = 0; i < std::size(kBandOrder); ++i)
    if (kBandOrder[i] == area) return static_cast<int>(i);
  // 6 is the index of area 1 in kBandOrder. If an entry is added before it, this number must
  // change as well.
  return 6;  // anything else counts as the record area
}

// The sort level of a band: 1 to 5 for the sort headers and footers, 0
// otherwise.
int BandLevel(uint16_t area) {
  // Each level takes two neighbouring bits, the header and, at twice its value, the footer. For
  // level 3 the header is BOXA_SORT_1 shifted left by 4 and the footer is that value doubled.
  for (int level = 1; level <= 5; ++level) {
    const auto header = static_cast<uint16_t>(BOXA_SORT_1 << (2 * (level - 1)));
    if (area == header || area == header * 2) return level;
  }
  return 0;
}

// Gives null for a null document as well as for one of another class, so callers test just the
// result.
CFvarTNGDoc* DocOf(CFormDocument* document) { return dynamic_cast<CFvarTNGDoc*>(document); }

// A list of sort keys back into its slots, the rest cleared.
template <size_t N>
void StoreKeys(std::array<SORTFLDID, N>& keySlots, uint8_t& count, const std::vector<SORTFLDID>& list) {
  // Keys beyond the N slots are dropped. Slots after the last key are reset, so a list shortened
  // from three keys to two leaves no old third key behind.
  count = static_cast<uint8_t>(std::min(list.size(), N));
  for (size_t i = 0; i < N; ++i) keySlots[i] = i < list.size() ? list[i] : SORTFLDID();
}

// Variant 1 is used while the option behind the command is on and 0 while it is off. Without a
// main frame nothing is renamed.
void RenameCommand(UINT command, int variant) {
  if (CMainFrame* main = fwGetMainFrame()) main->GetMenus().RenameMenuItemAll(command, variant);
}

}  // namespace

CFormDesignViewHelper::CFormDesignViewHelper() : CDesignViewHelper(KIND_FORM_DESIGNER) { m_contextMenuId = 189; }

CFormDesignViewHelper::~CFormDesignViewHelper() = default;

// The order of the tests decides when several flags are set: edit wins over display. With neither
// flag the form counts as a report.
uint32_t CFormDesignViewHelper::FormKindOfUsage(uint16_t flags) {
  if (flags & OBJF_EDIT) return KIND_EDIT;
  if (flags & OBJF_DISPLAY) return KIND_DISPLAY;
  return KIND_REPORT;
}

// --- Starting and opening --------------------------------------------------------------------

void CFormDesignViewHelper::LoadLabelSheets() {
  // Before the helper has a context of its own the engine's global one is used. With neither, the
  // folder stays empty and the sheet file is looked for by its bare name.
  const CTX* ctx = m_ctx ? m_ctx : g_engineCtx;
  std::string folder = ctx ? ctx->programIniDir : std::string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  m_labelSheets = desReadLabelSheets(folder + kLabelSheetFile);
}

void CFormDesignViewHelper::StartDesign() {
  if (CFvarTNGDoc* doc = DocOf(m_document)) doc->CloseWindowOfKind(KIND_QUERY_DESIGNER);
  RenameCommand(ID_SHOW_MARGIN, 0);
  RenameCommand(ID_WORK_IN_MARGIN, 0);
  // Read before the Open command posted below is handled, because OpenDesignCommand offers these
  // sheets in its dialog and ApplyLabelSheet looks them up by index.
  LoadLabelSheets();
  CDesignViewHelper::StartDesign();
  SetState(DSTATE_MARGIN_SHOWN, false);
  // Designing starts with View Records off. The content state set next is the opposite of
  // SURF_VALUES, the same pairing that ToggleViewRecords keeps.
  m_surfaceOptions = static_cast<uint16_t>(m_surfaceOptions & ~SURF_VALUES);
  SetState(DSTATE_CONTENT_SHOWN, true);
  SetState(DSTATE_READ_ONLY, false);
  // Posted, not called, so that the modal Open dialog comes up only after this start-up has
  // returned to the message loop.
  if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_COMMAND, ID_OPEN_FORM);
}

void CFormDesignViewHelper::EndDesign() {
  RenameCommand(ID_WORK_IN_MARGIN, 0);
  // Both members are plain pointers to boxes owned by the form's lists. They are dropped before
  // the base class ends the design so that none is left pointing at a destroyed box.
  m_hiddenBelowArea.clear();
  m_lastAreaBox = nullptr;
  CDesignViewHelper::EndDesign();
}

int CFormDesignViewHelper::OpenDesignCommand() {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  // Unsaved changes are settled before the dialog is shown. A non-zero answer stops the command
  // with the present design untouched.
  if (!header || QuerySaveChanges() != 0) return -1;
  TBSELOBJ selection;
  selection.kind = OBJ_FORM;
  tbfGetSelectableObjects(*header, selection, SELOBJ_ALL);
  TBSELOBJ stocks;
  desFillLabelSheetList(m_labelSheets, stocks);
  CAskLoadObject dialog(fwGetMainFrame());
  dialog.SetSelectableObjects(m_dbctx, &selection);
  dialog.SetLabelStocks(stocks);
  if (!IsUntitledName(m_reference.name)) dialog.SetPreselected(m_reference);
  if (dialog.DoModal() != IDOK) {
    // Cancelling the first Open after the start leaves no form to design, so the window is asked
    // to close. Once a form has been opened, a Cancel just returns to it.
    if (m_justStarted)
      if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_FV_CLOSEWINDOWKIND, 0, KIND_FORM_DESIGNER);
    return -1;
  }
  ClosePropertiesDialog();
  // The old form's margin is put away before the new one loads. AfterObjectOpened shows the area
  // again if the new form has live margin boxes.
  if (TestSurfaceOption(SURF_MARGIN_SHOWN)) ToggleMarginArea();
  const TBOBJINFO& choice = selection.choice;
  // startCode takes precedence and newLayout counts only when it is 0. The choice is a new form
  // only if OBJF_NEW is set as well and the layout lies in the known range; otherwise an existing
  // form is opened.
  const uint8_t layout = choice.startCode ? choice.startCode : choice.newLayout;
  const bool isNew = (choice.flags & OBJF_NEW) && layout >= NEWLAYOUT_BASIC && layout <= NEWLAYOUT_LABEL;
  const int result = isNew ? StartNewObject(choice) : OpenExistingObject(choice);
  if (result != 0) return result;
  // Reached only after a successful open. After a failure the flag keeps its value, so a Cancel
  // following a failed first Open still closes the window.
  m_justStarted = false;
  if (m_designKind == DESIGN_TABULAR) {
    LayoutColumns();
    if (!Selection().empty()) EnsureBoxVisible(Selection().front());
  }
  NotifyAllBoxes(static_cast<int>(kBoxChangeCode));
  // The columns laid out again moved the box the design starts on.
  UpdatePositionStatus();
  if (m_view) m_view->PostMessage(WM_FV_RECALCEXTENT);
  return 0;
}

int CFormDesignViewHelper::LoadDesignForm(const TBOBJINFO& reference) {
  // Set before anything is created, because CreateDefaultBoxes chooses its margin boxes and the
  // edit-form option by this kind.
  m_defaultsKind = FormKindOfUsage(reference.flags);
  const uint8_t layout = reference.startCode ? reference.startCode : reference.newLayout;
  const bool isNew = (reference.flags & OBJF_NEW) && layout >= NEWLAYOUT_BASIC && layout <= NEWLAYOUT_LABEL;
  if (!isNew) {
    if (CDesignViewHelper::LoadDesignForm(reference) != 0) return -1;
  } else if (CreateDefaultFonts(layout == NEWLAYOUT_BASIC ? 0 : 1) != 0) {
    return -1;
  }
  // The design kind follows the layout kind, and a layout that is neither tabular nor labels
  // counts as free form. For a new form StartNewObject sets both kinds again.
  m_designKind = m_layoutKind == LAYOUT_TABULAR ? DESIGN_TABULAR
                 : m_layoutKind == LAYOUT_LABELS ? DESIGN_LABEL
                                                 : DESIGN_FREE_FORM;
  return 0;
}

int CFormDesignViewHelper::CreateDefaultBoxes(int options) {
  // Only a report with options 0 gets default margin boxes, and they come before the record boxes.
  // If they fail, no record boxes are made.
  if (m_defaultsKind == KIND_REPORT && options == 0 && CreateDefaultMarginBoxes() != 0) return -1;
  if (m_defaultsKind == KIND_EDIT) m_formOptions |= FORMO_EDIT_FORM;
  return CDesignViewHelper::CreateDefaultBoxes(options);
}

int CFormDesignViewHelper::StartNewObject(const TBOBJINFO& reference) {
  if (CDesignViewHelper::StartNewObject(reference) != 0) return -1;
  AfterObjectOpened();
  // The kinds start as free form so that nothing of the previously designed form remains. The
  // tabular and label branches below then replace them.
  m_designKind = DESIGN_FREE_FORM;
  m_layoutKind = LAYOUT_FORM;
  SetState(DSTATE_READ_ONLY, false);
  const uint8_t layout = reference.startCode ? reference.startCode : reference.newLayout;
  if (layout == NEWLAYOUT_TABULAR) {
    m_designKind = DESIGN_TABULAR;
    m_layoutKind = LAYOUT_TABULAR;
    // LayoutColumns does nothing while the margin is worked in, so the record area must be the
    // working one before the first columns are laid out.
    if (TestSurfaceOption(SURF_WORK_IN_MARGIN)) ToggleWorkInMargin();
    m_recordSpacing = 0;
    Context().htmlOptions.SetBorderWidth(1);
    Context().pageSetup.flags |= PAGE_BREAK_REC;
    SetState(DSTATE_TABULAR, true);
    // The columns it starts with are chosen in the tabular field chooser.
    if (desChooseInitialTabularFields(*this) > 0) {
      LayoutColumns();
      if (CBox* first = GetFirstBox()) {
        ClearSelection();
        AddToSelection(first);
        SetCurrentBox(first);
      }
    }
  } else if (layout == NEWLAYOUT_LABEL) {
    m_designKind = DESIGN_LABEL;
    m_layoutKind = LAYOUT_LABELS;
    Context().pageSetup.flags |= PAGE_LABELS;
    ApplyLabelSheet(reference);
    // A label form keeps its label width in bottomMargin and its height in rightMargin. The
    // conversion writes pixels into its argument, so copies are used, and the extent changes only
    // if both conversions return 0.
    int32_t width = Context().pageSetup.bottomMargin;
    int32_t height = Context().pageSetup.rightMargin;
    if (UnitsToPixelsX(width) == 0 && UnitsToPixelsY(height, nullptr) == 0) {
      m_extent.right = width;
      m_extent.bottom = height;
    }
  }
  // AfterObjectOpened set these two states from the design kind of that moment. They are set again
  // now that the layout has been decided.
  SetState(DSTATE_TABULAR, m_designKind == DESIGN_TABULAR);
  SetState(DSTATE_LABEL, m_designKind == DESIGN_LABEL);
  BuildTabOrder();
  return 0;
}

int CFormDesignViewHelper::AfterObjectOpened() {
  CDesignViewHelper::AfterObjectOpened();
  const bool hasMargin = !LiveBoxes(BOXLIST_MARGIN).empty();
  // The call is a toggle, so the test of the present state is needed: without it a margin already
  // shown would be hidden.
  if (hasMargin && !TestSurfaceOption(SURF_MARGIN_SHOWN)) ToggleMarginArea();
  ComputeRowHeight();
  SetState(DSTATE_TABULAR, m_designKind == DESIGN_TABULAR);
  SetState(DSTATE_LABEL, m_designKind == DESIGN_LABEL);
  if (!hasMargin) {
    if (m_designKind == DESIGN_LABEL) {
      int32_t width = Context().pageSetup.bottomMargin;
      int32_t height = Context().pageSetup.rightMargin;
      if (UnitsToPixelsX(width) == 0 && UnitsToPixelsY(height, nullptr) == 0) {
        m_extent.right = width;
        m_extent.bottom = height;
      }
    } else {
      // The surface gets at least half the client width and its full height; a client of 800 by
      // 600 gives minimums of 400 and 600. Without a frame the default QSize is -1 by -1, which
      // does not shrink the extent.
      const QSize client = m_frame ? QSize(m_view ? m_view->GetWidget()->width() : 0, GetFrameContentHeight()) : QSize();
      m_extent.right = std::max<int32_t>(m_extent.right, client.width() / 2);
      m_extent.bottom = std::max<int32_t>(m_extent.bottom, client.height());
    }
    UpdateScrollSizes(0, 0);
  }
  return 0;
}

// --- Label sheets ------------------------------------------------------------------------------

int CFormDesignViewHelper::ApplyLabelSheet(const TBOBJINFO& reference) {
  // The index comes from the user's choice in the dialog. One outside the sheets read leaves the
  // page set-up and the units as they are.
  if (reference.labelSheet >= m_labelSheets.sheets.size()) return -1;
  const LABELSHEET& sheet = m_labelSheets.sheets[reference.labelSheet];
  // A units setting other than 0 or 1 leaves the form's own units and grids in place.
  if (m_labelSheets.useMillimetres == 1 || m_labelSheets.useMillimetres == 0) {
    const bool mm = m_labelSheets.useMillimetres == 1;
    int horizontal = mm ? UNIT_MM_10 - 1 : UNIT_INCH_100 - 1;
    int vertical = horizontal;
    // Each unit goes through the form's unit change (control 3538), which
    // keeps every length's size; the grids follow the unit.
    ExchangeUnits(horizontal, vertical, true);
    m_horizontalGrid = m_verticalGrid = mm ? 13 : 5;
  }
  m_recordSpacing = 0;
  PAGESETUP& page = Context().pageSetup;
  page.topMargin = sheet.topMargin;
  page.leftMargin = sheet.leftMargin;
  page.rightMargin = sheet.labelHeight;   // a label form keeps the label height here
  page.bottomMargin = sheet.labelWidth;   // and the label width here
  // The label counts share one field, across in the low byte and down in the high byte. 3 across
  // and 8 down give 3 + 8 * 256 = 2051. EditLabelPageSetup packs its answer in the same way.
  page.firstPage = static_cast<uint16_t>(sheet.across | (sheet.down << 8));
  // Only the first rectangleCount entries are taken; the rest of the sheet's array is not in use.
  // PaintDesignDecorations draws them inside the label.
  m_innerRects.assign(sheet.rectangles.begin(), sheet.rectangles.begin() + sheet.rectangleCount);
  std::string description = sheet.name;
  if (!sheet.description.empty()) description += " (" + sheet.description + ")";
  m_reference.description = TBOBJINFO::FitName(description, TBOBJINFO::kDescriptionChars);
  m_reference.flags |= OBJF_REPORT_PRINT;
  return 0;
}

// --- View Records and the margin area ------------------------------------------------------------

int CFormDesignViewHelper::ToggleViewRecords(bool onlyIfOn) {
  // Holds the option as it was before the switch. With onlyIfOn the call can therefore only turn
  // the values off, which is how OnDesignRefresh uses it.
  const bool on = TestSurfaceOption(SURF_VALUES) != 0;
  if (onlyIfOn && !on) return 0;
  if (!on) {
    m_surfaceOptions |= SURF_VALUES;
    RenameCommand(ID_VIEW_RECORDS, 1);
  } else {
    m_surfaceOptions = static_cast<uint16_t>(m_surfaceOptions & ~SURF_VALUES);
    RenameCommand(ID_VIEW_RECORDS, 0);
  }
  // Since `on` is the old value, the content state becomes the opposite of the new SURF_VALUES:
  // turning the values on clears it, and turning them off sets it.
  SetState(DSTATE_CONTENT_SHOWN, on);
  OnBoxesChanged();
  if (TestSurfaceOption(SURF_WORK_IN_MARGIN)) {
    Relayout(0);
    // The boxes that SetWorkInMargin hid are hidden again after the new layout, so that changing
    // the display does not put them back over the bottom margin.
    for (CBox* box : m_hiddenBelowArea) box->SetHidden(true);
  }
  RecalcExtent();
  Invalidate(false);
  return 0;
}

void CFormDesignViewHelper::ShowMarginBoxes(bool show) {
  for (CBox* box : LiveBoxes(BOXLIST_MARGIN)) {
    box->SetHidden(!show);
    // Content is loaded only for boxes about to be seen; hiding them needs none.
    if (show) LoadBoxContent(*box);
  }
}

int CFormDesignViewHelper::ToggleMarginArea() {
  if (!TestSurfaceOption(SURF_MARGIN_SHOWN)) {
    // The shift flag is set before ApplyMarginDisplay runs, because its Relayout places the record
    // boxes for the page with or without margins.
    m_surfaceOptions |= SURF_MARGIN_SHOWN | SURF_SHIFT_IN;
    RenameCommand(ID_SHOW_MARGIN, 1);
    SetState(DSTATE_MARGIN_SHOWN, true);
  } else {
    // Work in the margin ends first, so that the selection goes back to a record box before the
    // margin boxes are hidden.
    if (TestSurfaceOption(SURF_WORK_IN_MARGIN)) ToggleWorkInMargin();
    m_surfaceOptions |= SURF_SHIFT_OUT;
    m_surfaceOptions = static_cast<uint16_t>(m_surfaceOptions & ~(SURF_MARGIN_SHOWN | SURF_WORK_IN_MARGIN));
    RenameCommand(ID_WORK_IN_MARGIN, 0);
    RenameCommand(ID_SHOW_MARGIN, 0);
    SetState(DSTATE_MARGIN_SHOWN, false);
  }
  ApplyMarginDisplay();
  NotifyAllBoxes(static_cast<int>(kBoxChangeCode));
  // The check runs only when the margin has just been shown. An id of 0 means there is nothing to
  // tell the user.
  if (TestSurfaceOption(SURF_MARGIN_SHOWN) && m_ctx) {
    if (const uint16_t id = CheckMarginBoxes()) fwReportMessage(*m_ctx, FWMB_INFORMATION, id);
  }
  return 0;
}

void CFormDesignViewHelper::ApplyMarginDisplay() {
  const bool shown = TestSurfaceOption(SURF_MARGIN_SHOWN) != 0;
  ShowMarginBoxes(shown);
  // The record area moves into the page (or out of it): every record box
  // is placed again by its anchors with the shift.
  Relayout(0);
  ClearDesignHitFlags();
  // Clears the height that included the page margins, so that it is not carried into the new
  // extent.
  if (!shown) m_extent.bottom = 0;
  RecalcExtent();
  Invalidate(false);
}

void CFormDesignViewHelper::SetWorkInMargin(bool on) {
  if (on) {
    m_surfaceOptions |= SURF_WORK_IN_MARGIN;
    SetState(DSTATE_WORK_IN_MARGIN, true);
    RenameCommand(ID_WORK_IN_MARGIN, 1);
    // Record boxes reaching below the record area would cover the bottom
    // margin: they are hidden while the margin is worked in.
    const QRect record = RecordAreaRect();
    // The list holds just the boxes hidden for the present stay in the margin. A box that was
    // hidden already is not added, so leaving the margin does not reveal it.
    m_hiddenBelowArea.clear();
    for (CBox* box : LiveBoxes(BOXLIST_RECORD)) {
      // QRect's bottom() is the last row inside, while a box's bottom is the row after its last.
      // With bottom() at 499 a box ending at 500 still fits and one ending at 501 is hidden.
      if (!box->IsHidden() && box->m_boxRect.bottom > record.bottom() + 1) {
        box->SetHidden(true);
        m_hiddenBelowArea.push_back(box);
      }
      box->Enable(false);
    }
    for (CBox* box : LiveBoxes(BOXLIST_MARGIN)) box->Enable(true);
  } else {
    m_surfaceOptions = static_cast<uint16_t>(m_surfaceOptions & ~SURF_WORK_IN_MARGIN);
    SetState(DSTATE_WORK_IN_MARGIN, false);
    RenameCommand(ID_WORK_IN_MARGIN, 0);
    // Only the boxes of the area being worked in are enabled, so the two lists change over
    // together, here as in the branch above.
    for (CBox* box : LiveBoxes(BOXLIST_MARGIN)) box->Enable(false);
    for (CBox* box : LiveBoxes(BOXLIST_RECORD)) box->Enable(true);
    for (CBox* box : m_hiddenBelowArea) box->SetHidden(false);
    m_hiddenBelowArea.clear();
  }
}

int CFormDesignViewHelper::ToggleWorkInMargin() {
  // Pending property changes belong to the box selected in the area being left, so they are
  // applied first. If that is refused, nothing has been switched yet.
  if (HasPendingProperties() && !ApplyPendingProperties(true)) return -1;
  DestroyPropertiesDialogs();
  ShowHandles(false, nullptr);
  CBox* selected = Selection().empty() ? nullptr : Selection().front();
  ClearSelection();
  SetWorkInMargin(!TestSurfaceOption(SURF_WORK_IN_MARGIN));
  // Tested after the switch, so CurrentList is already that of the area being entered. The
  // remembered box is taken up again only if it is still live and in that list; otherwise the
  // first live box is used.
  CBox* current = m_lastAreaBox && !m_lastAreaBox->IsDeleted() && ListOf(m_lastAreaBox) == CurrentList() ? m_lastAreaBox
                                                                                                      : nullptr;
  if (!current) {
    const std::vector<CBox*> live = LiveBoxes(GetBoxListCode());
    current = live.empty() ? nullptr : live.front();
  }
  // Stored only after the old value has been read above. Each switch thus leaves behind the box to
  // return to, or null if nothing was selected.
  m_lastAreaBox = selected;
  if (current) {
    AddToSelection(current);
    SetCurrentBox(current);
  } else if (m_view) {
    m_view->SetFocus();
  }
  RetargetPropertiesDialog(false);
  UpdatePositionStatus();
  NotifyAllBoxes(static_cast<int>(kBoxChangeCode));
  Invalidate(false);
  return 0;
}

// --- Report bands -------------------------------------------------------------------------------

CBox* CFormDesignViewHelper::AddReportBand(uint16_t area) {
  CBoxList& list = Context().recordBoxes;
  std::unique_ptr<CBox> made = CreateBox(BOXK_FIELD);
  if (!made) return nullptr;
  // CreateBox has set the area by the working option, so the band asked for replaces it here. The
  // tabular mark goes too, because a band is not a cell.
  made->m_area = area;
  made->m_state &= ~kTabularCell;
  // Formatted as any new box of its type (or by the form defaults): a
  // band of no width could neither be seen nor chosen, and the boxes below
  // it would not hang on it.
  PlaceNewBox(*made, nullptr, FindTemplateBox(nullptr, made->m_type, 0), 0);
  // A sort header or footer starts with a variable item showing the sort key of its level. Other
  // bands give level 0 and start without this item.
  if (const int level = BandLevel(area)) {
    FBOXITEM item;
    item.type = ITEM_VARIABLE;
    item.varKind = VAR_SORT_KEY;
    item.varLevel = static_cast<uint8_t>(level);
    made->m_items.push_back(item);
  }
  // The band's place: after the last box that comes before it, or with
  // it, in the band order; a band nothing comes before goes to the front.
  const int rank = BandRank(area);
  const CBox* after = nullptr;
  // The loop runs to the end so that the last match wins. With live boxes of ranks 0, 1 and 6, a
  // new band of rank 1 goes after the second box, behind the band it shares a rank with.
  for (const auto& box : list.Boxes())
    if (!box->IsDeleted() && BandRank(box->m_area) <= rank) after = box.get();
  CBox* box = nullptr;
  if (after) {
    box = list.InsertAfter(after, std::move(made));
  } else {
    box = list.Append(std::move(made));
    // Append puts the box at the end, and moving the run after null brings it to the front.
    list.MoveRunAfter(static_cast<size_t>(list.IndexOf(box)), 1, nullptr);
  }
  box->ClearAnchors();
  // Deleted boxes are passed over when the one above is sought, since the band must not hang on a
  // box that is no longer shown. If none is left, it is anchored to the form itself.
  CBox* above = list.FindPrevious(box);
  while (above && above->IsDeleted()) above = list.FindPrevious(above);
  if (above) box->AddAnchorBox(above, m_designKind == DESIGN_LABEL ? ANCHOR_BOXES : ANCHOR_FLOAT);
  else box->SetAnchorMode(ANCHOR_FORM);
  // The box that hung below `above` now hangs below the new one.
  for (const auto& other : list.Boxes()) {
    // Only floating boxes whose first anchor is `above` are moved to the new band. Their other
    // anchors are kept, so a box hanging on two boxes still hangs on the second.
    if (other.get() == box || other->Anchors().empty() || other->Anchors().front() != above || !above) continue;
    if (other->m_anchorMode != ANCHOR_FLOAT) continue;
    std::vector<CBox*> anchors = other->Anchors();
    anchors.front() = box;
    other->SetAnchorList(std::move(anchors));
  }
  PrepareNewBox(*box, false);
  return box;
}

void CFormDesignViewHelper::SortRecordBoxesByPosition() { RebuildAnchors(); }

int CFormDesignViewHelper::EditHeadersAndFooters() {
  if (HasPendingProperties() && !ApplyPendingProperties(true)) return -1;
  const DESHEADERFOOTERDIALOG& dialog = desHeaderFooterDialog();
  // Installed with the form-wide dialogs; without them Headers and Footers
  // is not offered.
  if (!dialog) return -1;
  // Filled in by the dialog and read only for the answers that name a band.
  // HDRFTR_CHANGE_TO_RECORD uses BOXA_RECORD instead.
  uint16_t area = 0;
  const int answer = dialog(*this, area);
  if (answer == HDRFTR_INSERT) {
    CBox* box = m_designKind == DESIGN_TABULAR ? nullptr : AddReportBand(area);
    // A tabular form takes the new box as a column, which AddTabularColumn makes and lays out; its
    // area is set afterwards because the box is created for the record area or the margin.
    if (m_designKind == DESIGN_TABULAR) {
      box = AddTabularColumn(BOXK_FIELD);
      if (box) box->m_area = area;
    }
    if (!box) return -1;
    if (!TestSurfaceOption(SURF_VALUES)) LoadBoxContent(*box);
    SortRecordBoxesByPosition();
    OnBoxesChanged();
    ClearSelection();
    AddToSelection(box);
    SetCurrentBox(box);
    MarkFormChanged();
    BuildTabOrder();
  } else if (answer == HDRFTR_CHANGE_TO_BAND || answer == HDRFTR_CHANGE_TO_RECORD) {
    const uint16_t to = answer == HDRFTR_CHANGE_TO_RECORD ? uint16_t{BOXA_RECORD} : area;
    for (CBox* box : Selection()) box->m_area = to;
    MarkFormChanged();
    OnBoxesChanged();
  } else {
    return -1;
  }
  // Reached only after an insertion or a change of area. The checkpoint is taken here, and
  // OnCommand therefore adds none.
  Checkpoint();
  return 0;
}

// --- The compulsory sort --------------------------------------------------------------------------

bool desRemoveInaccessibleSortFields(SORTDESC& sort, const std::function<bool(const SORTFLDID&)>& readable) {
  // Kept for the final comparison: the result is true only if the description differs from what
  // came in. The counts read below are limited to the array sizes, so a too large count cannot run
  // past the end.
  const SORTDESC before = sort;
  std::vector<SORTFLDID> keys(sort.keys.begin(), sort.keys.begin() + std::min<size_t>(sort.keyCount, SORTDESC::kMaxKeys));
  std::vector<SORTFLDID> interfile(sort.interfile.begin(),
                                   sort.interfile.begin() + std::min<size_t>(sort.interfileCount, SORTDESC::kMaxInterfile));
  std::vector<SORTFLDID> alternates(
      sort.alternates.begin(), sort.alternates.begin() + std::min<size_t>(sort.alternateCount, SORTDESC::kMaxAlternates));
  const bool hadPrimary = !keys.empty();
  // If the first key cannot be read, a substitute is looked for in the alternates, then the
  // interfile keys, then the remaining sort keys. With keys A, B and alternates C, D, of which A
  // and C are unreadable, C is dropped, D moves to the front, and the result is D, B with no
  // alternates.
  bool primaryNeeded = hadPrimary && !readable(keys.front());
  auto walk = [&](std::vector<SORTFLDID>& list, size_t from) {
    // The index advances only past a key that stays. After an erase the next key has moved into
    // the same position and must be tested there.
    for (size_t i = from; i < list.size();) {
      if (!readable(list[i])) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (primaryNeeded) {
        keys.front() = list[i];
        primaryNeeded = false;
        // When the key came from the sort keys themselves it moved forward.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  };
  walk(alternates, 0);
  walk(interfile, 0);
  // Without a first key there is nothing after it to walk, and the range starting at begin() + 1
  // would not be valid.
  if (hadPrimary) {
    // The sort keys after the first: a copy walked so that the first stays.
    std::vector<SORTFLDID> rest(keys.begin() + 1, keys.end());
    walk(rest, 0);
    const SORTFLDID first = keys.front();
    keys.assign(1, first);
    keys.insert(keys.end(), rest.begin(), rest.end());
  }
  // Still set here only if no readable key was found in the three lists. The unreadable first key
  // is then dropped too.
  if (primaryNeeded) keys.clear();
  StoreKeys(sort.keys, sort.keyCount, keys);
  StoreKeys(sort.interfile, sort.interfileCount, interfile);
  StoreKeys(sort.alternates, sort.alternateCount, alternates);
  return !(sort == before);
}

int CFormDesignViewHelper::EditCompulsorySort() {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header || !m_dbctx) return -1;
  // The unreadable keys are removed from a copy. Cancel leaves m_sort with them, and only OK
  // stores the shortened and edited order.
  SORTDESC sort = m_sort;
  desRemoveInaccessibleSortFields(sort, [this](const SORTFLDID& key) {
    return lnkTestFieldAccess(*m_dbctx, key.field, key.linkField) != 0;
  });
  CAskSortDlg::SetTemplateId(IDD_SORT_ORDER);
  CAskSortDlg dialog(fwGetMainFrame());
  dialog.SetSortDesc(header, &sort, false, IDS_COMPULSORY_SORT);
  if (dialog.DoModal() != IDOK) return -1;
  dialog.GetSortDesc();
  m_sort = sort;
  MarkFormChanged();
  return 0;
}

// --- Page set-up, form properties, form script -------------------------------------------------------

void CFormDesignViewHelper::ApplyPageSetup(const DESPAGESETUP& values, bool labels) {
  PAGESETUP& page = Context().pageSetup;
  // Assigning the dialog's page overwrites the flags, so the old ones are saved and put back
  // without their orientation. Exactly one of PAGE_LANDSCAPE and 0x08 is then set.
  const uint8_t flags = page.flags;
  page = values.page;
  page.flags = static_cast<uint8_t>(flags & ~(PAGE_LANDSCAPE | 0x08));
  page.flags |= values.landscape ? PAGE_LANDSCAPE : 0x08;
  if (!labels) {
    page.flags = static_cast<uint8_t>(page.flags & ~(PAGE_BREAK_REC | PAGE_NEW_AT_REC | PAGE_NEW_AT_SORT));
    // A new page for each record makes the other two breaks pointless, so they are ignored. With
    // all three chosen, only PAGE_NEW_AT_REC is set.
    if (values.breakAfterEachRecord) {
      page.flags |= PAGE_NEW_AT_REC;
    } else {
      if (values.breakIfRecordDoesNotFit) page.flags |= PAGE_BREAK_REC;
      if (values.breakBeforeSortLevel1) page.flags |= PAGE_NEW_AT_SORT;
    }
  } else {
    page.flags |= PAGE_LABELS;
  }
  MarkFormChanged();
  Relayout(0);
  RecalcExtent();
  // A copy is converted, so the page keeps its width in form units. The extent is only ever
  // widened here, and only while the margin is shown.
  int32_t width = page.pageWidth;
  if (UnitsToPixelsX(width) == 0 && TestSurfaceOption(SURF_MARGIN_SHOWN)) m_extent.right = std::max<int32_t>(m_extent.right, width);
  Invalidate(false);
}

int CFormDesignViewHelper::EditPageSetup() {
  const DESPAGESETUPDIALOG& dialog = desPageSetupDialog();
  // CDesPageSetupDlg, installed with the form-wide dialogs; without it the
  // command is not offered outside label forms.
  if (!dialog) return -1;
  DESPAGESETUP values;
  values.horizontalUnits = m_horizontalUnits;
  values.verticalUnits = m_verticalUnits;
  if (const FORMFONT* font = GetFontEntry(0)) values.defaultFont = font->description;
  values.page = Context().pageSetup;
  values.landscape = (Context().pageSetup.flags & PAGE_LANDSCAPE) != 0;
  values.breakAfterEachRecord = (values.page.flags & PAGE_NEW_AT_REC) != 0;
  values.breakIfRecordDoesNotFit = (values.page.flags & PAGE_BREAK_REC) != 0;
  values.breakBeforeSortLevel1 = (values.page.flags & PAGE_NEW_AT_SORT) != 0;
  // A non-zero result on Cancel tells OnCommand to take no checkpoint; Context() has not been
  // touched up to this point.
  if (dialog(*this, values) != IDOK) return kDesignCancelled;
  ApplyPageSetup(values, false);
  return 0;
}

int CFormDesignViewHelper::EditLabelPageSetup() {
  PAGESETUP& page = Context().pageSetup;
  CDesLabelSetupDlg dialog(fwGetMainFrame());
  dialog.SetUnits(*this);
  LABELSETUP& setup = dialog.m_setup;
  setup.pageWidth = static_cast<int16_t>(page.pageWidth);
  setup.pageHeight = static_cast<int16_t>(page.pageHeight);
  setup.leftMargin = static_cast<int16_t>(page.leftMargin);
  setup.topMargin = static_cast<int16_t>(page.topMargin);
  // A label form's bottomMargin and rightMargin hold the label's width and height, so they are
  // shown under those names and written back to the same fields after OK.
  setup.labelWidth = static_cast<int16_t>(page.bottomMargin);
  setup.labelHeight = static_cast<int16_t>(page.rightMargin);
  setup.orientation = (page.flags & PAGE_LANDSCAPE) ? 1 : 0;
  setup.across = page.LabelsAcross();
  setup.down = page.LabelsDown();
  if (dialog.DoModal() != IDOK) return kDesignCancelled;
  DESPAGESETUP values;
  // The whole page is copied first, so that fields the label dialog does not offer keep their
  // values when ApplyPageSetup replaces the page.
  values.page = page;
  values.page.pageWidth = static_cast<uint16_t>(setup.pageWidth);
  values.page.pageHeight = static_cast<uint16_t>(setup.pageHeight);
  values.page.leftMargin = static_cast<uint16_t>(setup.leftMargin);
  values.page.topMargin = static_cast<uint16_t>(setup.topMargin);
  values.page.bottomMargin = static_cast<uint16_t>(setup.labelWidth);
  values.page.rightMargin = static_cast<uint16_t>(setup.labelHeight);
  values.page.firstPage = static_cast<uint16_t>(setup.across | (setup.down << 8));
  values.landscape = setup.orientation == 1;
  ApplyPageSetup(values, true);
  return 0;
}

int CFormDesignViewHelper::EditFormProperties() {
  // Pending changes of the box dialog are applied before it is closed. If they are refused, the
  // form sheet does not open and nothing changes.
  if (HasPendingProperties() && !ApplyPendingProperties(true)) return -1;
  ClosePropertiesDialog();
  const DESFORMPROPERTIESDIALOG& dialog = desFormPropertiesDialog();
  // The sheet is designer/properties' (installed at start); the command is
  // offered only while it is installed.
  if (!dialog || dialog(*this) != IDOK) return -1;
  Relayout(0);
  NotifyAllBoxes(static_cast<int>(kBoxChangeCode));
  MarkFormChanged();
  return 0;
}

int CFormDesignViewHelper::EditFormScript() {
  if (!ClosePropertiesDialog()) return -1;
  const DESFORMSCRIPTDIALOG& dialog = desFormScriptDialog();
  // The dialog is automation's (installed at start); the command is offered
  // only while it is installed.
  if (!dialog) return -1;
  // The dialog works on a copy, so Cancel leaves the form's script as it was.
  std::string script = Context().scriptText;
  if (dialog(*this, script) != IDOK) return -1;
  SetScriptText(script);
  MarkFormChanged();
  return 0;
}

// --- The box factory and colours ----------------------------------------------------------------------

std::unique_ptr<CBox> CFormDesignViewHelper::CreateBoxOfKind(uint16_t kind) {
  switch (kind) {
    case BOXK_FIELD:
    case BOXK_RICH_TEXT:
    case BOXK_LINK_FIELD:
      return nullptr;  // CreateBox makes them display boxes
    case BOXK_BUTTON:
    case BOXK_INPUT:
      // Buttons and inputs belong to the record area only. CreateBox makes the same test, so
      // neither way in can place one in the margin.
      if (TestSurfaceOption(SURF_WORK_IN_MARGIN)) return nullptr;
      return CDesignViewHelper::CreateBoxOfKind(kind);
    default: return CDesignViewHelper::CreateBoxOfKind(kind);
  }
}

std::unique_ptr<CBox> CFormDesignViewHelper::CreateBox(uint16_t kind) {
  if ((kind == BOXK_BUTTON || kind == BOXK_INPUT) && TestSurfaceOption(SURF_WORK_IN_MARGIN)) return nullptr;
  std::unique_ptr<CBox> box = CDesignViewHelper::CreateBox(kind);
  if (!box) return nullptr;
  // The base class makes the box, and these two kinds then receive the type they stand for; the
  // other kinds keep the type they were made with.
  if (kind == BOXK_RICH_TEXT) {
    box->m_type = BOXT_RICH_TEXT;
    box->m_flags |= kRichTextOutput;
  } else if (kind == BOXK_LINK_FIELD) {
    box->m_type = BOXT_LINK_FIELD;
  }
  // A new box joins the area being worked in. Only a record box of a tabular form is marked as a
  // cell.
  if (TestSurfaceOption(SURF_WORK_IN_MARGIN)) {
    box->m_area = BOXA_MARGIN;
  } else {
    box->m_area = BOXA_RECORD;
    if (m_designKind == DESIGN_TABULAR) box->m_state |= kTabularCell;
  }
  return box;
}

std::unique_ptr<CBox> CFormDesignViewHelper::CreateClipboardBox(int32_t sourceKind, uint16_t kind, uint16_t) {
  return CreateDesignerClipboardBox(sourceKind, kind);
}

int CFormDesignViewHelper::GetBackgroundColor(COLORREF& color, int options) const {
  // While the margin is shown the two areas have different colours, which GetAreaBackground
  // supplies, so no single form colour is given unless options contains 0x02.
  if (TestSurfaceOption(SURF_MARGIN_SHOWN) && !(options & 0x02)) return 0;
  return CDesignViewHelper::GetBackgroundColor(color, options);
}

int CFormDesignViewHelper::GetAreaBackground(COLORREF& color, uint16_t area) const {
  if (!TestSurfaceOption(SURF_MARGIN_SHOWN)) return 0;
  const bool margin = area == BOXA_MARGIN;
  const bool working = TestSurfaceOption(SURF_WORK_IN_MARGIN) != 0;
  // White goes to the area being worked in. While working in the margin, a margin box compares
  // true with true and is white, and a record box compares false with true and is grey.
  color = margin == working ? kActiveArea : kOtherArea;
  return 1;
}

uint8_t CFormDesignViewHelper::GetBoxListCode() const {
  // GetFirstBox and ToggleWorkInMargin take their boxes from the list named here, so changing the
  // option alone moves them to the other area.
  return TestSurfaceOption(SURF_WORK_IN_MARGIN) ? BOXLIST_MARGIN : BOXLIST_RECORD;
}

CBox* CFormDesignViewHelper::GetFirstBox() const {
  const std::vector<CBox*> live = LiveBoxes(GetBoxListCode());
  return live.empty() ? nullptr : live.front();
}

void CFormDesignViewHelper::ResetExtent() {
  CDesignViewHelper::ResetExtent();
  m_extent.bottom = 0;
}

void CFormDesignViewHelper::OnDesignRefresh(int value) {
  CDesignViewHelper::OnDesignRefresh(value);
  // The argument true means the values are only ever turned off here, never on.
  if (value == 1) ToggleViewRecords(true);
}

void CFormDesignViewHelper::OnFormClosed() {
  // As in EndDesign, the plain box pointers are dropped before the base class closes the form that
  // owns the boxes.
  m_hiddenBelowArea.clear();
  m_lastAreaBox = nullptr;
  CDesignViewHelper::OnFormClosed();
}

// --- Areas and painting ---------------------------------------------------------------------------------

QRect CFormDesignViewHelper::RecordAreaRect() const {
  const PAGESETUP& page = Context().pageSetup;
  // The conversions replace their arguments with pixels, so copies are used. If one fails the
  // result is an empty rectangle, which contains no point.
  int32_t left = page.leftMargin, top = page.topMargin, right = page.rightMargin, bottom = page.bottomMargin;
  int32_t width = page.pageWidth, height = page.pageHeight;
  if (UnitsToPixelsX(left) || UnitsToPixelsX(right) || UnitsToPixelsX(width) || UnitsToPixelsY(top, nullptr) ||
      UnitsToPixelsY(bottom, nullptr) || UnitsToPixelsY(height, nullptr))
    return {};
  // While the record area is worked in, the page grows by what the record
  // area needs beyond the page (the margin shift).
  if (!TestSurfaceOption(SURF_WORK_IN_MARGIN)) height += GetMarginShift();
  // QRect's corners are inclusive, hence the -1. A page 800 pixels wide with side margins of 50
  // gives columns 50 to 749, a width of 700.
  return QRect(QPoint(left, top), QPoint(width - right - 1, height - bottom - 1));
}

void CFormDesignViewHelper::PaintDesignDecorations(QPainter& painter, QPoint scroll, int clientHeight) const {
  const PAGESETUP& page = Context().pageSetup;
  int32_t left = page.leftMargin, top = page.topMargin, right = page.rightMargin, bottom = page.bottomMargin;
  int32_t width = page.pageWidth, height = page.pageHeight;
  if (UnitsToPixelsX(left) || UnitsToPixelsX(right) || UnitsToPixelsX(width) || UnitsToPixelsY(top, nullptr) ||
      UnitsToPixelsY(bottom, nullptr) || UnitsToPixelsY(height, nullptr))
    return;
  // The early return above comes before save, and a rectangle that fails to convert below is only
  // skipped, so each save meets its restore.
  painter.save();
  painter.translate(-scroll);
  const bool labels = m_layoutKind == LAYOUT_LABELS;
  // 1. Grey margins, or the grey record area while the margin is worked in.
  if (TestSurfaceOption(SURF_MARGIN_SHOWN)) {
    const int32_t pageHeight = TestSurfaceOption(SURF_WORK_IN_MARGIN) ? height : height + GetMarginShift();
    const QBrush grey(QColor(0xC0, 0xC0, 0xC0));
    // Takes the right and bottom edges as the first pixel outside, and subtracts 1 because QRect
    // counts its corners as inside.
    auto fill = [&](int32_t l, int32_t t, int32_t r, int32_t b) { painter.fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), grey); };
    if (TestSurfaceOption(SURF_WORK_IN_MARGIN)) {
      fill(left, top, width - right, pageHeight - bottom);
    } else {
      fill(0, 0, width, top);
      fill(0, 0, left, pageHeight);
      fill(width - right, top - 1, width, pageHeight);
      fill(left - 1, pageHeight - bottom, width, pageHeight);
    }
  }
  // 2. Page breaks, every printable page height.
  if (!labels && m_horizontalUnits != 0) {
    // The distance between two page breaks. With height 1000 and margins of 50 it is 900: the
    // lines fall at 950 and 1850 with the margin shown, at 900 and 1800 without it.
    const int32_t printable = height - bottom - top;
    const bool shown = TestSurfaceOption(SURF_MARGIN_SHOWN) != 0;
    const int32_t lineRight = shown ? width : width - left - right;
    QPen pen(Qt::black, 1, Qt::DashLine);
    painter.setPen(pen);
    // The loop below advances by this height, so with 0 or a negative value it would not reach its
    // end.
    if (printable > 0) {
      const int32_t end = scroll.y() + clientHeight;
      for (int32_t y = (shown ? top : 0) + printable; y < end; y += printable)
        if (y >= scroll.y()) painter.drawLine(0, y, lineRight, y);
    }
    // With the margin hidden, a vertical line marks the right edge of the printable width. When it
    // is shown, the grey strip does that.
    if (!shown) painter.drawLine(lineRight, scroll.y(), lineRight, scroll.y() + clientHeight);
  }
  // 3. One label and its inner rectangles.
  if (labels) {
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // Again the label's own size from the two margin fields. The rectangle is one pixel smaller
    // each way because drawRect with a one-pixel pen paints one pixel beyond the given size.
    int32_t labelWidth = page.bottomMargin;
    int32_t labelHeight = page.rightMargin;
    if (UnitsToPixelsX(labelWidth) == 0 && UnitsToPixelsY(labelHeight, nullptr) == 0)
      painter.drawRect(QRect(0, 0, labelWidth - 1, labelHeight - 1));
    for (const LABELSHEET::INNERRECT& r : m_innerRects) {
      int32_t l = static_cast<int32_t>(r.left), t = static_cast<int32_t>(r.top);
      int32_t rr = static_cast<int32_t>(r.right), b = static_cast<int32_t>(r.bottom);
      if (UnitsToPixelsX(l) || UnitsToPixelsX(rr) || UnitsToPixelsY(t, nullptr) || UnitsToPixelsY(b, nullptr)) continue;
      painter.drawRect(QRect(QPoint(l, t), QPoint(rr - 1, b - 1)));
    }
  }
  painter.restore();
}

int CFormDesignViewHelper::PaintBackground(QPainter& painter, const RECT& clip) {
  // The base background goes first, since the margins and lines painted afterwards would otherwise
  // be covered. Its result is passed on unchanged.
  const int painted = CDesignViewHelper::PaintBackground(painter, clip);
  PaintDesignDecorations(painter, QPoint(0, 0), clip.bottom);
  return painted;
}

bool CFormDesignViewHelper::SwitchAreaForPress(QPoint at) {
  if (!TestSurfaceOption(SURF_MARGIN_SHOWN)) return false;
  const bool inside = RecordAreaRect().contains(at);
  const bool working = TestSurfaceOption(SURF_WORK_IN_MARGIN) != 0;
  // Equal values mean the press fell in the other area: inside the record area while the margin is
  // worked in, or outside it while the record area is. A press in the area already worked in
  // changes nothing.
  if (inside != working) return false;
  // Switching makes another box current, which can scroll the view. The position is put back so
  // that the pressed point stays under the mouse.
  const QPoint scroll = GetScrollPosition();
  ToggleWorkInMargin();
  ScrollToPosition(scroll);
  return true;
}

// --- Tabular columns ---------------------------------------------------------------------------------------

CBox* CFormDesignViewHelper::AddDesignBox(uint16_t kind) {
  CBox* box = nullptr;
  if (m_designKind == DESIGN_TABULAR && !TestSurfaceOption(SURF_WORK_IN_MARGIN))
    box = AddTabularColumn(kind);
  else
    box = AddBox(kind);
  // A box that could not be made leaves no checkpoint. For a column this is also the only
  // checkpoint, since AddTabularColumn takes none itself.
  if (!box) return nullptr;
  RecalcExtent();
  Checkpoint();
  return box;
}

CBox* CFormDesignViewHelper::AddTabularColumn(uint16_t kind) {
  if (!ApplyPendingProperties(false)) return nullptr;
  if (Selection().empty() && GetScrollPosition().y() != 0) ScrollToPosition(QPoint(GetScrollPosition().x(), 0));
  std::unique_ptr<CBox> made = CreateBox(kind);
  if (!made) return nullptr;
  CBox* after = PrimaryBox();
  // The new column can only follow a box of the record list; a primary box from elsewhere is
  // ignored and InsertTabularColumn gets null.
  if (after && ListOf(after) != &Context().recordBoxes) after = nullptr;
  CBox* box = InsertTabularColumn(std::move(made), after);
  if (!box) return nullptr;
  PrepareNewBox(*box, false);
  if (!TestSurfaceOption(SURF_VALUES)) LoadBoxContent(*box);
  // The columns are laid out before the new box is selected, so that it becomes current at its
  // final place.
  LayoutColumns();
  ClearSelection();
  AddToSelection(box);
  SetCurrentBox(box);
  Invalidate(true);
  MarkFormChanged();
  BuildTabOrder();
  RetargetPropertiesDialog(false);
  return box;
}

int CFormDesignViewHelper::LayoutColumns() {
  if (m_designKind != DESIGN_TABULAR || TestSurfaceOption(SURF_WORK_IN_MARGIN)) return 0;
  if (LiveBoxes(BOXLIST_RECORD).empty()) return 0;
  // The order matters: the chain of columns comes first, then the anchors, the row height and the
  // alignment to the top, and Relayout last places the boxes from these.
  RechainColumns();
  RebuildAnchors();
  ComputeRowHeight();
  for (CBox* box : LiveBoxes(BOXLIST_RECORD)) AlignBoxToAreaTop(*box);
  Relayout(0);
  return 1;
}

int CFormDesignViewHelper::MoveSelectionBy(int32_t dx, int32_t dy) {
  if (m_designKind != DESIGN_TABULAR || TestSurfaceOption(SURF_WORK_IN_MARGIN))
    return CDesignViewHelper::MoveSelectionBy(dx, dy);
  return MoveTabularSelection(dx, dy);
}

int CFormDesignViewHelper::MoveTabularSelection(int32_t dx, int32_t dy) {
  // Only a single column can be moved. With none or several selected, a step of at most one pixel
  // just makes sure the primary box is selected, and nothing moves.
  if (Selection().size() != 1) {
    if (std::abs(dx) <= 1 && std::abs(dy) <= 1 && PrimaryBox()) {
      CBox* current = PrimaryBox();
      if (!IsSelected(current)) AddToSelection(current);
    }
    return 0;
  }
  CBox* box = Selection().front();
  CBoxList& list = Context().recordBoxes;
  // A column changes its place only when dragged further than its own width; after a shorter drag
  // the layout below puts it back. An 80-wide box at 200 dragged by 100 gets newLeft 300 and goes
  // after a column at 280, not one at 360.
  if (std::abs(dx) > box->m_boxRect.Width()) {
    const int32_t newLeft = box->m_boxRect.left + dx;
    const CBox* after = nullptr;
    for (const auto& other : list.Boxes()) {
      if (other.get() == box || other->IsDeleted()) continue;
      if (other->m_boxRect.left <= newLeft) after = other.get();
    }
    const int from = list.IndexOf(box);
    const bool first = from == 0 || LiveBoxes(BOXLIST_RECORD).front() == box;
    // A null `after` would move the run to the front. The first column dragged to the left is
    // there already, so that move is left out.
    if (!(first && dx < 0 && !after)) list.MoveRunAfter(static_cast<size_t>(from), 1, after);
  }
  LayoutColumns();
  RecalcExtent();
  NotifyAllBoxes(static_cast<int>(kBoxChangeCode));
  MarkFormChanged();
  Invalidate(false);
  return 0;
}
