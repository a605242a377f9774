// CDesignWindowView: what the windows of the three designers (forms 147,
// query screens 148, menu screens 141) share: the first update on an empty
// form, the frame's menu, status and help from the kind's row, closing
// (the helper's question, the design ended), the private messages of the
// extent, and the commands every designer offers alike with the rule that
// enables each: Save (57603), Undo and Redo, Copy, Cut, Paste and Paste
// Here, the Add and Select commands of text, picture, script button and
// script input boxes, Delete Box, Select All, Tab Order, alignment and
// justification, Boundaries, Grid Settings, Fit Window to Form, Page View
// Up and Down; Print and Print Preview are never offered.
//
// Each designer's view routes its own commands (and these) to OnCommand
// and OnUpdateCommand in its message map, handles its own in a switch and
// passes the rest on to this class; Handles() answers from its table of
// command runs.
#pragma once

#include <QPoint>
#include <functional>
#include <span>
#include <utility>

#include "forms/form_window_view.h"
#include "forms/surface/design_util_view_helper.h"

class CCmdUI;

class CDesignWindowView : public CFormWindowView {
 public:
  ~CDesignWindowView() override;

  CDesignUtilViewHelper& Surface() { return *m_surface; }
  void OnInitialUpdate() override;
  bool QueryCloseForm() override;

  // Whether a command is offered now (the rule its update handler applies).
  virtual bool IsCommandEnabled(UINT id);
  // Runs a command as the menus do.
  void RunCommand(UINT id);
  // The point of the last context menu (content coordinates), for Paste
  // Here.
  void SetContextPoint(QPoint at) {
    m_contextPoint = at;
    m_pasteHere = true;
  }

 protected:
  // The designer's helper, its box context menu, the runs (first, last)
  // of the commands its view handles, and what Go to Box says on an empty
  // form.
  CDesignWindowView(std::unique_ptr<CDesignUtilViewHelper> helper, UINT contextMenu,
                    std::span<const std::pair<UINT, UINT>> commands, uint16_t emptyFormMessage);

  bool Handles(UINT id) const;
  // The empty form the window shows until its Open command chooses one.
  virtual void StartEmptyForm();
  // The box kind an Add command adds (the designer's own Add commands
  // first); 0 for no Add command.
  virtual uint16_t KindOfAdd(UINT id) const;
  // After Undo and Redo: the designer puts back what a snapshot does not
  // say.
  virtual void AfterUndoRedo() {}
  // After boxes were cut or deleted (a tabular form lays out its columns).
  virtual void AfterBoxesRemoved() {}
  // Whether Paste Here applies at the context menu's point.
  virtual bool CanPasteHereAtPoint() { return true; }

  // The Open command: the undo lists start afresh, the form opened is the
  // first snapshot.
  void RunOpenCommand(const std::function<int()>& open);
  // The Close command: the frame closes (asking what closing asks).
  void CloseFrame();
  // Window > Refresh (32857), under the wait cursor: with the records shown
  // the current record is loaded again, otherwise the boxes load what they
  // show anew; the surface is repainted.
  void RefreshDesign();

  virtual void OnCommand(UINT id);
  void OnUpdateCommand(CCmdUI* pCmdUI);
  LRESULT OnRecalcExtent(WPARAM, LPARAM);
  LRESULT OnSizeChanged(WPARAM, LPARAM);
  void OnDestroy();
  bool OnWidgetEvent(QEvent* event) override;
  DECLARE_MESSAGE_MAP()

 private:
  void OnUndoRedo(bool undo);
  void OnTabOrder();
  void OnGrid();

  CDesignUtilViewHelper* m_surface;
  UINT m_contextMenu;
  std::span<const std::pair<UINT, UINT>> m_commands;
  uint16_t m_emptyFormMessage;
  QPoint m_contextPoint;
  bool m_pasteHere = false;
};
