// Stand-ins for the edit windows (kinds 131 and 142) until editing builds
// them: real form windows of the document whose helper keeps the record's
// values in a value list, takes what a test types into it, and writes
// through the engine; their field boxes take a text set into them (unless
// the test makes the field read-only). They implement CRecordEditWindow as
// the editing helpers will, so the document's record commands run against
// them; a test makes kinds 131's and 142's windows of these classes with
// UseStandInEditWindow. The secondary window (142) shows the secondary
// textbase of the document's secondary-record state.
#pragma once

#include <set>
#include <string>

#include "app/window_kind_ids.h"
#include "engine/values.h"
#include "forms/form_window_view.h"
#include "textbase/record_edit_window.h"

class CFvarTNGApp;

namespace doctest {

class StandInEditHelper : public CPersistentViewHelper, public CRecordEditWindow {
 public:
  explicit StandInEditHelper(uint32_t kind = KIND_EDIT);

  // The user types a field's whole value; the record counts as changed.
  void Type(const std::string& field, const std::string& value);
  void TypeField(uint16_t fno, const std::string& value);
  // The value the window holds for a field.
  std::string Value(const std::string& field) const;
  // Every box check fails from now on.
  bool failChecks = false;
  // Fields whose boxes cannot be edited.
  std::set<uint16_t> readOnly;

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
  const CDBHeader* GetHeader() const override;
  std::unique_ptr<CBox> CreateBoxOfKind(uint16_t kind) override;

 private:
  // Reads the record shown into the values (none for a new record).
  void ReadValues();

  mutable CFValueList m_values;
};

class StandInEditView : public CFormWindowView {
 public:
  StandInEditView() : CFormWindowView(std::make_unique<StandInEditHelper>(KIND_EDIT)) {}
};

class StandInSecondaryView : public CFormWindowView {
 public:
  StandInSecondaryView() : CFormWindowView(std::make_unique<StandInEditHelper>(KIND_EDIT_SECONDARY)) {}
};

// Kind 131's and 142's windows are stand-ins from now on, in this
// application.
void UseStandInEditWindow(CFvarTNGApp& app);

}  // namespace doctest
