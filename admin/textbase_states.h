// The Change Indexing Mode dialog (2802) the document asks through
// docSetIndexModePrompt, and Dump Textbase States (32860): the engine
// states, semaphores, locked records and locked elements of the current
// textbase as one text (2004).
#pragma once

#include <string>

#include "platform/framework/dialog.h"

class CDBCtx;
class CDBHeader;
class CFvarTNGApp;
struct INDEXMODECHOICE;

// "Change Indexing Mode" (2802).
class CAskIndexModeDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2802;
  static constexpr UINT kHelpTopic = 2014;
  enum : int {
    IDC_IMMEDIATE = 3151,
    IDC_DEFERRED = 3152,
    IDC_SHARED = 3153,
    IDC_DEFAULT = 3181,
    IDC_NOTE = 3298,
  };
  explicit CAskIndexModeDlg(CWnd* parent = nullptr);
  // The textbase's header and the choice the dialog shows and fills.
  void SetTextbase(CDBCtx* dbctx, CDBHeader* header, INDEXMODECHOICE* choice);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CDBCtx* m_dbctx = nullptr;
  CDBHeader* m_header = nullptr;
  INDEXMODECHOICE* m_choice = nullptr;
};

// The dialog as the document's prompt: IDOK with the choice filled.
int admPromptIndexMode(CDBCtx& dbctx, CDBHeader& header, INDEXMODECHOICE& choice);

// The states text of the current textbase (null: none open).
std::string admTextbaseStatesText(CFvarTNGApp& app, CDBCtx* dbctx);

// "Current Textbase State Settings" (2004): the text, read-only.
class CDumpTBStates : public CDialog {
 public:
  static constexpr UINT IDD = 2004;
  enum : int { IDC_TEXT = 3290 };
  explicit CDumpTBStates(std::string text, CWnd* parent = nullptr);

 protected:
  bool OnInitDialog() override;

 private:
  std::string m_text;
};

// The command (no menu: Ctrl+Shift+F9).
void admOnDumpTextbaseStates(CFvarTNGApp& app);
