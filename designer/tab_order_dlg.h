// CTabOrderDlg: Tab Order (template 2600) of the form, query-screen and
// menu-screen designers. The list (3566) holds the record area's boxes in
// tab order, a skipped box's row starting " (skip)"; Skip this Box (3564)
// toggles the current row's flag, Up (3178) and Down (3179) move it, Reset
// to Default Tab Order (3046) puts the boxes back in list order. OK, when
// anything changed, numbers the boxes 1..n in the list's order, sets their
// skip flags and marks the form changed; the designer then rebuilds its
// tab order and takes an undo checkpoint. Cancel changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/dialog.h"

class CBox;
class CDesignUtilViewHelper;

class CTabOrderDlg : public CDialog {
 public:
  static constexpr uint16_t kTemplate = 2600;
  static constexpr uint16_t kHelpTopic = 2069;
  static constexpr uint16_t kMenuScreenHelpTopic = 2451;  // in the menu-screen designer (window kind 141)

  struct ENTRY {
    CBox* box = nullptr;
    bool skip = false;  // Tab passes the box by
  };

  explicit CTabOrderDlg(CWnd* parent = nullptr);
  // The designer whose form is ordered (its help topic follows its kind).
  void SetViewHelper(CDesignUtilViewHelper* helper);
  const std::vector<ENTRY>& Entries() const { return m_entries; }
  bool IsChanged() const { return m_changed; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSelectionChanged();
  void OnSkip();
  void OnMove(UINT id);
  void OnReset();
  DECLARE_MESSAGE_MAP()

 private:
  // Refills the list with row `select` current.
  void Fill(int select);
  void UpdateControls();
  int Current() const;

  CDesignUtilViewHelper* m_helper = nullptr;
  std::vector<ENTRY> m_entries;  // grows with the form: no limit on the boxes
  bool m_changed = false;
};

// Runs Tab Order on the designer's form: IDOK when the order was written
// (something changed), IDCANCEL otherwise.
int desRunTabOrderDialog(CDesignUtilViewHelper& helper);
