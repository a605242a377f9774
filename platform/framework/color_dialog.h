// CColorDialog: asks for a colour, over QColorDialog, with sixteen custom
// colours that the caller keeps between runs.
#pragma once

#include "platform/framework/colorref.h"
#include "platform/framework/common_dialog.h"

// Flags (m_cc.Flags).
enum : DWORD {
  CC_RGBINIT = 0x1,         // start from the given colour
  CC_FULLOPEN = 0x2,
  CC_PREVENTFULLOPEN = 0x4,
  CC_SHOWHELP = 0x8,
  CC_SOLIDCOLOR = 0x80,
  CC_ANYCOLOR = 0x100,
};

class CColorDialog : public CCommonDialog {
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

  const char* Kind() const override { return "colour dialog"; }

  struct Options {
    DWORD Flags = 0;
    COLORREF rgbResult = 0;  // in (with CC_RGBINIT) and out
    // The caller's sixteen custom colours, shown and written back after OK;
    // null: the application's own set, kept while it runs.
    COLORREF* lpCustColors = nullptr;
  } m_cc;

  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF color) { m_cc.rgbResult = color; }
  // The custom colours in use (the caller's or the application's).
  COLORREF* CustomColors();

 protected:
  INT_PTR ShowDialog(QWidget* owner) override;
};
