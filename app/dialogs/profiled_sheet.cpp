// Profiled sheets and the Manage Profiles page.
#include "app/dialogs/profiled_sheet.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/profile_store.h"
#include "app/messages.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"

namespace {

// Keeps three things in step: the pages of an option sheet, the option record behind them and the
// store of named profiles. Recalling a profile loads the record through the store and then shows
// it with ExchangeAll(0). Saving runs the other way: ExchangeAll(1) comes first, so that the
// record holds what the controls show before the store writes it. After a new save or a deletion
// the list is rebuilt from the store.
enum : int {
  ID_PROFILES = 1001,
  ID_SAVE = 1002,
  ID_SAVE_AS = 1003,
  ID_NEW_NAME = 1005,
  ID_DELETE = 1007,
};
constexpr uint16_t IDS_CONFIRM_DELETE = 20941;
constexpr uint16_t IDS_NAME_NOT_SAVED = 20942;
constexpr uint16_t IDS_TOO_MANY_PROFILES = 20943;

}  // namespace

// A page without a widget was not made yet and has no controls to exchange, so it is skipped. When
// a page refuses, the pages before it have already read their controls, but the record is
// untouched because PagesToData runs only after the whole loop.
bool CProfiledSheet::ExchangeAll(int direction) {
  if (direction == 0) DataToPages();
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = GetPage(i);
    if (page->GetWidget() && !page->UpdateData(direction != 0)) return false;
  }
  if (direction != 0) PagesToData();
  return true;
}

void CProfiledSheet::OnOK() {
  for (int i = 0; i < GetPageCount(); ++i) {
    auto* manage = dynamic_cast<CManageProfilesDialog*>(GetPage(i));
    // Without an engine context the question cannot be asked, and the sheet closes as if no name
    // were pending.
    if (!manage || !manage->GetWidget() || manage->GetPendingName().isEmpty() || !g_engineCtx) continue;
    if (fwAskQuestion(*g_engineCtx, IDS_NAME_NOT_SAVED, manage->GetPendingName().toStdString()) != IDYES) return;
  }
  CPropertySheet::OnOK();
}

BEGIN_MESSAGE_MAP(CManageProfilesDialog, CPropertyPage)
  ON_EN_CHANGE(ID_NEW_NAME, &CManageProfilesDialog::OnNameChanged)
  ON_CBN_SELCHANGE(ID_PROFILES, &CManageProfilesDialog::OnProfileChosen)
  ON_BN_CLICKED(ID_SAVE_AS, &CManageProfilesDialog::OnSaveAs)
  ON_BN_CLICKED(ID_SAVE, &CManageProfilesDialog::OnSave)
  ON_BN_CLICKED(ID_DELETE, &CManageProfilesDialog::OnDelete)
END_MESSAGE_MAP()

bool CManageProfilesDialog::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Longer names would be kept whole here but read back cut.
  if (auto* name = qobject_cast<QLineEdit*>(framework::FindControl(GetWidget(), ID_NEW_NAME)))
    name->setMaxLength(CProfileStore::kNameChars);
  fwEnableDlgItems(this, 0, {ID_SAVE_AS});
  FillProfileList();
  return true;
}

QString CManageProfilesDialog::GetPendingName() const { return GetDlgItemText(ID_NEW_NAME); }

QString CManageProfilesDialog::SelectedName() const {
  auto* combo = qobject_cast<QComboBox*>(framework::FindControl(GetWidget(), ID_PROFILES));
  return combo && combo->currentIndex() >= 0 ? combo->currentText() : QString();
}

void CManageProfilesDialog::EnableForSelection() {
  fwEnableDlgItems(this, !SelectedName().isEmpty(), {ID_DELETE, ID_SAVE});
}

void CManageProfilesDialog::FillProfileList() {
  auto* combo = qobject_cast<QComboBox*>(framework::FindControl(GetWidget(), ID_PROFILES));
  if (!combo) return;
  // Set before the list is cleared: a selection change signalled by the refill would otherwise
  // make OnProfileChosen load a profile over the record.
  m_filling = true;
  combo->clear();
  QStringList names;
  for (const auto& [name, number] : m_store.GetProfiles()) names.append(QString::fromStdString(name));
  names.sort(Qt::CaseInsensitive);
  for (const QString& name : names) combo->addItem(name, m_store.NumberOf(name.toStdString()));
  // Names differing only in case are separate profiles, hence the exact match. A current name that
  // is empty or was deleted gives -1, which selects nothing and so disables Save and Delete.
  combo->setCurrentIndex(combo->findText(QString::fromStdString(m_store.GetCurrentName()),
                                         Qt::MatchExactly | Qt::MatchCaseSensitive));
  EnableForSelection();
  m_filling = false;
}

void CManageProfilesDialog::OnNameChanged() {
  const bool typed = !GetPendingName().isEmpty();
  fwEnableDlgItems(this, typed, {ID_SAVE_AS});
  // Only a typed name clears the flag; the emptying of the box in OnSaveAs leaves it set.
  if (typed) m_savedAsNew = false;
}

void CManageProfilesDialog::OnProfileChosen() {
  if (m_filling) return;
  EnableForSelection();
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  // Only a positive answer is a loaded profile; on 0, -1 or -2 the pages keep what they show.
  if (m_store.LoadProfile(name.toStdString()) > 0) m_sheet.ExchangeAll(0);
}

void CManageProfilesDialog::OnSaveAs() {
  const QString name = GetPendingName();
  if (name.isEmpty() || !m_sheet.ExchangeAll(1)) return;
  if (m_store.SaveProfile(name.toStdString()) < 0) {
    // SaveProfile answers -1 for several reasons. A full store is told apart by a name that is new
    // while 100 profiles exist; an existing name would have reused its own number.
    if (m_store.NumberOf(name.toStdString()) == 0 && m_store.GetCount() >= CProfileStore::kMostProfiles && g_engineCtx)
      fwReportMessage(*g_engineCtx, FWMB_WARNING, IDS_TOO_MANY_PROFILES);
    return;
  }
  m_store.SetCurrentName(name.toStdString());
  m_savedAsNew = true;
  // With the box empty, OnOK no longer finds a pending name to ask about.
  SetDlgItemText(ID_NEW_NAME, QString());
  FillProfileList();
}

void CManageProfilesDialog::OnSave() {
  const QString name = SelectedName();
  if (name.isEmpty() || !m_sheet.ExchangeAll(1)) return;
  m_store.SaveProfile(name.toStdString());
}

void CManageProfilesDialog::OnDelete() {
  const QString name = SelectedName();
  if (name.isEmpty() || !g_engineCtx) return;
  if (fwAskQuestion(*g_engineCtx, IDS_CONFIRM_DELETE, name.toStdString()) != IDYES) return;
  if (!m_sheet.ExchangeAll(1)) return;
  m_store.DeleteProfile(name.toStdString());
  FillProfileList();
}
