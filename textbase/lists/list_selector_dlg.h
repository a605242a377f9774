// CListSelectorDlg: "Choose Validation List" (template 2775) and "Choose
// Substitution List" (2774) of Maintain > Edit Lists: the fields that have
// such a list, and Edit List, which opens the list editor on the chosen
// field's list of the live textbase. A validation list whose changes the
// user asked to carry into the records (Update Records) is handed to batch
// modify with its update lines.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/framework/dialog.h"

class CDBCtx;
class CDBHeader;

// Batch modify's run over the update lines of a validation list ("old|new"
// changes, "old" deletions), installed by batch modify.
using BATCHMODIFYFROMLIST = std::function<void(CDBCtx& db, uint16_t field, const std::string& lines)>;
void docSetBatchModifyFromList(BATCHMODIFYFROMLIST run);
const BATCHMODIFYFROMLIST& docBatchModifyFromList();

class CListSelectorDlg : public CDialog {
 public:
  static constexpr UINT IDD_SUBSTITUTION = 2774;
  static constexpr UINT IDD_VALIDATION = 2775;
  enum : int { IDC_FIELDS = 3050, IDC_EDIT_LIST = 3122 };

  // The template of the next selector made.
  static void SetTemplateId(UINT templateId);
  explicit CListSelectorDlg(CWnd* parent = nullptr);
  void SetContext(CDBCtx& db, CDBHeader& header);

  // The fields listed, in row order; the current one.
  std::vector<uint16_t> Fields() const;
  uint16_t CurrentField() const { return m_field; }
  int Kind() const { return m_kind; }

 protected:
  bool OnInitDialog() override;
  void OnSelect();
  void OnEditList();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCaption();

  CDBCtx* m_db = nullptr;
  CDBHeader* m_header = nullptr;
  int m_kind = 18;
  uint16_t m_field = 0;
  QString m_caption;
};
