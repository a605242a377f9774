// CSearchMenuDesignView: the menu-screen designer's window (kind 141): a
// design window over CMenuDesignViewHelper that routes the menu-screen
// designer's commands of its menus (180), the toolbar and the box context
// menu (191) to it, with the rule that enables each.
#pragma once

#include "designer/design_window_view.h"
#include "designer/menu_design_view_helper.h"

class CSearchMenuDesignView : public CDesignWindowView {
 public:
  CSearchMenuDesignView();
  ~CSearchMenuDesignView() override;

  CMenuDesignViewHelper& DesignHelper() { return static_cast<CMenuDesignViewHelper&>(Helper()); }
  bool IsCommandEnabled(UINT id) override;
  uint16_t MapHelpTopic(uint16_t topic) const override { return CMenuDesignViewHelper::MapHelpId(topic); }

 protected:
  uint16_t KindOfAdd(UINT id) const override;
  void OnCommand(UINT id) override;
  DECLARE_MESSAGE_MAP()
};
