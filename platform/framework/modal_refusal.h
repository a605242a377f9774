// Modal windows refused: while a ModalRefusal lives, no modal dialog,
// property sheet, message box or common dialog opens. Each answers at once
// as if the user had cancelled it (Escape for a message box), and the
// refusal notes that one was refused.
//
// For calls from another program that arrive while a modal dialog of the
// user's own is up: what they would open must not come up over it.
//
//   platform::ModalRefusal refusal;
//   command();
//   if (refusal.refused()) ...  // it wanted a dialog, and opened none
#pragma once

namespace platform {

class ModalRefusal {
 public:
  ModalRefusal();   // in force at once; refusals nest
  ~ModalRefusal();
  ModalRefusal(const ModalRefusal&) = delete;
  ModalRefusal& operator=(const ModalRefusal&) = delete;

  // Whether a modal window was refused while this refusal was in force.
  bool refused() const { return refused_; }

  // For the places that open modal windows: true while a refusal is in
  // force, noting the refusal in every one in force; false (nothing
  // noted) otherwise.
  static bool Refuse();

 private:
  ModalRefusal* outer_;
  bool refused_ = false;
};

}  // namespace platform
