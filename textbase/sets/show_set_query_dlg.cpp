// "Show Set Query".
#include "textbase/sets/show_set_query_dlg.h"

#include <optional>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/line_ends.h"
#include "engine/recset.h"
#include "platform/framework/control_notify.h"

namespace {

// Shows the query text of one saved set, read when the dialog opens. The two SetSet calls only
// note where the set is to be found, so one of them must come before the dialog is run.
constexpr int IDC_QUERY = 3290;
constexpr int IDC_CLOSE = 3070;
constexpr UINT kHelpTopic = 2023;

}  // namespace

BEGIN_MESSAGE_MAP(CShowSetQueryDlg, CDialog)
  ON_BN_CLICKED(IDC_CLOSE, &CShowSetQueryDlg::OnClose)
END_MESSAGE_MAP()

CShowSetQueryDlg::CShowSetQueryDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelpTopic; }

void CShowSetQueryDlg::SetSet(const TBOBJINFO& info, CDBHeader* header) {
  m_info = info;
  m_header = header;
}

void CShowSetQueryDlg::SetSet(const TBOBJINFO& info, CTX* ctx, std::string folder, std::string name) {
  m_info = info;
  m_ctx = ctx;
  m_folder = std::move(folder);
  m_name = std::move(name);
}

bool CShowSetQueryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::optional<std::string> query;
  // The open textbase's header wins when both sources are set. With neither, or when the read
  // gives nothing, the query field is left alone.
  if (m_header)
    query = tbfReadSetQuery(*m_header, m_info);
  else if (m_ctx)
    query = tbfReadSetQuery(*m_ctx, m_folder, m_name, m_info);
  if (query) {
    const std::optional<std::string> normalized = fwNormalizeLineEnds(*query);
    // No normalized text means the query is shown just as it was read.
    SetDlgItemText(IDC_QUERY, QString::fromStdString(normalized.value_or(*query)));
    fwSetEditSel(this, IDC_QUERY, 0, -1, true);
  }
  return true;
}

void CShowSetQueryDlg::OnClose() { EndDialog(1); }
