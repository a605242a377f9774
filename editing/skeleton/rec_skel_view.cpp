// The record skeleton editor's window and its commands.
#include "editing/skeleton/rec_skel_view.h"

#include "app/frames/child_frame.h"
#include "engine/state.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/messages.h"

namespace {

// Turns the skeleton window's commands into calls on CRecSkelViewHelper, which keeps the skeleton,
// its lock and its read-only state. The window starts on a new untitled skeleton and releases
// whatever it holds when it is destroyed. In between, the command handlers mostly forward, and the
// updates of the save commands read the helper's state to decide whether saving is offered.
enum : UINT {
  ID_SAVE_SKELETON = 32863,
  ID_SAVE_SKELETON_AS = 32864,
  ID_PRINT_SKELETON = 32865,
  ID_CLOSE_SKELETON_EDITOR = 33054,
  ID_FILE_SAVE = 57603,
  ID_OPEN_SKELETON = 32862,
};

}  // namespace

BEGIN_MESSAGE_MAP(CRecSkelView, CEditingView)
  ON_WM_DESTROY()
  ON_COMMAND(ID_OPEN_SKELETON, &CRecSkelView::OnOpen)
  ON_UPDATE_COMMAND_UI(ID_OPEN_SKELETON, &CRecSkelView::OnUpdateAlways)
  ON_COMMAND(ID_SAVE_SKELETON, &CRecSkelView::OnSave)
  ON_UPDATE_COMMAND_UI(ID_SAVE_SKELETON, &CRecSkelView::OnUpdateSave)
  ON_COMMAND(ID_FILE_SAVE, &CRecSkelView::OnSave)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CRecSkelView::OnUpdateSave)
  ON_COMMAND(ID_SAVE_SKELETON_AS, &CRecSkelView::OnSaveAs)
  ON_UPDATE_COMMAND_UI(ID_SAVE_SKELETON_AS, &CRecSkelView::OnUpdateSaveAs)
  ON_COMMAND(ID_PRINT_SKELETON, &CRecSkelView::OnPrint)
  ON_UPDATE_COMMAND_UI(ID_PRINT_SKELETON, &CRecSkelView::OnUpdateAlways)
  ON_COMMAND(ID_CLOSE_SKELETON_EDITOR, &CRecSkelView::OnClose)
  ON_UPDATE_COMMAND_UI(ID_CLOSE_SKELETON_EDITOR, &CRecSkelView::OnUpdateAlways)
END_MESSAGE_MAP()

CRecSkelView::CRecSkelView() : CEditingView(std::make_unique<CRecSkelViewHelper>()) {}

void CRecSkelView::OnInitialUpdate() {
  CEditingView::OnInitialUpdate();
  // The editor starts on an untitled skeleton; the document or Open puts a
  // stored one into it.
  SkeletonHelper().NewSkeleton();
}

// The release comes first because unlocking still needs the textbase header that the helper
// reaches. It gives back the lock taken when the skeleton was loaded or saved.
void CRecSkelView::OnDestroy() {
  SkeletonHelper().ReleaseSkeleton();
  CEditingView::OnDestroy();
}

void CRecSkelView::OnOpen() { SkeletonHelper().OpenSkeleton(); }

void CRecSkelView::OnSave() { SkeletonHelper().SaveSkeleton(false); }

// A skeleton opened read-only greys Save but not Save As, which stores it under a new name and so
// clears kSkeletonReadOnly.
void CRecSkelView::OnUpdateSave(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!SkeletonHelper().TestState(STATE_SEARCH_DISABLED | kSkeletonReadOnly));
}

void CRecSkelView::OnSaveAs() { SkeletonHelper().SaveSkeleton(true); }

void CRecSkelView::OnUpdateSaveAs(CCmdUI* pCmdUI) { pCmdUI->Enable(!SkeletonHelper().TestState(STATE_SEARCH_DISABLED)); }

void CRecSkelView::OnPrint() { SkeletonHelper().PrintSkeleton(); }

void CRecSkelView::OnClose() {
  // Posted, so that this command handler returns before the frame handles the close.
  if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
}
