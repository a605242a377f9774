// Set Up Thesaurus.
#include "editing/thesaurus/thesaurus_setup_dlg.h"

#include <QListWidget>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "editing/thesaurus/thesaurus_maint.h"
#include "editing/thesaurus/thesaurus_textbases.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"

namespace {

constexpr int IDC_FIELDS = 3202;
constexpr int IDC_THESAURUS = 3425;
constexpr int IDC_CONNECT_EXISTING = 1168;
constexpr int IDC_CONNECT_NEW = 1169;
constexpr int IDC_DISCONNECT = 1170;
constexpr UINT HELP_SET_UP = 2840;
constexpr uint16_t IDS_VALIDATION_USES_IT = 16874;  // "The field is using a thesaurus as a validation list; ..."
constexpr uint16_t IDS_DISCARD = 16729;             // "Please confirm that you want to discard the unsaved work ..."
// Both flags together mark a field that validates against its thesaurus; RefusedForValidation
// compares with the whole mask.
constexpr uint16_t kThesaurusValidation = VF_USEVLIST | VF_THESLIST;

// The fields a thesaurus may serve: Text, Code and Rich Text, not hidden,
// read-only or deleted.
bool Bindable(const FLDDEF& field) {
  return (field.type == FT_TEXT || field.type == FT_CODE || field.type == FT_RICH_TEXT) &&
         !(field.flags & kThesaurusFieldSkip);
}

QListWidget* List(CWnd* dialog) {
  return dialog->GetDlgItemWidget<QListWidget>(IDC_FIELDS);
}

}  // namespace

BEGIN_MESSAGE_MAP(CLinkThesaurusDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_FIELDS, &CLinkThesaurusDlg::OnSelChange)
  ON_BN_CLICKED(IDC_CONNECT_EXISTING, &CLinkThesaurusDlg::OnConnectExisting)
  ON_BN_CLICKED(IDC_CONNECT_NEW, &CLinkThesaurusDlg::OnConnectNew)
  ON_BN_CLICKED(IDC_DISCONNECT, &CLinkThesaurusDlg::OnDisconnect)
END_MESSAGE_MAP()

CLinkThesaurusDlg::CLinkThesaurusDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = HELP_SET_UP; }

// Every binding is taken in, including those of fields that Bindable keeps out of the list.
// ApplyBindings removes all bindings and writes back this list, so a binding skipped here would be
// lost on OK.
void CLinkThesaurusDlg::Init(CDBCtx& dbctx) {
  m_db = &dbctx;
  m_header = dbctx.engPrimaryDBh();
  m_ctx = dbctx.Ctx();
  m_bindings.clear();
  if (!m_header) return;
  for (uint16_t fno = 1; fno <= m_header->FieldCount(); ++fno) {
    const std::optional<CFldThes> binding = m_header->getFldThesaurus(fno);
    if (!binding) continue;
    std::string folder = binding->folder.empty() ? m_header->folder : binding->folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    m_bindings.push_back(Binding{fno, folder, binding->name});
  }
}

// The pointer leads into m_bindings and must not be kept across a call that adds or erases
// entries.
CLinkThesaurusDlg::Binding* CLinkThesaurusDlg::BindingOf(uint16_t field) {
  for (Binding& binding : m_bindings)
    if (binding.field == field) return &binding;
  return nullptr;
}

bool CLinkThesaurusDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_row = 0;
  Fill();
  return true;
}

// Rebuilds the rows from the working list, not from the header, so changes not yet stored show at
// once. Does nothing until Init has supplied a header and context.
void CLinkThesaurusDlg::Fill() {
  QListWidget* list = List(this);
  if (!list || !m_header || !m_ctx) return;
  list->clear();
  std::vector<uint16_t> fields;
  for (uint16_t fno = 1; fno <= m_header->FieldCount(); ++fno)
    if (Bindable(*m_header->Field(fno))) fields.push_back(fno);
  for (uint16_t fno : edtSortedFieldRows(*m_ctx, *m_header, fields)) {
    std::string text = m_header->Field(fno)->name;
    if (const Binding* binding = BindingOf(fno)) text += "\t" + binding->name;
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(Qt::UserRole, fno);
    list->addItem(item);
  }
  // The count test also guards the clamp, whose upper bound would be -1 for an empty list. With 4
  // rows, a remembered row 6 becomes 3.
  if (list->count() > 0) list->setCurrentRow(std::clamp(m_row, 0, list->count() - 1));
  OnSelChange();
}

void CLinkThesaurusDlg::OnSelChange() {
  QListWidget* list = List(this);
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  // The list gives -1 when nothing is selected; 0 is kept instead so that Fill has a usable row.
  m_row = list ? std::max(0, list->currentRow()) : 0;
  m_field = item ? static_cast<uint16_t>(item->data(Qt::UserRole).toUInt()) : 0;
  ShowThesaurus();
}

void CLinkThesaurusDlg::ShowThesaurus() {
  const Binding* binding = BindingOf(m_field);
  if (m_header && m_ctx) {
    // The dialog's own binding is copied into the engine's type because the shared box function
    // takes that one.
    const CFldThes shown{binding ? binding->folder : std::string(), binding ? binding->name : std::string(), m_field};
    edtShowThesaurusBox(this, IDC_THESAURUS, *m_ctx, *m_header, binding ? &shown : nullptr);
  }
  fwEnableDlgItems(this, binding != nullptr, {IDC_DISCONNECT});
  fwEnableDlgItems(this, m_field != 0, {IDC_CONNECT_EXISTING, IDC_CONNECT_NEW});
}

// Applies only to a field that is bound in the working list and has validation. A first connection
// is therefore never refused here, while replacing or removing one can be.
bool CLinkThesaurusDlg::RefusedForValidation() {
  const FLDDEF* field = m_header ? m_header->Field(m_field) : nullptr;
  if (!field || !BindingOf(m_field) || !field->valid) return false;
  if ((field->valid->flags & kThesaurusValidation) != kThesaurusValidation) return false;
  if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, IDS_VALIDATION_USES_IT);
  return true;
}

// The refusal comes before the file dialogs, so the user does not choose or create a textbase in
// vain. Any result other than 0 leaves the working list untouched.
void CLinkThesaurusDlg::Connect(bool existing) {
  if (m_field == 0 || !m_ctx || RefusedForValidation()) return;
  std::string folder, name;
  const int result = existing ? edtSelectThesaurusTextbase(this, *m_ctx, folder, name)
                              : edtCreateThesaurusTextbase(this, *m_ctx, folder, name);
  if (result != 0) return;
  // An existing entry is overwritten in place, which keeps one binding per field; BindingOf
  // returns the first match only.
  if (Binding* binding = BindingOf(m_field)) {
    binding->folder = folder;
    binding->name = name;
  } else {
    m_bindings.push_back(Binding{m_field, folder, name});
  }
  m_changed = true;
  Fill();
}

void CLinkThesaurusDlg::OnConnectExisting() { Connect(true); }

void CLinkThesaurusDlg::OnConnectNew() { Connect(false); }

void CLinkThesaurusDlg::OnDisconnect() {
  if (m_field == 0 || RefusedForValidation()) return;
  // Only the working list loses the entry; the header keeps its binding until ApplyBindings runs.
  std::erase_if(m_bindings, [&](const Binding& binding) { return binding.field == m_field; });
  m_changed = true;
  Fill();
}

// Asks only after a connection or disconnection was made. Any answer but Yes keeps the dialog open
// with its working list.
void CLinkThesaurusDlg::OnCancel() {
  if (m_changed && m_ctx && fwAskQuestion(*m_ctx, IDS_DISCARD) != IDYES) return;
  CDialog::OnCancel();
}

// Clears every field first and then adds the list's entries, so a disconnected field ends up
// without a binding simply by being absent from the list. The final update's status goes back to
// the caller, which reports it.
int CLinkThesaurusDlg::ApplyBindings() {
  if (!m_header) return ST_FAIL;
  for (uint16_t fno = 1; fno <= m_header->FieldCount(); ++fno) m_header->Field(fno)->removeThesaurusBinding();
  for (const Binding& binding : m_bindings)
    if (FLDDEF* field = m_header->Field(binding.field))
      field->addThesaurusBinding(binding.folder, binding.name, m_header->folder);
  return m_header->UpdateThesaurusBindings();
}
