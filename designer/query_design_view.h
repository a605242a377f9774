// CQBEDesignView: the query-screen designer's window (kind 148): a form
// view over CQBEDesignViewHelper that routes the query-screen designer's
// commands of its menus (179), the toolbar and the box context menu (190)
// to it, with the rule that enables each.
#pragma once

#include "designer/query_design_view_helper.h"
#include "forms/form_window_view.h"

class CCmdUI;

class CQBEDesignView : public CFormWindowView {
 public:
  CQBEDesignView();
  ~CQBEDesignView() override;

  CQBEDesignViewHelper& DesignHelper() { return static_cast<CQBEDesignViewHelper&>(Helper()); }
  void OnInitialUpdate() override;
  bool QueryCloseForm() override;

  // Whether a command is offered now (the rule its update handler applies).
  bool IsCommandEnabled(UINT id);
  // Runs a command as the menus do.
  void RunCommand(UINT id);

 protected:
  void OnCommand(UINT id);
  void OnUpdateCommand(CCmdUI* pCmdUI);
  LRESULT OnRecalcExtent(WPARAM, LPARAM);
  LRESULT OnSizeChanged(WPARAM, LPARAM);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void OnUndoRedo(bool undo);
  void OnTabOrder();
  void OnGrid();
};
