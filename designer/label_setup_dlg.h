// CDesLabelSetupDlg: Set Up Page (Labels) (template 2691), the page set-up
// of a label form. It shows the page's width and height, the left and top
// margins and one label's width and height in the form's units, the
// orientation, and the labels across and down; OK checks them in the order
// the user meets the messages (the first failing check keeps the dialog
// open on its field) and warns, but still closes, when the labels do not
// fit the page. Changing the orientation swaps the page's width and height.
#pragma once

#include <cstdint>

#include "platform/framework/dialog.h"

class CFormWindowViewHelper;

// What the dialog edits, in and out: lengths in the form's units.
struct LABELSETUP {
  uint8_t horizontalUnit = 1;  // UNIT_* of widths and left margins
  uint8_t verticalUnit = 1;    // UNIT_* of heights and top margins
  int pixelsPerInch = 96;      // a vertical text line measured with the
  int lineHeight = 0;          //   form's default font
  int16_t pageWidth = 0;
  int16_t pageHeight = 0;
  int16_t leftMargin = 0;
  int16_t topMargin = 0;
  int16_t labelWidth = 0;
  int16_t labelHeight = 0;
  int orientation = -1;        // 0 portrait, 1 landscape
  uint8_t across = 1;          // labels across the page, 1 to 20
  uint8_t down = 1;            // labels down the page, 1 to 50
};

class CDesLabelSetupDlg : public CDialog {
 public:
  static constexpr uint16_t kTemplate = 2691;
  static constexpr uint16_t kHelpTopic = 2068;

  explicit CDesLabelSetupDlg(CWnd* parent = nullptr);
  // The form's units and line measure from its view.
  void SetUnits(CFormWindowViewHelper& view);
  LABELSETUP m_setup;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  // Across and down (the framework's range checks) and the six lengths
  // (desValidateDimension), each failure on its control.
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOrientationChanged();
  DECLARE_MESSAGE_MAP()

 private:
  void ExchangeLength(CDataExchange* pDX, int id, int32_t& value, bool horizontal);
  // The first check of OK that fails (message shown, focus on its
  // control): false.
  bool CheckPage();

  // The values while the dialog is up.
  unsigned m_across = 1;
  unsigned m_down = 1;
  int32_t m_pageWidth = 0;
  int32_t m_pageHeight = 0;
  int32_t m_leftMargin = 0;
  int32_t m_topMargin = 0;
  int32_t m_labelWidth = 0;
  int32_t m_labelHeight = 0;
  int m_orientation = -1;
};
