// "SQL Server Bulk Insert Options" (template 2835): how many records an
// express import buffers in one group, and where a remote server takes
// its temporary files. The program's own textbases are always local, so
// the path is asked only for a server named on another computer; both
// values are kept in the program's settings ("FastLoadMaxRecords",
// "FastLoadTempFilePath" of "Trellic Archivon").
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/dialog.h"

class CDBCtx;
class IMPPARAM;

// The server the context's textbase lives on, as the express options take
// it: empty for a textbase in a file on this computer.
std::string imxTextbaseServerName(CDBCtx& dbctx);

// The temporary path of an express import as OK takes it: 0 when it is
// accepted (a remote server's path then ends with a backslash, a local
// server's is emptied), else the message that refuses it (16879 empty,
// 16880 not of the form "\\server\share\").
uint16_t imxCheckFastLoadPath(bool remote, std::string& path);
// Whether a server name names this computer: for a server instance given
// as a connection string or URI, its host (none, a socket folder, the
// loopback names or `computer`); else its machine part (up to the first
// backslash, unless that is its first character) is `computer`.
bool imxServerIsLocal(const std::string& server, const std::string& computer);

class CAskFastLoadOptDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2835;
  static constexpr UINT kHelpTopic = 2862;
  static constexpr uint32_t kMaxRecords = 200000;
  static constexpr uint32_t kDefaultRecords = 30000;
  enum : int {
    IDC_MAX_RECORDS = 1230,
    IDC_LOCAL = 1236,
    IDC_REMOTE = 1237,
    IDC_PATH = 1235,
    IDC_BROWSE = 3683,
    IDC_PATH_LABEL = 3291,
    IDC_PATH_HINT = 3293,
  };

  explicit CAskFastLoadOptDlg(CWnd* parent = nullptr);
  // Takes the record to fill and the name of the textbase's server, empty
  // for a textbase in a file (the dialog then asks nothing of servers);
  // reads the stored values.
  void Init(IMPPARAM& params, const std::string& serverName);

  uint32_t GetMaxRecords() const { return m_maxRecords; }
  int GetLocation() const { return m_location; }
  const std::string& GetPath() const { return m_path; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnLocation();
  void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  void EnablePath();
  uint32_t m_maxRecords = kDefaultRecords;
  int m_location = 0;  // 0 local, 1 remote
  std::string m_path;
  std::string m_server;
  IMPPARAM* m_params = nullptr;
};
