// CTargetBoxWindow: a window that works on a box of another window, as the
// thesaurus browse windows paste into the edit or query box they were
// opened from. The document opens such a window on a box and, when another
// box becomes current, closes the windows whose box it is not.
#pragma once

class CBox;

class CTargetBoxWindow {
 public:
  virtual ~CTargetBoxWindow() = default;
  // The box the window works on; null when it has none (or the box went).
  virtual CBox* TargetBox() const = 0;
  // Starts the window's work on a box.
  virtual void SetTargetBox(CBox* box) = 0;
};
