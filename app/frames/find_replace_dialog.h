// CFVRFindReplace: the modeless Find and Replace dialog the main frame
// shows for every searchable window (templates 1540 Find and 1541
// Replace). It works on a FINDREPLACE record that its owner keeps: the
// flags, the owner's find and replace texts and a hook that hears the
// dialog's own commands. Each request (Find Next, Replace, Replace All,
// closing) is sent to the owner as WM_FINDREPLACE with the record.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/framework/dialog.h"

// Flags of the record and of the requests.
enum : uint32_t {
  FR_DOWN = 0x1,              // search towards the end
  FR_WHOLEWORD = 0x2,
  FR_MATCHCASE = 0x4,
  FR_FINDNEXT = 0x8,          // the request: Find Next
  FR_REPLACE = 0x10,          // the request: Replace
  FR_REPLACEALL = 0x20,       // the request: Replace All
  FR_DIALOGTERM = 0x40,       // the dialog is closing
  FR_SHOWHELP = 0x80,         // the Help button is shown
  FR_ENABLEHOOK = 0x100,      // the hook hears the dialog's commands
  FR_HIDEWHOLEWORD = 0x10000, // no whole-word option
  FR_NOPROMPT = 0x100000,     // the program's: no prompts at the ends
  FR_FINDCHANGED = 0x200000,  // the program's: the find text was changed in the dialog
  FR_REPLACECHANGED = 0x400000,
  FR_DIRCHANGED = 0x800000,   // the program's: a direction button was pressed
  FR_NOWRAP = 0x2000000,      // the program's: a form search ends at the form's end
};

// The request of the dialog, sent to its owner ("commdlg_FindReplace");
// lParam is the FINDREPLACE record.
inline constexpr UINT WM_FINDREPLACE = 0xC001;

// Control ids of the two templates.
enum : int {
  IDC_FR_FIND_TEXT = 1152,
  IDC_FR_REPLACE_TEXT = 1153,
  IDC_FR_WHOLE_WORD = 1040,
  IDC_FR_MATCH_CASE = 1041,
  IDC_FR_UP = 1056,
  IDC_FR_DOWN = 1057,
  IDC_FR_REPLACE = 1024,
  IDC_FR_REPLACE_ALL = 1025,
};

struct FINDREPLACE {
  uint32_t Flags = 0;
  QString* lpstrFindWhat = nullptr;     // the owner's texts, read and written by the dialog
  QString* lpstrReplaceWith = nullptr;
  int wFindWhatLen = 250;               // at most this many characters are typed
  int wReplaceWithLen = 250;
  // With FR_ENABLEHOOK: a control of the dialog reported (its id and the
  // notification code): the Help button, the texts and the direction.
  std::function<void(int controlId, UINT code)> lpfnHook;
};

class CFVRFindReplace : public CDialog {
 public:
  // Makes the dialog (hidden until ShowWindow) for the record: Find when
  // findDialogOnly, else Replace. The dialog deletes itself once destroyed.
  bool Create(bool findDialogOnly, FINDREPLACE& record, CWnd* owner);
  bool IsFindDialog() const { return m_bFindOnly; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;      // Find Next
  void OnCancel() override;  // closing
  void OnHelp() override;
  void PostNcDestroy() override;

  void OnReplace();
  void OnReplaceAll();
  void OnFindTextChanged();
  void OnReplaceTextChanged();
  void OnDirection(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  void Hook(int controlId, UINT code);
  void Request(uint32_t action);

  FINDREPLACE* m_fr = nullptr;
  CWnd* m_pOwner = nullptr;
  bool m_bFindOnly = true;
  bool m_bInitializing = false;  // the texts set from the record are no user's change
};
