// CImageEditView: the annotation editor (window kind 144): the image
// window's display and paging with the annotation tools, selection, text
// typed in place, Delete, Select All and Save, and printing titled "Image
// Annotations". Its helper is CImageEditViewHelper.
#pragma once

#include "image_windows/image_edit_view_helper.h"
#include "image_windows/image_view.h"

class CImageEditView : public CImageView {
 public:
  CImageEditView();
  ~CImageEditView() override;

  CImageEditViewHelper& EditHelper();
  void OnInitialUpdate() override;

  // The keys of the editor (also for tests): Escape, Delete; the others
  // as the image window.
  void OnEditKey(int key);

 protected:
  bool Editable() const;
  void OnSave();
  void OnUpdateSave(CCmdUI* pCmdUI);
  void OnTool(UINT id);
  void OnUpdateTool(CCmdUI* pCmdUI);
  void OnDelete();
  void OnUpdateDelete(CCmdUI* pCmdUI);
  void OnSelectAll();
  void OnUpdateSelectAll(CCmdUI* pCmdUI);
  void OnProperties();
  void OnUpdateProperties(CCmdUI* pCmdUI);
  void OnToggleToolbox();
  void OnUpdateToolbox(CCmdUI* pCmdUI);
  void OnEditPrint();
  void OnUpdateEditViewing(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
