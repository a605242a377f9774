// CDesGridDlg: Grid Settings (template 2672), the designers' View > Grid
// Settings. It shows the surface's horizontal and vertical grid in the
// form's units and, on OK, checks both (a number, not negative, not zero,
// at most one inch) and gives them to the surface.
#pragma once

#include <cstdint>

#include "platform/framework/dialog.h"

class CDesignUtilViewHelper;

class CDesGridDlg : public CDialog {
 public:
  static constexpr uint16_t kTemplate = 2672;
  static constexpr uint16_t kHelpTopic = 2702;

  explicit CDesGridDlg(CWnd* parent = nullptr);
  // Takes the surface's grid values (form units).
  void SetSurface(CDesignUtilViewHelper* surface);
  uint16_t HorizontalGrid() const { return m_horizontal; }
  uint16_t VerticalGrid() const { return m_vertical; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // The grid typed into the control, or false (the user told, the focus on
  // the control).
  bool ReadGrid(int id, bool horizontal, uint16_t& grid);

  CDesignUtilViewHelper* m_surface = nullptr;
  uint16_t m_horizontal = 0;
  uint16_t m_vertical = 0;
};
