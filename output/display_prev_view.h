// The designer's record preview (kind 153): the records of the current set
// shown through the form being designed, without saving it. It is the
// layout surface in record mode: the form designer makes the window and
// hands it its helper (PreviewDesignedForm); the preview keeps a private
// copy of the definition and moves through the set itself.
#pragma once

#include "forms/form_window_view.h"
#include "forms/surface/design_util_view_helper.h"

class CCmdUI;

class CDisplayPrevView : public CFormWindowView {
 public:
  CDisplayPrevView();
  ~CDisplayPrevView() override;

  CDesignUtilViewHelper& PreviewHelper();

  void OnInitialUpdate() override;

  // Takes a copy of the designer's definition and shows the current record
  // through it (the first when there is none), margin boxes hidden. 0, or
  // -1 when the copy could not be made (the engine error is reported and
  // the preview keeps what it showed).
  int PreviewDesignedForm(CPersistentViewHelper& designer);

 protected:
  void OnMoveRecord(UINT id);
  void OnUpdateMoveRecord(CCmdUI* pCmdUI);
  void OnClosePreview();
  void OnUpdateAlways(CCmdUI* pCmdUI);
  void OnFitWindow();
  void OnUpdateFitWindow(CCmdUI* pCmdUI);
  LRESULT OnSizeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};
