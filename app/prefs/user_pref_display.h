// CUserPrefDisplay: the Display page of Tools > Options (template 2662):
// box borders, the entry delimiter, the results window, links, toolbar
// buttons, field lists, the text and label fonts with their colours, the
// other form defaults (through the Form Defaults dialog) and undo levels.
#pragma once

#include <functional>

#include "app/form_defaults.h"
#include "platform/framework/colorref.h"
#include "platform/framework/log_font.h"
#include "platform/framework/property_page.h"

class CAppContext;
struct USERPREFS;

// The Form Defaults dialog of the form designer's property sheets: edits
// the block (with the text font) and answers true on OK.
using FormDefaultsDialog = std::function<bool(CWnd* parent, FORMDEFAULTS& defaults, const LogFont& textFont)>;
// Installs it (the designer's property sheets do); empty removes it.
void fwSetFormDefaultsDialog(FormDefaultsDialog dialog);

class CUserPrefDisplay : public CPropertyPage {
 public:
  enum : UINT { IDD = 2662, HELP_TOPIC = 2403 };
  explicit CUserPrefDisplay(const CAppContext& ctx);

  void Load(const USERPREFS& prefs);
  void Store(USERPREFS& prefs) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Each sample names its font in that font and colour.
  void UpdateFontSamples();
  void OnTextFont();
  void OnLabelFont();
  void OnMoreDefaults();

  DECLARE_MESSAGE_MAP()

 private:
  bool ChooseFont(LogFont& font, uint32_t& colour);

  const CAppContext& m_ctx;
  int m_bEdge3D = 0;
  int m_nDelimiter = 0;     // row of prefmap::kDelimiters
  int m_nResultsWindow = 0; // row: AutoReportOpt
  int m_bAlwaysResultsWindow = 0;
  int m_bAutoURL = 0;
  int m_bLargeButtons = 0;
  int m_bSortFields = 0;
  int m_nUndoLevels = 4;
  uint8_t m_storedResultsWindow = 0;
  LogFont m_boxFont;
  LogFont m_titleFont;
  FORMDEFAULTS m_formDefaults;  // with RegFontColor and BoldFontColor
  bool m_bFormDefaultsConfirmed = false;
};
