// CGoToBoxDlg: Go to Box (template 2710), the Edit menu's way to a box by
// its name in the designers and in the display, edit and menu-screen
// windows. The list (3566) shows the boxes of the window's current list:
// the record area's in tab order (renumbered first, as the window numbers
// them), hidden and deleted boxes left out; the margin area's visible
// boxes in list order. Each row's item data is its box; the first row is
// selected. OK leaves the selected box (or none) in the dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/dialog.h"

class CBox;
class CFormWindowViewHelper;

class CGoToBoxDlg : public CDialog {
 public:
  static constexpr uint16_t kTemplate = 2710;
  static constexpr int kList = 3566;
  static constexpr uint16_t kHelpTopic = 2062;
  static constexpr uint16_t kMenuScreenHelpTopic = 2450;  // in the menu-screen designer (window kind 141)

  explicit CGoToBoxDlg(CWnd* parent = nullptr);
  // The window whose boxes are listed (its help topic follows its kind).
  void SetViewHelper(CFormWindowViewHelper* helper);
  // The boxes the list shows, in its order.
  static std::vector<CBox*> ListedBoxes(CFormWindowViewHelper& helper);
  // After OK: the box chosen, or none.
  CBox* ChosenBox() const { return m_chosen; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

 private:
  CFormWindowViewHelper* m_helper = nullptr;
  std::vector<CBox*> m_boxes;
  CBox* m_chosen = nullptr;
};
