// CChildFrameView: what a child frame asks of the form window it holds.
// The form-window views mix it in (their view helper answers); the frame
// finds it on its active view and tells it of activation, focus and close.
#pragma once

#include <cstdint>

class CChildFrameView {
 public:
  virtual ~CChildFrameView() = default;
  // The frame became active (true) or stopped being active.
  virtual void OnActivate(bool activating) = 0;
  // Gives the focus to the form's current box.
  virtual int FocusCurrentBox() = 0;
  // Whether the form may close now (its close script and pending edits).
  virtual bool QueryCloseForm() = 0;
  // The help topic a command's help shows in this window (the menu-screen
  // designer shows its own pages for some commands).
  virtual uint16_t MapHelpTopic(uint16_t topic) const { return topic; }
};
