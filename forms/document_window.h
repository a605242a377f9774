// CDocumentWindow: what the textbase document asks of the view of one of
// its windows beyond what its child frame asks (CChildFrameView). The form
// windows answer through their view helper; a view that is no form window
// need not mix it in, and the document then takes the answers below.
#pragma once

#include "platform/framework/types.h"

class CDocumentWindow {
 public:
  virtual ~CDocumentWindow() = default;

  // The sub-id the window was made with (the document's window sub-id while
  // it was created: 164 print preview, 165 print of Refresh Sets, a menu
  // file's hash for a run-time menu screen); 0 for none.
  virtual UINT GetSubId() const = 0;
  // Whether the window's form could not be loaded; such a window is closed
  // again as soon as it is made.
  virtual bool FormFailedToLoad() const = 0;
  // Whether the user works in the window (the last one closing brings the
  // first window back); windows that only print or write are not.
  virtual bool IsInteractive() const = 0;
  // The form's "onFormClose" event, before the window closes.
  virtual void FireFormClose() = 0;
  // The form is shown again: its scroll sizes follow the frame.
  virtual void UpdateScrollSizes() = 0;
  // Whether the current box types over its text (the OVR pane).
  virtual bool IsOverwriteModeActive() const = 0;
};
