// CFormDesignView: the form designer's window (kind 147): a form view over
// CFormDesignViewHelper that routes every designer command of the menus
// (178), the toolbar, the accelerators and the box context menu (189) to
// it, with the rule that enables each (the command table in
// form_design_view.cpp), switches the working area on a press into the
// other area, and offers Paste Here at the context menu's point.
#pragma once

#include "designer/design_window_view.h"
#include "designer/form_design_view_helper.h"

// Document states the designer's commands test.
enum : uint32_t {
  DSTATE_SEARCH_DISABLED = 0x02000000,  // no Open, Save, Save As, Export
  DSTATE_NO_RECORDS = 0x10000800,       // no View Records, Preview
  DSTATE_NO_RECORD_MOVES = 0x13008880,  // no current record or set: no record moves
};

class CFormDesignView : public CDesignWindowView {
 public:
  CFormDesignView();
  ~CFormDesignView() override;

  CFormDesignViewHelper& DesignHelper() { return static_cast<CFormDesignViewHelper&>(Helper()); }
  bool IsCommandEnabled(UINT id) override;

 protected:
  uint16_t KindOfAdd(UINT id) const override;
  void AfterUndoRedo() override;
  void AfterBoxesRemoved() override;
  bool CanPasteHereAtPoint() override;
  void OnCommand(UINT id) override;
  DECLARE_MESSAGE_MAP()

 private:
  void OnPreview();
  void OnMoveRecord(UINT id);
  void OnRefresh();
};
