// "Text Options" and "Link Definition": substitution lists, thesaurus
// bindings and the secondary textbase of a Link field.
#include "admin/field_text_pages.h"

#include <QListWidget>

#include "admin/field_dialog.h"
#include "admin/field_types.h"
#include "admin/structure_changes.h"
#include "admin/structure_header.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "editing/thesaurus/thesaurus_textbases.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/strings.h"
#include "engine/textbase.h"
#include "engine/xlist.h"
#include "platform/framework/control_notify.h"
#include "textbase/engine_callbacks.h"
#include "textbase/lists/edit_xlist_dlg.h"

// --- Text Options ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFieldTypeSubstitutionPage, CFieldSheetPage)
  ON_BN_CLICKED(IDC_USE_SUBSTITUTION, &CFieldTypeSubstitutionPage::OnUseSubstitution)
  ON_BN_CLICKED(IDC_EDIT_LIST, &CFieldTypeSubstitutionPage::OnEditList)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_CONNECT, IDC_CONNECT_NEW, &CFieldTypeSubstitutionPage::OnConnect)
  ON_BN_CLICKED(IDC_DISCONNECT, &CFieldTypeSubstitutionPage::OnDisconnect)
END_MESSAGE_MAP()

void CFieldTypeSubstitutionPage::ShowSubstitution() {
  const FLDDEF& f = Work();
  // Cleared first, so that a field that is gone shows no tick when the early return below is
  // taken.
  SetCheck(IDC_USE_SUBSTITUTION, 0);
  if (f.Gone()) {
    Enable(IDC_USE_SUBSTITUTION, false);
    Enable(IDC_EDIT_LIST, false);
    return;
  }
  const bool allowed = admTypeAllows(f.type, TYPECAP_SUBSTITUTION);
  SetCheck(IDC_USE_SUBSTITUTION, (f.flags & FF_SUBSTITUTION) ? 1 : 0);
  Enable(IDC_SUBST_GROUP, allowed);
  Enable(IDC_USE_SUBSTITUTION, allowed);
  // Follows the flag, not the type: the list can be edited only while the field uses one.
  Enable(IDC_EDIT_LIST, (f.flags & FF_SUBSTITUTION) != 0);
}

void CFieldTypeSubstitutionPage::ShowField(bool) {
  if (!Shown()) return;
  ShowSubstitution();
  const FLDDEF& f = Work();
  // Only Text and Code fields can carry a thesaurus binding; for the other types of this page the
  // whole group is hidden.
  const bool thesaurus = f.type == FT_TEXT || f.type == FT_CODE;
  for (const int id : {IDC_THES_GROUP, IDC_THES_NAME, IDC_CONNECT, IDC_CONNECT_NEW, IDC_DISCONNECT}) {
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(thesaurus ? SW_SHOW : SW_HIDE);
  }
  if (!thesaurus) return;
  std::string none;
  wuLoadString(Ctx(), none, 20678);
  SetText(IDC_THES_NAME, QString::fromStdString(none));
  // All three start disabled, and the steps below enable what applies. When the header has
  // TBOPT_THESAURUS set, the page stops there, with the buttons off and the text of 20678 in place
  // of a name.
  for (const int id : {IDC_CONNECT, IDC_CONNECT_NEW, IDC_DISCONNECT}) Enable(id, false);
  CDBHeader& header = Header();
  if (header.options & TBOPT_THESAURUS) return;
  Enable(IDC_CONNECT, true);
  Enable(IDC_CONNECT_NEW, true);
  if (const auto binding = f.getFldThesaurus()) {
    // A thesaurus in this textbase's own folder, or one bound without a folder, shows by its name
    // alone; any other shows with its path.
    if (binding->folder.empty() || tFilePathsEqual(binding->folder, header.folder))
      SetText(IDC_THES_NAME, QString::fromStdString(binding->name));
    else
      fwSetPathText(GetDlgItem(IDC_THES_NAME), binding->name, binding->folder, FK_TEXTBASE);
    Enable(IDC_DISCONNECT, true);
  }
}

void CFieldTypeSubstitutionPage::OnUseSubstitution() {
  const bool on = IsDlgButtonChecked(IDC_USE_SUBSTITUTION) != 0;
  // Switching on, or switching off with an empty list, is recorded at once; switching off a list
  // with entries asks first. After a No nothing is recorded, and Refresh sets the check back from
  // the working definition.
  if (on || admFieldListEmpty(Header(), XLIST_SUBSTITUTION, Fno()) || fwAskQuestion(Ctx(), 16771) == IDYES)
    Record(CHGC_SUBSTITUTION, on ? 1 : 0);
  Refresh();
}

void CFieldTypeSubstitutionPage::OnEditList() {
  if (Fno() == 0) {
    fwReportMessage(Ctx(), FWMB_INFORMATION, 16757);
    return;
  }
  // The editor below works on the header, not on the working definition, so pending changes are
  // applied first. Any answer but Yes or nothing to apply ends here, before the editor opens.
  const int answer = m_dlg->ApplyPending(16737, false, false);
  if (answer != IDYES && answer != CDefineTextbaseFieldDlg::kNothingToApply) return;
  // Read before Record below adds its own entry. If nothing else was pending, the list edit is the
  // only change and Change is pressed for the user; otherwise it waits with the others.
  const bool pendingWasEmpty = m_dlg->PendingEmpty();
  CEditXListDlg editor(this);
  editor.Setup(Header(), Fno(), false, 23);
  const INT_PTR result = editor.DoModal();
  Focus(IDC_EDIT_LIST);
  if (result != IDOK) return;
  Record(CHGC_SLIST_EDITED, 0);
  if (pendingWasEmpty) m_dlg->PressChange();
}

// Refuses to change or remove a binding while the field's validation list is taken from the
// thesaurus (both VF_USEVLIST and VF_THESLIST set). A field with no binding yet passes, so a first
// connection is possible.
bool CFieldTypeSubstitutionPage::ThesaurusGuard() {
  const FLDDEF& f = Work();
  if (f.getFldThesaurus() && f.valid && (f.valid->flags & VF_USEVLIST) && (f.valid->flags & VF_THESLIST)) {
    fwReportMessage(Ctx(), FWMB_ERROR, 16874);
    return false;
  }
  return true;
}

void CFieldTypeSubstitutionPage::OnConnect(UINT id) {
  if (!ThesaurusGuard()) return;
  std::string folder, name;
  const int result = id == IDC_CONNECT ? edtSelectThesaurusTextbase(this, Ctx(), folder, name)
                                       : edtCreateThesaurusTextbase(this, Ctx(), folder, name);
  // Only a low word of zero means a thesaurus was chosen or created; otherwise the binding stays
  // as it is.
  if ((result & 0xFFFF) != 0) return;
  CFldThes binding;
  binding.folder = folder;
  binding.name = name;
  Record(CHGC_THESAURUS, 1, 0, &folder, &binding, CHG_CHANGE);
  Refresh();
}

void CFieldTypeSubstitutionPage::OnDisconnect() {
  if (!ThesaurusGuard()) return;
  Record(CHGC_THESAURUS, 0, 0, nullptr, nullptr, CHG_DELETE);
  Refresh();
}

// --- Link Definition ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CFieldTypeLinkPage, CFieldTypeSubstitutionPage)
  ON_BN_CLICKED(IDC_SPECIFY, &CFieldTypeLinkPage::OnSpecify)
  ON_LBN_SELCHANGE(IDC_FIELDS, &CFieldTypeLinkPage::OnFieldPicked)
END_MESSAGE_MAP()

CFieldTypeLinkPage::~CFieldTypeLinkPage() = default;

std::string CFieldTypeLinkPage::PrimaryFolder() const { return m_dlg ? m_dlg->Edit().path : std::string(); }

// Drops the open secondary and the link before another field is loaded. The edited mark is not
// touched here: ShowField(true) and ClearEdited take care of it.
void CFieldTypeLinkPage::Reset() {
  m_secondary.reset();
  m_link.Clear();
}

std::string CFieldTypeLinkPage::SecondaryTip() const {
  if (m_link.textbase.empty()) return m_link.folder;
  const std::string folder = m_link.folder.empty() ? PrimaryFolder() : m_link.folder;
  return uFormatFileName(m_link.textbase, folder, FK_TEXTBASE);
}

// Opens the secondary's header and asks for its password if needed. m_secondary is replaced only
// once both succeed, so a failure leaves the former header in place: OnSpecify relies on this to
// keep the old link whole, while ShowField drops the header itself. An empty name closes the
// secondary and answers false.
bool CFieldTypeLinkPage::OpenSecondary(const std::string& folder, const std::string& fallback,
                                       const std::string& name) {
  if (name.empty()) {
    m_secondary.reset();
    return false;
  }
  CDBCtx& db = m_dlg->Db();
  std::unique_ptr<CDBHeader> header =
      admOpenLinkedStructureHeader(db, folder.empty() ? fallback : folder, fallback, name);
  if (!header) {
    uResetError(Ctx(), &db);
    fwReportMessage(Ctx(), FWMB_ERROR, 16713, uFormatFileName(name, folder, FK_TEXTBASE));
    return false;
  }
  // A header without a master hash needs no password. Otherwise an accepted one is remembered by
  // name and hash, so that showing the field again does not prompt again.
  if (!header->masterHash.empty() && !m_dlg->SecondaryRemembered(name, header->masterHash)) {
    if ((docPromptTextbasePassword(*header, ACCESSF_SECONDARY) & 0xFFFF) != 0) return false;
    m_dlg->RememberSecondary(name, header->masterHash);
  }
  m_secondary = std::move(header);
  return true;
}

void CFieldTypeLinkPage::FillFields() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (!list) return;
  // Filling the list must not reach OnFieldPicked as if the user had picked a field.
  const QSignalBlocker quiet(list);
  list->clear();
  if (!m_secondary) return;
  const CDBHeader& h = *m_secondary;
  for (uint16_t fno = 1; fno <= h.FieldCount(); ++fno) {
    const FLDDEF& f = *h.Field(fno);
    if (f.flags & (FF_HIDDEN | FF_GONE)) continue;
    // Fields that the access level or the password in use hides must not be offered, even by name.
    if (h.accessLevel == PWL_SILENT && (h.silent.FieldSetting(fno) & PWF_HIDDEN)) continue;
    if (h.accessLevel == PWL_ACCESS && h.passwordIndex < h.accessPasswords.size() &&
        (h.accessPasswords[h.passwordIndex].FieldSetting(fno) & PWF_HIDDEN))
      continue;
    // Only a field with a term index can be the associated field, and Rich Text is left out even
    // with one.
    if (!(f.indexFlags & IF_TERM) || f.type == FT_RICH_TEXT) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(f.name));
    // Rows and field numbers differ once a field is skipped: with fields 1 to 3 and field 2
    // hidden, field 3 stands in row 1. The number therefore travels with the item.
    item->setData(Qt::UserRole, fno);
    list->addItem(item);
  }
}

void CFieldTypeLinkPage::ShowField(bool newField) {
  if (newField) {
    m_linkEdited = false;
    if (const auto* link = std::get_if<LinkInfoEx>(&Work().typeInfo)) m_link.Copy(*link);
    else m_link.Clear();
    // Opening may prompt for a password, so it waits until the page has a window. The link itself
    // is taken over at once, window or not.
    m_reopen = true;
  }
  if (!Shown()) return;
  const bool reopen = m_reopen;
  if (reopen) {
    // A failed open can leave the former field's secondary in place, so it is dropped here.
    if (!OpenSecondary(m_link.folder, PrimaryFolder(), m_link.textbase)) m_secondary.reset();
    m_picked = false;
    m_reopen = false;
  }
  if (m_link.textbase.empty()) SetDlgItemText(IDC_SECONDARY, QString());
  else fwSetPathText(GetDlgItem(IDC_SECONDARY), m_link.textbase, m_link.folder, FK_TEXTBASE);
  if (CWnd* secondary = GetDlgItem(IDC_SECONDARY))
    secondary->GetWidget()->setToolTip(QString::fromStdString(SecondaryTip()));
  SetText(IDC_ASSOCIATED, QString());
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (m_secondary) {
    if (reopen) FillFields();
    const FLDDEF* associated = m_secondary->Field(m_link.field);
    if (list) {
      const QSignalBlocker quiet(list);
      list->setCurrentRow(-1);
      if (associated) {
        SetText(IDC_ASSOCIATED, QString::fromStdString(associated->name));
        // Matched by name. An associated field that FillFields left out still shows in
        // IDC_ASSOCIATED, but no row is selected.
        for (int row = 0; row < list->count(); ++row) {
          if (list->item(row)->text().toStdString() == associated->name) list->setCurrentRow(row);
        }
      }
    }
  } else if (list) {
    const QSignalBlocker quiet(list);
    list->clear();
  }
  ShowSubstitution();
}

void CFieldTypeLinkPage::OnSpecify() {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, 12290, 0);
  Focus(IDC_SPECIFY);
  if (!chosen) return;
  std::string folder, name;
  fwSplitFileDialogPath(*chosen, &folder, &name, false);
  // Checked before anything is opened or stored, so a refused choice leaves the link as it was.
  if (!admCheckSecondaryLink(m_dlg->Db(), m_dlg->Edit(), Fno(), folder, name)) return;
  const std::string primary = PrimaryFolder();
  if (!OpenSecondary(folder, primary, name)) return;
  // A secondary beside the primary is stored without a folder, which SecondaryTip reads as the
  // primary's folder. Both paths are made long first, so that a short spelling of the same folder
  // still matches.
  if (tFilePathsEqual(uMakeLongPathName(folder), uMakeLongPathName(primary))) folder.clear();
  m_link.folder = folder;
  m_link.textbase = name;
  // A field number of the former secondary means nothing in the new one.
  m_link.field = 0;
  m_picked = true;
  // ShowField fills the list only when it reopens the secondary, so the fields of the one just
  // opened are filled in here.
  FillFields();
  m_linkEdited = true;
  m_dlg->SetPageModified();
  Refresh();
}

void CFieldTypeLinkPage::OnFieldPicked() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  const uint16_t fno = admFieldListItem(list, list ? list->currentRow() : -1);
  if (fno == 0) return;
  m_link.field = fno;
  m_picked = true;
  m_linkEdited = true;
  m_dlg->SetPageModified();
  Refresh();
}

// Asks before recording a link without an associated field, or one whose associated field may hold
// duplicates. A No keeps the edited mark, so the next apply asks again.
bool CFieldTypeLinkPage::ApplyEdits() {
  if (!m_linkEdited) return true;
  const FLDDEF* associated = m_secondary ? m_secondary->Field(m_link.field) : nullptr;
  if (!associated && fwAskQuestion(Ctx(), 16750) != IDYES) {
    Focus(IDC_SPECIFY);
    return false;
  }
  // Automatic Number, Automatic ID and fields validated as unique pass without a question. A
  // picked Text field without VF_UNIQUE, for example, brings up 16739 with its name.
  if (m_picked && associated && associated->type != FT_AUTO_NUMBER && associated->type != FT_AUTO_ID &&
      !(associated->valid && (associated->valid->flags & VF_UNIQUE)) &&
      fwAskQuestion(Ctx(), 16739, associated->name) != IDYES) {
    Focus(IDC_SPECIFY);
    return false;
  }
  Record(CHGC_LINK, 1, 0, nullptr, &m_link);
  // The Link field takes over the associated field's index flags as a whole; without an associated
  // field it keeps its own.
  if (associated) Work().indexFlags = associated->indexFlags;
  m_linkEdited = false;
  return true;
}
