// The designers' window: the first update, closing, the extent messages,
// and the commands every designer offers alike.
#include "designer/design_window_view.h"

#include <QEvent>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/window_kinds.h"
#include "designer/tab_order_dlg.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/form_document.h"
#include "forms/surface/grid_dlg.h"
#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/messages.h"
#include "platform/framework/wait_cursor.h"

namespace {

// Runs the designers' shared commands on one helper, reached through m_surface, which does the
// actual editing. The message map sends command ids to OnCommand and their menu state to
// OnUpdateCommand. IsCommandEnabled holds the rule for both OnUpdateCommand and RunCommand, while
// OnCommand acts without asking it. Edits made here end in a Checkpoint, taken after the boxes
// have settled, so that a snapshot holds the finished result. OnInitialUpdate has to connect
// document, view and helper before the empty form is built, and OnDestroy ends the design before
// the base class goes on.
enum : UINT {
  ID_FILE_SAVE = 57603,
  ID_UNDO = 57643,
  ID_REDO = 57644,
  ID_CUT = 57635,
  ID_COPY = 57634,
  ID_PASTE = 57637,
  ID_PASTE_HERE = 32997,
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
  ID_PAGE_UP = 33045,
  ID_PAGE_DOWN = 33046,
  ID_BOUNDARIES = 32946,
  ID_GRID = 33018,
  ID_FIT_WINDOW = 32989,
  ID_PRINT = 57607,
  ID_PRINT_PREVIEW = 57609,
};

}  // namespace

// The runs every designer shares; each designer's own map adds its own.
BEGIN_MESSAGE_MAP(CDesignWindowView, CFormWindowView)
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(57603, 57603, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57603, 57603, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(57643, 57644, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57643, 57644, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(57634, 57637, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57634, 57637, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(32997, 32997, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32997, 32997, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(32964, 32964, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32964, 32964, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(33023, 33023, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33023, 33023, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(33032, 33035, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33032, 33035, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(33078, 33079, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33078, 33079, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(32928, 32929, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32928, 32929, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(32789, 32789, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32789, 32789, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(57642, 57642, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57642, 57642, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(32943, 32943, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32943, 32943, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(33037, 33046, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33037, 33046, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(32946, 32946, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32946, 32946, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(33018, 33018, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33018, 33018, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(32989, 32989, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32989, 32989, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(57607, 57607, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57607, 57607, &CDesignWindowView::OnUpdateCommand)
  ON_COMMAND_RANGE(57609, 57609, &CDesignWindowView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57609, 57609, &CDesignWindowView::OnUpdateCommand)
  ON_MESSAGE(WM_FV_RECALCEXTENT, &CDesignWindowView::OnRecalcExtent)
  ON_MESSAGE(WM_FV_SIZECHANGED, &CDesignWindowView::OnSizeChanged)
END_MESSAGE_MAP()

CDesignWindowView::CDesignWindowView(std::unique_ptr<CDesignUtilViewHelper> helper, UINT contextMenu,
                                     std::span<const std::pair<UINT, UINT>> commands, uint16_t emptyFormMessage)
    : CFormWindowView(std::move(helper)),
      m_surface(static_cast<CDesignUtilViewHelper*>(&Helper())),
      m_contextMenu(contextMenu),
      m_commands(commands),
      m_emptyFormMessage(emptyFormMessage) {}

CDesignWindowView::~CDesignWindowView() = default;

// A parent that is no CChildFrame gives a null frame: the menu, status and help steps are skipped,
// and AttachView is passed that null. A window kind without a row leaves the frame's menu, status
// mode and help id as they were.
void CDesignWindowView::OnInitialUpdate() {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    if (const WindowKindRow* row = fwFindWindowKind(m_surface->WindowKind())) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    frame->SetFindReplaceHandler(nullptr);
  }
  // The helper gets its document, view and context menu before StartEmptyForm. That method is
  // virtual, so a designer's override may rely on all three being set.
  m_surface->SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  m_surface->AttachView(this, frame);
  m_surface->m_contextMenuId = m_contextMenu;
  StartEmptyForm();
  m_surface->UpdateScrollSizes(100, 100);
  // Names CScrollView outright, so an OnInitialUpdate of CFormWindowView is bypassed. The scroll
  // sizes are set just before it.
  CScrollView::OnInitialUpdate();
}

void CDesignWindowView::StartEmptyForm() {
  // An empty blank form until the Open command chooses one.
  m_surface->CreateDefaultFonts(1);
  m_surface->PrepareForm();
}

// The design ends first, while the base class has not yet begun its own part of the destruction.
void CDesignWindowView::OnDestroy() {
  m_surface->EndDesign();
  CFormWindowView::OnDestroy();
}

// The helper answers with a number; anything but 0 lets the form close.
bool CDesignWindowView::QueryCloseForm() { return m_surface->QueryCloseForm() != 0; }

// The extent is computed before the scroll sizes are updated; the other way round, the scroll bars
// would be set from the old extent. OnSizeChanged skips the computation and updates the scroll
// sizes alone.
LRESULT CDesignWindowView::OnRecalcExtent(WPARAM, LPARAM) {
  m_surface->RecalcExtent();
  m_surface->UpdateScrollSizes(0, 0);
  return 0;
}

LRESULT CDesignWindowView::OnSizeChanged(WPARAM, LPARAM) {
  m_surface->UpdateScrollSizes(0, 0);
  return 0;
}

// The answer stays in m_pasteHere until the next context menu event or SetContextPoint call.
// OnCommand reads it to choose between pasting at m_contextPoint and pasting with no point.
bool CDesignWindowView::OnWidgetEvent(QEvent* event) {
  // Paste Here applies at this point where the designer says so; the box
  // context menu follows.
  if (event->type() == QEvent::ContextMenu) m_pasteHere = CanPasteHereAtPoint();
  return CFormWindowView::OnWidgetEvent(event);
}

// Both ends of a run belong to it: a run (33037, 33046) accepts 33037, 33041 and 33046 but not
// 33047. An empty table accepts nothing. m_commands is a span and owns no storage, so the
// designer's table must outlive the view.
bool CDesignWindowView::Handles(UINT id) const {
  for (const auto& [first, last] : m_commands)
    if (first <= id && id <= last) return true;
  return false;
}

// OnCommand takes 0 to mean "not an Add command", so an override must return a nonzero kind for
// each id it adds and pass other ids on to this version.
uint16_t CDesignWindowView::KindOfAdd(UINT id) const {
  switch (id) {
    case ID_ADD_TEXT: return BOXK_LITERAL;
    case ID_ADD_PICTURE: return BOXK_PICTURE;
    case ID_ADD_BUTTON: return BOXK_BUTTON;
    case ID_ADD_INPUT: return BOXK_INPUT;
    default: return 0;
  }
}

// --- The rule of each shared command ------------------------------------------------------

bool CDesignWindowView::IsCommandEnabled(UINT id) {
  CDesignUtilViewHelper& h = *m_surface;
  // Comes before the rules, so a shared command missing from the designer's runs stays disabled
  // even though this class's message map routes it.
  if (!Handles(id)) return false;
  switch (id) {
    case ID_UNDO: return h.CanUndo() != 0;
    case ID_REDO: return h.CanRedo() != 0;
    case ID_CUT:
    case ID_COPY:
    case ID_DELETE_BOX: return h.SelectionCount() > 0;
    case ID_PASTE: return h.CanPaste() != 0;
    // Asks CanPasteHereAtPoint afresh instead of reading m_pasteHere, so the clipboard and the
    // place must both allow the paste at this moment.
    case ID_PASTE_HERE: return h.CanPaste() != 0 && CanPasteHereAtPoint();
    // The three justify ids are 33042, 33043 and 33044; the middle one has no name in the enum.
    case ID_JUSTIFY_LEFT:
    case ID_JUSTIFY_LEFT + 1:
    case ID_JUSTIFY_CENTER: return h.CanJustify() != 0;
    case ID_PAGE_UP:
    case ID_PAGE_DOWN: return h.CanScrollByCommand(id);
    // Refused while the child window is maximized. Without a main frame the command stays enabled.
    case ID_FIT_WINDOW: {
      CMainFrame* main = fwGetMainFrame();
      return !(main && main->IsChildMaximized());
    }
    case ID_PRINT:
    case ID_PRINT_PREVIEW: return false;
    default:
      // Covers the five ids 33037 to 33041. An id that reaches the end has no condition beyond
      // being in the runs, as with Grid (33018).
      if (id >= ID_ALIGN_LEFT && id <= ID_ALIGN_ANCHOR_TOP) return h.CanAlign(id) != 0;
      return true;
  }
}

// This handler is not virtual; a designer changes what is offered by overriding IsCommandEnabled.
// Boundaries also carries a check mark, which is off when there is no application object.
void CDesignWindowView::OnUpdateCommand(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsCommandEnabled(pCmdUI->m_nID));
  if (pCmdUI->m_nID == ID_BOUNDARIES) {
    CFvarTNGApp* app = fwGetApp();
    pCmdUI->SetCheck(app && app->m_bShowBoundaries ? 1 : 0);
  }
}

// The way in for callers outside the menus: OnCommand makes no check of its own, so calling it
// directly would run a disabled command.
void CDesignWindowView::RunCommand(UINT id) {
  if (IsCommandEnabled(id)) OnCommand(id);
}

// --- The shared commands --------------------------------------------------------------------

void CDesignWindowView::OnCommand(UINT id) {
  CDesignUtilViewHelper& h = *m_surface;
  // Asked before the switch, so a kind supplied by an override needs no case here. For example,
  // 33078 gives BOXK_INPUT, the box is added and the method returns.
  if (const uint16_t kind = KindOfAdd(id)) {
    h.AddDesignBox(kind);
    return;
  }
  switch (id) {
    case ID_UNDO: OnUndoRedo(true); break;
    case ID_REDO: OnUndoRedo(false); break;
    case ID_COPY: h.CopySelection(); break;
    case ID_CUT:
      // Boxes are deleted only once the copy has succeeded; otherwise a failed copy would lose
      // them.
      if (h.CopySelection()) {
        h.DeleteSelection();
        AfterBoxesRemoved();
        h.Checkpoint();
      }
      break;
    case ID_PASTE:
      // A paste that brings in nothing takes no checkpoint, which keeps empty steps out of the
      // undo list.
      if (h.PasteSelection(nullptr)) h.Checkpoint();
      break;
    case ID_PASTE_HERE: {
      const QPoint at = m_contextPoint;
      // With m_pasteHere false the point is null, and the command does just what Paste does.
      if (h.PasteSelection(m_pasteHere ? &at : nullptr)) h.Checkpoint();
      break;
    }
    case ID_DELETE_BOX:
      h.DeleteSelection();
      // Must run before the checkpoint, so that the snapshot includes what the designer rearranges
      // after the removal.
      AfterBoxesRemoved();
      h.Checkpoint();
      break;
    case ID_GO_TO_BOX: h.GoToBox(m_emptyFormMessage); break;
    // Two ids for one command: 57642 is turned into 32929, the id SelectAllOfKind is given for
    // both.
    case ID_SELECT_ALL_BOXES:
    case ID_SELECT_ALL: h.SelectAllOfKind(ID_SELECT_ALL_BOXES); break;
    case ID_TAB_ORDER: OnTabOrder(); break;
    case ID_PAGE_UP:
    case ID_PAGE_DOWN: h.ScrollByCommand(id); break;
    case ID_BOUNDARIES: {
      h.ToggleBoundaries();
      // The flag is read after the toggle, so the menus show the new state.
      CFvarTNGApp* app = fwGetApp();
      if (CMainFrame* main = fwGetMainFrame())
        main->GetMenus().CheckMenuItemAll(ID_BOUNDARIES, app && app->m_bShowBoundaries);
      break;
    }
    case ID_GRID: OnGrid(); break;
    case ID_FIT_WINDOW: h.ComputeFormExtent(); break;
    // Needs its own empty case: in the default branch these ids would end up in SelectAllOfKind.
    case ID_PRINT:
    case ID_PRINT_PREVIEW: break;
    default:
      // Here 33037 to 33041 align and 33042 to 33044 justify, so 33043 goes to Justify. Either
      // takes a checkpoint only when the helper reports success. Page Up and Page Down, 33045 and
      // 33046, have their own cases above.
      if (id >= ID_ALIGN_LEFT && id <= ID_ALIGN_ANCHOR_TOP) {
        if (h.AlignBoxes(id)) h.Checkpoint();
      } else if (id >= ID_JUSTIFY_LEFT && id <= ID_JUSTIFY_CENTER) {
        if (h.Justify(id)) h.Checkpoint();
      } else {
        // The Select All submenu: every box of the command's kind.
        h.SelectAllOfKind(id);
      }
      break;
  }
}

// Clearing both lists first keeps steps of the earlier form from being undone into the new one.
// The checkpoint comes last because it must capture the form as open left it. The function is
// called before this method returns, so it may refer to the caller's locals.
void CDesignWindowView::RunOpenCommand(const std::function<int()>& open) {
  m_surface->ClearUndoList();
  m_surface->ClearRedoList();
  open();
  m_surface->Checkpoint();
}

// The message is posted, not sent, so the running command can return before the frame closes and
// takes this view with it.
void CDesignWindowView::CloseFrame() {
  if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
}

// AfterUndoRedo comes before the focus and the status, which then see the state the designer has
// put back. Moving through the history takes no checkpoint.
void CDesignWindowView::OnUndoRedo(bool undo) {
  CDesignUtilViewHelper& h = *m_surface;
  if (undo) h.Undo();
  else h.Redo();
  AfterUndoRedo();
  h.FocusCurrentBox();
  h.UpdatePositionStatus();
}

// Any answer but IDOK leaves the tab order and the history alone.
void CDesignWindowView::OnTabOrder() {
  CDesignUtilViewHelper& h = *m_surface;
  if (desRunTabOrderDialog(h) != IDOK) return;
  h.BuildTabOrder();
  h.Checkpoint();
}

void CDesignWindowView::OnGrid() {
  CDesignUtilViewHelper& h = *m_surface;
  CDesGridDlg dialog(fwGetMainFrame());
  // The dialog needs its surface before DoModal; the grid values are read from it only after IDOK.
  dialog.SetSurface(&h);
  if (dialog.DoModal() != IDOK) return;
  h.ApplyGrid(dialog.HorizontalGrid(), dialog.VerticalGrid());
  h.Checkpoint();
}

void CDesignWindowView::RefreshDesign() {
  CDesignUtilViewHelper& h = Surface();
  // Shows the wait cursor until the method returns, whichever branch does the loading.
  CWaitCursor wait;
  if (h.TestSurfaceOption(SURF_VALUES))
    h.MoveAndLoad(MOVE_AT);
  else
    h.OnBoxesChanged();
  h.Invalidate(false);
}
