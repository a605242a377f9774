// The document's part of File > New (admindoc::DefineNewTextbase and
// CreateTextbaseFiles, which admInstallDialogs registers as the document's
// services), and the dialogs that define a new textbase's structure:
// where the structure comes from ("Create Textbase Structure", 2739) and,
// for a copy of another textbase's structure, what the copy takes ("Copy
// Textbase Structure Options", 2740).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/framework/dialog.h"

class CFvarTNGDoc;
struct DBEDIT;

namespace admindoc {
// The new textbase's structure (the source, the structure dialog in
// new-textbase mode, the copy source and its options, the definition
// file), for the folder and name File > New gave the document; null when
// given up.
std::unique_ptr<DBEDIT> DefineNewTextbase(CFvarTNGDoc& document, const std::string& server, int32_t databaseId,
                                          bool definitionFile);
// Makes the files of the structure defined: the engine's status.
int16_t CreateTextbaseFiles(CFvarTNGDoc& document, DBEDIT& request);
}  // namespace admindoc

// Sources of a new textbase's structure (DBEDIT::sourceKind).
enum : uint8_t {
  NEWTB_DEFINE = 1,      // defined in the structure dialog
  NEWTB_COPY = 2,        // another textbase's structure
  NEWTB_DEFINITION = 6,  // a structure definition file
};

class AskDBStrucSourceDlg : public CDialog {
 public:
  enum : UINT { IDD = 2739 };
  enum : int { IDC_DEFINE_NEW = 3080, IDC_COPY = 3082, IDC_DEFINITION_FILE = 3066 };

  explicit AskDBStrucSourceDlg(DBEDIT& request, CWnd* parent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  DBEDIT& m_request;
  int m_choice = 0;
};

class AskTBCopyOptionsDlg : public CDialog {
 public:
  enum : UINT { IDD = 2740 };
  enum : int { IDC_LISTS = 3270, IDC_ELEMENTS = 3272, IDC_PASSWORDS = 3274, IDC_USER_FILE = 3273 };

  // The request's four availability bytes (admLoadCopySource) decide what
  // is offered; OK writes the choices over them.
  explicit AskTBCopyOptionsDlg(DBEDIT& request, CWnd* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  DBEDIT& m_request;
};
