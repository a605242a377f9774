// The Customize Toolbar dialog: the buttons a toolbar offers and those it
// shows, side by side. Adding, removing and moving a button changes the
// bar at once; Reset brings back its default buttons; closing keeps the
// layout in the registry.
#pragma once

#include "platform/framework/dialog.h"

class CTNGToolBar;
class QListWidget;

class CCustomizeToolbarDlg : public CDialog {
 public:
  explicit CCustomizeToolbarDlg(CTNGToolBar* bar, CWnd* parent = nullptr);

  enum : UINT {
    IDD = 1550,
    IDC_AVAILABLE = 201,  // offered buttons not on the bar; the separator first, always
    IDC_CURRENT = 202,    // the buttons on the bar, in order
    IDC_ADD = 203,
    IDC_REMOVE = 204,
    IDC_RESET = 205,
    IDC_MOVE_UP = 206,
    IDC_MOVE_DOWN = 207,
  };
  // Help topics of the main toolbar's dialog and of the windows' toolbars.
  static constexpr UINT kHelpMainToolbar = 32988;  // the topic of Customize Toolbar > Main
  static constexpr UINT kHelpWindowToolbar = 4352;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnAdd();
  void OnRemove();
  void OnReset();
  void OnMoveUp();
  void OnMoveDown();
  DECLARE_MESSAGE_MAP()

 private:
  QListWidget* List(int id) const;
  // Fills both lists from the bar; `currentRow` is selected in the bar's.
  void Fill(int currentRow);
  // Shows the bar's list as the bar's buttons, keeping `currentRow` selected.
  void Apply(int currentRow);

  CTNGToolBar* m_bar;
  QString m_separatorText;  // the template's text of the separator row
};
