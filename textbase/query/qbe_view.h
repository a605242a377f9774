// CQBEView: the query screen (window kind 133): the textbase's current
// query screen, a form of query boxes the user fills in and executes. Its
// helper (CQBEViewHelper) builds the query text from the boxes; the view
// carries the window's commands: Execute and New Query, adding and deleting
// query boxes, the Edit commands of the current box, Insert Current Date,
// Find and Replace in the boxes, Fit Window to Form, Page Up and Down.
#pragma once

#include <memory>

#include "app/frames/child_frame_view.h"
#include "app/frames/find_replace_handler.h"
#include "platform/framework/scroll_view.h"
#include "forms/document_window.h"
#include "textbase/query/qbe_view_helper.h"

class QObject;

// Commands of the query windows.
enum : UINT {
  ID_NEW_QUERY = 32820,
  ID_EXECUTE_QUERY = 32821,
  ID_ADD_QUERY_BOX = 32850,
  ID_ADD_SETS_BOX = 32851,
  ID_DELETE_QUERY_BOX = 32852,
  ID_REFRESH_QUERIES = 32857,
  ID_INSERT_DATE = 32796,
  ID_BROWSE_CHOICES = 32790,
  ID_BROWSE_THESAURUS = 33067,
  ID_FIND = 32792,
  ID_REPLACE = 32791,
  ID_FIT_WINDOW = 32989,
  ID_PAGE_UP = 33045,
  ID_PAGE_DOWN = 33046,
};

class CQBEView : public CScrollView,
                 public CQueryWindowView,
                 public CChildFrameView,
                 public CDocumentWindow,
                 public CSRHandler {
 public:
  CQBEView();
  ~CQBEView() override;

  CQBEViewHelper& QueryHelper() override { return *m_helper; }

  void OnInitialUpdate() override;

  // What the child frame asks.
  void OnActivate(bool activating) override;
  int FocusCurrentBox() override;
  bool QueryCloseForm() override;

  // What the document asks.
  UINT GetSubId() const override { return 0; }
  bool FormFailedToLoad() const override;
  bool IsInteractive() const override { return true; }
  void FireFormClose() override;
  void UpdateScrollSizes() override;
  bool IsOverwriteModeActive() const override;

  // Find and Replace in the boxes, from the current one on in tab order.
  void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText, const QString& replaceText) override;

 protected:
  int OnCreate();
  void OnDestroy();
  bool OnWidgetEvent(QEvent* event) override;
  void OnExecuteQuery();
  void OnUpdateExecuteQuery(CCmdUI* pCmdUI);
  void OnNewQuery();
  void OnUpdateNewQuery(CCmdUI* pCmdUI);
  void OnAddQueryBox();
  void OnAddSetsBox();
  void OnDeleteBox();
  void OnUpdateAlways(CCmdUI* pCmdUI);
  void OnUpdateDeleteBox(CCmdUI* pCmdUI);
  void OnInsertDate();
  void OnUpdateInsertDate(CCmdUI* pCmdUI);
  void OnBrowseChoices();
  void OnUpdateBrowseChoices(CCmdUI* pCmdUI);
  // Browse Thesaurus (33067): the thesaurus browse window on the query box.
  void OnBrowseThesaurus();
  void OnUpdateBrowseThesaurus(CCmdUI* pCmdUI);
  void OnFind();
  void OnReplace();
  void OnUpdateFind(CCmdUI* pCmdUI);
  void OnUpdateReplace(CCmdUI* pCmdUI);
  void OnEditCommand(UINT id);
  void OnUpdateEditCommand(CCmdUI* pCmdUI);
  void OnFitWindow();
  void OnUpdateFitWindow(CCmdUI* pCmdUI);
  void OnPageCommand(UINT id);
  void OnUpdatePageCommand(CCmdUI* pCmdUI);
  LRESULT OnReloadQuery(WPARAM, LPARAM);
  LRESULT OnSizeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CQBEViewHelper> m_helper;
  QObject* m_painter = nullptr;  // paints the form's background under the boxes
};

// Puts the current date into the current box's selection (a beep for a box
// that takes no typing); the query windows' Insert Current Date.
void docInsertCurrentDate(CBox* box);
