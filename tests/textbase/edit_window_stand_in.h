// A stand-in for the edit window (kind 131) until editing builds it: a real
// form window of the document whose helper keeps the record's values in a
// value list, takes what a test types into it, and writes through the
// engine. It implements CRecordEditWindow as the editing helpers will, so
// the document's record commands run against it; a test makes kind 131's
// windows of this class with UseStandInEditWindow.
#pragma once

#include <string>

#include "engine/values.h"
#include "forms/form_window_view.h"
#include "textbase/record_edit_window.h"

class CFvarTNGApp;

namespace doctest {

class StandInEditHelper : public CPersistentViewHelper, public CRecordEditWindow {
 public:
  StandInEditHelper();

  // The user types a field's whole value; the record counts as changed.
  void Type(const std::string& field, const std::string& value);
  // The value the window holds for a field.
  std::string Value(const std::string& field) const;
  // Every box check fails from now on (with an error pending).
  bool failChecks = false;

  // CRecordEditWindow
  CPersistentViewHelper& EditHelper() override { return *this; }
  int32_t EditRecno() const override { return GetRecno(); }
  int32_t EditPosition() const override { return GetSetPosition(); }
  bool IsChanged() const override { return m_values.IsModified(); }
  int CheckBoxes() override;
  CFValueList* EditValues() override { return &m_values; }
  int WriteRecord() override;
  void DiscardChanges() override;
  void ReleaseRecord() override { CPersistentViewHelper::ReleaseRecord(); }
  int ShowRecordAt(int32_t recno, int32_t position, bool sameRecord) override;
  int ClearForNewRecord() override;
  CBox* FindFieldBox(uint16_t field) const override;
  void NoteLinkField(uint16_t field) override { linkField = field; }
  uint16_t linkField = 0;

  // The form helper's side.
  CFValueList* GetValueList() const override { return &m_values; }
  int HasModifiedBoxes() const override { return IsChanged() ? 1 : 0; }
  void DiscardRecordChanges() override { DiscardChanges(); }
  int LoadRecord(int flags) override;
  // The window opens on no record: the document shows it one.
  int GoToSetPosition(int32_t) override { return 0; }

 private:
  // Reads the record shown into the values (none for a new record).
  void ReadValues();

  mutable CFValueList m_values;
};

class StandInEditView : public CFormWindowView {
 public:
  StandInEditView();
  StandInEditHelper& Edit() { return static_cast<StandInEditHelper&>(Helper()); }
};

// Kind 131's windows are stand-ins from now on, in this application.
void UseStandInEditWindow(CFvarTNGApp& app);

}  // namespace doctest
