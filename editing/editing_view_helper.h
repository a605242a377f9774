// CEditingViewHelper: the strategy of the windows in which records are
// edited: the edit window (kind 131), the secondary edit window (142,
// edit_linked_view_helper.h) and the record skeleton editor (134,
// skeleton/rec_skel_view_helper.h). It decides which boxes of the form may
// be edited, binds their values into one engine value list (the boxes'
// values are the list: an edit changes the list), keeps computed fields
// up to date, loads the textbase's record skeleton into a new record,
// writes the record through the engine, duplicates it, and carries the
// editing commands that work on the current box (entries, dates, series,
// spelling). The document runs the save (CFvarTNGDoc::SaveEditedRecord)
// through the CRecordEditWindow the helper implements.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/objinfo.h"
#include "output/display_view.h"
#include "textbase/record_edit_window.h"

class CBox;
class CEditBox;
class CFValueList;
class CFvarTNGDoc;
struct FLDDEF;

// Usage codes of the value list by window.
enum : uint8_t {
  EDIT_USAGE_RECORD = 2,
  EDIT_USAGE_LINKED = 3,
  EDIT_USAGE_SKELETON = 5,
};

// The lock-refresh timer of the edit windows and its shortest period.
constexpr UINT_PTR kLockRefreshTimer = 7;
constexpr uint32_t kShortestLockRefresh = 10;  // ms: a shorter one would spin

class CEditingViewHelper : public CDisplayViewHelper, public CRecordEditWindow {
 public:
  explicit CEditingViewHelper(uint32_t windowKind);
  ~CEditingViewHelper() override;

  uint8_t Usage() const { return m_usage; }
  // The document, when it is the textbase document.
  CFvarTNGDoc* Doc() const;

  // --- Which boxes may be edited ---------------------------------------------------------

  // Decides whether a box may be edited (its field, type and flags) and
  // marks it bound to the value list; the box then reads its field flags
  // and applies its lock.
  void PrepareBoxForEditing(CBox& box);
  // 1 when a change of the field recalculates other fields: a Link field,
  // or one named in the formula of a computed field.
  int OnComputedField(const FLDDEF& field, uint16_t fno) const;
  // The first bound box whose editable field is `field`; null when none.
  CBox* FindBoxOfField(uint16_t field) const;
  // 17211 when a required field has no editable box, 17212 when no box is
  // editable: -1, and the basic form is used instead.
  int CheckFormUsable() override;
  // The value list of the bound boxes.
  int BuildValueList();

  // --- The record ---------------------------------------------------------------------------

  CFValueList* GetValueList() const override { return m_values.get(); }
  int HasValueList() const override { return m_values ? 1 : 0; }
  void SetRecno(int32_t recno) override;
  int LoadRecord(int flags) override;
  // Whether any box changed.
  int PrepareSave() const;
  int HasModifiedBoxes() const override { return PrepareSave(); }
  void DiscardRecordChanges() override;
  int CheckBoxesBeforeSave() override;
  void RecalcComputedFields() override;
  void ClearReadBuffers() override;
  std::optional<std::string> ComputedFieldValue(int code, uint16_t field) override;
  int ValidateEntry(CBox& box, uint16_t field, const std::string& entry, std::string& result) override;
  // Every box's CheckEntries: the values in their stored form (1) around an
  // engine write or recalculation, and back (0).
  void MarkBoxesWriting(int flag);
  // A new record: no position, record 0, the skeleton loaded. 0 or -1.
  int StartNewRecord();
  // The textbase's current record skeleton into the form (a blank record
  // when there is none or it cannot be read): 0, or -1 when the blank
  // record cannot be loaded either.
  virtual int LoadRecordSkeleton();
  // Reads a skeleton's values into the form: 0, or -1 (16993 told when it
  // is missing; silently for none).
  int ReadSkeletonRecord(const TBOBJINFO& skeleton);
  // Duplicate Record's copy: a new record holding the values of the one
  // shown, computed and automatic fields filled afresh.
  void PrepareDuplicate();
  int DuplicateRecord() override;
  // Goes to a record of the set as the synchronised windows do: another
  // record leaves the window on its own one.
  int GoToRecord(int32_t recno);
  // Whether Refresh has anything to load again: fields of linked textbases
  // on the form (computed fields follow every change by themselves).
  bool HasValuesToRefresh() const;
  // The record shown was written elsewhere (another window, a batch run, an
  // import, a script): unchanged here, the window shows it as it is now;
  // with the user's own edits it asks as a save that meets another's write
  // does (21491): Yes saves them over it, No loads it as stored, Cancel
  // goes on editing (the save asks again). Nothing when the stored version
  // is the one read.
  void ShowChangedRecord();
  // Refreshes the lock of the record shown (timer 7); none for a new one.
  // A lock that another user holds now (taken while this session's
  // connection was away too long) is told once, and the window goes on
  // asking for it; the save then asks before writing over their changes.
  void RefreshRecordLock();
  void RecheckRecordLock() override { RefreshRecordLock(); }
  // The period of the lock refresh: half the engine's lock interval, at
  // least kShortestLockRefresh.
  static uint32_t LockRefreshPeriod();

  // --- The current box's commands ---------------------------------------------------------

  // The current box as an edit box; null for another or none.
  CEditBox* CurrentEditBox();
  int CanAddEntry(int flag);
  void InsertCurrentDate();
  void InsertCurrentTime();
  int InsertEntryMark();
  int InsertSeries(const CDBHeader& header);
  // Checks the spelling of the form's boxes in tab order from the current
  // one (or only its selection) and reports the totals.
  void SpellCheckForm();

  // --- The helper family's operations ---------------------------------------------------------

  std::unique_ptr<CBox> CreateBox(uint16_t kind) override;
  uint16_t QueryBoxLeave(CBox* box) override;
  int PrepareRunTimeValues() override;
  void ResetForm() override;
  int CreateDefaultBoxes(int options) override;
  // An edit box becomes the choices browser's target; another box closes it.
  void PublishBrowseTarget(CBox* box) override;
  // A rich-text box goes into the Rich Text Editor (opened for it when it
  // is not open); another box closes the editor.
  void PublishEditTarget(CBox* box) override;
  int QueryCloseForm() override;
  void OnActivate(bool activating) override;
  int GoToSetPosition(int32_t position) override;
  int IsInteractive() const override { return 1; }
  bool CanLeaveForBox(CBox* box) override;

  // --- CRecordEditWindow -------------------------------------------------------------------

  CPersistentViewHelper& EditHelper() override { return *this; }
  int TakeEditForm(const TBOBJINFO& form) override { return ReloadForm(form); }
  int32_t EditRecno() const override { return GetRecno(); }
  int32_t EditPosition() const override { return GetSetPosition(); }
  bool IsChanged() const override;
  int CheckBoxes() override { return CheckBoxesBeforeSave(); }
  CFValueList* EditValues() override { return m_values.get(); }
  int WriteRecord() override;
  void DiscardChanges() override { DiscardRecordChanges(); }
  void ReleaseRecord() override { CPersistentViewHelper::ReleaseRecord(); }
  int ShowRecordAt(int32_t recno, int32_t position, bool sameRecord) override;
  int ClearForNewRecord() override;
  CBox* FindFieldBox(uint16_t field) const override { return FindBoxOfField(field); }
  void NoteLinkField(uint16_t field) override { m_linkedEditField = field; }
  uint16_t GetLinkedEditField() const { return m_linkedEditField; }

 protected:
  // Boxes of the record area that are not deleted.
  template <class F>
  void ForEachBox(F&& f) const;
  // Read-only field boxes become display boxes.
  void ReplaceReadOnlyBoxes();
  // The header of the record edited (the secondary's in kind 142).
  CDBHeader* EditHeader() const { return const_cast<CDBHeader*>(GetHeader()); }

  std::unique_ptr<CFValueList> m_values;
  uint8_t m_usage;
  uint16_t m_linkedEditField = 0;
  bool m_lockLossTold = false;  // RefreshRecordLock told the user the record's lock is another's
};

template <class F>
void CEditingViewHelper::ForEachBox(F&& f) const {
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted()) f(*box);
}
