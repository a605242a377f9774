// CStatusBar: the row of panes at the bottom of a frame. Each pane has an
// indicator id: ID_SEPARATOR (0) for the message pane, which stretches and
// shows the frame's prompts and idle text, or a string id whose text is
// the pane's first text and sizes it ("CAP", "Report Header", ...). Panes
// with an id have their update handlers run at idle (CCmdUI::SetText,
// Enable: a disabled pane shows no text).
#pragma once

#include <QRect>
#include <QString>

#include "platform/framework/control_bar.h"
#include "platform/framework/command_ids.h"

class QLabel;
class QStatusBar;

// Pane styles.
enum : UINT {
  SBPS_NORMAL = 0x0000,
  SBPS_NOBORDERS = 0x0100,
  SBPS_POPOUT = 0x0200,
  SBPS_DISABLED = 0x04000000,  // the pane shows no text
  SBPS_STRETCH = 0x08000000,   // the pane takes the room the others leave
};

class CStatusBar : public CControlBar {
 public:
  // Makes the bar at the bottom of `parent` (a frame), with the id (59393 by
  // default, the id View > Status Bar shows and hides).
  bool Create(CWnd* parent, UINT id = AFX_IDW_STATUS_BAR);

  // Replaces the panes: one per indicator id. A missing indicator string
  // leaves its pane empty and a few characters wide.
  bool SetIndicators(const UINT* ids, int count);
  int GetCount() const;
  UINT GetItemID(int index) const;
  // The position of the pane with the indicator id, or -1.
  int CommandToIndex(UINT id) const;

  bool SetPaneText(int index, const QString& text);
  QString GetPaneText(int index) const;
  // A pane's id, style (SBPS_...) and width in pixels (the stretching pane's
  // width is its least).
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  // The pane's rectangle in the bar, for a control placed over it.
  QRect GetItemRect(int index) const;

  QStatusBar* GetStatusBarCtrl() const;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QLabel* Pane(int index) const;
  void ApplyStyle(QLabel* pane, UINT style, int width);
};
