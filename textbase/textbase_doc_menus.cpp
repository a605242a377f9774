// CFvarTNGDoc: the run-time menu screens: the start-up menu screen, the
// menu screen a menu line names, and the choice of the personal menu
// screen.
#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/frames/main_frame.h"
#include "app/menu_screen_files.h"
#include "app/messages.h"
#include "app/profile_values.h"
#include "app/window_kinds.h"
#include "engine/files.h"
#include "engine/menuline.h"
#include "engine/util.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/view.h"
#include "textbase/menus/ask_tbm_file_dlg.h"
#include "textbase/menus/search_menu_view.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t FAMILY_PERSONAL_MENU = 12314;  // "Specify Trellic Menu Screen File"
constexpr UINT ID_RESET_SEARCH_MENU = 32973;

// The result is null for a null view as well as for a view of another class, so one test after the
// call covers both a failed opening and a wrong window.
CSearchMenu* MenuViewOf(CView* view) { return dynamic_cast<CSearchMenu*>(view); }

}  // namespace

// The method returns the window showing the line's menu file, or null if it could not be opened. A
// second line naming the same file brings the open window forward without reading the file again.
CView* CFvarTNGDoc::OpenMenuScreenWindow(const MenuLineEx& line) {
  // One window per menu file, keyed by its name.
  const UINT subId = uHash(line.targetFile);
  if (CView* open = FindViewOfKindId(KIND_RUNTIME_MENU_SCREEN, subId)) {
    ActivateWindowOfKind(KIND_RUNTIME_MENU_SCREEN, subId);
    return open;
  }
  CSearchMenu* view = MenuViewOf(ShowWindowOfKindId(KIND_RUNTIME_MENU_SCREEN, subId));
  if (!view) return nullptr;
  std::string folder = line.targetDir;
  // A line without a folder refers to the folder of the start-up menu screen.
  if (folder.empty() && g_engineCtx && g_engineCtx->appOptions) folder = g_engineCtx->appOptions->startMenuPath;
  if (view->MenuHelper().OpenMenuScreenFile(folder, line.targetFile) != 0) {
    // Without this, an empty window would stay behind, and the next try would find it by its id
    // and activate it instead of opening the file.
    CloseView(view);
    return nullptr;
  }
  view->MenuHelper().FocusFirstBox(true);
  return view;
}

void CFvarTNGDoc::ReloadMenuScreenWindows(const std::string& folder, const std::string& name) {
  for (CView* view : GetViews()) {
    CSearchMenu* menu = MenuViewOf(view);
    if (!menu) continue;
    CSearchMenuDesignViewHelper& helper = menu->MenuHelper();
    if (!tFileSpecsEqual(helper.GetMenuFileName(), helper.GetMenuFileDirectory(), name, folder, FK_MENU_SCREEN))
      continue;
    // Kept apart: opening the file again replaces what the helper holds.
    const std::string shownFolder = helper.GetMenuFileDirectory();
    const std::string shownName = helper.GetMenuFileName();
    // The close event is fired while the helper still holds the old menu, since the next line
    // replaces it.
    helper.FireFormClose();
    if (helper.OpenMenuScreenFile(shownFolder, shownName) == 0) helper.FocusFirstBox(true);
  }
}

int CFvarTNGDoc::ShowStartupMenuScreen() {
  // This must be read before the window is shown, because afterwards one would be found in either
  // case. Only a new window loads the file; an existing one keeps its menu and is just activated.
  const bool existed = FindViewOfKind(KIND_MENU_SCREEN) != nullptr;
  CSearchMenu* view = MenuViewOf(ShowWindowOfKind(KIND_MENU_SCREEN));
  if (!view) {
    if (g_engineCtx) fwCheckCtxError(*g_engineCtx);
    return 0;
  }
  if (!existed) {
    const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
    const std::string folder = options ? options->startMenuPath : std::string();
    const std::string file = options ? options->startMenuFile : std::string();
    // The file's failure is said by the opening; the window goes.
    if (view->MenuHelper().OpenMenuScreenFile(folder, file) != 0) {
      CloseView(view);
      return 0;
    }
  }
  ActivateWindowOfKind(KIND_MENU_SCREEN);
  view->MenuHelper().FocusFirstBox(true);
  return 1;
}

// Nothing is written until both dialogs are confirmed, so cancelling either returns 0 with the
// settings unchanged.
int CFvarTNGDoc::SelectPersonalMenuScreen() {
  CFvarTNGApp* app = fwGetApp();
  CAppContext* ctx = g_engineCtx;
  if (!app || !ctx || !ctx->appOptions) return 0;
  CMainFrame* main = fwGetMainFrame();
  MENUFILEREQUEST request;
  request.purpose = MENUREQ_SELECT;
  // The dialog opens on the choice now in force: an existing file if the start-up menu came from
  // the settings, otherwise none.
  request.choice = ctx->appOptions->startMenuSource == STARTMENU_SETTINGS ? MENUCHOICE_EXISTING : MENUCHOICE_NONE;
  CAskTBMFile::SetTemplateId(IDD_SELECT_MENU_SCREEN);
  CAskTBMFile dialog(request, main);
  if (dialog.DoModal() != IDOK) return 0;
  std::string settings;
  ctx->GetSettingsFilePath(1, settings);
  if (request.choice == MENUCHOICE_NONE) {
    // Both keys are removed together, since path and file name describe one menu screen only as a
    // pair.
    fwprofile::DeleteKey(settings, kMainSection, kMenuPathKey);
    fwprofile::DeleteKey(settings, kMainSection, kMenuFileKey);
  } else {
    std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(main, FAMILY_PERSONAL_MENU, OFN_HIDEREADONLY);
    if (!chosen) return 0;
    std::string folder;
    std::string name;
    fwSplitFileDialogPath(*chosen, &folder, &name, false);
    fwprofile::WriteText(settings, kMainSection, kMenuPathKey, folder);
    fwprofile::WriteText(settings, kMainSection, kMenuFileKey, name);
  }
  // The start-up menu is worked out again from the changed settings and the command line before
  // the reset is posted, so that the command finds the new choice in place.
  docFindStartupMenuScreen(*ctx, app->CommandLine());
  if (main) main->PostMessage(WM_COMMAND, ID_RESET_SEARCH_MENU);
  return 1;
}

void CFvarTNGDoc::OnSelectPersonalMenuScreen() { SelectPersonalMenuScreen(); }
