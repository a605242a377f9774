// The object manager ("Manage Textbase Elements", "Manage Sets") and the
// import-destination question.
#include "designer/object_manager_dlg.h"

#include <QComboBox>
#include <QListWidget>
#include <memory>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/file_dialogs.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "designer/rename_object_dlg.h"
#include "editing/skeleton/skeleton_text.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/query.h"
#include "engine/recset.h"
#include "engine/textfile.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/query/qbe_view_helper.h"
#include "textbase/query/set_references.h"
#include "textbase/sets/element_list.h"
#include "textbase/sets/saved_sets.h"
#include "textbase/sets/set_file.h"
#include "textbase/sets/show_set_query_dlg.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace {

constexpr int IDC_KIND = 3310;
constexpr int IDC_ELEMENTS = 3079;
constexpr int IDC_DESCRIPTION = 3119;
constexpr int IDC_DATE = 3617;
constexpr int IDC_PRINT = 3071;
constexpr int IDC_IMPORT = 3073;
constexpr int IDC_EXPORT = 3074;
constexpr int IDC_DELETE = 3123;
constexpr int IDC_RENAME = 3173;
constexpr int IDC_SHOW_QUERY = 3099;
constexpr int IDC_CLOSE = 3070;
constexpr int IDC_PUBLIC = 3157;
constexpr int IDC_PRIVATE = 3158;

constexpr UINT kHelpElements = 4536;
constexpr UINT kHelpSets = 4537;
constexpr UINT kHelpImportDest = 2117;

constexpr uint16_t IDS_SET_REFERENCES_ITSELF = 16905;  // "Cannot save set '%s' because its query references ..."
constexpr uint16_t IDS_RENAME_LOCKED = 17006;          // "Cannot rename this textbase element because ..."
constexpr uint16_t IDS_SKELETONS_SKIPPING = 16984;     // "Imported %d record skeletons out of %d attempts, skipping ..."
constexpr uint16_t IDS_IMPORT_DEST_TITLE = 21311;      // "Save Imported Elements In"

constexpr DWORD kOpenFlags = 0x4;      // no read-only check box
constexpr DWORD kSaveFlags = 0x8002;   // overwrite prompt, no read-only return

// The files and messages of each kind.
struct KINDTEXTS {
  // The family numbers go to the file dialogs. confirmOne is asked with the element's name and
  // confirmSeveral with the number marked. The imported, exported and deleted messages each take
  // two counts, how many succeeded and how many were found or marked.
  uint16_t importFamily, exportFamily;
  uint16_t confirmOne, confirmSeveral;
  uint16_t imported, exported, deleted;
};
// The rows must stay in the order of the kind numbers, which start at 1, because Texts turns a
// kind straight into a row.
constexpr KINDTEXTS kKinds[] = {
    {12303, 12302, 16962, 16963, 16977, 16978, 16979},  // forms
    {12304, 12304, 16964, 16965, 16980, 16981, 16982},  // query screens
    {12310, 12310, 16968, 16969, 16987, 16988, 16989},  // sets
    {12305, 12305, 16966, 16967, 16983, 16985, 16986},  // record skeletons
};
// Kind 3 (sets) gives row 2, whose families are 12310. A kind outside the range, such as 0, falls
// back to row 0, the forms, so the table is not read past its ends.
const KINDTEXTS& Texts(uint8_t kind) { return kKinds[(kind >= OBJ_FORM && kind <= OBJ_SKELETON ? kind : 1) - 1]; }

// Each list row keeps under this role its index into m_list.entries. Handlers go by that index,
// not by the row's position, and check it against the entries' size before using it.
constexpr int kIndexRole = Qt::UserRole;

// The constructor passes this to the CDialog base, so it must be set before a dialog is built. It
// keeps its value until the next SetTemplateId.
UINT s_templateId = CObjManagerDlg::IDD_ELEMENTS;

// A helper made for one form or query screen, of the document.
std::unique_ptr<CPersistentViewHelper> MakeHelper(uint8_t kind, CFvarTNGDoc* document) {
  // Callers pass just forms and query screens, so whatever is not a query screen gets the plain
  // helper of the report window kind. No window is opened for it here. The caller owns the helper,
  // and after LoadFormObject it calls CloseForm, whether the loading worked or not.
  std::unique_ptr<CPersistentViewHelper> helper;
  if (kind == OBJ_QUERY_SCREEN)
    helper = std::make_unique<CQBEViewHelper>(KIND_QUERY_SCREEN);
  else
    helper = std::make_unique<CPersistentViewHelper>(KIND_REPORT);
  helper->SetDocument(document);
  return helper;
}

}  // namespace

// --- The object manager ---------------------------------------------------------------

void CObjManagerDlg::SetTemplateId(UINT id) { s_templateId = id; }

CObjManagerDlg::CObjManagerDlg(CWnd* parent) : CDialog(s_templateId, parent) {
  m_nIDHelp = s_templateId == IDD_SETS ? kHelpSets : kHelpElements;
}

// Must be called before DoModal, since OnInitDialog already loads the list through m_header. The
// pointers are borrowed from the document, which has to outlive the dialog. With a null document
// all three are null, the list stays empty and the operations return at once.
void CObjManagerDlg::SetDocument(CFvarTNGDoc* document) {
  m_document = document;
  m_db = document ? document->GetDBCtx() : nullptr;
  m_header = m_db ? m_db->engPrimaryDBh() : nullptr;
}

BEGIN_MESSAGE_MAP(CObjManagerDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_KIND, &CObjManagerDlg::OnKindChange)
  ON_LBN_SELCHANGE(IDC_ELEMENTS, &CObjManagerDlg::OnSelChange)
  ON_BN_CLICKED(IDC_PRINT, &CObjManagerDlg::OnPrint)
  ON_BN_CLICKED(IDC_IMPORT, &CObjManagerDlg::OnImport)
  ON_BN_CLICKED(IDC_EXPORT, &CObjManagerDlg::OnExport)
  ON_BN_CLICKED(IDC_DELETE, &CObjManagerDlg::OnDelete)
  ON_BN_CLICKED(IDC_RENAME, &CObjManagerDlg::OnRename)
  ON_BN_CLICKED(IDC_SHOW_QUERY, &CObjManagerDlg::OnShowQuery)
  ON_BN_CLICKED(IDC_CLOSE, &CObjManagerDlg::OnClose)
END_MESSAGE_MAP()

bool CObjManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_DESCRIPTION, QString());
  SetDlgItemText(IDC_DATE, QString());
  // Manage Sets has one kind, so its kind box is hidden and the sets are loaded directly. The
  // other template starts at the first row, the forms.
  if (GetTemplateId() == IDD_SETS) {
    fwShowDlgItems(this, false, {IDC_KIND});
    LoadElements(OBJ_SET);
  } else {
    if (auto* combo = GetDlgItemWidget<QComboBox>(IDC_KIND)) combo->setCurrentIndex(0);
    LoadElements(OBJ_FORM);
  }
  return true;
}

void CObjManagerDlg::LoadElements(uint8_t kind) {
  // The old entries go first, so indexes and pointers taken from m_list before this call must not
  // be used after it. Operations and Rename end by calling this again, which also brings the
  // buttons in line with the new list.
  m_list.ClearObjList();
  m_list.kind = kind;
  if (m_header) {
    tbfGetSelectableObjects(*m_header, m_list, SELOBJ_ALL);
    m_db->ErrorDesc().Clear();  // an empty list is no error
  }
  if (g_engineCtx) admFillElementListBox(*g_engineCtx, GetDlgItem(IDC_ELEMENTS), m_list, nullptr);
  UpdateButtons();
}

void CObjManagerDlg::UpdateButtons() {
  auto* box = GetDlgItemWidget<QListWidget>(IDC_ELEMENTS);
  const QList<QListWidgetItem*> selected = box ? box->selectedItems() : QList<QListWidgetItem*>();
  const bool none = selected.isEmpty();
  // Public elements are changed only where the user may change them.
  bool changeable = true;
  // Ends as the last selected entry with a valid index. It is used for the description and date
  // just when a single row is selected, and it stays null when that row's index is out of range.
  const TBOBJINFO* one = nullptr;
  for (const QListWidgetItem* item : selected) {
    const size_t index = static_cast<size_t>(item->data(kIndexRole).toInt());
    if (index >= m_list.entries.size()) continue;
    one = &m_list.entries[index];
    // One public element the user may not change is enough to disable Delete and Rename for the
    // whole selection: two private elements and one such public one leave Print and Export alone
    // enabled.
    if ((one->flags & OBJF_PUBLIC) && !(m_header && tbfPublicOK(*m_header))) changeable = false;
  }
  // Every kind prints: forms and query screens as their readable dump.
  const bool printable = m_list.kind >= OBJ_FORM && m_list.kind <= OBJ_SKELETON;
  fwEnableDlgItems(this, !none && printable, {IDC_PRINT});
  fwEnableDlgItems(this, !none, {IDC_EXPORT});
  fwEnableDlgItems(this, !none && changeable, {IDC_DELETE});
  const bool single = selected.size() == 1 && one;
  fwEnableDlgItems(this, single && changeable, {IDC_RENAME});
  fwEnableDlgItems(this, single && m_list.kind == OBJ_SET, {IDC_SHOW_QUERY});
  if (single) {
    SetDlgItemText(IDC_DESCRIPTION, QString::fromStdString(one->description));
    fwSetObjectDateText(this, IDC_DATE, *one, false);
  } else {
    SetDlgItemText(IDC_DESCRIPTION, QString());
    SetDlgItemText(IDC_DATE, QString());
  }
}

void CObjManagerDlg::OnKindChange() {
  auto* combo = GetDlgItemWidget<QComboBox>(IDC_KIND);
  if (!combo || GetTemplateId() == IDD_SETS) return;
  // The rows of the kind box must follow the kind numbers: row 0 becomes 1 (forms), row 3 becomes
  // 4 (record skeletons). With no row selected, -1 becomes 0 and the range check below drops it.
  // Choosing the kind already shown reloads nothing, so the selection is kept.
  const uint8_t kind = static_cast<uint8_t>(combo->currentIndex() + 1);
  if (kind != m_list.kind && kind >= OBJ_FORM && kind <= OBJ_SKELETON) LoadElements(kind);
}

void CObjManagerDlg::OnSelChange() { UpdateButtons(); }

int CObjManagerDlg::MarkedCount() const {
  int count = 0;
  for (const TBOBJINFO& info : m_list.entries)
    if (info.flags & OBJF_MARKED) ++count;
  return count;
}

void CObjManagerDlg::RunElementOperation(Operation operation) {
  if (!m_header || !g_engineCtx) return;
  if (operation != OP_IMPORT) {
    // The marks are cleared before they are set, so exactly the rows selected now carry
    // OBJF_MARKED. The operations go by these marks and do not look at the list box. Import needs
    // no selection and skips this.
    for (TBOBJINFO& info : m_list.entries) info.flags &= static_cast<uint16_t>(~OBJF_MARKED);
    if (auto* box = GetDlgItemWidget<QListWidget>(IDC_ELEMENTS))
      for (const QListWidgetItem* item : box->selectedItems()) {
        const size_t index = static_cast<size_t>(item->data(kIndexRole).toInt());
        if (index < m_list.entries.size()) m_list.entries[index].flags |= OBJF_MARKED;
      }
  }
  {
    // The inner block ends the wait cursor before the pending engine error is reported and the
    // list is loaded again.
    CWaitCursor wait;
    switch (operation) {
      case OP_PRINT: PrintElements(); break;
      case OP_IMPORT: ImportElements(); break;
      case OP_EXPORT: ExportElements(); break;
      case OP_DELETE: DeleteElements(); break;
    }
  }
  // Shows what the operation left pending. This has to come before LoadElements, which clears the
  // engine's error description and would lose it.
  fwCheckDbError(m_db, 0, nullptr, 1);
  LoadElements(m_list.kind);
  fwFocusDlgItem(this, IDC_CLOSE);
}

void CObjManagerDlg::PrintElements() {
  CTX& ctx = *g_engineCtx;
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(ctx, this, nullptr);
  if (!job) return;
  for (const TBOBJINFO& info : m_list.entries) {
    if (!(info.flags & OBJF_MARKED)) continue;
    // Checked before each element, so printing stops at the first one after the output has failed;
    // the error is reported after the loop.
    if (tnospace(job->output)) break;
    int result = -1;
    if (m_list.kind == OBJ_FORM || m_list.kind == OBJ_QUERY_SCREEN) {
      // Each definition's readable dump, ended by a page break.
      auto helper = MakeHelper(m_list.kind, m_document);
      if (helper->LoadFormObject(info) == 0) {
        // Set before the dump, so that the helper knows which kind of definition it is writing.
        // ExportElements does the same.
        helper->m_definitionKind = m_list.kind;
        helper->DumpDefinition(job->output);
        txtfPutS("\r\n\f", job->output);
      }
      helper->CloseForm();
      // Forms and query screens have already written their own ending with a page break, so they
      // skip the plain line break that sets and skeletons get below.
      continue;
    }
    if (m_list.kind == OBJ_SET)
      result = docWriteSetDescription(*m_header, info, job->output);
    else if (m_list.kind == OBJ_SKELETON)
      result = edtWriteSkeletonText(*m_header, info, job->output, true);
    if (result == 0) txtfPutS("\r\n", job->output);
  }
  if (tnospace(job->output)) fwCheckDbError(m_db, 0, nullptr, 1);
  fwEndTextPrint(*job);
}

void CObjManagerDlg::ImportElements() {
  CTX& ctx = *g_engineCtx;
  const KINDTEXTS& texts = Texts(m_list.kind);
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, texts.importFamily, kOpenFlags);
  if (!chosen) return;
  // A user who may not store public elements is not asked; the import goes to the private ones.
  uint16_t storage = OBJF_PRIVATE;
  if (tbfPublicOK(*m_header)) {
    CAskObjImportDestDlg ask(this);
    ask.SetSelection(&m_list);
    if (ask.DoModal() != IDOK) return;
    // The question leaves its answer in m_list.choice, of which just the public and private bits
    // are taken. Cancelling it ends the import before the file is read.
    storage = m_list.choice.flags & (OBJF_PUBLIC | OBJF_PRIVATE);
  }
  const std::string& path = chosen->lpstrFile;
  int stored = 0;
  int found = 0;
  int skipped = 0;
  switch (m_list.kind) {
    case OBJ_FORM:
    case OBJ_QUERY_SCREEN: {
      // The importers of forms, query screens and sets count what they find in a 16-bit number,
      // which is widened into found for the message. The skeleton importer fills found and skipped
      // itself.
      uint16_t names = 0;
      stored = MakeHelper(m_list.kind, m_document)->ImportDefinitionText(path, storage, names);
      found = names;
      break;
    }
    case OBJ_SET: {
      uint16_t names = 0;
      stored = docImportSetsFromFile(*m_header, path, storage, names);
      found = names;
      break;
    }
    case OBJ_SKELETON: stored = edtImportSkeletons(*m_db, path, storage, found, skipped); break;
    default: return;
  }
  fwCheckDbError(m_db, 0, nullptr, 1);
  // With 10 skeletons found, 7 stored and 3 skipped, the message gets 7, 10 and 3. When nothing
  // was skipped, or for another kind, the plain message gets stored and found.
  if (m_list.kind == OBJ_SKELETON && skipped > 0)
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_SKELETONS_SKIPPING, stored, found, skipped);
  else
    fwReportMessage(ctx, FWMB_INFORMATION, texts.imported, stored, found);
}

void CObjManagerDlg::ExportElements() {
  CTX& ctx = *g_engineCtx;
  const KINDTEXTS& texts = Texts(m_list.kind);
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(this, texts.exportFamily, kSaveFlags);
  if (!chosen) return;
  tagTFILE* file = tFileOpen(ctx, chosen->lpstrFile, TFO_REPLACE);
  if (!file) {
    fwCheckCtxError(ctx);
    return;
  }
  // The encoding is settled before the first element is written, as it applies to the whole file.
  txtfInitOutput(file, TextFileEncodingOption::eDefault, TXTBOM_UNICODE);
  const int requested = MarkedCount();
  // Only what reached the file counts: the output is checked before each
  // element and after the last, and an element written since the last
  // good check is not counted when the check fails.
  int confirmed = 0;
  // Holds 1 after an element is written, until the next good check moves it into confirmed. With
  // three elements marked and the second one failing to load, the first is confirmed at the next
  // check and the third by the final one, so the message says 2 of 3.
  int unconfirmed = 0;
  bool failed = false;
  for (const TBOBJINFO& info : m_list.entries) {
    if (!(info.flags & OBJF_MARKED)) continue;
    if (tnospace(file)) {
      failed = true;
      break;
    }
    confirmed += unconfirmed;
    unconfirmed = 0;
    int result = -1;
    switch (m_list.kind) {
      case OBJ_FORM:
      case OBJ_QUERY_SCREEN: {
        auto helper = MakeHelper(m_list.kind, m_document);
        result = helper->LoadFormObject(info);
        if (result == 0) {
          helper->m_definitionKind = m_list.kind;
          helper->ExportDefinitionText(file);
        }
        helper->CloseForm();
        break;
      }
      case OBJ_SET: result = docExportSetToFile(*m_header, info, file); break;
      case OBJ_SKELETON: result = edtWriteSkeletonText(*m_header, info, file, false); break;
      default: break;
    }
    if (result == 0) {
      txtfPutS("\r\n", file);
      ++unconfirmed;
    }
  }
  if (!failed && tnospace(file)) failed = true;
  if (!failed) confirmed += unconfirmed;
  // The file is written aside: after a failed write none of it is put in
  // place, and the older file stays.
  if (failed) confirmed = 0;
  if (failed) fwCheckCtxError(ctx);
  fwReportFileMessage2(ctx, texts.exported, file, static_cast<uint16_t>(confirmed), static_cast<uint16_t>(requested));
}

void CObjManagerDlg::DeleteElements() {
  CTX& ctx = *g_engineCtx;
  const KINDTEXTS& texts = Texts(m_list.kind);
  const int requested = MarkedCount();
  if (requested == 0) return;
  // The name for the question about a single element; for several the question gives their number
  // instead.
  const TBOBJINFO* first = nullptr;
  for (const TBOBJINFO& info : m_list.entries)
    if ((info.flags & OBJF_MARKED) && !first) first = &info;
  const int answer = requested == 1 ? fwAskQuestion(ctx, texts.confirmOne, first->name)
                                    : fwAskQuestion(ctx, texts.confirmSeveral, requested);
  if (answer != IDYES) return;
  int deleted = 0;
  for (const TBOBJINFO& info : m_list.entries) {
    if (!(info.flags & OBJF_MARKED)) continue;
    // An element someone else is changing is left alone.
    if (acfLockObject(*m_header, info, OBJLOCK_CHANGE) != ST_OK) {
      // The refused lock's error is dropped, so it is not reported after the loop. The element
      // shows up just in the counts: 5 marked with one locked elsewhere gives 4 of 5.
      m_db->ErrorDesc().Clear();
      continue;
    }
    int result = -1;
    switch (m_list.kind) {
      case OBJ_FORM:
      case OBJ_QUERY_SCREEN: result = m_document->DeleteTextbaseObject(m_list.kind, info); break;
      case OBJ_SET: result = docDeleteSavedSet(*m_header, info); break;
      case OBJ_SKELETON: result = edtDeleteSkeleton(*m_header, info); break;
      default: break;
    }
    if (result == 0) ++deleted;
    // The lock is released whether or not the deletion worked.
    acfUnlockObject(*m_header, info);
  }
  fwCheckDbError(m_db, 0, nullptr, 1);
  fwReportMessage(ctx, FWMB_INFORMATION, texts.deleted, deleted, requested);
}

void CObjManagerDlg::OnRename() {
  auto* box = GetDlgItemWidget<QListWidget>(IDC_ELEMENTS);
  if (!box || box->selectedItems().size() != 1 || !m_header || !g_engineCtx) return;
  CTX& ctx = *g_engineCtx;
  const size_t index = static_cast<size_t>(box->selectedItems().front()->data(kIndexRole).toInt());
  if (index >= m_list.entries.size()) return;
  // A copy, because the old name is still needed for the renaming and the unlocking after the
  // dialog has changed copy.choice.
  const TBOBJINFO element = m_list.entries[index];
  STATUS locked = ST_OK;
  {
    CWaitCursor wait;
    // The lock is taken before the dialog opens and held until the renaming is over, so nobody
    // else can change the element while the user types. From here on each way out has to release
    // it.
    locked = acfLockObject(*m_header, element, OBJLOCK_CHANGE);
  }
  if (locked != ST_OK) {
    m_db->ErrorDesc().Clear();
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_RENAME_LOCKED);
    return;
  }
  TBSELOBJ copy;
  copy.kind = m_list.kind;
  copy.choice = element;
  CRenameObjectDlg dlg(this);
  dlg.SetObjectInfo(m_db, &copy);
  if (dlg.DoModal() == IDOK) {
    bool refused = false;
    if (m_list.kind == OBJ_SET) {
      // A set whose query names a set of its new name would read itself.
      if (const std::optional<std::string> query = tbfReadSetQuery(*m_header, element)) {
        // A query that does not parse does not stop the renaming: its error is cleared, the
        // statement is null and the reference check is passed over. Otherwise, renaming set A to B
        // is refused when A's query names a set B.
        const std::unique_ptr<STATEMENT> statement = quParseQuery(*m_db, *query, 6);
        m_db->ErrorDesc().Clear();
        if (statement && docQueryReferencesSet(statement.get(), copy.choice.name)) {
          fwReportMessage(ctx, FWMB_ERROR, IDS_SET_REFERENCES_ITSELF, copy.choice.name);
          refused = true;
        }
      }
    }
    // The old name finds the element and copy.choice carries what the dialog made of it.
    if (!refused && tbfRenameObject(*m_header, m_list.kind, element.name, copy.choice) != ST_OK)
      fwCheckDbError(m_db, 0, nullptr, 1);
  }
  // Reached after OK, Cancel, a refusal and a failed renaming alike.
  acfUnlockObject(*m_header, element);
  LoadElements(m_list.kind);
  fwFocusDlgItem(this, IDC_RENAME);
}

void CObjManagerDlg::OnShowQuery() {
  auto* box = GetDlgItemWidget<QListWidget>(IDC_ELEMENTS);
  if (!box || box->selectedItems().size() != 1) return;
  const size_t index = static_cast<size_t>(box->selectedItems().front()->data(kIndexRole).toInt());
  if (index >= m_list.entries.size()) return;
  // Only shows the query, so no lock is taken and the list is not loaded again.
  CShowSetQueryDlg dlg(this);
  dlg.SetSet(m_list.entries[index], m_header);
  dlg.DoModal();
  fwFocusDlgItem(this, IDC_SHOW_QUERY);
}

// --- Where imported elements go ---------------------------------------------------------

CAskObjImportDestDlg::CAskObjImportDestDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelpImportDest; }

bool CAskObjImportDestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  fwSetDlgItemString(this, 0, IDS_IMPORT_DEST_TITLE);
  // Without an engine context or options the private choice is preselected. One of the two buttons
  // is checked in either case.
  const bool publicFirst = g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SaveElementsPublic != 0;
  CheckDlgButton(IDC_PUBLIC, publicFirst ? 1 : 0);
  CheckDlgButton(IDC_PRIVATE, publicFirst ? 0 : 1);
  return true;
}

void CAskObjImportDestDlg::OnOK() {
  // The caller reads the answer from the list's chosen element after DoModal. Cancel leaves those
  // flags as they were.
  if (m_list) m_list->choice.flags = IsDlgButtonChecked(IDC_PUBLIC) ? OBJF_PUBLIC : OBJF_PRIVATE;
  EndDialog(IDOK);
}

// --- Installation -----------------------------------------------------------------------

namespace {

void RunObjectManager(CFvarTNGDoc& document, UINT templateId) {
  // The order matters: the template before the dialog is built, the document before DoModal.
  CObjManagerDlg::SetTemplateId(templateId);
  CObjManagerDlg dlg;
  dlg.SetDocument(&document);
  dlg.DoModal();
}

}  // namespace

// Both commands open the same dialog class and differ in the template alone. The document calls
// these entries, so its code needs no knowledge of the dialog.
void desInstallObjectManager() {
  docSetToolEntry(ID_TOOL_MANAGE_ELEMENTS,
                  [](CFvarTNGDoc& document, UINT) { RunObjectManager(document, CObjManagerDlg::IDD_ELEMENTS); });
  docSetManageSetsDialog([](CFvarTNGDoc& document) { RunObjectManager(document, CObjManagerDlg::IDD_SETS); });
}

void desRemoveObjectManager() {
  // An empty function takes the entry out again, for both commands.
  docSetToolEntry(ID_TOOL_MANAGE_ELEMENTS, {});
  docSetManageSetsDialog({});
}
