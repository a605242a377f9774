// CTBInfoView: the textbase information window (kind 139), the full
// information text of one textbase, read-only in the box font. The
// textbase is the one the window was first shown for (the document's
// information header: the primary's, or the secondary's from a secondary
// edit window) and stays so. Window > Refresh (F9) builds the text anew;
// File > Print prints it under the title "Textbase Information" (17961),
// or, with printing to a file chosen in the print dialog, writes the text
// itself into a text file through the text print job; File > Print
// Preview shows its pages; Find searches it.
#pragma once

#include <string>

#include "textbase/read_only_text_view.h"

class CDBHeader;
class CPrintDialog;

class CTBInfoView : public CReadOnlyTextView {
 public:
  enum : UINT { ID_WINDOW_REFRESH = 32857 };

  CTBInfoView();

  // Keeps `header` when the window has none yet, then builds the text of
  // the kept header under the wait cursor and shows it.
  void ShowTextbaseInfo(CDBHeader* header);
  // ShowTextbaseInfo with the kept header (the first time the document's
  // information header, else its primary textbase's).
  void Refresh() override;
  CDBHeader* GetInfoHeader() const { return m_pHeader; }

  // Writes the text through the text print job of the print dialog (which
  // asks for the file); a full disk is reported; the job ends in any case.
  void PrintInfoToFile(CPrintDialog* dialog);

 protected:
  void OnInitialUpdate() override;
  void OnRefresh();
  void OnPrintInfo();
  void OnUpdateAlways(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  CDBHeader* m_pHeader = nullptr;
  std::string BuildText() const;
  void ForgetClosedTextbase();
};
