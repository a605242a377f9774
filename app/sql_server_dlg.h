// CSQLServerDlg: the instance a new textbase is made on. The settings name
// it when the user chose one (the wired-in instance); when they name none
// the user is asked to choose a local file (the engine's embedded instance)
// or to type a server's (a libpq connection text or service name; "Select
// SQL Instance", template 2861). File > New always shows where the new
// textbase goes.
#pragma once

#include <QString>
#include <string>

#include "platform/framework/dialog.h"

class CAppContext;
class CFvarTNGApp;

// Select SQL Instance (33225): the dialog, preset to the wired-in instance;
// the choice becomes the instance new textbases go on, kept in the
// settings, and the command's label follows it.
void fwSelectSqlInstance(CFvarTNGApp& app);
// Labels 33225 in every menu by whether the options name a wired-in
// instance: "Select SQL Instance..." while they name none, "Change SQL
// Instance..." once they do.
void fwRelabelSqlInstanceCommand(CFvarTNGApp& app);

class CSQLServerDlg : public CDialog {
 public:
  enum : UINT {
    IDD_SQL_SERVER = 2861,
    IDS_SELECT_INSTANCE = 33229,
    IDS_NO_SQL_SERVER = 17553,
    IDS_LOCAL_FILE = 62460,          // the embedded instance in the list: "A local file on this computer"
    IDS_NEW_TEXTBASE_PLACE = 62461,  // File > New's caption: "Where the New Textbase Goes"
    IDS_PLACE_EXPLANATION = 62462,   // asked for a place (File > New, a copy): "Choose where ..."
    IDS_PLACE_LABEL = 62463,         // asked for a place: the list's label "&Keep it in:"
  };
  enum : int { IDC_INSTANCE = 1000, IDC_EXPLANATION = 1001, IDC_INSTANCE_LABEL = 1002 };

  // The instance for a new textbase: 0 with the wired-in instance without
  // asking when the options name one; otherwise the dialog (`preset` chosen
  // first when it is one of the engine's instances; the caption string
  // `titleId`, 33229 when 0): 0 with the chosen instance, -1 on Cancel.
  static int16_t AskInstance(CAppContext& ctx, const std::string& preset, std::string& name, UINT titleId = 0);
  // Where File > New puts the textbase: the dialog, always, opening on the
  // wired-in instance (a local file when none is chosen), so that the user
  // sees it and may change it for this textbase. 0 with the instance (the
  // embedded one for a local file), -1 on Cancel.
  static int16_t AskNewTextbasePlace(CAppContext& ctx, std::string& name);

  CSQLServerDlg(const std::string& preset, UINT titleId, CWnd* parent = nullptr);
  std::string m_strInstance;  // the chosen instance

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // An empty choice names no instance: 17553, and the dialog stays.
  void OnOK() override;

 private:
  UINT m_nTitleId;
  int m_nChoice = 0;
};
