// CRecSkelView: the record skeleton editor's window (kind 134): a form view
// over CRecSkelViewHelper with the skeleton commands (Save, Save As, Print,
// Close) beside the editing commands of the edit windows. It has no record
// lock, no lock timer and no record commands.
#pragma once

#include "editing/edit_record_view.h"
#include "editing/skeleton/rec_skel_view_helper.h"

class CRecSkelView : public CEditingView {
 public:
  CRecSkelView();
  CRecSkelViewHelper& SkeletonHelper() { return static_cast<CRecSkelViewHelper&>(EditingHelper()); }

  void OnInitialUpdate() override;

 protected:
  void OnDestroy();
  void OnOpen();
  void OnSave();
  void OnUpdateSave(CCmdUI* pCmdUI);
  void OnSaveAs();
  void OnUpdateSaveAs(CCmdUI* pCmdUI);
  void OnPrint();
  void OnClose();
  DECLARE_MESSAGE_MAP()
};
