// "Select Form for Active Window".
#include "designer/select_window_form_dlg.h"

#include <QListWidget>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/strings.h"
#include "platform/framework/control_notify.h"
#include "textbase/form_selection.h"

namespace {

// Lets the user pick one saved element for one use and writes the pick into a single entry of the
// caller's FSELEDIT. Init must succeed before DoModal: it turns the request into a row of
// kClasses, keeps a copy of the FSELEDIT, loads the candidates into selection.list and sets the
// fields the other methods read. A selection in the list or a revert changes the entry at once,
// and ShowDetails displays that entry rather than the highlighted row. OnCancel restores the copy.
constexpr int IDC_LIST = 3360;
constexpr int IDC_NAME = 3078;
constexpr int IDC_CREATED = 3617;
constexpr int IDC_DESCRIPTION = 3119;
constexpr int IDC_REVERT = 3046;
constexpr uint16_t IDS_PUBLIC = 17596;  // " (public)"
// Each list item carries its index into list.entries, because the usage filter in FillList can
// make row numbers and indexes differ.
constexpr int kIndexRole = Qt::UserRole;

// What each class chooses: its entry of the FSELEDIT, the kind and use of
// its textbase default, the usage an element needs to be listed, its
// titles (plain, textbase defaults, a menu-screen box's initial elements)
// and its help topics (plain, initial elements, a menu-screen box's form).
struct ClassRow {
  uint8_t cls;
  size_t entry;
  int kind;
  int use;
  uint16_t mask;
  uint16_t titles[3];
  UINT help[3];
};
constexpr ClassRow kClasses[] = {
    {FSEL_QUERY_SCREEN, 4, OBJ_QUERY_SCREEN, CUR_QUERY_SCREEN, 0, {17601, 17604, 17633}, {2035, 2456, 2035}},
    {FSEL_SKELETON, 5, OBJ_SKELETON, CUR_SKELETON, 0, {17602, 17605, 17634}, {2024, 2457, 2024}},
    {FSEL_DISPLAY, 0, OBJ_FORM, CUR_DISPLAY, OBJF_DISPLAY, {17606, 17606, 17606}, {2034, 2455, 2465}},
    {FSEL_EDIT, 1, OBJ_FORM, CUR_EDIT, OBJF_EDIT, {17607, 17607, 17607}, {2034, 2455, 2479}},
    {FSEL_REPORT, 2, OBJ_FORM, CUR_REPORT, OBJF_REPORT, {17608, 17608, 17608}, {2034, 2455, 2466}},
    {FSEL_REPORT_PRINTING, 3, OBJ_FORM, CUR_REPORT_PRINT, OBJF_REPORT_PRINT, {17609, 17609, 17609}, {2034, 2455, 2034}},
};
constexpr uint16_t IDS_MAIL_REPORT_TITLE = 17981;  // "Select E-mail Report Form"

}  // namespace

BEGIN_MESSAGE_MAP(CSelectWindowFormDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_LIST, &CSelectWindowFormDlg::OnSelChange)
  ON_LBN_DBLCLK(IDC_LIST, &CSelectWindowFormDlg::OnDoubleClick)
  ON_BN_CLICKED(IDC_REVERT, &CSelectWindowFormDlg::OnRevert)
END_MESSAGE_MAP()

CSelectWindowFormDlg::CSelectWindowFormDlg(CWnd* parent) : CDialog(IDD, parent) {}

int CSelectWindowFormDlg::Init(CDBCtx& context, CDBHeader* header, FSELEDIT& selection, int request, int use) {
  uint8_t cls = 0;
  switch (request) {
    case SELDLG_QUERY_SCREEN: cls = FSEL_QUERY_SCREEN; break;
    case SELDLG_SKELETON: cls = FSEL_SKELETON; break;
    case SELDLG_WINDOW_FORM:
    case SELDLG_MENU_BOX_FORM:
      // Only 4 to 7 are form uses; query screens and skeletons come through requests of their own.
      // The check also keeps the cast to uint8_t from losing bits.
      if (use < FSEL_DISPLAY || use > FSEL_REPORT_PRINTING) return -1;
      cls = static_cast<uint8_t>(use);
      break;
    case SELDLG_REPORT_PRINTING: cls = FSEL_REPORT_PRINTING; break;
    case SELDLG_MAIL_REPORT: cls = FSEL_REPORT; break;
    default: return -1;
  }
  const ClassRow* row = nullptr;
  for (const ClassRow& c : kClasses)
    if (c.cls == cls) row = &c;
  m_db = &context;
  m_header = header ? header : context.engPrimaryDBh();
  if (!m_header || !row || !context.Ctx()) return -1;
  m_selection = &selection;
  // Copied before cls and list are written below, so that Cancel undoes these too and not just the
  // chosen entry.
  m_saved = selection;
  m_request = request;
  selection.cls = cls;
  TBSELOBJ& list = selection.list;
  list.kind = static_cast<uint8_t>(row->kind);
  STATUS status = ST_OK;
  // For a menu-screen box's initial elements the candidates come from the target textbase, not
  // from m_header; the other requests read m_header even when menuBoxInitial is set.
  const bool targetOfBox = selection.menuBoxInitial &&
                           (request == SELDLG_QUERY_SCREEN || request == SELDLG_WINDOW_FORM || request == SELDLG_SKELETON);
  if (targetOfBox) {
    status = tbfGetSelectableTBMObjects(*context.Ctx(), list, selection.targetFolder, selection.targetName, SELOBJ_ALL);
    // That textbase's error is left with this one, where callers look.
    if (status == ST_FAIL) {
      context.ErrorDesc() = context.Ctx()->errorDesc;
      context.Ctx()->errorDesc.Clear();
    }
  } else {
    status = tbfGetSelectableObjects(*m_header, list, SELOBJ_ALL);
  }
  if (status != ST_OK && status != ST_END) return status;
  m_entry = row->entry;
  m_defaultKind = row->kind;
  m_defaultUse = row->use;
  m_useMask = row->mask;
  m_showDates = cls != FSEL_SKELETON;
  // menuBoxInitial outranks defaults: for a query screen the title is 17633 when it is set, 17604
  // when only defaults is, and 17601 otherwise.
  m_title = row->titles[selection.menuBoxInitial ? 2 : selection.defaults ? 1 : 0];
  if (request == SELDLG_MAIL_REPORT) m_title = IDS_MAIL_REPORT_TITLE;
  // The index differs from that of titles: the request decides first and defaults plays no part.
  // FSEL_EDIT gives 2479 for SELDLG_MENU_BOX_FORM, else 2455 with menuBoxInitial, else 2034.
  m_nIDHelp = row->help[request == SELDLG_MENU_BOX_FORM ? 2 : selection.menuBoxInitial ? 1 : 0];
  TBSELOBJ_SetDefaultNames(*context.Ctx(), list, row->use);
  return 0;
}

bool CSelectWindowFormDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  fwEnableDlgItems(this, m_selection && !m_selection->defaults, {IDC_REVERT});
  if (m_title) fwSetDlgItemString(this, 0, m_title);
  FillList();
  ShowDetails();
  return true;
}

void CSelectWindowFormDlg::FillList() {
  auto* box = GetDlgItemWidget<QListWidget>(IDC_LIST);
  if (!box || !m_selection || !m_db || !m_db->Ctx()) return;
  box->clear();
  std::string publicMark;
  wuLoadString(*m_db->Ctx(), publicMark, IDS_PUBLIC);
  const TBSELOBJ& list = m_selection->list;
  const TBOBJINFO& current = m_selection->entries[m_entry].info;
  int selectRow = -1;
  for (size_t index = 0; index < list.entries.size(); ++index) {
    const TBOBJINFO& element = list.entries[index];
    // An OBJF_NONE element is listed for every use, and a mask of 0 (query screens, skeletons)
    // turns the filter off.
    if (!(element.flags & OBJF_NONE) && m_useMask && !(element.flags & m_useMask)) continue;
    std::string text = element.name;
    if (element.flags & OBJF_PUBLIC) text += publicMark;
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kIndexRole, static_cast<int>(index));
    box->addItem(item);
    const bool same = (element.flags & OBJF_NONE) ? (current.flags & OBJF_NONE) != 0 : element.Equal(current);
    // The first match wins, and its row comes from the box count: if 2 of the elements before
    // index 5 were filtered out, the match sits in row 3.
    if (selectRow < 0 && same && !current.name.empty()) selectRow = box->count() - 1;
  }
  if (box->count() > 0) box->setCurrentRow(selectRow < 0 ? 0 : selectRow);
}

void CSelectWindowFormDlg::ShowDetails() {
  if (!m_selection) return;
  const TBOBJINFO& entry = m_selection->entries[m_entry].info;
  const bool named = !entry.name.empty();
  SetDlgItemText(IDC_NAME, named ? QString::fromStdString(entry.name) : QString());
  SetDlgItemText(IDC_DESCRIPTION, named ? QString::fromStdString(entry.description) : QString());
  if (named && m_showDates)
    fwSetObjectDateText(this, IDC_CREATED, entry, false);
  else
    SetDlgItemText(IDC_CREATED, QString());
}

void CSelectWindowFormDlg::OnSelChange() {
  auto* box = GetDlgItemWidget<QListWidget>(IDC_LIST);
  const QListWidgetItem* item = box ? box->currentItem() : nullptr;
  if (!item || !m_selection) return;
  const size_t index = static_cast<size_t>(item->data(kIndexRole).toInt());
  if (index >= m_selection->list.entries.size()) return;
  FSELEDIT::Entry& entry = m_selection->entries[m_entry];
  entry.info = m_selection->list.entries[index];
  entry.chosen = 1;
  // The default flag goes because this is now an explicit choice, even if the same element is also
  // the textbase default.
  entry.info.flags &= static_cast<uint16_t>(~OBJF_DEFAULT);
  ShowDetails();
}

// The choice is stored again before OK, so a row that FillList highlighted and the user never
// changed is taken too.
void CSelectWindowFormDlg::OnDoubleClick() {
  OnSelChange();
  OnOK();
}

// Works like a pick for this one entry, but the element comes from the textbase default; the list
// is refilled so that its highlighted row follows the entry.
void CSelectWindowFormDlg::OnRevert() {
  if (!m_selection || !m_header || !m_db || !m_db->Ctx()) return;
  FSELEDIT::Entry& entry = m_selection->entries[m_entry];
  entry.chosen = 1;
  tbfGetTextbaseDefault(*m_header, m_defaultKind, m_defaultUse, entry.info);
  entry.info.flags |= OBJF_DEFAULT;
  entry.info.SetFromFlags(*m_db->Ctx(), m_defaultUse);
  FillList();
  ShowDetails();
}

void CSelectWindowFormDlg::OnCancel() {
  if (m_selection) *m_selection = m_saved;
  CDialog::OnCancel();
}
