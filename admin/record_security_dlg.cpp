// "Record Level Security Settings".
#include "admin/record_security_dlg.h"

#include <QListWidget>

#include "admin/field_lines.h"
#include "admin/structure_changes.h"
#include "app/app_context.h"
#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/strings.h"
#include "engine/xlist.h"
#include "platform/framework/control_notify.h"

namespace {

constexpr UINT kHelpTopic = 2858;
constexpr uint16_t IDS_TITLE_SILENT = 32925;   // "Record Level Security Settings: Silent Password"
constexpr uint16_t IDS_TITLE_PASSWORD = 32927; // "Record Level Security Settings: %s"
constexpr uint16_t IDS_LABEL_FULL = 21389;     // "F"
constexpr uint16_t IDS_LABEL_READ_ONLY = 21390;
constexpr uint16_t IDS_LABEL_HIDDEN = 21391;
constexpr uint16_t IDS_LABEL_DEFAULT = 21392;
constexpr int kIndexRole = Qt::UserRole;

}  // namespace

BEGIN_MESSAGE_MAP(CDBDesRecLevelSecSettingsDlg, CDialog)
  ON_BN_CLICKED(IDC_DEFAULT_FULL, &CDBDesRecLevelSecSettingsDlg::OnDefaultFull)
  ON_BN_CLICKED(IDC_DEFAULT_READ_ONLY, &CDBDesRecLevelSecSettingsDlg::OnDefaultReadOnly)
  ON_BN_CLICKED(IDC_DEFAULT_HIDDEN, &CDBDesRecLevelSecSettingsDlg::OnDefaultHidden)
  ON_BN_CLICKED(IDC_FULL, &CDBDesRecLevelSecSettingsDlg::OnFull)
  ON_BN_CLICKED(IDC_READ_ONLY, &CDBDesRecLevelSecSettingsDlg::OnReadOnly)
  ON_BN_CLICKED(IDC_HIDDEN, &CDBDesRecLevelSecSettingsDlg::OnHidden)
  ON_BN_CLICKED(IDC_DEFAULT, &CDBDesRecLevelSecSettingsDlg::OnDefault)
  ON_LBN_SELCHANGE(IDC_CLASSES, &CDBDesRecLevelSecSettingsDlg::OnClassSelected)
END_MESSAGE_MAP()

CDBDesRecLevelSecSettingsDlg::CDBDesRecLevelSecSettingsDlg(CWnd* parent) : CDialog(IDD, parent) {
  m_nIDHelp = kHelpTopic;
}

bool CDBDesRecLevelSecSettingsDlg::Attach(CDBHeader& header, uint16_t index, const std::string& name) {
  header.CanonicalizeACGroups();
  m_header = &header;
  m_silent = index == kSilentPassword;
  m_name = name;
  const FLDPASSWD* password = m_silent ? &header.silent
                              : index < header.accessPasswords.size() ? &header.accessPasswords[index]
                                                                      : nullptr;
  m_group = m_silent ? &header.silentGroup : header.acGroups.Group(index);
  if (!password || !m_group) return false;
  m_saved = *m_group;
  m_readOnly = (password->rights & PWR_READ_ONLY) != 0;
  // A read-only password reads every record at most.
  if (m_readOnly && m_group->getDefaultPermission() == RAC_WRITE) m_group->setDefaultPermission(RAC_READ_ONLY);
  m_classes.clear();
  CXListEdit list;
  int32_t position = 0;
  if (header.acFieldNo && list.RedirectList(&header, XLIST_VALIDATION, header.acFieldNo) == ST_OK &&
      list.GetFirstACEntryPosition(position)) {
    Class c;
    while (list.GetNextACEntry(position, c.text, c.index)) m_classes.push_back(c);
  }
  return true;
}

bool CDBDesRecLevelSecSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::string title;
  if (m_silent) {
    title = admLoadString(*g_engineCtx, IDS_TITLE_SILENT);
  } else if (g_engineCtx) {
    wuLoadString(*g_engineCtx, title, IDS_TITLE_PASSWORD, m_name);
  }
  SetWindowText(QString::fromStdString(title));
  if (m_readOnly) {
    GetDlgItem(IDC_DEFAULT_FULL)->EnableWindow(false);
    GetDlgItem(IDC_FULL)->EnableWindow(false);
  }
  Fill();
  if (auto* list = GetDlgItemWidget<QListWidget>(IDC_CLASSES); list && list->count() > 0) {
    m_filling = true;
    list->setCurrentRow(0);
    m_filling = false;
  }
  ShowRadios();
  return true;
}

void CDBDesRecLevelSecSettingsDlg::Fill() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_CLASSES);
  if (!list) return;
  m_filling = true;
  std::vector<int32_t> selected;
  for (const QListWidgetItem* row : list->selectedItems()) selected.push_back(row->data(kIndexRole).toInt());
  const int current = list->currentRow();
  list->clear();
  for (const Class& c : m_classes) {
    uint16_t label = IDS_LABEL_DEFAULT;
    switch (m_group->getItem(c.index)) {
      case RAC_WRITE: label = IDS_LABEL_FULL; break;
      case RAC_READ_ONLY: label = IDS_LABEL_READ_ONLY; break;
      case RAC_NONE: label = IDS_LABEL_HIDDEN; break;
      default: break;
    }
    auto* row = new QListWidgetItem(QString::fromStdString(admLoadString(*g_engineCtx, label) + "\t" + c.text));
    row->setData(kIndexRole, c.index);
    list->addItem(row);
  }
  if (current >= 0 && current < list->count()) list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
  for (int r = 0; r < list->count(); ++r) {
    const int32_t index = list->item(r)->data(kIndexRole).toInt();
    if (std::find(selected.begin(), selected.end(), index) != selected.end()) list->item(r)->setSelected(true);
  }
  m_filling = false;
}

void CDBDesRecLevelSecSettingsDlg::ShowRadios() {
  const uint8_t flag = m_group->getDefaultPermission();
  CheckDlgButton(IDC_DEFAULT_FULL, flag == RAC_WRITE);
  CheckDlgButton(IDC_DEFAULT_READ_ONLY, flag == RAC_READ_ONLY);
  CheckDlgButton(IDC_DEFAULT_HIDDEN, flag == RAC_NONE);
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_CLASSES);
  const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>();
  uint8_t item = 0;
  if (selected.size() == 1) item = m_group->getItem(selected.front()->data(kIndexRole).toInt());
  CheckDlgButton(IDC_FULL, item == RAC_WRITE);
  CheckDlgButton(IDC_READ_ONLY, item == RAC_READ_ONLY);
  CheckDlgButton(IDC_HIDDEN, item == RAC_NONE);
  CheckDlgButton(IDC_DEFAULT, item == RAC_DEFAULT);
  for (const int id : {IDC_READ_ONLY, IDC_HIDDEN, IDC_DEFAULT}) GetDlgItem(id)->EnableWindow(!selected.isEmpty());
  GetDlgItem(IDC_FULL)->EnableWindow(!selected.isEmpty() && !m_readOnly);
}

void CDBDesRecLevelSecSettingsDlg::OnDefaultRadio(uint8_t flag) {
  if (m_readOnly && flag == RAC_WRITE) return;
  m_group->setDefaultPermission(flag);
  Fill();
  ShowRadios();
}

void CDBDesRecLevelSecSettingsDlg::OnClassRadio(uint8_t flag) {
  if (m_readOnly && flag == RAC_WRITE) return;
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_CLASSES);
  if (!list) return;
  for (const QListWidgetItem* row : list->selectedItems()) m_group->setItemACFlag(row->data(kIndexRole).toInt(), flag);
  Fill();
  ShowRadios();
}

void CDBDesRecLevelSecSettingsDlg::OnClassSelected() {
  if (!m_filling) ShowRadios();
}

void CDBDesRecLevelSecSettingsDlg::OnCancel() {
  if (m_group) *m_group = m_saved;
  EndDialog(IDCANCEL);
}
