// CSavedQueryView: the saved queries window (window kind 143): the saved
// sets of the textbase (dialog 2579, list 1011), whose stored queries run
// again with Execute Query, the button or a double-click.
#pragma once

#include <memory>

#include "app/frames/child_frame_view.h"
#include "platform/framework/form_view.h"
#include "forms/document_window.h"
#include "textbase/query/qbe_view_helper.h"

class QListWidget;

class CSavedQueryView : public CFormView, public CQueryWindowView, public CChildFrameView, public CDocumentWindow {
 public:
  CSavedQueryView();
  ~CSavedQueryView() override;

  CQBEViewHelper& QueryHelper() override { return *m_helper; }
  // Fills the list with the saved sets' names, the first selected; a list
  // the engine cannot give is left as it was. False then.
  bool FillList();

  void OnInitialUpdate() override;

  void OnActivate(bool activating) override;
  int FocusCurrentBox() override;
  bool QueryCloseForm() override { return true; }

  UINT GetSubId() const override { return 0; }
  bool FormFailedToLoad() const override { return false; }
  bool IsInteractive() const override { return true; }
  void FireFormClose() override {}
  void UpdateScrollSizes() override {}
  bool IsOverwriteModeActive() const override { return false; }

 protected:
  void OnExecute();
  void OnUpdateExecute(CCmdUI* pCmdUI);
  void OnRefresh();
  void OnUpdateRefresh(CCmdUI* pCmdUI);
  void OnFitWindow();
  void OnUpdateFitWindow(CCmdUI* pCmdUI);
  void OnCloseWindow();
  void OnHelpButton();
  DECLARE_MESSAGE_MAP()

 private:
  QListWidget* List() const;

  std::unique_ptr<CQBEViewHelper> m_helper;
};
