// CRecordEditWindow: what the textbase document asks of an edit window
// (kind 131, and 142 for a secondary record) when it opens a record in it,
// saves or drops its changes, moves it through the current set and takes
// records out of the set. The edit windows' view helpers implement it; the
// document finds it on the view helper of the window of the kind, and a
// window that offers none (a kind not built yet) cannot edit.
#pragma once

#include <cstdint>

class CBox;
class CFValueList;
class CPersistentViewHelper;
struct TBOBJINFO;

class CRecordEditWindow {
 public:
  virtual ~CRecordEditWindow() = default;

  // The window's view helper: its form events, boxes, focus and caption.
  virtual CPersistentViewHelper& EditHelper() = 0;
  // The window takes another edit form, which the user chose: the record
  // skeleton editor shows its skeleton again in it. 0 or -1.
  virtual int TakeEditForm(const TBOBJINFO& form) = 0;

  // The record shown: its number (0 a new record not written yet, below 0
  // none) and its position in the current set (-1 none).
  virtual int32_t EditRecno() const = 0;
  virtual int32_t EditPosition() const = 0;
  // Whether a value was changed since the record was shown or written.
  virtual bool IsChanged() const = 0;

  // Every box checks its current entry, telling the user what is wrong:
  // 0, or -1 at the first that fails.
  virtual int CheckBoxes() = 0;
  // The record's values as edited (what the required-fields check reads);
  // null when the window holds none.
  virtual CFValueList* EditValues() = 0;
  // Writes the record; a new record is added and the window shows it under
  // its number from then on. 0, or nonzero with the engine error pending.
  virtual int WriteRecord() = 0;
  // Drops the changes: the boxes count as unchanged.
  virtual void DiscardChanges() = 0;

  // Lets go of the record shown, unlocking it.
  virtual void ReleaseRecord() = 0;
  // Asks at once whether the window still holds its record's lock (the
  // session was renewed after its connection to the server broke): a lock
  // another user took meanwhile is told in the window.
  virtual void RecheckRecordLock() {}
  // Shows a record at a set position (-1: none). `sameRecord` says it is
  // the record shown already (kept, not let go of). 0, or -1.
  virtual int ShowRecordAt(int32_t recno, int32_t position, bool sameRecord) = 0;
  // Clears the form for a new record (record 0, no position), with its
  // computed and linked values for the new record. 0, or -1.
  virtual int ClearForNewRecord() = 0;
  // Duplicate Record: the window shows a new record holding the values of
  // the one shown (after the form script allows it). 0, or -1.
  virtual int DuplicateRecord() = 0;

  // The box that shows a field; null when none does.
  virtual CBox* FindFieldBox(uint16_t field) const = 0;
  // The secondary edit window notes the primary textbase's link field whose
  // record it edits.
  virtual void NoteLinkField(uint16_t field) = 0;
};
