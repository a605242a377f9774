// CAskTBMFile: "Open Menu Screen" (template 2705), the menu-screen
// designer's choice of the file to design, and "Select Menu Screen"
// (2706), the choice of the personal menu screen. Its template is set
// before it is made (SetTemplateId). It shows the current menu-screen file
// and where it was found, and leaves the user's choice in its request.
//
//   MENUFILEREQUEST request;
//   request.purpose = MENUREQ_SELECT;
//   CAskTBMFile::SetTemplateId(IDD_SELECT_MENU_SCREEN);
//   CAskTBMFile dlg(request, parent);
//   if (dlg.DoModal() == IDOK && request.choice == MENUCHOICE_NONE) ...
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/dialog.h"

enum : UINT {
  IDD_OPEN_MENU_SCREEN = 2705,
  IDD_SELECT_MENU_SCREEN = 2706,
};

// Purposes of a request.
enum : uint8_t {
  MENUREQ_OPEN_NONE_CURRENT = 1,  // the designer's open, with no current menu-screen file
  MENUREQ_OPEN = 2,               // the designer's open, a current file known
  MENUREQ_SELECT = 3,             // the personal menu screen
};

// Choices (MENUFILEREQUEST::choice).
enum : uint8_t {
  MENUCHOICE_NEW = 1,       // create a new menu-screen file
  MENUCHOICE_EXISTING = 2,  // open an existing one; for Select: a file
  MENUCHOICE_CURRENT = 3,   // open the current one
  MENUCHOICE_NONE = 4,      // no personal menu screen
};

// Where the current file comes from (MENUFILEREQUEST::from).
enum : uint8_t {
  MENUFROM_STARTUP = 1,  // the start-up menu screen
  MENUFROM_WINDOW = 2,   // a menu screen window shows it
};

struct MENUFILEREQUEST {
  uint8_t purpose = MENUREQ_OPEN_NONE_CURRENT;
  uint8_t from = MENUFROM_STARTUP;
  // In, for Select: MENUCHOICE_EXISTING when the personal menu screen is in
  // use. Out: the user's choice.
  uint8_t choice = 0;
  std::string folder;  // the current file (the start-up menu screen's unless a window gives it)
  std::string file;
};

class CAskTBMFile : public CDialog {
 public:
  static void SetTemplateId(UINT templateId);
  CAskTBMFile(MENUFILEREQUEST& request, CWnd* parent = nullptr);

  // The checked radio button, from 0 (the first, 1142).
  int CheckedIndex() const { return m_nChecked; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  MENUFILEREQUEST& m_request;
  int m_nChecked = 0;
};
