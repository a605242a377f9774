// CBatchModifyDlg: "Batch Modify Records in Set" (template 2590), where the
// user sets up a batch modify run: the fields, the operation, the entries
// it affects and its texts. It edits the run record (BATCHMODDESC) in
// place, checks the settings on OK and asks before anything is changed;
// the record's result says how it ended. It is also the target of the
// choices browser it runs (its New Entry box takes the chosen term).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "forms/browser_target.h"
#include "platform/framework/dialog.h"

class CDBHeader;
class CFormDocument;
struct BATCHMODDESC;

class CBatchModifyDlg : public CDialog, public CBrowserTarget {
 public:
  static constexpr UINT IDD = 2590;
  static constexpr UINT HELP_TOPIC = 2429;
  enum : int {
    IDC_INSERT = 3121,
    IDC_APPEND = 3108,
    IDC_DELETE = 3123,
    IDC_SUBSTITUTE = 3699,
    IDC_SUBSTITUTE_TEXT = 3700,
    IDC_COPY_BEFORE = 3701,
    IDC_COPY_AFTER = 3702,
    IDC_COPY_REPLACE = 3703,
    IDC_CLEAR_SOURCE = 3704,
    IDC_ALL = 3691,
    IDC_FIRST = 3692,
    IDC_LAST = 3693,
    IDC_MATCHING = 3694,
    IDC_WHOLE_WORD = 3697,
    IDC_MATCH_CASE = 3698,
    IDC_OLD_LABEL = 3686,
    IDC_NEW_LABEL = 3687,
    IDC_OLD_ENTRY = 3695,
    IDC_NEW_ENTRY = 3696,
    IDC_CHOICES = 3690,
    IDC_FIELDS = 3202,
  };

  // `document` runs the choices browser; the dialog edits `desc`.
  CBatchModifyDlg(CFormDocument& document, BATCHMODDESC& desc, CWnd* parent = nullptr);

  // CBrowserTarget: a term for the New Entry box.
  std::optional<std::string> GetTargetName() const override;
  uint8_t GetTargetKind() const override { return TARGET_BATCH_MODIFY; }
  int FillFieldList(QComboBox&) const override { return 0; }
  uint16_t GetFieldNumber() const override;
  std::string GetCurrentEntryText() const override;
  int PasteTerm(const std::string& term, unsigned command) override;
  int PasteQueryTerm(const std::string&, bool, bool&, uint16_t, uint16_t) override { return 0; }
  void SetRichText(const std::string&, int) override {}
  std::string GetRichText() const override { return {}; }
  bool CanReceiveTerm() override { return true; }
  int GetTargetTextLength() const override { return 0; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnOperation(UINT id);
  void OnAffects(UINT id);
  void OnClearSourceField();
  void OnMatchOption(UINT id);
  void OnOldEntryChanged();
  void OnNewEntryChanged();
  void OnFieldSelChange();
  void OnChoices();
  DECLARE_MESSAGE_MAP()

 private:
  void SetOperation(char code);
  void UpdateEntryLabels();
  void UpdateEntryBoxes();
  void UpdateChoicesButton();
  // Fills the field list; false when no field may be changed.
  bool FillFields();
  // Runs "Select Field to Copy"; the chosen field's name goes into the New
  // Entry box.
  void BrowseSourceField();
  // The checks of OK after CheckSettings; false when one refused (told).
  bool CheckUniqueAndMarks(const CDBHeader& header);
  bool ValidateNewEntry(CDBHeader& header);
  bool CheckTargetsUnique(const CDBHeader& header);
  bool FindSourceField(const CDBHeader& header);
  // Shows a refusal (string id and field name) with the stop icon.
  void Refuse(uint16_t stringId, const std::string& name = {});
  CDBHeader* Header() const;

  CFormDocument& m_document;
  BATCHMODDESC& m_desc;
  bool m_filling = false;  // the program sets the entry boxes
};
