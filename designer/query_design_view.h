// CQBEDesignView: the query-screen designer's window (kind 148): a design
// window over CQBEDesignViewHelper that routes the query-screen designer's
// commands of its menus (179), the toolbar and the box context menu (190)
// to it, with the rule that enables each.
#pragma once

#include "designer/design_window_view.h"
#include "designer/query_design_view_helper.h"

class CQBEDesignView : public CDesignWindowView {
 public:
  CQBEDesignView();
  ~CQBEDesignView() override;

  CQBEDesignViewHelper& DesignHelper() { return static_cast<CQBEDesignViewHelper&>(Helper()); }
  bool IsCommandEnabled(UINT id) override;

 protected:
  uint16_t KindOfAdd(UINT id) const override;
  void OnCommand(UINT id) override;
  DECLARE_MESSAGE_MAP()
};
