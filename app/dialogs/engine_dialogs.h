// Modal dialogs run by dialog code. A few small dialogs are asked by code
// from many places (Insert Series, Choose Color, the field and set
// choices, password prompts, the saved-element list); fwRunEngineDialog
// runs the one of a code with the caller's data record and answers its
// result. The run record (DLGRUNDESC) carries what every such dialog
// shares: the caller's data, the help topic, the position where the
// dialog last ended within the run, and the caption with a suffix.
//
// The dialogs of other subsystems are installed by them with
// fwSetEngineDialogProc; until then their codes are not served.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "platform/framework/dialog.h"

class CTX;
struct DLGRUNDESC;

// Dialog codes and their templates.
enum : uint16_t {
  DLGCODE_REBUILD_FIELD = 4015,       // template 2040 "Choose Field to Rebuild" (administration)
  DLGCODE_INSERT_SERIES = 4118,       // template 2028 "Insert Series"
  DLGCODE_REFRESH_SETS = 4260,        // template 2441 "Refresh Sets" (administration)
  DLGCODE_FOREGROUND_COLOUR = 4632,   // template 2472 "Choose Color"
  DLGCODE_BACKGROUND_COLOUR = 4633,   // template 2472 "Choose Color"
  DLGCODE_PASSWORD = 4742,            // template 2016 "Password Required" (administration)
  DLGCODE_MASTER_PASSWORD = 4745,     // template 2018 "Master Password Required" (administration)
  DLGCODE_BROWSE_ELEMENTS = 4761,     // template 2428 "Browse Textbase Elements" (administration)
  DLGCODE_DUMP_FIELD = 4776,          // template 2447 "Choose Field to Dump" (administration)
};

// Makes the dialog of a run over its owner (the dialog procedure of the
// code). The dialog reads and writes the run's data record.
using ENGINEDLGPROC = std::function<std::unique_ptr<CDialog>(DLGRUNDESC& run, CWnd* owner)>;

struct DLGRUNDESC {
  ENGINEDLGPROC dialogProc;               // the code's dialog; empty when not installed
  CDialog* hWnd = nullptr;                // the running dialog; null before and after the run
  std::optional<QString> savedTitle;      // the dialog's first caption, once the title helpers took it
  QString titleSeparator;                 // up to 4 characters; empty means ": "
  void* data = nullptr;                   // the caller's record (SERIESDESC, COLORCHOICE, ...)
  CTX* ctx = nullptr;                     // the context messages go through
  uint16_t templateId = 0;                // 0: unknown code
  uint16_t dialogCode = 0;
  uint16_t helpId = 0;                    // the Help button's topic; the template id at first
  bool positionKnown = false;             // where the dialog last ended (screen)
  int left = 0;
  int top = 0;
};

// Installs the dialog of a code owned by another subsystem.
void fwSetEngineDialogProc(uint16_t code, ENGINEDLGPROC proc);
// Fills the dialog, template and help topic of a code; template 0 for an
// unknown code.
void fwGetEngineDialogProc(DLGRUNDESC& run, uint16_t code);
// Runs the dialog of a code modally with the caller's data record and
// answers its result; -1 for an unknown code (or one whose dialog is not
// installed). Afterwards the main window gets the focus when nobody has it.
int fwRunEngineDialog(CTX& ctx, CWnd* owner, uint16_t code, void* data);

// The helpers each such dialog calls with its run record.
// When the dialog is up: binds it to the run and puts it where it last
// ended in this run.
void fwInitDialogKeepPos(DLGRUNDESC& run, CDialog* dialog);
// Remembers where the dialog is and ends it with the result.
void fwEndDialogKeepPos(DLGRUNDESC& run, int result);
// Takes the dialog's caption once per run.
void fwSaveDialogTitle(DLGRUNDESC& run);
// The caption becomes the first caption, then (with a text) the separator
// and the text.
void fwSetDialogTitleSuffix(DLGRUNDESC& run, const QString* text);

// The base of the dialogs run by code: bound to its run record, ended
// through it, with the run's help topic on its Help button.
class CEngineDialog : public CDialog {
 public:
  CEngineDialog(DLGRUNDESC& run, CWnd* owner) : CDialog(run.templateId, owner), m_run(run) {}

 protected:
  bool OnInitDialog() override;
  void OnHelp() override;
  // Ends the dialog through the run record.
  void End(int result) { fwEndDialogKeepPos(m_run, result); }
  CTX& Ctx();

  DLGRUNDESC& m_run;
};
