// Select Images to Print.
#include "image_windows/ask_image_print_dlg.h"

#include <QListWidget>
#include <QRadioButton>

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "platform/framework/control_notify.h"

namespace {

// Asks which images to print and leaves the answer in m_mode and m_selected for the caller to read
// after OK. OnInitDialog lists the accessible Image fields, first those of the primary textbase
// and then those reached through its link fields, with each field and link pair packed into one
// integer on its row. OnChoice keeps the list in step with the radio buttons, and OnOK unpacks the
// selected rows.
constexpr UINT IDD_ASK_IMAGE_PRINT = 2801;
constexpr UINT IDH_ASK_IMAGE_PRINT = 2438;
constexpr int IDC_PRINT_CURRENT = 3782;
constexpr int IDC_PRINT_RECORD = 3783;
constexpr int IDC_PRINT_SET = 3784;
constexpr int IDC_FIELDS_LABEL = 3290;
constexpr int IDC_FIELDS = 3786;
constexpr uint16_t IDS_SELECT_A_FIELD = 16873;

}  // namespace

BEGIN_MESSAGE_MAP(CAskImagePrintDlg, CDialog)
  ON_BN_CLICKED(IDC_PRINT_CURRENT, &CAskImagePrintDlg::OnChoice)
  ON_BN_CLICKED(IDC_PRINT_RECORD, &CAskImagePrintDlg::OnChoice)
  ON_BN_CLICKED(IDC_PRINT_SET, &CAskImagePrintDlg::OnChoice)
END_MESSAGE_MAP()

CAskImagePrintDlg::CAskImagePrintDlg(CDBCtx& dbctx, bool hasSet, CWnd* parent)
    : CDialog(IDD_ASK_IMAGE_PRINT, parent), m_dbctx(dbctx), m_hasSet(hasSet) {
  m_nIDHelp = IDH_ASK_IMAGE_PRINT;
}

bool CAskImagePrintDlg::OnInitDialog() {
  const bool ok = CDialog::OnInitDialog();
  auto* list = GetDlgItem(IDC_FIELDS) ? qobject_cast<QListWidget*>(GetDlgItem(IDC_FIELDS)->GetWidget()) : nullptr;
  CDBHeader* primary = m_dbctx.engPrimaryDBh();
  if (list && primary) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The field type comes from the given header, but access and name are asked of the primary
    // context with the pair; link 0 stands for the primary's own fields.
    auto add = [&](CDBHeader& header, uint16_t link) {
      for (uint16_t field = 1; field <= header.FieldCount(); ++field) {
        const FLDDEF* def = header.Field(field);
        if (!def || def->type != FT_IMAGE || lnkTestFieldAccess(m_dbctx, field, link) == 0) continue;
        std::string name;
        lnkGetLinkFieldName(m_dbctx, field, link, name);
        auto* item = new QListWidgetItem(QString::fromStdString(name), list);
        // The link goes in the high 16 bits and the field in the low 16: link 3, field 5 is stored
        // as 196613.
        item->setData(Qt::UserRole, static_cast<int>(link) * 65536 + field);
      }
    };
    add(*primary, 0);
    for (uint16_t link = 1; link <= primary->FieldCount(); ++link) {
      // The usable test must come first, as the next test dereferences the field.
      if (!imgIsUsableField(*primary, link) || primary->Field(link)->type != FT_LINK) continue;
      // A link whose textbase cannot be had adds no rows, and its error is reset so that it does
      // not surface later.
      if (CDBHeader* linked = lnkGetLinkedTB(m_dbctx, link))
        add(*linked, link);
      else if (CTX* ctx = m_dbctx.Ctx())
        uResetError(*ctx, nullptr);
    }
    if (list->count() > 0 && !m_hasSet)
      if (CWnd* set = GetDlgItem(IDC_PRINT_SET)) set->EnableWindow(false);
  }
  CheckDlgButton(IDC_PRINT_CURRENT, 1);
  // Called by hand so that the list starts disabled, to match the choice of the current image.
  OnChoice();
  return ok;
}

// The current image needs no fields, so its choice clears the list. The other two select the first
// row if nothing is selected, and switching between them keeps the user's rows.
void CAskImagePrintDlg::OnChoice() {
  const bool fields = IsDlgButtonChecked(IDC_PRINT_RECORD) || IsDlgButtonChecked(IDC_PRINT_SET);
  if (CWnd* label = GetDlgItem(IDC_FIELDS_LABEL)) label->EnableWindow(fields);
  CWnd* listWnd = GetDlgItem(IDC_FIELDS);
  auto* list = listWnd ? qobject_cast<QListWidget*>(listWnd->GetWidget()) : nullptr;
  if (!list) return;
  listWnd->EnableWindow(fields);
  if (!fields)
    list->clearSelection();
  else if (list->selectedItems().isEmpty() && list->count() > 0)
    list->item(0)->setSelected(true);
}

void CAskImagePrintDlg::OnOK() {
  m_mode = IsDlgButtonChecked(IDC_PRINT_SET) ? 3 : (IsDlgButtonChecked(IDC_PRINT_RECORD) ? 2 : 1);
  // Emptied first, so that running the same dialog again does not add to the earlier pairs.
  m_selected.clear();
  if (m_mode != 1) {
    CWnd* listWnd = GetDlgItem(IDC_FIELDS);
    auto* list = listWnd ? qobject_cast<QListWidget*>(listWnd->GetWidget()) : nullptr;
    if (list)
      for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) {
          const int data = list->item(row)->data(Qt::UserRole).toInt();
          // Undoes the packing of OnInitDialog: 196613 gives field 5 and link 3.
          m_selected.emplace_back(static_cast<uint16_t>(data & 0xFFFF), static_cast<uint16_t>(data >> 16));
        }
    if (m_selected.empty()) {
      if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_SELECT_A_FIELD);
      // Leaving without the base OnOK keeps the dialog open for another try.
      return;
    }
  }
  CDialog::OnOK();
}
