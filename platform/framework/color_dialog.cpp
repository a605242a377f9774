// CColorDialog over QColorDialog.
#include "platform/framework/color_dialog.h"

#include <QColorDialog>

#include "platform/framework/message_box.h"

// Runs a QColorDialog seeded from m_cc and, only after OK, writes the chosen colour and the
// sixteen custom colours back to where they were read from.
CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  m_cc.Flags = dwFlags;
  m_cc.rgbResult = clrInit;
}

COLORREF* CColorDialog::CustomColors() {
  // Static, so custom colours stored after one OK are offered again by later dialogs that bring no
  // array.
  static COLORREF application[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                     0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                     0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  return m_cc.lpCustColors ? m_cc.lpCustColors : application;
}

INT_PTR CColorDialog::ShowDialog(QWidget* owner) {
  COLORREF* custom = CustomColors();
  // Qt keeps one custom set for the whole application, so it is reloaded before each run.
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(custom[i]));
  QColorDialog dialog((m_cc.Flags & CC_RGBINIT) ? ToQColor(m_cc.rgbResult) : QColor(Qt::black), owner);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  m_cc.rgbResult = FromQColor(dialog.selectedColor());
  for (int i = 0; i < 16; ++i) custom[i] = FromQColor(QColorDialog::customColor(i));
  return IDOK;
}
