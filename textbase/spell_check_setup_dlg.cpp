// CSpellCheckSetupDlg: Spell Check Setup.
#include "textbase/spell_check_setup_dlg.h"

#include <QListWidget>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "platform/framework/control_notify.h"

namespace {

constexpr UINT kHelpTopic = 2064;
// Each row carries its field number here, since sorting and left-out fields make the row position
// useless for finding the field.
constexpr int kFieldRole = Qt::UserRole;
// Fields the check never visits: hidden or deleted ones, and those whose
// values are computed, automatic or rich text.
constexpr uint16_t kNoSpellingFlags = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;

bool Checkable(const FLDDEF& field) {
  if (field.flags & kNoSpellingFlags) return false;
  switch (field.type) {
    case FT_COMP_NUMBER: case FT_COMP_DATE: case FT_AUTO_NUMBER: case FT_AUTO_DATE: case FT_RICH_TEXT:
      return false;
    default:
      return true;
  }
}

bool SortsFieldLists() {
  // Without a context or options the lists stay in field order.
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSpellCheckSetupDlg, CDialog)
  ON_BN_CLICKED(CSpellCheckSetupDlg::IDC_TO_SKIP, &CSpellCheckSetupDlg::OnToSkip)
  ON_LBN_DBLCLK(CSpellCheckSetupDlg::IDC_CHECK_LIST, &CSpellCheckSetupDlg::OnToSkip)
  ON_BN_CLICKED(CSpellCheckSetupDlg::IDC_TO_CHECK, &CSpellCheckSetupDlg::OnToCheck)
  ON_LBN_DBLCLK(CSpellCheckSetupDlg::IDC_SKIP_LIST, &CSpellCheckSetupDlg::OnToCheck)
  ON_BN_CLICKED(CSpellCheckSetupDlg::IDC_ALL_TO_SKIP, &CSpellCheckSetupDlg::OnAllToSkip)
  ON_BN_CLICKED(CSpellCheckSetupDlg::IDC_ALL_TO_CHECK, &CSpellCheckSetupDlg::OnAllToCheck)
  ON_BN_CLICKED(CSpellCheckSetupDlg::IDC_DEFAULTS, &CSpellCheckSetupDlg::OnDefaults)
  ON_BN_CLICKED(CSpellCheckSetupDlg::IDC_AS_YOU_TYPE, &CSpellCheckSetupDlg::OnAsYouType)
END_MESSAGE_MAP()

CSpellCheckSetupDlg::CSpellCheckSetupDlg(CDBHeader& header, CWnd* parent) : CDialog(IDD, parent), m_header(header) {
  m_nIDHelp = kHelpTopic;
}

void CSpellCheckSetupDlg::LoadSettings() {
  // Settings already read are kept as they are. A failed read is reported and replaced by
  // defaults, so the dialog still opens with usable settings.
  if (!m_header.SCSettingsRead() && m_header.ReadSCSettings() != ST_OK) {
    if (CDBCtx* dbctx = m_header.DBCtx()) fwCheckDbError(dbctx, 0, nullptr, 1);
    m_header.DefaultSCSettings(CDBHeader::SCDEF_DEFAULTS);
  }
  // The block is indexed by field number and by SC_AS_YOU_TYPE, so it must have its full size
  // before Refill or a handler touches it.
  if (m_header.spelling.size() != SC_BLOCK_SIZE) m_header.DefaultSCSettings(CDBHeader::SCDEF_DEFAULTS);
  // Taken after any defaults were filled in, so this copy is always a complete block.
  m_saved = m_header.spelling;
  m_loaded = true;
}

void CSpellCheckSetupDlg::StoreSettings() {
  // The handlers edit the header's block directly; this puts back the copy from LoadSettings and
  // so drops their changes. Before a load there is no copy, and the header is left alone.
  if (m_loaded) m_header.spelling = m_saved;
}

QListWidget* CSpellCheckSetupDlg::List(int id) const {
  return GetDlgItemWidget<QListWidget>(id);
}

std::vector<uint16_t> CSpellCheckSetupDlg::Fields(int listId) const {
  // The numbers come in the order shown, which is by name when the lists are sorted.
  std::vector<uint16_t> out;
  if (QListWidget* list = List(listId))
    for (int row = 0; row < list->count(); ++row) out.push_back(static_cast<uint16_t>(list->item(row)->data(kFieldRole).toUInt()));
  return out;
}

bool CSpellCheckSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Settings loaded before the dialog opened are not loaded again, as that would replace the saved
  // copy with the present state.
  if (!m_loaded) LoadSettings();
  Refill();
  return true;
}

// Rebuilds both lists, the buttons and the check box from the header's block. Handlers therefore
// change the block first and then call this; a row moved only in a list would be lost.
void CSpellCheckSetupDlg::Refill() {
  QListWidget* check = List(IDC_CHECK_LIST);
  QListWidget* skip = List(IDC_SKIP_LIST);
  if (!check || !skip) return;
  check->clear();
  skip->clear();
  // The block has one settings byte for each of SC_FIELD_COUNT fields, so fields beyond that are
  // not listed.
  const size_t fields = std::min<size_t>(m_header.FieldCount(), SC_FIELD_COUNT);
  for (uint16_t fno = 1; fno <= fields; ++fno) {
    const FLDDEF* field = m_header.Field(fno);
    if (!field || !Checkable(*field)) continue;
    // Field numbers start at 1 and bytes at 0: field 1 has byte 0.
    QListWidget* list = (m_header.spelling[fno - 1] & SC_SKIP) ? skip : check;
    auto* row = new QListWidgetItem(QString::fromStdString(field->name));
    row->setData(kFieldRole, fno);
    list->addItem(row);
  }
  if (SortsFieldLists()) {
    check->sortItems();
    skip->sortItems();
  }
  fwEnableDlgItems(this, check->count() > 0, {IDC_TO_SKIP, IDC_ALL_TO_SKIP});
  fwEnableDlgItems(this, skip->count() > 0, {IDC_TO_CHECK, IDC_ALL_TO_CHECK});
  // Selecting the first row gives the move buttons something to act on; Move does nothing without
  // a current row.
  if (check->count()) check->setCurrentRow(0);
  if (skip->count()) skip->setCurrentRow(0);
  CheckDlgButton(IDC_AS_YOU_TYPE, m_header.spelling[SC_AS_YOU_TYPE] ? 1 : 0);
}

void CSpellCheckSetupDlg::Move(int fromList, bool skip) {
  QListWidget* from = List(fromList);
  if (!from || from->currentRow() < 0) return;
  const int row = from->currentRow();
  // Row and field number are read before Refill, which deletes the list's items.
  const auto fno = static_cast<uint16_t>(from->currentItem()->data(kFieldRole).toUInt());
  if (fno < 1 || fno > SC_FIELD_COUNT) return;
  uint8_t& settings = m_header.spelling[fno - 1];
  // Only the skip bit changes; the field's other settings bits are kept.
  settings = skip ? (settings | SC_SKIP) : (settings & ~SC_SKIP);
  Refill();
  // The row at the same place (the one before it when it was the last)
  // stays selected; an emptied list hands the focus to the other button.
  const int own = skip ? IDC_TO_SKIP : IDC_TO_CHECK;
  const int other = skip ? IDC_TO_CHECK : IDC_TO_SKIP;
  if (from->count() == 0) {
    // Refill has just disabled the button for the emptied list, while the other list holds at
    // least the moved field.
    if (CWnd* button = GetDlgItem(other)) button->SetFocus();
    return;
  }
  // Refill selected row 0, so the earlier place is restored. If row 3 of four was moved, three
  // rows remain and row 2 is selected.
  from->setCurrentRow(std::min(row, from->count() - 1));
  if (CWnd* button = GetDlgItem(own)) button->SetFocus();
}

void CSpellCheckSetupDlg::OnToSkip() { Move(IDC_CHECK_LIST, true); }

void CSpellCheckSetupDlg::OnToCheck() { Move(IDC_SKIP_LIST, false); }

// `code` tells the header which settings to fill in, and the lists are then rebuilt from them. The
// focus is set last because Refill decides which buttons are enabled.
void CSpellCheckSetupDlg::Defaults(int code, int focusId) {
  m_header.DefaultSCSettings(code);
  Refill();
  if (CWnd* button = GetDlgItem(focusId)) button->SetFocus();
}

// ">>" moves every field to Skip, "<<" every field to Check.
void CSpellCheckSetupDlg::OnAllToSkip() { Defaults(CDBHeader::SCDEF_SKIP_ALL, IDC_TO_CHECK); }

void CSpellCheckSetupDlg::OnAllToCheck() { Defaults(CDBHeader::SCDEF_CHECK_ALL, IDC_TO_SKIP); }

void CSpellCheckSetupDlg::OnDefaults() { Defaults(CDBHeader::SCDEF_DEFAULTS, IDC_TO_SKIP); }

void CSpellCheckSetupDlg::OnAsYouType() {
  // This switch lives in the same block as the fields' bytes, so StoreSettings reverts it too.
  m_header.spelling[SC_AS_YOU_TYPE] = IsDlgButtonChecked(IDC_AS_YOU_TYPE) ? 1 : 0;
  // The rebuild also puts both lists' selections back on their first rows.
  Refill();
}
