// The query-screen designer's window: its first update, its commands and
// the rule that enables each.
#include "designer/query_design_view.h"

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "app/window_kinds.h"
#include "designer/design_html_export.h"
#include "designer/designer_installers.h"
#include "designer/tab_order_dlg.h"
#include "forms/box.h"
#include "forms/form_document.h"
#include "textbase/textbase_doc.h"
#include "forms/surface/grid_dlg.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/messages.h"

namespace {

enum : UINT {
  ID_EXPORT_HTML = 32947,
  ID_ADD_SETS_BOX = 32949,
  ID_OPEN_SCREEN = 32950,
  ID_SAVE_SCREEN = 32951,
  ID_SAVE_SCREEN_AS = 32952,
  ID_PRINT_DEFINITION = 32953,
  ID_HTML_PREVIEW = 32960,
  ID_ADD_QUERY_BOX = 32961,
  ID_SELECT_QUERY_BOXES = 33022,
  ID_SELECT_SETS_BOXES = 33024,
  ID_SCREEN_PROPERTIES = 33029,
  ID_SCREEN_SCRIPT = 33051,
  ID_CLOSE_DESIGNER = 33053,
  ID_FILE_SAVE = 57603,
  ID_UNDO = 57643,
  ID_REDO = 57644,
  ID_CUT = 57635,
  ID_COPY = 57634,
  ID_PASTE = 57637,
  ID_ADD_TEXT = 32964,
  ID_ADD_PICTURE = 33032,
  ID_ADD_BUTTON = 33033,
  ID_ADD_INPUT = 33078,
  ID_SELECT_TEXTS = 33023,
  ID_SELECT_PICTURES = 33034,
  ID_SELECT_BUTTONS = 33035,
  ID_SELECT_INPUTS = 33079,
  ID_DELETE_BOX = 32928,
  ID_GO_TO_BOX = 32789,
  ID_SELECT_ALL_BOXES = 32929,
  ID_SELECT_ALL = 57642,
  ID_TAB_ORDER = 32943,
  ID_ALIGN_LEFT = 33037,
  ID_ALIGN_ANCHOR_TOP = 33041,
  ID_JUSTIFY_LEFT = 33042,
  ID_JUSTIFY_CENTER = 33044,
  ID_BOUNDARIES = 32946,
  ID_GRID = 33018,
  ID_FIT_WINDOW = 32989,
  ID_PRINT = 57607,
  ID_PRINT_PREVIEW = 57609,
};

constexpr uint16_t IDS_SCREEN_EMPTY = 16849;  // "There are no boxes to select. The query screen is empty."

uint16_t KindOfAdd(UINT id) {
  switch (id) {
    case ID_ADD_TEXT: return BOXK_LITERAL;
    case ID_ADD_PICTURE: return BOXK_PICTURE;
    case ID_ADD_BUTTON: return BOXK_BUTTON;
    case ID_ADD_INPUT: return BOXK_INPUT;
    default: return BOXK_FIELD;
  }
}

constexpr std::pair<UINT, UINT> kCommands[] = {
    {32947, 32947}, {32949, 32953}, {32960, 32961}, {33022, 33024}, {33029, 33029}, {33051, 33051},
    {33053, 33053}, {57603, 57603}, {57643, 57644}, {57634, 57637}, {32964, 32964}, {33032, 33035},
    {33078, 33079}, {32928, 32929}, {32789, 32789}, {57642, 57642}, {32943, 32943}, {33037, 33044},
    {32946, 32946}, {33018, 33018}, {32989, 32989}, {57607, 57607}, {57609, 57609},
};

bool Handles(UINT id) {
  for (const auto& [first, last] : kCommands)
    if (first <= id && id <= last) return true;
  return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CQBEDesignView, CFormWindowView)
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(32947, 32947, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32947, 32947, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32949, 32953, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32949, 32953, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32960, 32961, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32960, 32961, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33022, 33024, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33022, 33024, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33029, 33029, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33029, 33029, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33051, 33051, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33051, 33051, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33053, 33053, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33053, 33053, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(57603, 57603, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57603, 57603, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(57643, 57644, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57643, 57644, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(57634, 57637, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57634, 57637, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32964, 32964, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32964, 32964, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33032, 33035, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33032, 33035, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33078, 33079, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33078, 33079, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32928, 32929, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32928, 32929, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32789, 32789, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32789, 32789, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(57642, 57642, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57642, 57642, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32943, 32943, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32943, 32943, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33037, 33044, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33037, 33044, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32946, 32946, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32946, 32946, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33018, 33018, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33018, 33018, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32989, 32989, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32989, 32989, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(57607, 57607, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57607, 57607, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(57609, 57609, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57609, 57609, &CQBEDesignView::OnUpdateCommand)
  ON_MESSAGE(WM_FV_RECALCEXTENT, &CQBEDesignView::OnRecalcExtent)
  ON_MESSAGE(WM_FV_SIZECHANGED, &CQBEDesignView::OnSizeChanged)
END_MESSAGE_MAP()

CQBEDesignView::CQBEDesignView() : CFormWindowView(std::make_unique<CQBEDesignViewHelper>()) {}

CQBEDesignView::~CQBEDesignView() = default;

void CQBEDesignView::OnInitialUpdate() {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    if (const WindowKindRow* row = fwFindWindowKind(KIND_QUERY_DESIGNER)) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    frame->SetFindReplaceHandler(nullptr);
  }
  CQBEDesignViewHelper& helper = DesignHelper();
  helper.SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  helper.AttachView(this, frame);
  helper.m_contextMenuId = 190;
  // An empty blank screen until Open Query Screen chooses one.
  helper.CreateDefaultFonts(1);
  helper.PrepareForm();
  helper.UpdateScrollSizes(100, 100);
  CScrollView::OnInitialUpdate();
}

void CQBEDesignView::OnDestroy() {
  DesignHelper().EndDesign();
  CFormWindowView::OnDestroy();
}

bool CQBEDesignView::QueryCloseForm() { return DesignHelper().QueryCloseForm() != 0; }

LRESULT CQBEDesignView::OnRecalcExtent(WPARAM, LPARAM) {
  DesignHelper().RecalcExtent();
  DesignHelper().UpdateScrollSizes(0, 0);
  return 0;
}

LRESULT CQBEDesignView::OnSizeChanged(WPARAM, LPARAM) {
  DesignHelper().UpdateScrollSizes(0, 0);
  return 0;
}

bool CQBEDesignView::IsCommandEnabled(UINT id) {
  CQBEDesignViewHelper& h = DesignHelper();
  const bool selected = h.SelectionCount() > 0;
  switch (id) {
    case ID_OPEN_SCREEN:
    case ID_SAVE_SCREEN_AS: return true;
    case ID_SAVE_SCREEN:
    case ID_FILE_SAVE: return !h.TestState(DSTATE_READ_ONLY);
    case ID_UNDO: return h.CanUndo() != 0;
    case ID_REDO: return h.CanRedo() != 0;
    case ID_CUT:
    case ID_COPY:
    case ID_DELETE_BOX: return selected;
    case ID_PASTE: return h.CanPaste() != 0;
    case ID_EXPORT_HTML: return true;
    case ID_HTML_PREVIEW: {
      for (const auto& box : h.Context().recordBoxes.Boxes())
        if (!box->IsDeleted()) return true;
      return false;
    }
    case ID_PRINT_DEFINITION: return true;
    // Unserved: Screen Properties runs the form properties sheet of "Form
    // properties, page set-up and headers, web settings and advanced HTML
    // options, form defaults" titled 33167; until its installer takes a
    // query screen it is not offered.
    case ID_SCREEN_PROPERTIES: return false;
    case ID_SCREEN_SCRIPT: return static_cast<bool>(desScreenScriptDialog());
    case ID_TAB_ORDER: return true;
    case ID_JUSTIFY_LEFT:
    case ID_JUSTIFY_LEFT + 1:
    case ID_JUSTIFY_CENTER: return h.CanJustify() != 0;
    case ID_FIT_WINDOW: {
      CMainFrame* main = fwGetMainFrame();
      return !(main && main->IsChildMaximized());
    }
    case ID_PRINT:
    case ID_PRINT_PREVIEW: return false;
    default:
      if (id >= ID_ALIGN_LEFT && id <= ID_ALIGN_ANCHOR_TOP) return h.CanAlign(id) != 0;
      return Handles(id);
  }
}

void CQBEDesignView::OnUpdateCommand(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsCommandEnabled(pCmdUI->m_nID));
  if (pCmdUI->m_nID == ID_BOUNDARIES) {
    CFvarTNGApp* app = fwGetApp();
    pCmdUI->SetCheck(app && app->m_bShowBoundaries ? 1 : 0);
  }
}

void CQBEDesignView::RunCommand(UINT id) {
  if (IsCommandEnabled(id)) OnCommand(id);
}

void CQBEDesignView::OnCommand(UINT id) {
  CQBEDesignViewHelper& h = DesignHelper();
  switch (id) {
    case ID_OPEN_SCREEN:
      h.ClearUndoList();
      h.ClearRedoList();
      h.OpenDesignCommand();
      h.Checkpoint();
      break;
    case ID_SAVE_SCREEN:
    case ID_FILE_SAVE: h.SaveObject(false); break;
    case ID_SAVE_SCREEN_AS: h.SaveObject(true); break;
    case ID_PRINT_DEFINITION: h.PrintDefinition(); break;
    case ID_CLOSE_DESIGNER:
      if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
      break;
    case ID_UNDO: OnUndoRedo(true); break;
    case ID_REDO: OnUndoRedo(false); break;
    case ID_COPY: h.CopySelection(); break;
    case ID_CUT:
      if (h.CopySelection()) {
        h.DeleteSelection();
        h.Checkpoint();
      }
      break;
    case ID_PASTE:
      if (h.PasteSelection(nullptr)) h.Checkpoint();
      break;
    case ID_ADD_QUERY_BOX:
    case ID_ADD_TEXT:
    case ID_ADD_PICTURE:
    case ID_ADD_BUTTON:
    case ID_ADD_INPUT: h.AddDesignBox(KindOfAdd(id)); break;
    case ID_ADD_SETS_BOX:
      if (h.AddSetsBox(h.PrimaryBox()) == 0) h.Checkpoint();
      break;
    case ID_DELETE_BOX:
      h.DeleteSelection();
      h.Checkpoint();
      break;
    case ID_GO_TO_BOX: h.GoToBox(IDS_SCREEN_EMPTY); break;
    case ID_SELECT_ALL_BOXES:
    case ID_SELECT_ALL: h.SelectAllOfKind(ID_SELECT_ALL_BOXES); break;
    case ID_SELECT_QUERY_BOXES:
    case ID_SELECT_SETS_BOXES:
    case ID_SELECT_TEXTS:
    case ID_SELECT_PICTURES:
    case ID_SELECT_BUTTONS:
    case ID_SELECT_INPUTS: h.SelectAllOfKind(id); break;
    case ID_TAB_ORDER: OnTabOrder(); break;
    case ID_SCREEN_SCRIPT:
      if (h.EditScreenScript() == 0) h.Checkpoint();
      break;
    case ID_EXPORT_HTML: h.ExportQueryScreenToHtml(); break;
    case ID_HTML_PREVIEW: desHtmlPreview(h); break;
    case ID_BOUNDARIES: {
      h.ToggleBoundaries();
      CFvarTNGApp* app = fwGetApp();
      if (CMainFrame* main = fwGetMainFrame()) main->GetMenus().CheckMenuItemAll(ID_BOUNDARIES, app && app->m_bShowBoundaries);
      break;
    }
    case ID_GRID: OnGrid(); break;
    case ID_FIT_WINDOW: h.ComputeFormExtent(); break;
    default:
      if (id >= ID_ALIGN_LEFT && id <= ID_ALIGN_ANCHOR_TOP) {
        if (h.AlignBoxes(id)) h.Checkpoint();
      } else if (id >= ID_JUSTIFY_LEFT && id <= ID_JUSTIFY_CENTER) {
        if (h.Justify(id)) h.Checkpoint();
      }
      break;
  }
}

void CQBEDesignView::OnUndoRedo(bool undo) {
  CQBEDesignViewHelper& h = DesignHelper();
  if (undo) h.Undo();
  else h.Redo();
  h.FocusCurrentBox();
  h.UpdatePositionStatus();
}

void CQBEDesignView::OnTabOrder() {
  CQBEDesignViewHelper& h = DesignHelper();
  if (desRunTabOrderDialog(h) != IDOK) return;
  h.BuildTabOrder();
  h.Checkpoint();
}

void CQBEDesignView::OnGrid() {
  CQBEDesignViewHelper& h = DesignHelper();
  CDesGridDlg dialog(fwGetMainFrame());
  dialog.SetSurface(&h);
  if (dialog.DoModal() != IDOK) return;
  h.ApplyGrid(dialog.HorizontalGrid(), dialog.VerticalGrid());
  h.Checkpoint();
}
