// CAskSortDlg: the sort-order dialog family, one class over four templates
// (sort_dialog_model.h): Sort Report and the form designer's compulsory
// sort use "Specify Sort Order" (2747), the textbase structure dialog
// "Specify Textbase Sort Order" (2748); their "&Interfile..." and "Primary
// Sort Field &Options..." buttons open "Sort Order - Interfile Fields"
// (2746) and "Primary Sort Field Options" (2749) on the calling dialog's
// working copy, which takes their result only on their OK.
//
//   CAskSortDlg::SetTemplateId(IDD_SORT_ORDER);
//   CAskSortDlg dlg(parent);
//   dlg.SetSortDesc(header, &sortOrder, true, 21314);
//   if (dlg.DoModal() == IDOK) dlg.GetSortDesc();   // sortOrder takes the result
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sortdesc.h"
#include "platform/framework/dialog.h"
#include "textbase/sort/sort_dialog_model.h"

class CDBHeader;
class QListWidget;

class CAskSortDlg : public CDialog {
 public:
  // The template the next CAskSortDlg is built with (IDD_SORT_*).
  static void SetTemplateId(UINT templateId);
  explicit CAskSortDlg(CWnd* parent = nullptr);
  ~CAskSortDlg() override;

  // The textbase the keys name, the sort order to edit (a working copy
  // is edited), the caller's options flag and a title (string id, 0 keeps
  // the template's).
  void SetSortDesc(CDBHeader* header, SORTDESC* source, bool options, uint16_t titleId);
  // Copies the edited sort order into the source.
  void GetSortDesc() const;
  const CSortDialogModel& Model() const { return *m_model; }

 protected:
  bool OnInitDialog() override;
  void OnAdd();
  void OnRemove();
  void OnClear();
  void OnUp();
  void OnDown();
  void OnKind(UINT id);
  void OnOmit();
  void OnKeyFlag(UINT id);
  void OnKeySelected();
  void OnFieldSelected();
  void OnInterfile();
  void OnPrimaryOptions();
  DECLARE_MESSAGE_MAP()

 private:
  QListWidget* List(int id) const;
  // Both lists afresh (after add, remove, clear and a sub-dialog).
  void FillLists();
  void FillKeys();
  void ShowKind();
  // What every change ends with: the copy's rules, the keys' lines, the
  // flags of the selected key, the enabled controls and the summary.
  void RefreshControls();
  void SelectField(uint16_t field, uint16_t linkField);
  void RunSubDialog(UINT templateId, int button);
  void FocusIfDisabled(int id, int instead);

  CDBHeader* m_header = nullptr;
  SORTDESC* m_source = nullptr;
  uint16_t m_titleId = 0;
  std::unique_ptr<CSortDialogModel> m_model;
};
