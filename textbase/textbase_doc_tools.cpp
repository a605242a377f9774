// CFvarTNGDoc: the tool commands (their enabling rules, and the entry
// points of the subsystems that carry them out), the log file, the image
// display options, the images and annotations of a record, the spelling
// settings, the validation and substitution lists, and Browse Files into
// an edit box.
#include <QProcess>
#include <QStringList>
#include <map>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_browser_dialog.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/textfile.h"
#include "forms/box.h"
#include "forms/browser_target.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "textbase/lists/list_selector_dlg.h"
#include "textbase/log_file_view.h"
#include "textbase/spell_check_setup_dlg.h"
#include "forms/form_view_helper.h"
#include "textbase/image_window.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace {

constexpr uint16_t IDS_CONFIRM_DELETE_LOG = 16961;  // "Please confirm deleting the textbase log file."
constexpr uint16_t IDS_NO_LOG = 17221;              // "The log file is not enabled or not available."
constexpr char kLogViewer[] = "Tallyscope";
constexpr uint32_t kHiddenOrGone = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;  // 0x183

std::map<UINT, TOOLENTRY>& ToolEntries() {
  static std::map<UINT, TOOLENTRY> entries;
  return entries;
}

// The fields a tool may look at: not hidden, read-only or deleted.
template <class Test>
bool AnyUsableField(const CDBHeader& header, Test test) {
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF* field = header.Field(fno);
    if (field && !(field->flags & kHiddenOrGone) && test(fno, *field)) return true;
  }
  return false;
}

}  // namespace

void docSetToolEntry(UINT command, TOOLENTRY entry) {
  if (entry)
    ToolEntries()[command] = std::move(entry);
  else
    ToolEntries().erase(command);
}

bool docRunToolEntry(CFvarTNGDoc& document, UINT command) {
  // The tools' dialogs and windows belong to subsystems above the document
  // (editing, the designers, administration, import and export, the image
  // windows); each installs its entry point when the program starts.
  const auto it = ToolEntries().find(command);
  if (it == ToolEntries().end()) return false;
  it->second(document, command);
  return true;
}

std::string docLogViewerPath() {
  std::string path;
  const std::string folder = g_engineCtx ? g_engineCtx->programDir : std::string();
  tcatfname(kLogViewer, folder, FK_AS_GIVEN, path);
  return path;
}

// --- the enabling rules ---

bool CFvarTNGDoc::CanMaintainThesaurus() const {
  const CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || !TestState(COND_TEXTBASE_OPEN) || header->Database().testAccess(ACC_READ_ONLY)) return false;
  if (header->options & TBOPT_THESAURUS) return true;
  return AnyUsableField(*header, [&](uint16_t fno, const FLDDEF&) { return header->getFldThesaurus(fno).has_value(); });
}

bool CFvarTNGDoc::CanSetUpThesaurus() const {
  const CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || !TestState(COND_TEXTBASE_OPEN) || TestState(STATE_READ_ONLY) || (header->options & TBOPT_THESAURUS))
    return false;
  return AnyUsableField(*header, [](uint16_t, const FLDDEF& field) {
    return field.type == FT_TEXT || field.type == FT_CODE || field.type == FT_RICH_TEXT;
  });
}

bool CFvarTNGDoc::HasSetRecords() const {
  const CRecSet* records = m_pCurrentSet ? m_pCurrentSet->getRecSet() : nullptr;
  return records && records->getSetCount() > 0;
}

bool CFvarTNGDoc::IsToolOffered(UINT id) const {
  const bool open = TestState(COND_TEXTBASE_OPEN) != 0;
  const auto none = [&](uint32_t mask) { return open && !TestState(mask); };
  switch (id) {
    case ID_TOOL_EXPORT: return none(0x2080000);
    case ID_TOOL_IMPORT: case ID_TOOL_IMPORT_DOCUMENT: case ID_TOOL_DEAD_LINKS: case ID_TOOL_FILE_CHECKER:
      return none(0x2080001);
    case ID_TOOL_BATCH_MODIFY: return none(0x12080801) && HasSetRecords();
    case ID_TOOL_BATCH_DELETE: return none(0x12080801) && !TestState(STATE_NO_SCRIPT_DELETE) && HasSetRecords();
    case ID_TOOL_EDIT_STRUCTURE: return open && TestState(COND_MASTER_ACCESS) && !TestState(STATE_READ_ONLY);
    case ID_TOOL_REINDEX_FIELD: case ID_TOOL_SPELL_SETUP: return none(0x2000001);
    case ID_TOOL_VALIDATION_LISTS: return open && TestState(COND_EDIT_VALID_LISTS) && !TestState(0x41);
    case ID_TOOL_SUBSTITUTION_LISTS: return open && TestState(COND_EDIT_SUBST_LISTS) && !TestState(0x41);
    case ID_TOOL_MAINTAIN_THESAURUS: return CanMaintainThesaurus();
    case ID_TOOL_SET_UP_THESAURUS: return CanSetUpThesaurus();
    case ID_TOOL_VIEW_LOG: return none(STATE_SEARCH_DISABLED);
    case ID_TOOL_DELETE_LOG: return open && TestState(COND_MASTER_ACCESS) && !TestState(0x2000001);
    case ID_TOOL_TEXTBASE_INFO: case ID_TOOL_MANAGE_ELEMENTS: case ID_TOOL_SHOW_ANNOTATIONS:
    case ID_TOOL_SCALE_TO_GRAY:
      return open;
    case ID_TOOL_MANAGE_ANNOTATIONS: return none(0x2040001);
    case ID_TOOL_DEFERRED_UPDATES: case ID_TOOL_DEFERRED_UPDATES_2: return open && TestState(COND_DEFERRED_PENDING);
    case ID_TOOL_BROWSER_SOURCE: return true;
    default: return false;
  }
}

void CFvarTNGDoc::OnUpdateTool(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsToolOffered(pCmdUI->m_nID));
  if (pCmdUI->m_nID == ID_TOOL_SCALE_TO_GRAY && g_engineCtx && g_engineCtx->appOptions)
    pCmdUI->SetCheck(g_engineCtx->appOptions->ScaleToGray ? 1 : 0);
}

void CFvarTNGDoc::OnTool(UINT id) {
  switch (id) {
    case ID_TOOL_VIEW_LOG: ViewLogFile(); break;
    case ID_TOOL_DELETE_LOG: DeleteLogFile(); break;
    case ID_TOOL_TEXTBASE_INFO: ShowTextbaseInformation(); break;
    case ID_TOOL_SHOW_ANNOTATIONS: ToggleShowAnnotations(); break;
    case ID_TOOL_SCALE_TO_GRAY: ToggleScaleToGray(); break;
    case ID_TOOL_SPELL_SETUP: SetUpSpelling(); break;
    case ID_TOOL_SUBSTITUTION_LISTS: case ID_TOOL_VALIDATION_LISTS: EditLists(id); break;
    case ID_TOOL_DEFERRED_UPDATES: case ID_TOOL_DEFERRED_UPDATES_2: case ID_TOOL_BROWSER_SOURCE: break;  // nothing to do
    default: docRunToolEntry(*this, id); break;
  }
}

// --- the log file ---

tagTFILE* CFvarTNGDoc::OpenLogFile() const {
  const CDBHeader* header = m_db.engPrimaryDBh();
  return header && header->logEnabled ? header->Database().LogFile() : nullptr;
}

int CFvarTNGDoc::ViewLogFile() {
  const tagTFILE* log = OpenLogFile();
  if (!log) {
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_NO_LOG);
    return 0;
  }
  // The viewer is another program; without it the log window shows the log.
  if (QProcess::startDetached(QString::fromStdString(docLogViewerPath()), {QString::fromStdString(log->path)}))
    return 1;
  // A log window open already shows the log as it was: it reads it again.
  auto* open = dynamic_cast<CLogFileView*>(FindViewOfKind(KIND_LOG_FILE));
  if (!ShowWindowOfKind(KIND_LOG_FILE)) return 0;
  if (open) open->Refresh();
  return 1;
}

int CFvarTNGDoc::DeleteLogFile() {
  tagTFILE* log = OpenLogFile();
  if (!log || !g_engineCtx) {
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_NO_LOG);
    return 0;
  }
  if (fwAskQuestion(*g_engineCtx, IDS_CONFIRM_DELETE_LOG) != IDYES) return 0;
  // The file stays open for appending: the next line starts the new log.
  if (ttruncate(log, 0) != ST_OK || txtfInitOutput(log, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE) != ST_OK ||
      tflush(log) != ST_OK) {
    fwCheckCtxError(*g_engineCtx);
    return -1;
  }
  CloseWindowOfKind(KIND_LOG_FILE);
  return 1;
}

// --- textbase information ---

void CFvarTNGDoc::ShowTextbaseInformation() {
  // The secondary edit window shows the secondary textbase's.
  const bool secondary = WindowKindOf(GetActiveView()) == KIND_EDIT_SECONDARY && m_db.SecondaryHeader();
  m_pInformationHeader = secondary ? m_db.SecondaryHeader() : m_db.engPrimaryDBh();
  // A new window builds its text as it opens; one found open builds it
  // anew (for the textbase it was first shown for).
  auto* open = dynamic_cast<CReadOnlyTextView*>(FindViewOfKind(KIND_TEXTBASE_INFO));
  if (!ShowWindowOfKind(KIND_TEXTBASE_INFO)) return;
  if (open) open->Refresh();
}

// --- images ---

void CFvarTNGDoc::ToggleShowAnnotations() {
  CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  if (!options) return;
  options->DisplayImageAnnotation = options->DisplayImageAnnotation ? 0 : 1;
  // The item offers what it would do next.
  SetMenuItemText(ID_TOOL_SHOW_ANNOTATIONS, options->DisplayImageAnnotation ? 1 : 0);
  if (auto* images = dynamic_cast<CImageWindow*>(FormHelperOfKind(KIND_IMAGES))) images->ApplyShowAnnotations(1);
}

void CFvarTNGDoc::ToggleScaleToGray() {
  CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  if (!options) return;
  options->ScaleToGray = options->ScaleToGray ? 0 : 1;
  if (CMainFrame* main = fwGetMainFrame()) main->GetMenus().CheckMenuItemAll(ID_TOOL_SCALE_TO_GRAY, options->ScaleToGray);
  for (UINT kind : {KIND_IMAGES, KIND_THUMBNAILS, KIND_IMAGE_ANNOTATION})
    if (auto* images = dynamic_cast<CImageWindow*>(FormHelperOfKind(kind))) images->ApplyScaleToGray();
}

int CFvarTNGDoc::ShowImages(CFormWindowViewHelper* source) {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  SetMenuItemText(ID_TOOL_SHOW_ANNOTATIONS, options && options->DisplayImageAnnotation ? 1 : 0);
  if (!ShowWindowOfKind(KIND_IMAGES)) return 0;
  ActivateWindowOfKind(KIND_IMAGES);
  auto* images = dynamic_cast<CImageWindow*>(FormHelperOfKind(KIND_IMAGES));
  if (!images) return 0;
  images->ShowRecordImages(source);
  return 1;
}

int CFvarTNGDoc::LoadAnnotations(CFormWindowViewHelper* imageHelper) {
  if (!ShowWindowOfKind(KIND_IMAGE_ANNOTATION)) return 0;
  if (QuerySaveAnnotations() != 0) return 0;
  // The editor takes the image window's record and list and opens its
  // current image.
  if (auto* editor = dynamic_cast<CImageWindow*>(FormHelperOfKind(KIND_IMAGE_ANNOTATION)))
    editor->ShowRecordImages(imageHelper);
  ActivateWindowOfKind(KIND_IMAGE_ANNOTATION);
  return 1;
}

// --- spelling ---

int CFvarTNGDoc::SetUpSpelling() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return 0;
  // The dialog changes the header's settings as the user goes; Cancel puts
  // back the ones it started with.
  CSpellCheckSetupDlg dialog(*header);
  dialog.LoadSettings();
  if (dialog.DoModal() != IDOK) {
    dialog.StoreSettings();
    return 0;
  }
  if (header->WriteSCSettings() != ST_OK) {
    fwCheckDbError(&m_db, 0, nullptr, 1);
    return -1;
  }
  return 1;
}

// --- lists ---

void CFvarTNGDoc::EditLists(UINT id) {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return;
  CListSelectorDlg::SetTemplateId(id == ID_TOOL_SUBSTITUTION_LISTS ? CListSelectorDlg::IDD_SUBSTITUTION
                                                                   : CListSelectorDlg::IDD_VALIDATION);
  CListSelectorDlg dialog;
  dialog.SetContext(m_db, *header);
  dialog.DoModal();
}

// --- Browse Files ---

int CFvarTNGDoc::BrowseFilesIntoBox(CBrowserTarget* target) {
  CFileBrowserDialog dialog(fwGetMainFrame());
  CloseThesaurusWindows();
  dialog.SetTarget(target);
  if (dialog.DoModal() != IDOK) return 0;
  auto* box = dynamic_cast<CBox*>(target);
  if (!box) return 0;
  // Each path stays an entry of its own: the entry separator between them.
  const QStringList paths = dialog.GetChosenPaths();
  for (qsizetype i = 0; i < paths.size(); ++i) {
    if (i > 0) box->InsertTextAtCaret(std::string(1, kEntrySeparator));
    box->InsertTextAtCaret(paths[i].toStdString());
  }
  return static_cast<int>(paths.size());
}
