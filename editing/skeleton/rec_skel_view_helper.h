// CRecSkelViewHelper: the record skeleton editor's strategy (window kind
// 134). A skeleton is one record's worth of field values kept as a stored
// object of kind 4; the editor shows it through the textbase's current
// edit form, opens it under the object lock (or read-only, when someone
// else has it or it is public and the user may not change public
// objects), saves it under its name or a new one, and prints it as text.
//
// States of the current skeleton: untitled (the reserved untitled name,
// private, never written), stored and locked by this editor, stored
// read-only (context state 0x200; shown under the untitled name, so that a
// save asks for a new one).
#pragma once

#include "editing/editing_view_helper.h"
#include "editing/skeleton/skeleton_store.h"

// The context state of a skeleton the editor may not save under its name.
constexpr uint32_t kSkeletonReadOnly = 0x200;
// The helper flag of an editor opened for one skeleton: it closes itself
// when that skeleton cannot be opened.
constexpr uint16_t kOpenedForSkeleton = 0x10;

class CRecSkelViewHelper : public CEditingViewHelper {
 public:
  CRecSkelViewHelper();

  const SKELETONREF& CurrentSkeleton() const { return m_skeleton; }
  // The untitled name of the program's context ("<unnamed>").
  std::string UntitledName() const;

  // Opens a stored skeleton (see above); with `reload` (its form changed)
  // it is locked and read again without the questions. 0 or -1.
  int LoadSkeleton(const TBOBJINFO& skeleton, bool reload);
  // An untitled skeleton on a blank record. 0, or -1 when the changes of
  // the one shown were not let go of.
  int NewSkeleton();
  // Open Skeleton: the changes let go of, a stored skeleton or a new one
  // chosen in the Open dialog and shown. 0; -1 when cancelled or it failed,
  // and a window opened for one skeleton then closes itself.
  int OpenSkeleton();
  // Save (0) and Save As (1): 0, or -1 when cancelled or refused (told).
  int SaveSkeleton(bool asNew);
  // The Save Element As dialog over the skeleton: 0 with the name chosen
  // in `result`, -1 on Cancel.
  int AskSkeletonName(TBOBJINFO& result);
  // Prints the stored skeleton as text (changes not saved are not part of
  // it).
  void PrintSkeleton();
  // Lets go of the skeleton's lock and forgets it.
  void ReleaseSkeleton();
  // 17991 Yes/No/Cancel when the skeleton changed: Cancel -1; Yes saves; No
  // drops the changes. 0 otherwise.
  int QuerySaveChanges() override;
  // A new edit form: the skeleton's values are read into it again (a new
  // skeleton starts blank in it).
  int TakeEditForm(const TBOBJINFO& form) override;
  int QueryCloseForm() override;
  int LoadRecordSkeleton() override;
  // A skeleton holds no automatic values: each record made from it gets
  // its own (an identifier kept in a skeleton would be every such record's).
  std::optional<std::string> ComputedFieldValue(int, uint16_t) override { return std::nullopt; }
  int CurrentFormClass() const override;
  // Script buttons and script input boxes have no place in a skeleton.
  int IsAreaPrinted(uint16_t type) const override;
  int IsInteractive() const override { return 1; }
  // The skeleton editor shows no record: activating it says nothing of a
  // new record.
  void OnActivate(bool activating) override { CPersistentViewHelper::OnActivate(activating); }

 private:
  // Shows the skeleton's name (or the untitled one) in the frame's title.
  void ShowName();
  // A window opened for one skeleton closes itself.
  void CloseIfOpenedForIt();
  bool IsUntitled() const;
  // Takes the object lock of the current skeleton.
  void LockSkeleton();

  SKELETONREF m_skeleton;
  bool m_locked = false;  // this editor holds the current skeleton's lock
};
