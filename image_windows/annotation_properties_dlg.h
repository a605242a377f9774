// Annotation Properties (template 2689): the line style, the line
// thickness (1 to 10), the foreground and background colours (positions
// in the sixteen standard colours, chosen with Choose Color) and the font
// of the selected annotations. A property the selection holds with
// different values starts mixed: OK stays disabled until something is
// changed. What the user changed is marked, so that only that is applied.
#pragma once

#include "platform/framework/dialog.h"
#include "platform/framework/log_font.h"

// The five properties, numbered as imgPropertyApplies numbers them.
enum : int { ANNPROP_STYLE = 1, ANNPROP_THICKNESS, ANNPROP_FOREGROUND, ANNPROP_BACKGROUND, ANNPROP_FONT };
constexpr unsigned AnnPropBit(int property) { return 1u << (property - 1); }

struct ANNPROPERTIES {
  int style = 0;       // 0 solid .. 4 dash-dot-dot
  int thickness = 1;   // 1..10
  int foreground = 9;  // colour positions
  int background = 11;
  LogFont font;        // cleared when mixed
};

class CAnnotationPropertiesDlg : public CDialog {
 public:
  // `mixed`: AnnPropBit of each property whose value differs among the
  // selected annotations.
  CAnnotationPropertiesDlg(const ANNPROPERTIES& values, unsigned mixed, CWnd* parent = nullptr);

  ANNPROPERTIES m_values;
  unsigned m_mixed;
  unsigned m_changed = 0;  // AnnPropBit of each property the user changed

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnStyle();
  void OnThickness();
  void OnSpin();
  void OnForeground();
  void OnBackground();
  void OnFont();
  DECLARE_MESSAGE_MAP()

 private:
  void Changed(int property);
  void ShowSamples();
  bool ChooseColour(int& index, int property);
  bool m_filling = false;
};
