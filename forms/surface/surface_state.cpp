// CDesignUtilViewHelper: construction and the surface's lifecycle, its
// size and areas, the extent with the margin shift, loading the boxes'
// contents, and the content items.
#include <QWidget>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/form_defaults.h"
#include "app/messages.h"
#include "engine/state.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_units.h"
#include "forms/surface/design_util_view_helper.h"
#include "forms/surface/surface_input.h"
#include "platform/framework/scroll_view.h"

namespace {

// Sets up and tears down the design surface, turns its fixed size and the page margins into
// pixels, and reloads what the boxes show. Content changes go through OnBoxesChanged, which fills
// each box, fits its height and then calls RecalcExtent, so the extent rests on the final heights.
// RecalcExtent pushes the lower margin boxes down when the record boxes outgrow the page and
// remembers the distance in m_marginShift. ActivateSurface and DeactivateSurface create and drop
// the handles and the input object.
constexpr int32_t kSurfaceWidth = 2400;    // hundredths of an inch
constexpr int32_t kSurfaceHeight = 30000;
constexpr int32_t kMostSurfaceHeight = 32000;  // pixels
constexpr int32_t kBaseUnit = 40;          // hundredths of an inch

// Document state the surface clears when it starts on another form.
constexpr uint32_t kDesignStates[] = {0x00100000, COND_MARGIN_SHOWN, 0x20000000, 0x00000020};
// View Records (32930), Show Margin Area (32936) and Work in Margin Area
// (32937): their menu texts say what the next press does.
constexpr UINT kTwoStateCommands[] = {32930, 32936, 32937};
constexpr uint32_t kContextLoading = 0x00000080;  // the boxes show blank contents

}  // namespace

CDesignUtilViewHelper::CDesignUtilViewHelper(uint32_t windowKind) : CPersistentViewHelper(windowKind) {
  for (uint8_t position : {HANDLE_LEFT, HANDLE_RIGHT, HANDLE_CORNER})
    m_handles[position] = std::make_unique<CDesHandle>(position);
  // The form defaults' undo settings; levels out of range become 4, in the
  // defaults too.
  if (g_engineCtx && g_engineCtx->appOptions) {
    FORMDEFAULTS& defaults = g_engineCtx->appOptions->formDefaults;
    if (defaults.UndoLevels < 0 || defaults.UndoLevels > kMostLevels) defaults.UndoLevels = kDefaultLevels;
    SetLevels(defaults.UndoLevels);
    if (defaults.UndoBufferInitSize > 0) SetGrowth(defaults.UndoBufferInitSize);
  }
}

CDesignUtilViewHelper::~CDesignUtilViewHelper() {
  // The move and lasso callbacks capture this object, so drags end first, while all members still
  // exist. Cancel reports completed as false, and those callbacks then do nothing.
  m_moveTracker.Cancel();
  m_lassoTracker.Cancel();
  m_resizeTracker.Cancel();
  EndKeyboardDrag(false);
  // The dialogs go without a last checkpoint: the form goes with them.
  if (CBoxPropertiesDialog* dialog = CurrentPropertiesDialog(); dialog && dialog->HasWindow())
    dialog->DestroyDialogWindow();
  for (auto& dialog : m_dialogs) dialog.reset();
  DropInput();
  DestroyHandles();
  m_selection.clear();
  m_primary = m_previousPrimary = m_initialBox = nullptr;
}

// --- Size and areas ---------------------------------------------------------------------

int32_t CDesignUtilViewHelper::SurfaceWidth() const {
  int32_t width = kSurfaceWidth;
  frmUnitsToDevicePixels(width, UNIT_INCH_100, ScreenDevice().PixelsPerInchX());
  return width;
}

// The height is 300 inches. At 96 pixels per inch that is 28800 and fits; at 120 it would be
// 36000, so it is cut to 32000.
int32_t CDesignUtilViewHelper::SurfaceHeight() const {
  int32_t height = kSurfaceHeight;
  frmUnitsToDevicePixels(height, UNIT_INCH_100, ScreenDevice().PixelsPerInchY());
  return std::min(height, kMostSurfaceHeight);
}

int32_t CDesignUtilViewHelper::BaseUnit() const {
  int32_t unit = kBaseUnit;
  frmUnitsToDevicePixels(unit, UNIT_INCH_100, ScreenDevice().PixelsPerInchX());
  return unit;
}

// Gives where an area's boxes start, in pixels. Margin boxes count from 0; others are offset by
// the left margin when the margin is shown or always is set. UnitsToPixelsX converts in place and
// returns nonzero on failure, in which case the origin is 0 too.
int32_t CDesignUtilViewHelper::AreaOriginX(uint16_t area, bool always) const {
  if (area == BOXA_MARGIN || (!TestSurfaceOption(SURF_MARGIN_SHOWN) && !always)) return 0;
  int32_t left = Context().pageSetup.leftMargin;
  return UnitsToPixelsX(left) == 0 ? left : 0;
}

int32_t CDesignUtilViewHelper::AreaOriginY(uint16_t area, bool always) const {
  if (area == BOXA_MARGIN || (!TestSurfaceOption(SURF_MARGIN_SHOWN) && !always)) return 0;
  int32_t top = Context().pageSetup.topMargin;
  return UnitsToPixelsY(top, nullptr) == 0 ? top : 0;
}

// Gives the offset of a shift in or out by the margins: with a left margin of 96 pixels,
// SURF_SHIFT_IN gives a dx of 96 and SURF_SHIFT_OUT one of -96. Passing always as true counts the
// margins even while they are not shown.
int CDesignUtilViewHelper::GetDesignHitInfo(uint16_t area, int32_t& dx, int32_t& dy) const {
  dx = dy = 0;
  if (!TestSurfaceOption(SURF_SHIFT_IN | SURF_SHIFT_OUT)) return 0;
  const int sign = TestSurfaceOption(SURF_SHIFT_IN) ? 1 : -1;
  dx = sign * AreaOriginX(area, true);
  dy = sign * AreaOriginY(area, true);
  return 1;
}

void CDesignUtilViewHelper::ClearDesignHitFlags() {
  m_surfaceOptions &= static_cast<uint16_t>(~(SURF_SHIFT_IN | SURF_SHIFT_OUT));
}

void CDesignUtilViewHelper::ResetExtent() { m_extent.right = 0; }

void CDesignUtilViewHelper::UpdateScrollSizes(int width, int height) {
  if (m_displayOptions & DISP_NO_FORM_EVENTS) {
    width = SurfaceWidth();
    height = SurfaceHeight();
  }
  CPersistentViewHelper::UpdateScrollSizes(width, height);
}

// Considers boxes that overlap the rectangle sideways and start above it; null means there is
// none. If one reaches into the rectangle, rect itself moves down and that box is returned at
// once: a top of 100 under a box bottom of 110 becomes 110, with the height unchanged. Otherwise
// the box whose bottom edge is nearest wins, the first one on a tie.
CBox* CDesignUtilViewHelper::FindBoxAbove(RECT& rect) const {
  CBox* nearest = nullptr;
  for (CBox* box : LiveBoxes(GetBoxListCode())) {
    if (box->IsHidden()) continue;
    const RECT& r = box->m_boxRect;
    if (r.right <= rect.left || r.left >= rect.right || r.top >= rect.top) continue;
    if (r.bottom > rect.top) {
      // It reaches into the rectangle: what is placed goes below it.
      const int32_t shift = r.bottom - rect.top;
      rect.top += shift;
      rect.bottom += shift;
      return box;
    }
    if (!nearest || r.bottom > nearest->m_boxRect.bottom) nearest = box;
  }
  return nearest;
}

// --- The extent ---------------------------------------------------------------------------

int CDesignUtilViewHelper::RecalcExtent() {
  Relayout(0);
  if (!TestSurfaceOption(SURF_MARGIN_SHOWN)) return 0;
  const PAGESETUP& page = Context().pageSetup;
  int32_t left = page.leftMargin;
  int32_t right = page.rightMargin;
  int32_t top = page.topMargin;
  int32_t bottom = page.bottomMargin;
  int32_t height = page.pageHeight;
  CBox* first = GetFirstBox();
  // A failed conversion returns -1 before the margin shift or the margin boxes are changed.
  if (UnitsToPixelsX(left) || UnitsToPixelsX(right) || UnitsToPixelsY(top, first) || UnitsToPixelsY(bottom, first) ||
      UnitsToPixelsY(height, first))
    return -1;
  int32_t body = 0;
  // Bottoms are taken relative to the area's origin, so that the top margin, added below, is not
  // counted twice.
  for (const CBox* box : LiveBoxes(BOXLIST_RECORD))
    body = std::max(body, box->m_boxRect.bottom - AreaOriginY(box->m_area, false));
  int32_t surfaceBottom = height;
  int32_t shift = 0;
  // With a page height of 1056, top and bottom margins of 96 and a body of 1000, the surface needs
  // 1192, so the shift is 136. A body that fits gives 0, which brings shifted boxes back up.
  if (height < body + top + bottom) {
    surfaceBottom = body + top + bottom;
    shift = surfaceBottom - height;
  }
  const int32_t change = shift - m_marginShift;
  m_marginShift = shift;
  const std::vector<CBox*> margin = LiveBoxes(BOXLIST_MARGIN);
  // Only the difference from the last shift is applied: going from 100 to 136 moves the boxes by
  // 36. The flags tested here are still those of the previous run, so the move must come before
  // they are set again.
  if (change != 0)
    for (CBox* box : margin)
      if (box->m_state & BOXS_BELOW_PAGE) MoveBoxTo(*box, box->m_boxRect.left, box->m_boxRect.top + change);
  // The limit includes the new shift: 1056 - 96 + 136 is 1096, and a margin box whose top is there
  // or lower travels with later shifts.
  for (CBox* box : margin) {
    if (box->m_boxRect.top >= height - bottom + shift)
      box->m_state |= BOXS_BELOW_PAGE;
    else
      box->m_state &= ~BOXS_BELOW_PAGE;
  }
  m_extent.bottom = std::max(m_extent.bottom, surfaceBottom);
  ComputeRowHeight();
  Relayout(0);
  return 0;
}

// --- The boxes' contents --------------------------------------------------------------------

void CDesignUtilViewHelper::LoadBoxContent(CBox& box) {
  if (TestSurfaceOption(SURF_VALUES)) {
    FillBox(&box);
  } else {
    box.LoadBlankContent();
    box.SetHidden(false);
    box.Refresh();
  }
}

int CDesignUtilViewHelper::OnBoxesChanged() {
  if (m_windowKind == KIND_QUERY_SCREEN) return 0;
  const bool values = TestSurfaceOption(SURF_VALUES) != 0;
  if (values) {
    SetState(kContextLoading, true);
    // The current set's record at the view's position, the first when it
    // has none.
    if (m_setPosition < 0) GoToSetPosition(0);
  }
  SetHelperFlag(HELPER_BUSY, true);
  std::vector<CBox*> boxes = LiveBoxes(BOXLIST_RECORD);
  if (TestSurfaceOption(SURF_MARGIN_SHOWN)) {
    const std::vector<CBox*> margin = LiveBoxes(BOXLIST_MARGIN);
    boxes.insert(boxes.end(), margin.begin(), margin.end());
  }
  // Redraw stays off until all boxes are filled and measured, and comes back in a loop of its own.
  for (CBox* box : boxes) {
    box->SetRedraw(false);
    LoadBoxContent(*box);
    box->FitHeightToText();
  }
  for (CBox* box : boxes) box->SetRedraw(true);
  SetHelperFlag(HELPER_BUSY, false);
  if (m_selection.size() == 1) EnsureBoxVisible(m_selection.front());
  // This comes last because FitHeightToText may have changed the heights it measures.
  RecalcExtent();
  return 0;
}

// --- Lifecycle ---------------------------------------------------------------------------------

void CDesignUtilViewHelper::EnsureInput() {
  // Repeated calls do nothing once the object exists. Without a content widget none is made, so a
  // later call can still create it.
  if (m_input || !m_view || !m_view->GetContentWidget()) return;
  m_input = new CSurfaceInput(*this, m_view->GetContentWidget());
}

void CDesignUtilViewHelper::DropInput() {
  delete m_input.data();
  m_input = nullptr;
}

void CDesignUtilViewHelper::Invalidate(bool updateNow) {
  CPersistentViewHelper::Invalidate(updateNow);
  if (m_input) m_input->Update();
}

void CDesignUtilViewHelper::ActivateSurface() {
  m_helperFlags |= HELPER_SURFACE_ACTIVE;
  // The check of View > Boundaries (32946) follows the application's
  // option through the command's update handler.
  SetTitleSuffix(QString());
  CreateHandles();
  EnsureInput();
  UpdatePositionStatus();
}

// The dialog closes before the selection is cleared, and ClearSelection runs before DestroyHandles
// because it still calls on the handles to hide them.
void CDesignUtilViewHelper::DeactivateSurface() {
  ClosePropertiesDialog();
  ClearSelection();
  DestroyHandles();
  DropInput();
  m_helperFlags &= static_cast<uint16_t>(~HELPER_SURFACE_ACTIVE);
}

void CDesignUtilViewHelper::ResetSurfaceState() {
  SetTitleSuffix(QString::fromStdString(m_reference.name));
  ClearSelection();
  m_previousPrimary = nullptr;
  m_initialBox = nullptr;
  m_screenChanged = false;
  m_surfaceOptions = 0;
  // With the shift back at 0, the next RecalcExtent takes its change from an unshifted page.
  m_marginShift = 0;
  // View Records, Show Margin Area and Work in Margin Area offer what they
  // do first again.
  if (CMainFrame* main = fwGetMainFrame())
    for (UINT command : kTwoStateCommands) main->GetMenus().RenameMenuItemAll(command, 0);
  for (uint32_t state : kDesignStates) SetState(state, false);
}

void CDesignUtilViewHelper::ToggleBoundaries() {
  if (CFvarTNGApp* app = fwGetApp()) app->m_bShowBoundaries = app->m_bShowBoundaries ? 0 : 1;
  Invalidate(false);
}

// Acts only when ApplyBkgOpt is 2. The result is 0 when at least one record box was recoloured and
// 2 otherwise, even if the form's own background changed.
int CDesignUtilViewHelper::ApplyBackgroundDefaults() {
  const FORMDEFAULTS* defaults = FormDefaults();
  if (!defaults || defaults->ApplyBkgOpt != 2) return 2;
  if (defaults->FormFlags & FORMO_BACKGROUND) {
    m_formOptions |= FORMO_BACKGROUND;
    m_backgroundColor = defaults->FormBkgColor;
  }
  int result = 2;
  if (defaults->BoxFlags & BOXF_OWN_BACKGROUND)
    for (CBox* box : LiveBoxes(BOXLIST_RECORD)) {
      box->m_flags |= BOXF_OWN_BACKGROUND;
      box->SetBackgroundColor(defaults->BoxBkgColor);
      result = 0;
    }
  return result;
}

void CDesignUtilViewHelper::OnActivate(bool activating) {
  CPersistentViewHelper::OnActivate(activating);
  QWidget* frame = m_frame ? m_frame->GetWidget() : nullptr;
  QWidget* window = frame && frame->parentWidget() ? frame->parentWidget() : frame;
  if (activating && window && window->isMaximized()) {
    Invalidate(false);
    if (m_primary) m_primary->Relayout();
    OnBoxesChanged();
    PositionHandles(nullptr);
  }
  SetState(kContextLoading, activating && !TestSurfaceOption(SURF_VALUES));
  if (CBoxPropertiesDialog* dialog = CurrentPropertiesDialog()) dialog->Show(activating);
}

void CDesignUtilViewHelper::ResetForm() {
  // Drags end and the box pointers are let go before the base class resets the form, so that
  // neither a tracker's callback nor the selection still refers to boxes of the old form.
  m_moveTracker.Cancel();
  m_lassoTracker.Cancel();
  m_resizeTracker.Cancel();
  EndKeyboardDrag(false);
  ClearSelection();
  m_previousPrimary = nullptr;
  m_initialBox = nullptr;
  CPersistentViewHelper::ResetForm();
}

// --- Content items -------------------------------------------------------------------------------

int CDesignUtilViewHelper::SetContentItem(CBox& box, FBOXITEM* item, const FBOXITEM& from, bool replace,
                                          const std::string& text) {
  // The type is checked before anything is touched, so an unsupported one returns -1 with the box
  // unchanged.
  switch (from.type) {
    case ITEM_FIELD: case ITEM_LINK_DISPLAY: case ITEM_VARIABLE: case ITEM_TEXT: case ITEM_CALC: case ITEM_PROMPT:
      break;
    default:
      return -1;
  }
  // Replacing reuses the item and clears only its text here; a null item leads to adding a new one
  // instead.
  if (replace && item) {
    item->text.clear();
  } else {
    item = &box.AddContentItem();
  }
  item->type = from.type;
  switch (from.type) {
    case ITEM_FIELD:
    case ITEM_LINK_DISPLAY:
      item->field = from.field;
      item->linkField = from.linkField;
      item->text = text;
      break;
    case ITEM_VARIABLE:
      item->varKind = from.varKind;
      item->varLevel = from.varLevel;
      break;
    case ITEM_CALC:
      item->text = text;
      item->runNumber = from.runNumber;
      break;
    default:  // texts and prompts
      item->text = text;
      break;
  }
  box.Refresh();
  OnBoxesChanged();
  MarkFormChanged();
  return 0;
}

int CDesignUtilViewHelper::RemoveContentItem(CBox& box, const FBOXITEM* item) {
  if (box.RemoveContentItem(item) != 0) return -1;
  OnBoxesChanged();
  MarkFormChanged();
  return 0;
}

int CDesignUtilViewHelper::MoveContentItem(CBox& box, const FBOXITEM* item, bool down) {
  if (box.m_items.empty() || box.MoveContentItem(item, down) != 0) return -1;
  if (CBoxPropertiesDialog* dialog = CurrentPropertiesDialog()) dialog->Refresh();
  OnBoxesChanged();
  MarkFormChanged();
  return 0;
}
