// CPaletteBar: a tool bar whose buttons wrap into columns (the annotation
// tool box): a grid of buttons, each standing for a command that it posts
// to the frame holding the bar. Margins of 5 pixels on every side; two
// columns until SetColumns says otherwise.
#pragma once

#include <vector>

#include "platform/framework/control_bar.h"

class QGridLayout;
class QToolButton;

class CPaletteBar : public CControlBar {
 public:
  // Makes the bar at the top of `parent` (a frame), with the id.
  bool Create(CWnd* parent, UINT id);
  // Replaces the buttons: one per command id.
  bool SetButtons(const UINT* ids, int count);
  // Lays the buttons out in `columns` columns: the row wraps after each
  // button whose position (from 1) is a multiple of it.
  void SetColumns(int columns);
  int GetColumns() const { return m_columns; }
  int GetCount() const { return static_cast<int>(m_buttons.size()); }
  UINT GetItemID(int index) const;
  // Whether the row wraps after the button at `index`.
  bool IsWrapped(int index) const;
  QToolButton* GetButton(int index) const;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  void Layout();

  int m_columns = 2;
  std::vector<QToolButton*> m_buttons;  // owned by the bar's widget
  std::vector<bool> m_wrapped;
};
