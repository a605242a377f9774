// CMenuDesignViewHelper: opening, starting and saving menu-screen files,
// the check of their boxes and the targets' folders, and the menu screen's
// boxes in the designer.
#include "designer/menu_design_view_helper.h"

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/dialogs/text_print_job.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "designer/design_html_export.h"
#include "designer/design_view_helper.h"
#include "designer/designer_installers.h"
#include "engine/files.h"
#include "engine/intl.h"
#include "engine/menuline.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/box_list.h"
#include "forms/boxes/search_menu_box.h"
#include "forms/form_document.h"
#include "platform/framework/dialog.h"
#include "platform/framework/messages.h"
#include "platform/framework/scroll_view.h"
#include "textbase/menus/search_menu_view.h"
#include "textbase/textbase_doc.h"

namespace {

// Holds one menu-screen file in the designer: it asks which file to open or start, loads it,
// tracks its name and title, checks its boxes and saves it. OpenMenuScreenCommand leads to
// NewMenuScreen or OpenMenuScreenFile, and first lets QuerySaveMenuChanges deal with unsaved work.
// The stored folder and file name, m_title and m_extension describe the current file and must
// change together; an empty file name means an untitled screen, for which SaveMenuScreen asks for
// a name. The open, save and edit methods return 0 for success and -1 when cancelled or failed.
constexpr UINT ID_OPEN_MENU_SCREEN = 32955;
constexpr uint16_t FAMILY_OPEN_MENU = 12333;      // "Open Trellic Menu Screen File" (.cbm and .tbm)
constexpr uint16_t FAMILY_NEW_MENU = 12314;       // "Specify Trellic Menu Screen File"
constexpr uint16_t FAMILY_SAVE_MENU = 12313;      // saved as "Save Trellic Menu Screen File As" (12377)
constexpr DWORD kNewFileFlags = 0x0002;           // the overwrite question
constexpr uint16_t IDS_FAILED_TO_ACTIVATE = 17222;  // "Failed to activate form window."
constexpr uint16_t IDS_NO_MENU_BOX = 16892;         // "Menu screen must contain at least one textbase box or ..."
constexpr uint16_t IDS_TEXTBASE_BOX_EMPTY = 16893;  // "One or more textbase boxes do not have a textbase ..."
constexpr uint16_t IDS_MENU_BOX_EMPTY = 16896;      // "One or more menu screen boxes do not have a menu screen ..."
constexpr uint16_t IDS_MENU_SCREEN_HEADING = 20918;  // "Menu Screen: '%s'" heading a printed definition
constexpr uint16_t IDS_SAVE_MENU = 16894;           // "Do you want to save the changes to this menu screen?"
constexpr size_t kMaxTitle = 50;
constexpr uint16_t kBoxNotTarget = 0x8000;          // box flag: the box opens nothing
constexpr uint32_t kBoxChangeCode = 224;            // every box is told the form changed

// Gives null for no document and for a document of another class, so callers test the result
// before using it.
CFvarTNGDoc* DocOf(CFormDocument* document) { return dynamic_cast<CFvarTNGDoc*>(document); }

std::string Cut(const std::string& text) {
  // At most 50 characters, never half a character.
  const QString shown = QString::fromStdString(text);
  return shown.size() > static_cast<qsizetype>(kMaxTitle) ? shown.left(kMaxTitle).toStdString() : text;
}

// An empty folder stays empty, since adding the separator would turn it into the root. "menus" and
// "menus/" both give "menus/".
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

CMenuDesignViewHelper::CMenuDesignViewHelper() : CSearchMenuDesignViewHelper(KIND_MENU_DESIGNER) {
  m_contextMenuId = 191;
  m_definitionKind = DEFKIND_MENU_SCREEN;
  // The defaults go by the kind of the run-time menu screen, while the base class was given the
  // designer's own kind.
  m_defaultsKind = KIND_MENU_SCREEN;
  // The boxes of a design show, and take no form events.
  m_displayOptions |= DISP_NO_FORM_EVENTS;
}

CMenuDesignViewHelper::~CMenuDesignViewHelper() = default;

// --- Lifecycle ---------------------------------------------------------------------------------

void CMenuDesignViewHelper::StartDesign() {
  // Stays set until a file has been opened or started. While it is set, giving up the Open command
  // also closes the designer, which would otherwise stand there without a file.
  m_justStarted = true;
  CSearchMenuDesignViewHelper::StartDesign();
  // Posted instead of called, so the Open dialog comes up from the message loop after this start
  // has returned.
  if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_COMMAND, ID_OPEN_MENU_SCREEN);
}

void CMenuDesignViewHelper::SetMenuSource(UINT kind, UINT subId) {
  m_sourceKind = kind;
  m_sourceSubId = subId;
}

// Looks the run-time window up by kind and sub-id on each call instead of keeping a pointer, so a
// window closed meanwhile gives null and not a dangling pointer. Kind 0 means there is no source.
CSearchMenu* CMenuDesignViewHelper::SourceWindow() const {
  CFvarTNGDoc* doc = DocOf(m_document);
  if (!doc || !m_sourceKind) return nullptr;
  return dynamic_cast<CSearchMenu*>(doc->FindViewOfKindId(m_sourceKind, m_sourceSubId));
}

int CMenuDesignViewHelper::QueryCloseForm() {
  // The two results have opposite senses: QuerySaveMenuChanges gives 0 to go on, while 0 from this
  // method keeps the form open.
  if (QuerySaveMenuChanges() != 0) return 0;
  return CSearchMenuDesignViewHelper::QueryCloseForm();
}

std::string CMenuDesignViewHelper::UntitledName() const { return desUntitledName(m_ctx ? m_ctx : g_engineCtx); }

void CMenuDesignViewHelper::CloseIfJustStarted() {
  if (!m_justStarted) return;
  // Posted, because the window closes together with this helper, whose methods are still running
  // at this point.
  if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_FV_CLOSEWINDOWKIND, 0, KIND_MENU_DESIGNER);
}

void CMenuDesignViewHelper::ShowTitle() { SetTitleSuffix(QString::fromStdString(m_title)); }

void CMenuDesignViewHelper::TakeFile(const std::string& folder, const std::string& name) {
  // The file is set first, because the title is built from the folder it stores.
  SetMenuFile(WithSeparator(folder), name);
  m_title = Cut(uFormatFileName(name, GetMenuFileDirectory(), FK_MENU_SCREEN));
}

void CMenuDesignViewHelper::TakeUntitled() {
  // Keeps the folder and empties only the name. That empty name is what later makes SaveMenuScreen
  // ask where to save.
  SetMenuFile(GetMenuFileDirectory(), std::string());
  m_title = Cut(UntitledName());
}

// --- Open, New -------------------------------------------------------------------------------

int CMenuDesignViewHelper::OpenMenuScreenCommand() {
  // Comes before the dialog, so a user who cancels the save question keeps the present design
  // untouched.
  if (QuerySaveMenuChanges() != 0) return -1;
  // The current file: the run-time window's, else the start-up menu screen.
  m_request = MENUFILEREQUEST();
  // Starts from "no current file" and changes to MENUREQ_OPEN below once either source has
  // supplied a file name. A run-time window without a file name counts as no source, so the
  // start-up file is tried next.
  m_request.purpose = MENUREQ_OPEN_NONE_CURRENT;
  if (CSearchMenu* source = SourceWindow(); source && !source->MenuHelper().GetMenuFileName().empty()) {
    m_request.from = MENUFROM_WINDOW;
    m_request.folder = source->MenuHelper().GetMenuFileDirectory();
    m_request.file = source->MenuHelper().GetMenuFileName();
  } else if (const CTX* ctx = g_engineCtx; ctx && g_engineCtx->appOptions) {
    m_request.from = MENUFROM_STARTUP;
    m_request.folder = g_engineCtx->appOptions->startMenuPath;
    m_request.file = g_engineCtx->appOptions->startMenuFile;
  }
  if (!m_request.file.empty()) m_request.purpose = MENUREQ_OPEN;
  // The template is a static setting of the dialog class, so it is chosen before the dialog is
  // constructed.
  CAskTBMFile::SetTemplateId(IDD_OPEN_MENU_SCREEN);
  CAskTBMFile dialog(m_request, fwGetMainFrame());
  if (dialog.DoModal() != IDOK) {
    CloseIfJustStarted();
    return -1;
  }
  ClosePropertiesDialog();
  ClearSelection();
  std::string folder;
  std::string name;
  std::string extension;
  switch (m_request.choice) {
    case MENUCHOICE_NEW:
      // Returns from within this case, because NewMenuScreen replaces the old form itself and must
      // not run into the CloseForm and load below.
      if (NewMenuScreen() != 0) return -1;
      m_justStarted = false;
      ResetSurfaceState();
      ShowTitle();
      return 0;
    case MENUCHOICE_EXISTING: {
      std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(fwGetMainFrame(), FAMILY_OPEN_MENU, OFN_HIDEREADONLY);
      if (!chosen) {
        CloseIfJustStarted();
        return -1;
      }
      fwSplitFileDialogPath(*chosen, &folder, &name, false);
      fwGetFileDialogExtension(*chosen, extension);
      break;
    }
    default:
      // Takes the folder and file that m_request holds after the dialog; the extension stays
      // empty.
      folder = m_request.folder;
      name = m_request.file;
      break;
  }
  // The old form is closed only now that a file has been chosen, so cancelling the file dialog
  // leaves it in place.
  CloseForm();
  if (OpenMenuScreenFile(folder, name, extension) != 0) {
    if (m_ctx) fwCheckCtxError(*m_ctx);
    CloseIfJustStarted();
    return -1;
  }
  // Kept because ReloadNamedObject needs the extension to load the same file again.
  m_extension = extension;
  // An older menu-screen file is saved anew under a name of the current
  // kind: the designer holds it unnamed and changed.
  if (intlLowerCase(extension) == "tbm") {
    // Has to follow the load, since OpenMenuScreenFile stores the old file's name and title, which
    // this replaces.
    TakeUntitled();
    MarkFormChanged();
  }
  m_justStarted = false;
  ResetSurfaceState();
  NotifyAllBoxes(static_cast<int>(kBoxChangeCode));
  // The first box in tab order becomes current, or else the first box of the form; an empty form
  // gets none.
  if (CBox* first = GetFirstTabBox(false) ? GetFirstTabBox(false) : GetFirstBox()) SetCurrentBox(first);
  ShowTitle();
  return 0;
}

// Builds an empty screen and then asks for its file name. The name is emptied first because
// ReloadNamedObject chooses between loading and starting empty by the stored name. As the form is
// replaced before the question, cancelling it leaves an untitled empty screen.
int CMenuDesignViewHelper::NewMenuScreen() {
  SetMenuFile(std::string(), std::string());
  m_extension.clear();
  TakeUntitled();
  ReloadNamedObject(std::string());
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(fwGetMainFrame(), FAMILY_NEW_MENU, kNewFileFlags);
  if (!chosen) {
    CloseIfJustStarted();
    return -1;
  }
  std::string folder;
  std::string name;
  fwSplitFileDialogPath(*chosen, &folder, &name, false);
  // Only the name is taken here; the file itself is written by the first save, which then has no
  // need to ask.
  TakeFile(folder, name);
  m_designKind = DESIGN_MENU_SCREEN;
  ResetFontUses();
  return 0;
}

int CMenuDesignViewHelper::OpenMenuScreenFile(const std::string& folder, const std::string& name,
                                              const std::string& extension) {
  if (name.empty()) return -1;
  // Either the helper's own context or the global one must exist, as the result is dereferenced
  // without a test.
  CTX& ctx = m_ctx ? *m_ctx : *g_engineCtx;
  if (LoadMenuScreenFile(WithSeparator(folder), name, extension, false) != 0) {
    // The general message is set only when the loader left no error of its own, so a more exact
    // cause is not overwritten.
    if (!ctx.errorDesc.Pending()) ctx.errorDesc.SetError(IDS_FAILED_TO_ACTIVATE, 0, ERRSEV_SYSTEM);
    return -1;
  }
  m_designKind = DESIGN_MENU_SCREEN;
  // A menu-screen file holds a menu screen whatever layout its definition
  // names: one saved as another layout is written back as a menu screen,
  // with the reference that keeps its title.
  m_layoutKind = LAYOUT_MENU_SCREEN;
  TakeFile(folder, name);
  // The frame shows the menu screen's own title when it has one.
  if (const std::string own = MenuScreenTitle(); !own.empty()) m_title = Cut(own);
  // The form is started before its layout, extent and scroll sizes are worked out, and shown last,
  // when they are settled.
  if (StartForm() != 0) return -1;
  Relayout(0);
  RecalcExtent();
  UpdateScrollSizes(0, 0);
  ShowView(true);
  return 0;
}

// Ignores its argument and goes by the stored file name: with one, the file is loaded again;
// without one, an empty menu screen is built. The first box is focused in either case, even after
// a failed load, and the load's result is returned.
int CMenuDesignViewHelper::ReloadNamedObject(const std::string&) {
  FireFormClose();
  RefreshForm();
  int result = 0;
  if (!GetMenuFileName().empty()) {
    result = OpenMenuScreenFile(GetMenuFileDirectory(), GetMenuFileName(), m_extension);
  } else {
    CloseForm();
    CreateDefaultFonts(1);
    // An empty form starts as a form; this one is a menu screen, whose
    // definition carries its reference (and so its title), empty so far.
    m_layoutKind = LAYOUT_MENU_SCREEN;
    m_menuReference.fill(0);
    PrepareForm();
    Relayout(0);
  }
  FocusFirstBox(true);
  return result;
}

// --- Save -----------------------------------------------------------------------------------------

int CMenuDesignViewHelper::SaveMenuScreen(bool saveAs) {
  // The boxes are checked first, so a screen that cannot be saved never brings up the file dialog.
  if (!ValidateMenuScreen(false)) return -1;
  const std::string untitled = UntitledName();
  // A file that bears the untitled name, in upper or lower case, counts as unnamed and also asks.
  if (saveAs || GetMenuFileName().empty() || intlLowerCase(GetMenuFileName()) == intlLowerCase(untitled)) {
    std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(fwGetMainFrame(), FAMILY_SAVE_MENU, kNewFileFlags);
    if (!chosen) return -1;
    std::string folder;
    std::string name;
    fwSplitFileDialogPath(*chosen, &folder, &name, false);
    TakeFile(folder, name);
    m_extension.clear();
    // The file is now another than the run-time window's.
    m_sourceKind = 0;
    m_sourceSubId = 0;
    ShowTitle();
  }
  // The changed and new-form marks are cleared before the write, so the old values are kept for a
  // write that fails.
  const uint16_t changedBefore = m_helperFlags;
  const uint16_t optionsBefore = m_formOptions;
  m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  m_formOptions &= static_cast<uint16_t>(~FORMO_NEW_FORM);
  m_surfaceOptions &= static_cast<uint16_t>(~(SURF_WORK_IN_MARGIN | SURF_SHIFT_IN));
  // Runs after Save As has taken the new name, so empty folders are filled with the folder being
  // saved to. With FORMO_MENU_FILE_FOLDER set, the boxes carry no folders at all.
  if (m_formOptions & FORMO_MENU_FILE_FOLDER)
    ClearBoxPaths();
  else
    FillBoxPaths(GetMenuFileDirectory());
  Invalidate(false);
  UpdatePositionStatus();
  if (SaveMenuScreenFile(GetMenuFileDirectory(), GetMenuFileName()) != 0) {
    if (m_ctx) fwCheckCtxError(*m_ctx);
    // Only the changed bit is put back, which leaves other helper flags as they now are; the form
    // options are restored whole.
    m_helperFlags |= static_cast<uint16_t>(changedBefore & HELPER_FORM_CHANGED);
    m_formOptions = optionsBefore;
    return -1;
  }
  m_extension.clear();
  if (CFvarTNGDoc* doc = DocOf(m_document)) {
    // Run-time windows are told to reload only after a successful write, and the designer is then
    // made active again.
    doc->ReloadMenuScreenWindows(GetMenuFileDirectory(), GetMenuFileName());
    ActivateWindow(true);
  }
  return 0;
}

int CMenuDesignViewHelper::QuerySaveMenuChanges() {
  // Pending property edits are applied first, since they may themselves change the form and so
  // decide whether the question is needed. If they cannot be applied, the caller must stop.
  if (HasPendingProperties() && !ApplyPendingProperties(true)) return -1;
  if (!IsFormChanged() || !m_ctx) return 0;
  switch (fwAskYesNoCancel(*m_ctx, IDS_SAVE_MENU)) {
    case IDYES:
      if (SaveMenuScreen(false) != 0) return -1;
      break;
    case IDNO: break;
    default: return -1;
  }
  // Reached after Yes and after No. With No the changes are given up, so the marks are cleared to
  // keep the same question from coming again.
  m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  m_screenChanged = false;
  return 0;
}

// For an export only the search check counts. For a save, at least one textbase or menu-screen box
// must exist and each one that counts must name a target file.
bool CMenuDesignViewHelper::ValidateMenuScreen(bool forExport) {
  if (forExport) return desMenuScreenRunsSearch(*this);
  bool anyBox = false;
  bool textbaseWithout = false;
  bool menuWithout = false;
  for (const auto& box : Context().recordBoxes.Boxes()) {
    // Deleted boxes, boxes without items and boxes flagged as opening nothing neither satisfy the
    // check nor fail it.
    if (box->IsDeleted() || box->m_items.empty() || (box->m_flags & kBoxNotTarget)) continue;
    if (box->m_type != BOXT_TB_MENU && box->m_type != BOXT_MENU_SCREEN) continue;
    anyBox = true;
    const bool target = box->m_menuLine && !box->m_menuLine->targetFile.empty();
    // The conditional picks which of the two flags to set, by the type of the box.
    if (!target) (box->m_type == BOXT_TB_MENU ? textbaseWithout : menuWithout) = true;
  }
  // One message at most is shown, the most basic first: when a textbase box and a menu-screen box
  // both lack a target, only the textbase message appears.
  const uint16_t message = !anyBox            ? IDS_NO_MENU_BOX
                           : textbaseWithout ? IDS_TEXTBASE_BOX_EMPTY
                           : menuWithout     ? IDS_MENU_BOX_EMPTY
                                             : 0;
  if (message == 0) return true;
  if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, message);
  return false;
}

// Drops the folders of targets and icons but keeps their file names, which are then taken from the
// menu file's own folder.
void CMenuDesignViewHelper::ClearBoxPaths() {
  for (const auto& box : Context().recordBoxes.Boxes()) {
    if (!box->m_menuLine) continue;
    box->m_menuLine->targetDir.clear();
    box->m_menuLine->iconDir.clear();
  }
}

// Fills only folders that are empty and belong to a named file. Saving to "menus/" gives a target
// "books" without a folder "menus/", while one that already has "data/" keeps it.
void CMenuDesignViewHelper::FillBoxPaths(const std::string& folder) {
  for (const auto& box : Context().recordBoxes.Boxes()) {
    if (!box->m_menuLine) continue;
    MenuLineEx& line = *box->m_menuLine;
    if (!line.targetFile.empty() && line.targetDir.empty()) line.targetDir = folder;
    if (!line.iconFile.empty() && line.iconDir.empty()) line.iconDir = folder;
  }
}

// --- Boxes ------------------------------------------------------------------------------------------

std::unique_ptr<CBox> CMenuDesignViewHelper::CreateBoxOfKind(uint16_t kind) {
  switch (kind) {
    case BOXK_LITERAL:
    case BOXK_PICTURE:
    case BOXK_BUTTON:
    case BOXK_INPUT: return CSearchMenuDesignViewHelper::CreateBoxOfKind(kind);
    // Null is no failure for CreateBox: it then tries the two menu box kinds, which this method
    // leaves out.
    default: return nullptr;
  }
}

std::unique_ptr<CBox> CMenuDesignViewHelper::CreateClipboardBox(int32_t sourceKind, uint16_t kind, uint16_t) {
  return CreateDesignerClipboardBox(sourceKind, kind);
}

std::unique_ptr<CBox> CMenuDesignViewHelper::CreateBox(uint16_t kind) {
  if (std::unique_ptr<CBox> box = CreateBoxOfKind(kind)) return box;
  if (kind != BOXK_FIELD && kind != kAddMenuScreenBox) return nullptr;
  auto box = std::make_unique<CSearchMenuBox>();
  box->m_area = BOXA_RECORD;
  // A textbase box keeps the type its constructor gives it.
  if (kind == kAddMenuScreenBox) box->m_type = BOXT_MENU_SCREEN;
  // A box the Add commands make starts with an empty target and its
  // description; boxes read from a file or the clipboard bring their own.
  if (m_adding) {
    box->m_menuLine.Make();
    // The item also makes the new box count in ValidateMenuScreen, which passes over boxes without
    // items.
    FBOXITEM& item = box->m_items.emplace_back();
    item.type = ITEM_TEXT;
  }
  box->AttachToView(m_dbctx, this, m_view);
  return box;
}

CBox* CMenuDesignViewHelper::AddDesignBox(uint16_t kind) {
  // Tells CreateBox that the box comes from an Add command. It is cleared directly after AddBox,
  // before the null test, so a failed add cannot affect boxes later read from a file or the
  // clipboard.
  m_adding = true;
  CBox* box = AddBox(kind);
  m_adding = false;
  if (!box) return nullptr;
  RetargetPropertiesDialog(false);
  RecalcExtent();
  // Taken last, so the checkpoint holds the finished box and the new extent.
  Checkpoint();
  return box;
}

std::string CMenuDesignViewHelper::TargetName(const CBox& box) const {
  if (!box.m_menuLine || box.m_menuLine->targetFile.empty()) return {};
  // With targets in the menu file's folder, the name is formatted without one, even if the box
  // still holds a folder that the next save will clear.
  const std::string folder = (m_formOptions & FORMO_MENU_FILE_FOLDER) ? std::string() : box.m_menuLine->targetDir;
  return uFormatFileName(box.m_menuLine->targetFile, folder, box.m_type == BOXT_MENU_SCREEN ? FK_MENU_SCREEN : FK_TEXTBASE);
}

void CMenuDesignViewHelper::UpdatePositionStatus() {
  CSearchMenuDesignViewHelper::UpdatePositionStatus();
  std::string target;
  // Shows the target of the first selected box that has one. If none has, the text stays empty and
  // replaces the one shown before.
  for (const CBox* box : Selection()) {
    if (box->m_flags & kBoxNotTarget) continue;
    target = TargetName(*box);
    if (!target.empty()) break;
  }
  if (CFvarTNGDoc* doc = DocOf(m_document)) doc->ShowMenuBoxStatus(QString::fromStdString(target));
}

// Exchanges five help topics for the menu-screen designer's own and passes the others through:
// 4145 gives 4177, while 4146 stays 4146.
uint16_t CMenuDesignViewHelper::MapHelpId(uint16_t id) {
  switch (id) {
    case 4134: return 4572;
    case 4145: return 4177;
    case 4182: return 4188;
    case 4190: return 4186;
    case 4196: return 4187;
    default: return id;
  }
}

int CMenuDesignViewHelper::EditMenuScreenScript() { return desEditScreenScript(*this); }

int CMenuDesignViewHelper::EditMenuScreenProperties() {
  // An open properties dialog must close first; if it refuses, the screen's dialog is not shown. A
  // dialog that is not installed gives the same -1 as a cancelled one, so the caller takes no
  // checkpoint.
  if (!ClosePropertiesDialog()) return -1;
  const DESSCREENPROPERTIESDIALOG& dialog = desScreenPropertiesDialog();
  if (!dialog || dialog(*this, DESIGN_MENU_SCREEN) != IDOK) return -1;
  Relayout(0);
  MarkFormChanged();
  return 0;
}

int CMenuDesignViewHelper::PrintDefinition() {
  if (!m_ctx) return -1;
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(*m_ctx, fwGetMainFrame(), nullptr);
  // Without a print job nothing has been started, so there is nothing to end.
  if (!job) return -1;
  std::string heading;
  wuLoadString(*m_ctx, heading, IDS_MENU_SCREEN_HEADING,
               uFormatFileName(GetMenuFileName(), GetMenuFileDirectory(), FK_MENU_SCREEN));
  txtfPutS(heading, job->output);
  DumpDefinition(job->output);
  // A lack of space is reported, but the job is still ended below, so it does not stay open.
  if (tnospace(job->output)) fwCheckDbError(m_dbctx, 0, nullptr, 1);
  fwEndTextPrint(*job);
  return 0;
}
