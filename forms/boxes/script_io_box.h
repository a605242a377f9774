// Form boxes: CScriptIOBox, the script input box: a box the user types in
// whose value belongs to the form script. It is never loaded from a record
// (loading one empties it), never locked, and never validated; scripts read
// and set it through the box's content member.
// It is an edit box with the rules below.
#pragma once

#include "forms/boxes/edit_box.h"

class CScriptIOBox : public CEditBox {
 public:
  CScriptIOBox();

  // Takes typed input, never locked: answers 0x7FFF.
  uint16_t ApplyEditLock() override;
  int HasContentDefinition() const override { return IsDeleted() ? 0 : 1; }
  // "<Script Input Box="name">".
  void GetDescription(std::string& text) const override;
  void CopyFormatFrom(const CBox* templ, const CBox* other, int options) override;
  uint16_t GetKindNameId() const override;
  // No field rules apply.
  void ReadFieldFlags() override {}
  // A quick test never counts the box as changed: nothing of it is saved.
  int IsModified(int quick) const override;
  void Refresh() override;
  // Takes what was typed; nothing is checked.
  int ValidateValue(int report, int focus) override;
  int CommitEdit(int rebuild = 0) override;
  int CreateWindows() override;
  // Empties the value and the control: a record never fills the box.
  int LoadContent(bool fill) override;
  // What the script or the user put into the control is the value: it is
  // kept when the control is loaded again (a form change, a refresh), and
  // only a record's loading empties it.
  int LoadControlText() override;
  int IsReadOnly() const override { return 0; }
  int IsEditableNow() const override { return 1; }
  int HasForcedValue() const override { return 0; }

 private:
  // Makes the text item that carries the box's format when it has none.
  void EnsureItem();
};
