// CDesignUtilViewHelper: the box-properties dialogs, one per selection
// kind: which templates each is made with, opening, closing and
// retargeting them with the selection, and their pending changes.
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "forms/box.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/message_box.h"

namespace {

// Keeps one properties dialog at a time in step with the selection. The installed factory makes a
// dialog the first time its kind is opened, with templates from PropertyPages; the object then
// stays in m_dialogs while its window comes and goes. m_shownKind names the open one and
// m_pendingProperties says whether it holds unapplied edits. Opening another kind closes the
// current dialog first, and closing goes through ApplyPendingProperties, whose 0 stops the whole
// chain.
constexpr uint16_t IDS_APPLY_OR_LOSE = 16804;

// A function-local static is built on first use, so a factory can be installed even from another
// file's static initialisation.
PROPERTIESDIALOGFACTORY& Factory() {
  static PROPERTIESDIALOGFACTORY factory;
  return factory;
}

}  // namespace

void desSetPropertiesDialogFactory(PROPERTIESDIALOGFACTORY factory) { Factory() = std::move(factory); }

const PROPERTIESDIALOGFACTORY& desPropertiesDialogFactory() { return Factory(); }

PROPERTYPAGES CDesignUtilViewHelper::PropertyPages(int kind) const {
  // Working in the margin turns the table templates off even in a tabular layout.
  const bool tabular = m_layoutKind == LAYOUT_TABULAR && !TestSurfaceOption(SURF_WORK_IN_MARGIN);
  const bool menu = m_windowKind == KIND_MENU_DESIGNER;
  auto pick = [tabular](uint16_t free, uint16_t inTable) { return tabular ? inTable : free; };
  PROPERTYPAGES p;
  p.kind = kind;
  switch (kind) {
    case SELKIND_FIELD:
      // The braces fill kind, dialog, position and labels in that order and reset the rest, so
      // marginArea must be set afterwards. In a tabular layout a field box gets 2648, 2716 and
      // 2717.
      p = {kind, 2648, pick(2649, 2716), pick(2048, 2717)};
      p.marginArea = !TestSurfaceOption(SURF_WORK_IN_MARGIN);
      break;
    case SELKIND_QUERY:
    case SELKIND_SETS:
      p = {kind, static_cast<uint16_t>(kind == SELKIND_QUERY ? 2654 : 2707), 2649, 2669, 2683};
      p.dialogKind = kind;
      break;
    case SELKIND_TB_MENU:
    case SELKIND_MENU_SCREEN:
      p.position = 2673;
      p.font = 2711;
      p.dialog = kind == SELKIND_TB_MENU ? 2655 : 2697;
      p.contents = kind == SELKIND_TB_MENU ? 2642 : 2698;
      p.menuBoxKind = kind;
      break;
    case SELKIND_LITERAL:
      p = {kind, 2656, menu ? uint16_t{2673} : pick(2658, 2718), 2048, 2680};
      p.html = m_windowKind == KIND_FORM_DESIGNER ? 2657 : m_windowKind == KIND_QUERY_DESIGNER ? 2723 : 2846;
      p.marginArea = !TestSurfaceOption(SURF_WORK_IN_MARGIN);
      break;
    case SELKIND_PICTURE:
      p = {kind, 2693, menu ? uint16_t{2703} : pick(2702, 2719)};
      p.names = m_windowKind == KIND_FORM_DESIGNER ? 2704 : 2708;
      break;
    case SELKIND_BUTTON:
      p = {kind, 2692, menu ? uint16_t{2699} : pick(2696, 2720)};
      break;
    case SELKIND_INPUT:
      p = {kind, 2742, menu ? uint16_t{2744} : pick(2649, 2716), menu ? uint16_t{2048} : pick(2048, 2717), 2683};
      break;
    case SELKIND_RICH_TEXT:
      p = {kind, 2630, pick(2771, 2727), pick(2048, 2717)};
      break;
    case SELKIND_LINK_FIELD:
      p = {kind, 2638, pick(2771, 2727), pick(2048, 2717), 2683};
      break;
    case SELKIND_MULTIPLE:
      // The 0 holds the labels place so that 2711 lands in font.
      p = {kind, 2670, menu ? uint16_t{2673} : pick(2658, 2718), 0, 2711};
      break;
    default:
      break;
  }
  return p;
}

CDesignerDlg* CDesignUtilViewHelper::CurrentPropertiesDialog() const {
  return m_shownKind > SELKIND_NONE ? m_dialogs[static_cast<size_t>(m_shownKind)].get() : nullptr;
}

int CDesignUtilViewHelper::OpenPropertiesDialog(int kind) {
  if (kind == m_shownKind && kind != SELKIND_NONE) return 1;
  // A shared page in front stays in front in the next kind's dialog.
  int shared = SHAREDPAGE_NONE;
  if (CDesignerDlg* current = CurrentPropertiesDialog()) {
    // Read before the close, which destroys the window the page belongs to.
    shared = current->GetSharedPage();
    if (!ClosePropertiesDialog()) return 0;
  }
  // This comes after the close, so asking for SELKIND_NONE closes the open dialog and still
  // answers 0.
  if (kind <= SELKIND_NONE || kind > SELKIND_MULTIPLE) return 0;
  auto& dialog = m_dialogs[static_cast<size_t>(kind)];
  if (!dialog) {
    // The dialogs belong to the property sheets; without them none opens.
    if (!Factory()) return 0;
    dialog = Factory()(PropertyPages(kind));
    if (!dialog) return 0;
  }
  dialog->SetSurface(this);
  if (!dialog->CreateDialogWindow()) {
    m_shownKind = SELKIND_NONE;
    return 0;
  }
  m_shownKind = kind;
  dialog->Show(true);
  // Drops a pending mark left from earlier or set while showing, so the dialog starts without
  // changes.
  dialog->Reset();
  dialog->ActivateSharedPage(shared);
  m_pendingProperties = false;
  return 1;
}

int CDesignUtilViewHelper::ClosePropertiesDialog() {
  CDesignerDlg* dialog = CurrentPropertiesDialog();
  if (!dialog) return 1;
  // Edits a page refused stay in the open dialog rather than being lost.
  if (!ApplyPendingProperties(false)) return 0;
  // Only the window goes; the object stays in m_dialogs for the next opening.
  if (dialog->HasWindow()) dialog->DestroyDialogWindow();
  m_shownKind = SELKIND_NONE;
  m_pendingProperties = false;
  Checkpoint();
  return 1;
}

int CDesignUtilViewHelper::ApplyPendingProperties(bool noQuestion) {
  CDesignerDlg* dialog = CurrentPropertiesDialog();
  if (!dialog) return 1;
  // Only 1 lets the call go on: 2 and 6 both stop the caller.
  if (dialog->CheckItemPending() != 1) return 0;
  dialog->PrepareApply();
  if (!m_pendingProperties) return 1;
  // A question nobody can see counts as No.
  if (noQuestion || (m_ctx && fwReportMessage(*m_ctx, FWMB_QUESTION, IDS_APPLY_OR_LOSE) == IDYES)) {
    if (dialog->Apply() != 1) {
      // The refused value keeps the dialog pending, and whatever asked
      // (another selection, closing) does not go on.
      if (m_selection.size() == 1) m_selection.front()->SetFocus();
      return 0;
    }
    m_pendingProperties = false;
    Checkpoint();
  } else {
    // Answering No throws the edits away and still returns 1, so the caller goes on.
    dialog->Reset();
    m_pendingProperties = false;
  }
  return 1;
}

int CDesignUtilViewHelper::RetargetPropertiesDialog(bool focus) {
  if (m_shownKind == SELKIND_NONE) return 1;
  if (!ApplyPendingProperties(false)) return 0;
  // An empty selection also answers 0, so 0 does not always mean a refused edit.
  if (m_selection.empty()) {
    ClosePropertiesDialog();
    return 0;
  }
  // Opening returns at once when the kind is unchanged, so Retarget below is what loads the new
  // selection.
  if (!OpenPropertiesDialog(GetSelectionKind())) return 0;
  if (CDesignerDlg* dialog = CurrentPropertiesDialog()) dialog->Retarget(false);
  UpdatePositionStatus();
  if (focus) FocusCurrentBox();
  return 1;
}

void CDesignUtilViewHelper::DestroyPropertiesDialogs() {
  // The answer is not used: the dialogs are dropped even when a page refuses its edits.
  ClosePropertiesDialog();
  for (auto& dialog : m_dialogs) dialog.reset();
  m_shownKind = SELKIND_NONE;
  m_pendingProperties = false;
}

int CDesignUtilViewHelper::HasPendingProperties() const {
  return CurrentPropertiesDialog() && m_pendingProperties ? 1 : 0;
}

void CDesignUtilViewHelper::AfterPropertiesApplied() {
  MarkFormChanged();
  OnBoxesChanged();
  PositionHandles(m_primary);
  UpdatePositionStatus();
  if (m_primary) m_primary->UpdateConnectorCommands();
}

int CDesignUtilViewHelper::ShowPropertiesForSelection() {
  if (!OpenPropertiesDialog(GetSelectionKind())) return 0;
  return RetargetPropertiesDialog(false);
}
