// Go to Box: the boxes of a window by their names, and the Edit menu's
// command that runs it (the designers' GoToBox, the windows'
// RunGoToBoxDialog).
#include "forms/surface/go_to_box_dlg.h"

#include <QListWidget>
#include <algorithm>

#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/objinfo.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/form_obj_ctx.h"
#include "forms/form_view_helper.h"
#include "forms/surface/design_util_view_helper.h"

// Lists a window's boxes by name in a modal dialog and activates the one picked. The helper has to
// be set before DoModal, since the rows are filled once, at initialisation; OK keeps the chosen
// pointer, which the command then reads back. The dialog holds plain pointers into the helper's
// box list, so no listed box may be destroyed while it is open.
BEGIN_MESSAGE_MAP(CGoToBoxDlg, CDialog)
END_MESSAGE_MAP()

CGoToBoxDlg::CGoToBoxDlg(CWnd* parent) : CDialog(kTemplate, parent) { m_nIDHelp = kHelpTopic; }

void CGoToBoxDlg::SetViewHelper(CFormWindowViewHelper* helper) {
  m_helper = helper;
  m_nIDHelp = helper && helper->WindowKind() == KIND_MENU_DESIGNER ? kMenuScreenHelpTopic : kHelpTopic;
}

std::vector<CBox*> CGoToBoxDlg::ListedBoxes(CFormWindowViewHelper& helper) {
  std::vector<CBox*> boxes;
  const uint8_t code = helper.GetBoxListCode();
  const CBoxList* list = helper.GetBoxList(code);
  if (!list) return boxes;
  // The record area in the order Tab visits it, numbered afresh as the
  // window numbers it; the margin area as it stands.
  if (code == BOXLIST_RECORD) helper.AssignTabOrder((helper.m_reference.flags & 0x0F00) == OBJF_EDIT);
  for (const auto& box : list->Boxes())
    if (!box->IsDeleted() && !(box->m_state & BOXS_HIDDEN)) boxes.push_back(box.get());
  // Stable, so boxes with equal tab numbers keep their list order: numbers 2, 1, 2 give the second
  // box, then the first, then the third.
  if (code == BOXLIST_RECORD)
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const CBox* a, const CBox* b) { return a->m_tabOrder < b->m_tabOrder; });
  return boxes;
}

bool CGoToBoxDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_boxes = m_helper ? ListedBoxes(*m_helper) : std::vector<CBox*>();
  if (auto* list = GetDlgItemWidget<QListWidget>(kList)) {
    list->clear();
    // Rows are added in the order of m_boxes, and OnOK relies on row n being m_boxes[n]; sorting
    // or filtering the widget alone would pick the wrong box.
    for (CBox* box : m_boxes) {
      std::string name;
      box->GetDisplayName(name);
      auto* row = new QListWidgetItem(QString::fromStdString(name), list);
      row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(box)));
    }
    if (list->count() > 0) list->setCurrentRow(0);
  }
  return true;
}

void CGoToBoxDlg::OnOK() {
  m_chosen = nullptr;
  // A list widget can have a current row that is not selected, so the selection is tested before
  // currentRow is used.
  if (const auto* list = GetDlgItemWidget<QListWidget>(kList); list && !list->selectedItems().isEmpty()) {
    const int row = list->currentRow();
    if (row >= 0 && row < static_cast<int>(m_boxes.size())) m_chosen = m_boxes[static_cast<size_t>(row)];
  }
  CDialog::OnOK();
}

// --- The command ----------------------------------------------------------------------------

int CFormWindowViewHelper::RunGoToBoxDialog() {
  CGoToBoxDlg dialog;
  dialog.SetViewHelper(this);
  // Cancel, and OK without a selected row, both end here with 0 and activate nothing.
  if (dialog.DoModal() != IDOK || !dialog.ChosenBox()) return 0;
  dialog.ChosenBox()->Activate();
  return 1;
}

int CDesignUtilViewHelper::GoToBox(uint16_t messageId) {
  if (LiveBoxes(GetBoxListCode()).empty()) {
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, messageId);
    return 0;
  }
  return RunGoToBoxDialog();
}
