// "Choose Field to Rebuild" (dialog code 4015, template 2040) and "Choose
// Field to Dump" (code 4776, template 2447): one indexed field of the open
// textbase, with which of its indexes to rebuild or dump, whether to
// recompute a computed field's values first (rebuild only) and the key to
// start the dump at (dump only).
//
//   FIELDCHOICE choice;
//   if (fwRunEngineDialog(ctx, parent, DLGCODE_REBUILD_FIELD, &choice) == 1)
//     rebuild(choice.field, choice.term, choice.word, choice.recompute);
//
// The list offers the live, visible fields with a term or word index, in
// field order or, with the alphabetical preference, by name. OK is not
// offered while the list is empty, so a caller never gets a field the list
// did not offer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/engine_dialogs.h"

class CDBHeader;

// The most characters of the dump's key.
constexpr size_t kFieldChoiceKeyChars = 251;

// The caller's record of a field choice.
struct FIELDCHOICE {
  uint16_t field = 0;    // the field chosen
  uint8_t term = 0;      // 1: its term index
  uint8_t word = 0;      // 1: its word index
  uint8_t recompute = 0; // 1: recompute the computed field's values first
  std::string key;       // the dump's starting key (at most kFieldChoiceKeyChars characters); empty: all
  uint16_t result = 0;   // 1 OK, 2 Cancel
};

class CFieldChoiceDlg : public CEngineDialog {
 public:
  CFieldChoiceDlg(DLGRUNDESC& run, CWnd* owner);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSelChange();
  void OnDoubleClick();
  void OnRecompute();
  DECLARE_MESSAGE_MAP()

 private:
  FIELDCHOICE& Choice() const { return *static_cast<FIELDCHOICE*>(m_run.data); }
  // The index checks for the current field: offered by its indexes, or,
  // when its values are recomputed, fixed to them.
  void ShowChecks(bool recompute);

  CDBHeader* m_header = nullptr;
  uint16_t m_field = 0;  // the current field; 0 none
};

// The dialog of codes 4015 and 4776.
std::unique_ptr<CDialog> admFieldChoiceDlgProc(DLGRUNDESC& run, CWnd* owner);
