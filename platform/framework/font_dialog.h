// CFontDialog: asks for a font (and, with CF_EFFECTS, its colour), over
// QFontDialog. The font comes and goes as a LogFont in screen pixels.
#pragma once

#include <QString>

#include "platform/framework/colorref.h"
#include "platform/framework/common_dialog.h"
#include "platform/framework/log_font.h"

// Flags (m_cf.Flags).
enum : DWORD {
  CF_SCREENFONTS = 0x1,
  CF_PRINTERFONTS = 0x2,
  CF_SHOWHELP = 0x4,
  CF_INITTOLOGFONTSTRUCT = 0x40,  // start from m_lf
  CF_EFFECTS = 0x100,             // underline, strike-out and colour
  CF_FIXEDPITCHONLY = 0x4000,
  CF_FORCEFONTEXIST = 0x10000,
  CF_SCALABLEONLY = 0x20000,
};

class CFontDialog : public CCommonDialog {
 public:
  // Starts from *plfInitial when given (and CF_INITTOLOGFONTSTRUCT is
  // added), else from the default font.
  explicit CFontDialog(const LogFont* plfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                       CWnd* pParentWnd = nullptr);

  const char* Kind() const override { return "font dialog"; }

  struct Options {
    DWORD Flags = 0;
    COLORREF rgbColors = 0;  // in and out, with CF_EFFECTS
    int iPointSize = 0;      // out: the size in tenths of a point
  } m_cf;
  LogFont m_lf;  // in (with CF_INITTOLOGFONTSTRUCT) and out

  void GetCurrentFont(LogFont* plf) const { *plf = m_lf; }
  QString GetFaceName() const { return m_lf.lfFaceName; }
  int GetSize() const { return m_cf.iPointSize; }
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return m_lf.lfWeight; }
  bool IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
  bool IsItalic() const { return m_lf.lfItalic != 0; }
  bool IsUnderline() const { return m_lf.lfUnderline != 0; }
  bool IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }

 protected:
  INT_PTR ShowDialog(QWidget* owner) override;
  INT_PTR AfterChoice(INT_PTR result) override;
};
