// CImageEditChildFrame: the annotation editor's frame. Beside the child
// frame's own toolbar it owns the floating toolbox: a tool window titled
// "Toolbox" holding the thirteen tools in two columns, whose buttons send
// their commands through this frame as any toolbar's do. The editor's
// helper shows the toolbox while the frame is active and the user has not
// hidden it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/frames/child_frame.h"
#include "platform/framework/tool_bar.h"

class CImageEditChildFrame : public CChildFrame {
 public:
  // The toolbox's two columns, read row by row.
  static constexpr int kToolCount = 13;
  static const UINT kToolOrder[kToolCount];

  // Shows the toolbox when hidden and hides it when shown: the new state.
  bool ToggleToolWindow() override;
  void ShowToolWindow(bool show) override;
  bool IsToolWindowVisible() const override;
  // Checks or clears a tool's button.
  void SetCommandCheck(UINT command, bool checked) override;

  // The tool window (tests); null before creation.
  QWidget* Toolbox() const { return m_toolbox; }
  // The button of a tool command (null for another).
  QAction* ToolAction(UINT command) const;

 protected:
  int OnCreate();
  DECLARE_MESSAGE_MAP()

 private:
  bool CreateToolbox();

  CToolBar m_columns[2];
  QPointer<QWidget> m_toolbox;
};
