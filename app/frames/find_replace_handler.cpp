// CSRHandler: its default answer to being made the dialog's target.
#include "app/frames/find_replace_handler.h"

#include "app/application.h"
#include "app/frames/main_frame.h"

void CSRHandler::ReleaseFindReplace(CSRHandler*) {
  CMainFrame* frame = fwGetMainFrame();
  if (frame && frame->IsReplaceDialogUp() && m_bFindOnly) frame->CloseFindReplace2();
}

void CSRHandler::SetSearchDirection(bool down) {
  m_nOptions = down ? (m_nOptions | 1u) : (m_nOptions & ~1u);
  m_bSearched = 1;
}
