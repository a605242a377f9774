// "Specify XML Match Fields" (2847, button 3130 of the structure dialog):
// up to five fields that identify a record when XML is matched against
// the textbase, in order. Offered are the live fields that are visible and
// term indexed. OK records code 61 with the choice, even unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/header.h"
#include "engine/structure_edit.h"
#include "platform/framework/dialog.h"

class CAskXMLMatchFieldsDlg : public CDialog {
 public:
  enum { IDD = 2847, IDC_AVAILABLE = 3050, IDC_MATCH = 1244, IDC_ADD = 3121, IDC_REMOVE = 3123, IDC_REMOVE_ALL = 3168 };

  explicit CAskXMLMatchFieldsDlg(CWnd* parent = nullptr);
  void Setup(DBEDIT* edit);
  // The fields chosen so far, in order.
  const std::vector<uint16_t>& Chosen() const { return m_chosen; }
  // The current match entry (0-based; -1 none).
  int Current() const { return m_current; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnAdd();
  void OnRemove();
  void OnRemoveAll();
  void OnAvailableSelected();
  void OnMatchSelected();
  DECLARE_MESSAGE_MAP()

 private:
  // Clamps and sets the current match entry.
  void SetCurrent(int position);
  void Refresh(bool refillAvailable);
  void SelectAvailable(uint16_t fno);
  uint16_t SelectedAvailable() const;

  DBEDIT* m_edit = nullptr;
  std::vector<uint16_t> m_chosen;
  int m_current = -1;
  bool m_filling = false;
};
