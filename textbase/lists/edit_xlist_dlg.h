// CEditXListDlg: "Edit List" (template 2106), the editor of a field's
// validation list (an Access Control field's class list among them) or
// substitution list. It works on the engine's lists directly; the copy of
// every list taken at the start puts them back on Cancel. For a validation
// list opened from the list selector (the live textbase) it notes each
// changed entry ("old|new") and each deleted one ("old") as the update
// lines that Update Records hands to batch modify.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/big_list_box.h"
#include "app/dialogs/xlist_source.h"
#include "engine/xlist.h"
#include "platform/framework/dialog.h"

class CDBHeader;
class CFormDocument;

class CEditXListDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2106;
  enum : int {
    IDC_ENTRY = 3206,
    IDC_LIST = 3205,
    IDC_ADD = 3120,
    IDC_CHANGE = 3177,
    IDC_DELETE = 3123,
    IDC_FIND = 3104,
    IDC_CLEAR_ALL = 3168,
    IDC_MERGE_FILE = 3075,
    IDC_REPLACE_FILE = 3077,
    IDC_PRINT_LIST = 3076,
    IDC_UPDATE_RECORDS = 1336,
  };

  explicit CEditXListDlg(CWnd* parent = nullptr);
  ~CEditXListDlg() override;

  // Before DoModal: the textbase, the field, whether this is the live
  // textbase (the list selector's: Update Records and the closing
  // messages) and the kind (18 validation, 23 substitution).
  void Setup(CDBHeader& header, uint16_t field, bool live, int kind);

  // After DoModal: Update Records, the update lines, the entries added.
  bool UpdateRecords() const { return m_updateRecords; }
  const std::string& UpdateLines() const { return m_updateLines; }
  const std::string& AddedEntries() const { return m_added; }
  bool IsModified() const { return m_modified; }
  CBigListBox& List() { return m_list; }
  // The entries of the list as the engine now has them.
  std::vector<std::string> Entries();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnWidgetEvent(QEvent* event) override;
  void OnOK() override;
  void OnCancel() override;
  void OnAdd();
  void OnChange();
  void OnDelete();
  void OnFind();
  void OnClearAll();
  void OnMergeFile();
  void OnReplaceFile();
  void OnPrintList();
  void OnEntryChanged();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsValidation() const { return m_kind == 18; }
  bool IsAccessControl() const { return (m_xlist.Flags() & XLF_ACCESS_CONTROL) != 0; }
  // The list afresh from the engine, positioned at `text` (its top without).
  void Reload(const QString* text = nullptr);
  // The typed entry, checked for the list (access-control rule too).
  bool TypedEntry(std::string& entry);
  // The entry of the selected row; false with none.
  bool CurrentEntry(std::string& entry);
  void AfterEdit(const std::string& entry);
  void EnableButtons();
  void EnableUpdateRecords();
  void ReadFile(bool replace);
  CTX& Ctx();

  CDBHeader* m_header = nullptr;
  uint16_t m_field = 0;
  bool m_live = false;
  int m_kind = 18;
  bool m_updateRecords = false;
  std::string m_added;
  std::string m_updateLines;
  CXListEdit m_xlist;
  std::unique_ptr<CXlistSource> m_source;
  CBigListBox m_list;
  CBigListFindBox m_find;
  CBackupXList m_backup;
  bool m_modified = false;
};
