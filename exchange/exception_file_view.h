// CExcpFileView: an import's exception file, read-only (window kind 146).
// The import run opens it on the file it wrote when no program of the
// desktop takes the file. Window > Refresh (F9) reads the file again;
// only its first 32767 bytes are shown (17229 says so). File > Print
// prints it as "Exception File Contents" (17958). Fit Window to Form makes
// the window four inches wide. Cut and Paste are never offered.
#pragma once

#include <string>

#include "textbase/read_only_text_view.h"

class CExcpFileView : public CReadOnlyTextView {
 public:
  enum : UINT {
    ID_WINDOW_REFRESH = 32857,
    ID_FIT_WINDOW = 32989,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
  };
  // The most of an exception file the window shows.
  static constexpr int64_t kMaxExceptionBytes = 32767;

  CExcpFileView();

  // Keeps the file the window shows and reads it.
  void SetFileName(const std::string& path);
  const std::string& GetFileName() const { return m_strFileName; }

  // Shows the file as it is now; nothing happens while no file is set.
  void Refresh() override;
  void OnInitialUpdate() override;

 protected:
  void OnRefresh();
  void OnPrintExceptions();
  void OnUpdateAlwaysOn(CCmdUI* pCmdUI);
  void OnUpdateNever(CCmdUI* pCmdUI);
  void OnUpdateRefresh(CCmdUI* pCmdUI);
  void OnFitWindow();
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_strFileName;
};
