// "Edit Fields" (template 2776): the fields of a structure edit are added,
// changed, deleted and reordered here, one at a time, in a working copy of
// the field on screen (DBEDIT::work) that the pages of the embedded field
// sheet edit. Every change is recorded: first into the pending list of the
// field on screen (DBEDIT::pendingList), then, at Add or Change, into the
// dialog's committed list (DBEDIT::committedList), which Finish hands to
// the structure edit's change list. Cancel All puts the edited header back
// as it was when the dialog opened: fields, log settings, passwords,
// record-level groups and lists. Nothing here writes the textbase.
//
//   CDefineTextbaseFieldDlg dlg(parent);
//   dlg.Setup(&dbctx, &edit);
//   if (dlg.DoModal() == CDefineTextbaseFieldDlg::kFinished) ...
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "admin/field_calc_pages.h"
#include "admin/field_type_page.h"
#include "admin/field_validation_page.h"
#include "admin/field_text_pages.h"
#include "engine/header.h"
#include "engine/structure_edit.h"
#include "engine/xlist.h"
#include "platform/framework/dialog.h"
#include "platform/framework/property_sheet.h"

class CDBCtx;
class QListWidget;

// The field sheet (no Apply): "Type and Indexing" and "Validation" always,
// and the page of the working definition's type as the third tab.
class CDefineFieldSheet : public CPropertySheet {
 public:
  CDefineFieldSheet();
  void Attach(CDefineTextbaseFieldDlg* dialog);

  // Chooses the type's page, then every page shows the working definition.
  void ShowField(bool newField);
  // The pages' edits: Validation first, then the type's page. False when a
  // page refused (it is active, its control focused).
  bool ApplyPages();
  void ClearEdited();
  // Another field is about to be loaded.
  void ResetPages();
  // Shows the page of that template when it is in the sheet.
  void ActivatePage(UINT templateId);
  // A page became active: after a tab click, Validation tells why it is
  // empty (16725, 16756).
  void TabNotice(UINT templateId);
  // The type's page now in the sheet (0 none).
  UINT TypePageTemplate() const { return m_typePage; }
  CFieldSheetPage* PageOf(UINT templateId);

  CDefineFieldTypePage typePage;
  CDefineFieldValidationPage validationPage;
  CFieldTypeSubstitutionPage substitutionPage;
  CFieldTypeLinkPage linkPage;
  CFieldTypeCompDatePage compDatePage;
  CFieldTypeCompNumbPage compNumbPage;
  CFieldTypeAutoDatePage autoDatePage;
  CFieldTypeAutoNumbPage autoNumbPage;

 protected:
  void OnTabClicked(int index) override;

 private:
  void ChooseTypePage();

  CDefineTextbaseFieldDlg* m_dlg = nullptr;
  UINT m_typePage = 0;
  bool m_tabClicked = false;
};

// Fills a field list (3050 of the structure and field dialogs) with the
// fields' lines, each with its field number as item data: `sort` 0 field
// order, 1 by name, 2 by type in type-list order; `hideDeleted` leaves the
// deleted entries out. Selects the line of `select`.
enum : int { FIELDSORT_NONE = 0, FIELDSORT_NAME = 1, FIELDSORT_TYPE = 2 };
void admFillFieldList(QListWidget* list, const CTX& ctx, const CDBHeader& header, int sort, bool hideDeleted,
                      uint16_t select);
// The field number of a list line (0 none).
uint16_t admFieldListItem(const QListWidget* list, int row);

class CDefineTextbaseFieldDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2776;
  enum : int {
    IDC_NAME = 3131,
    IDC_FIELDS = 3050,
    IDC_SORT = 3142,
    IDC_HIDE_DELETED = 3143,
    IDC_FIND = 3104,
    IDC_ADD = 3120,
    IDC_CHANGE = 3177,
    IDC_DELETE = 3123,
    IDC_UP = 3178,
    IDC_DOWN = 3179,
    IDC_FINISH = 3070,
    IDC_SHEET = 1003,
  };
  static constexpr INT_PTR kFinished = 1;
  static constexpr INT_PTR kCancelledAll = 2;
  static constexpr uint16_t kMaxFields = 500;
  static constexpr int kMaxNameChars = 30;
  // What ApplyPending answers besides IDYES, IDNO and IDCANCEL.
  static constexpr int kNothingToApply = 0;
  static constexpr int kApplyFailed = -1;

  explicit CDefineTextbaseFieldDlg(CWnd* parent = nullptr);
  ~CDefineTextbaseFieldDlg() override;

  // Before DoModal: the textbase context and the structure edit. Takes the
  // Cancel All copies and the list backup, clears the working definition
  // and both lists.
  void Setup(CDBCtx* dbctx, DBEDIT* edit);

  // For the pages.
  DBEDIT& Edit() const { return *m_edit; }
  CDBHeader& Header() const { return *m_edit->header; }
  CDBCtx& Db() const { return *m_dbctx; }
  FLDDEF& Work() const { return m_edit->work; }
  uint16_t CurrentField() const { return m_edit->currentField; }
  CDefineFieldSheet& Sheet() { return m_sheet; }
  // Records a change of the field on screen into the pending list.
  int RecordChange(uint8_t subKind, uint16_t code, uint32_t value, uint32_t value2, const std::string* text,
                   const void* record);
  // Shows the field on screen again (the pages with it).
  void Refresh();
  void SetPageModified();
  void UpdateButtons();
  // The screen defines a field still to be added: none is shown, or the
  // name typed is no field's yet. Such a field takes its type's own
  // choices, never those of the field it was typed over.
  bool DefinesNewField() const;
  bool PendingEmpty() const { return m_edit->pendingList == nullptr; }
  // Applies the pending changes of the field on screen before it is left:
  // kNothingToApply, IDYES (applied), IDNO, IDCANCEL or kApplyFailed.
  int ApplyPending(uint16_t questionId, bool withCancel, bool checkLink);
  // Change, as if pressed.
  void PressChange();
  void MakeAddDefault();

  // Secondary textbases whose master password was given while the dialog
  // is open: remembered by name and the header's stored hash, never the
  // password.
  bool SecondaryRemembered(const std::string& name, const std::string& masterHash) const;
  void RememberSecondary(const std::string& name, const std::string& masterHash);

  // The state a test looks at.
  bool NameEdited() const { return m_nameEdited; }
  bool PageModified() const { return m_pageModified; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;  // Cancel All
  void OnNameChange();
  void OnFieldSelected();
  void OnSortChosen();
  void OnFind();
  void OnAdd();
  void OnChange();
  void OnDelete();
  void OnUp();
  void OnDown();
  void OnFinish();
  DECLARE_MESSAGE_MAP()

 private:
  // Shows field n; `ask` first applies the pending changes (16705) and
  // loads the working definition.
  bool ShowField(uint16_t n, bool ask);
  void LoadWork(uint16_t n);
  void FillList();
  void Discard();
  bool SomethingToApply() const;
  bool ChangeEnabled() const;
  QString TypedName() const;
  bool ValidateName(const std::string& name, uint16_t except, bool withWork);
  bool DoAdd();
  bool DoChange();
  void Commit(uint16_t n);
  void Move(bool up);
  void FreeSnapshot();
  // A button of the dialog, found once per window (the dialog holds the
  // sheet's pages too, so a search by id is long).
  void EnableButton(int id, bool enable);

  CDBCtx* m_dbctx = nullptr;
  DBEDIT* m_edit = nullptr;
  CDefineFieldSheet m_sheet;
  QString m_caption;
  int m_sort = FIELDSORT_NONE;
  bool m_hideDeleted = false;
  bool m_nameEdited = false;
  bool m_pageModified = false;
  bool m_filling = false;
  uint16_t m_lastPreExisting = 0;

  // Cancel All.
  bool m_snapshot = false;
  std::vector<FLDDEF> m_savedFields;
  uint8_t m_savedLogEnabled = 0;
  uint16_t m_savedLogField1 = 0, m_savedLogField2 = 0;
  uint8_t m_savedSilentExists = 0;
  FLDPASSWD m_savedSilent;
  std::vector<FLDPASSWD> m_savedPasswords;
  AccCtrlGroup m_savedSilentGroup;
  AccCtrlGroupList m_savedGroups;
  CBackupXList m_backup;

  std::vector<std::pair<std::string, std::string>> m_secondaries;  // name, master hash
  QPointer<QWidget> m_buttonsOf;
  std::unordered_map<int, QPointer<QWidget>> m_buttons;
};
