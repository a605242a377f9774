// Edit Textbase Structure (command 32832): the structure of the open
// textbase is edited on a copy of its header held by a structure edit
// record (DBEDIT); the dialogs reached from "Edit Textbase Structure"
// (template 2773) record every change (admin/structure_changes.h), and OK
// summarises them, asks, and applies them in one engine change
// (admin/apply_structure.h). Cancel, or anything that fails before the
// apply, leaves the textbase untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/structure_edit.h"
#include "platform/framework/dialog.h"

class CDBCtx;
class CFvarTNGDoc;

class CEditTextbaseStructureDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2773;
  enum : int {
    IDC_DESCRIPTION = 3119,
    IDC_CREATED = 3006,
    IDC_MODIFIED = 3007,
    IDC_OPTIONS1 = 1199,
    IDC_OPTIONS2 = 1200,
    IDC_FIELDS = 3050,
    IDC_EDIT_FIELDS = 3122,
    IDC_PASSWORDS = 3128,
    IDC_SORT_ORDER = 3155,
    IDC_STOP_WORDS = 3124,
    IDC_ARTICLES = 3125,
    IDC_LOG_FILE = 3127,
    IDC_MAX_USERS = 3207,
    IDC_MATCH_FIELDS = 3130,
    IDC_PRINT = 3129,
    IDC_EXPORT = 3065,
  };
  explicit CEditTextbaseStructureDlg(CWnd* parent = nullptr);

  // Before DoModal: the edit record the dialog works on; `isNew` for a
  // textbase being made (no summary at OK). Clears the change list and,
  // unless the edited header is fresh, marks every entry as one the
  // textbase had (0x200; a deleted slot also 0x800).
  void AttachSession(CDBCtx* dbctx, DBEDIT* edit, bool isNew);
  DBEDIT& Edit() const { return *m_edit; }
  bool DescriptionEdited() const { return m_descriptionEdited; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDescriptionChange();
  void OnFieldSelected();
  void OnEditFields();
  void OnMaxUsers();
  void OnLogFile();
  void OnSortOrder();
  void OnPasswords();
  void OnStopWords();
  void OnArticles();
  void OnMatchFields();
  void OnExport();
  void OnPrint();
  void RecordDescription();
  DECLARE_MESSAGE_MAP()

 private:
  void FillFieldList();
  void ShowHeaderTexts();
  void EditWordList(uint16_t code, int button);

  CDBCtx* m_dbctx = nullptr;
  DBEDIT* m_edit = nullptr;
  bool m_new = false;
  bool m_descriptionEdited = false;
  bool m_filling = false;
};

// Builds the structure edit of the open textbase (mode 4): the edited copy
// of its header bound to the same textbase, fresh when the textbase has no
// records and no stored forms, query screens or record skeletons, with the
// Automatic Number fields' next numbers as stored. Not yet open for
// editing.
std::unique_ptr<DBEDIT> admMakeStructureEdit(CDBCtx& dbctx);

// The entry point of command 32832 on the document.
void admEditTextbaseStructure(CFvarTNGDoc& document);
