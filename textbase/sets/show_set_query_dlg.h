// "Show Set Query": a saved set's query text, read-only and all of it
// selected. The Load Set dialog, Manage Sets and the Refresh Sets choice
// open it for a set of the open textbase, menu-screen design for a set of
// a textbase that is not open (named by its folder and file name).
#pragma once

#include <string>

#include "engine/objinfo.h"
#include "platform/framework/dialog.h"

class CDBHeader;
class CTX;

class CShowSetQueryDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2722;
  explicit CShowSetQueryDlg(CWnd* parent = nullptr);

  // The set of the open textbase whose header is given.
  void SetSet(const TBOBJINFO& info, CDBHeader* header);
  // The set of a textbase that is not open.
  void SetSet(const TBOBJINFO& info, CTX* ctx, std::string folder, std::string name);

 protected:
  bool OnInitDialog() override;
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  TBOBJINFO m_info;
  CDBHeader* m_header = nullptr;
  CTX* m_ctx = nullptr;
  std::string m_folder;
  std::string m_name;
};
