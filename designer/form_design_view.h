// CFormDesignView: the form designer's window (kind 147): a form view over
// CFormDesignViewHelper that routes every designer command of the menus
// (178), the toolbar, the accelerators and the box context menu (189) to
// it, with the rule that enables each (the command table in
// form_design_view.cpp), switches the working area on a press into the
// other area, and offers Paste Here at the context menu's point.
#pragma once

#include <QPoint>

#include "designer/form_design_view_helper.h"
#include "forms/form_window_view.h"

class CCmdUI;

// Document states the designer's commands test.
enum : uint32_t {
  DSTATE_SEARCH_DISABLED = 0x02000000,  // no Open, Save, Save As, Export
  DSTATE_NO_RECORDS = 0x10000800,       // no View Records, Preview
  DSTATE_NO_RECORD_MOVES = 0x13008880,  // no current record or set: no record moves
};

class CFormDesignView : public CFormWindowView {
 public:
  CFormDesignView();
  ~CFormDesignView() override;

  CFormDesignViewHelper& DesignHelper() { return static_cast<CFormDesignViewHelper&>(Helper()); }
  void OnInitialUpdate() override;
  bool QueryCloseForm() override;

  // Whether a command is offered now (the rule its update handler applies).
  bool IsCommandEnabled(UINT id);
  // Runs a command as the menus do.
  void RunCommand(UINT id);
  // The point of the last context menu (content coordinates), for Paste
  // Here.
  void SetContextPoint(QPoint at) { m_contextPoint = at; m_pasteHere = true; }

 protected:
  void OnCommand(UINT id);
  void OnUpdateCommand(CCmdUI* pCmdUI);
  LRESULT OnRecalcExtent(WPARAM, LPARAM);
  LRESULT OnSizeChanged(WPARAM, LPARAM);
  void OnDestroy();
  bool OnWidgetEvent(QEvent* event) override;
  DECLARE_MESSAGE_MAP()

 private:
  void OnGoToBox();
  void OnPreview();
  void OnMoveRecord(UINT id);
  void OnRefresh();
  void OnUndoRedo(bool undo);
  void OnTabOrder();
  void OnGrid();
  // Re-applies the margin display after Undo and Redo.
  void ReapplyMarginDisplay();

  QPoint m_contextPoint;
  bool m_pasteHere = false;
};
