// Choose Color (dialog codes 4632 and 4633, template 2472): one of sixteen
// named colours for an annotation's foreground or background.
#pragma once

#include <cstdint>

#include "app/dialogs/engine_dialogs.h"
#include "platform/framework/colorref.h"

// Results.
enum : uint16_t {
  COLORCHOICE_CHOSEN = 1,
  COLORCHOICE_NONE = 2,  // cancelled, or OK with no colour checked
};
// Colour state: no colour applies (the dialog opens with nothing checked
// and OK disabled).
constexpr uint32_t COLORSTATE_NONE = 2;
// Modes.
enum : uint8_t { COLORMODE_FOREGROUND = 1, COLORMODE_BACKGROUND = 2 };

// The caller's record of a Choose Color run.
struct COLORCHOICE {
  uint16_t result = COLORCHOICE_NONE;  // out
  uint32_t colourState = 0;            // in: COLORSTATE_NONE, or anything else
  uint32_t colourIndex = 0;            // in and out: 0 to 15
  uint8_t mode = COLORMODE_FOREGROUND;
};

// The colour of an index of the chooser (0 black to 15 white); black for
// an index beyond the table.
COLORREF fwChooserColour(uint32_t index);

class CColourChooserDlg : public CEngineDialog {
 public:
  static constexpr uint16_t kTemplate = 2472;
  static constexpr int kColours = 16;

  CColourChooserDlg(DLGRUNDESC& run, CWnd* owner) : CEngineDialog(run, owner) {}

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnColour(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  COLORCHOICE& Choice() { return *static_cast<COLORCHOICE*>(m_run.data); }
  // The first checked colour, -1 when none is.
  int CheckedIndex() const;
};
