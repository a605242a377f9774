// "Open" of the designers and the record skeleton editor (template 2905):
// what to start from, an existing form, query screen or record skeleton
// or a new one of a layout, chosen in "Start With"; the saved elements (or
// a new label form's label stocks) in "Currently Saved". After OK the
// selection's chosen element holds the choice: a saved element, or one
// flagged new (OBJF_NEW) with its start code (and, for a Basic form, the
// window uses of its radios).
//
//   TBSELOBJ selection;
//   selection.kind = OBJ_SKELETON;
//   CAskLoadObject dlg(parent);
//   dlg.SetSelectableObjects(db, &selection);
//   if (dlg.DoModal() == IDOK) open(selection.choice);
#pragma once

#include <QString>
#include <cstdint>

#include "engine/objects.h"
#include "platform/framework/dialog.h"

class CDBCtx;

// Start codes of a new element.
enum : uint8_t {
  STARTCODE_BASIC = 1,
  STARTCODE_BLANK = 2,
  STARTCODE_TABULAR = 3,
  STARTCODE_LABELS = 4,
  STARTCODE_CURRENT_QUERY_SCREEN = 5,
  STARTCODE_FROM_RECORD_FORM = 6,
};

class CAskLoadObject : public CDialog {
 public:
  static constexpr UINT IDD = 2905;
  explicit CAskLoadObject(CWnd* parent = nullptr);

  // The selection of a kind (forms, query screens, record skeletons) and
  // its textbase. A chosen element flagged OBJF_NEW with start code 5
  // offers "Current Query Screen".
  void SetSelectableObjects(CDBCtx* db, TBSELOBJ* selection);
  // The element shown in the saved list at first (the current window's).
  void SetPreselected(const TBOBJINFO& element) { m_preselect = element; }
  // The label stocks a new label form is chosen among: their names, and
  // their dimensions as the descriptions.
  void SetLabelStocks(const TBSELOBJ& stocks) { m_stocks = stocks; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnChoice();
  void OnSaved();
  void OnSavedDoubleClick();
  void OnChoiceDoubleClick();
  void OnDefaults(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  // Applies the row of a choice; false when it lists saved elements and
  // none are saved (told).
  bool ApplyChoice(uint16_t choice);
  void ShowSaved();
  void Enable();
  uint16_t CurrentChoice() const;
  void SelectChoice(uint16_t choice);

  CDBCtx* m_db = nullptr;
  TBSELOBJ* m_selection = nullptr;
  TBOBJINFO m_preselect;
  TBSELOBJ m_stocks;
  bool m_offerCurrent = false;
  uint16_t m_choice = 0;      // the string id of the choice applied
  QString m_savedLabel;       // the saved list's and the date's labels as the template has them
  QString m_createdLabel;
};
