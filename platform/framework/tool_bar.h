// CToolBar: a row of buttons, each standing for a command id. A chosen
// button posts its command to the frame that holds the bar; the buttons'
// update handlers run at idle (a button nobody handles is disabled). A
// hovered button shows its command's prompt in the message pane and its
// tooltip on the button: the two parts of the command's string
// ("prompt\ntooltip").
#pragma once

#include <QSize>

#include "platform/framework/control_bar.h"
#include "platform/framework/command_ids.h"

class QIcon;
class QToolBar;

class CToolBar : public CControlBar {
 public:
  // Makes the bar at the top of `parent` (a frame) with the id (59392 by
  // default, the id View > Toolbar shows and hides).
  bool Create(CWnd* parent, UINT id = AFX_IDW_TOOLBAR);

  // Replaces the buttons: one per id, a separator for ID_SEPARATOR.
  bool SetButtons(const UINT* ids, int count);
  int GetCount() const;
  // The command of the button at `index`; ID_SEPARATOR for a separator or
  // a position outside the bar.
  UINT GetItemID(int index) const;
  // The position of the first button for the command, or -1.
  int CommandToIndex(UINT id) const;
  void SetButtonIcon(int index, const QIcon& icon);
  // Button and picture sizes, in pixels.
  void SetSizes(QSize button, QSize image);

  // The bar may be dragged to any edge of its frame, or floated.
  void EnableDocking(bool enable = true);
  bool IsFloating() const;

  QToolBar* GetToolBarCtrl() const;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QSize m_buttonSize;
};
