// Write Report to File: the kind of output file.
#include "output/ask_report_to_file_dlg.h"

#include <array>

#include "app/dialogs/dlg_item_helpers.h"

namespace {

constexpr UINT IDD_ASK_REPORT_TO_FILE = 2731;
constexpr UINT IDH_ASK_REPORT_TO_FILE = 2474;
constexpr int IDC_PLAIN_TEXT = 1045;

// The file type of each radio button, in their order.
constexpr std::array<int, 4> kTypes = {REPORTFILE_TEXT, REPORTFILE_RTF, REPORTFILE_HTML, REPORTFILE_POSITIONED_HTML};

}  // namespace

CAskReportToFile::CAskReportToFile(CWnd* parent) : CDialog(IDD_ASK_REPORT_TO_FILE, parent) {
  m_nIDHelp = IDH_ASK_REPORT_TO_FILE;
}

int CAskReportToFile::GetFileType() const {
  return m_choice >= 0 && static_cast<size_t>(m_choice) < kTypes.size() ? kTypes[static_cast<size_t>(m_choice)] : 0;
}

bool CAskReportToFile::OnInitDialog() { return CDialog::OnInitDialog(); }

void CAskReportToFile::DoDataExchange(CDataExchange* pDX) { DDX_Radio(pDX, IDC_PLAIN_TEXT, m_choice); }
