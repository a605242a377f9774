// CAboutDlg: Help > About.
#include "app/about/about_dlg.h"


#include "app/about/program_identity.h"
#include "app/about/system_details.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/app_context.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "engine/files.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "platform/framework/wait_cursor.h"
#include "platform/framework/control_notify.h"

namespace {

// Shows the program's version, installation and system facts, and prints the same texts.
// OnInitDialog fills the value fields and hides the organization and filter items that do not
// apply. PrintedLines reads the texts back from the controls, so it gives the filled-in values
// only once the dialog has been initialised; OnPrint sends its lines to a print job. OnMore shows
// the operating system text in a message box of its own.
constexpr uint16_t IDS_VERSION_LINE = 21209;  // "%s %s %s"
constexpr uint16_t IDS_AUTH_NONE = 62433;  // "None: textbases are files on this computer, ..."

enum : int {
  IDC_TITLE = 3290,
  IDC_DESCRIPTION = 3973,
  IDC_BUILT_ON = 3294,
  IDC_FILTER_CREDIT = 3974,
  IDC_COPYRIGHT = 3976,
  IDC_RIGHTS = 3975,
  IDC_WARNING = 3291,
  IDC_WARNING2 = 3292,
  IDC_VERSION_LABEL = 3295,
  IDC_VERSION = 3034,
  IDC_ORGANIZATION_LABEL = 3298,
  IDC_ORGANIZATION = 3429,
  IDC_USER_LABEL = 3299,
  IDC_USER = 3430,
  IDC_DISK_LABEL = 3300,
  IDC_DISK = 3422,
  IDC_FILTER_LABEL = 3303,
  IDC_FILTER = 3432,
  IDC_AUTHENTICATION = 3424,
  IDC_MORE = 3428,
  IDC_PRINT = 3071,
};

// The filter credit is printed in this mode alone, while the filter's label and value are printed
// for any nonzero mode.
constexpr uint8_t kAllDocumentFilters = 3;

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_BN_CLICKED(IDC_MORE, &CAboutDlg::OnMore)
  ON_BN_CLICKED(IDC_PRINT, &CAboutDlg::OnPrint)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CAppContext& ctx, UINT templateId, CWnd* parent) : CDialog(templateId, parent), m_ctx(ctx) {}

bool CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const ProgramIdentity& id = fwProgramIdentity();
  std::string line;
  // Version and suffix are joined first because they fill one of the three places: "16.0" with an
  // empty suffix stays "16.0".
  wuLoadString(m_ctx, line, IDS_VERSION_LINE, id.name, std::string(id.version) + id.suffix, id.buildDate);
  SetDlgItemText(IDC_VERSION, QString::fromStdString(line));
  // An organisation nobody recorded is left out rather than made up.
  const std::string organization = fwInstallationOrganization();
  SetDlgItemText(IDC_ORGANIZATION, QString::fromStdString(organization));
  // Label and value are shown or hidden together, so no label is left standing alone.
  fwShowDlgItems(this, !organization.empty(), {IDC_ORGANIZATION, IDC_ORGANIZATION_LABEL});
  SetDlgItemText(IDC_USER, QString::fromStdString(fwInstallationUser()));
  const bool filters = m_ctx.docFilterMode != 0;
  fwShowDlgItems(this, filters, {IDC_FILTER, IDC_FILTER_LABEL, IDC_FILTER_CREDIT});
  // The textbases here are the embedded store's files: no server asks for a
  // log-in, whatever the option for a server would choose.
  std::string authentication;
  wuLoadString(m_ctx, authentication, IDS_AUTH_NONE);
  SetDlgItemText(IDC_AUTHENTICATION, QString::fromStdString(authentication));
  SetDlgItemText(IDC_DISK, QString::fromStdString(fwFreeDiskSpaceText(m_ctx)));
  return true;
}

std::vector<std::string> CAboutDlg::PrintedLines() const {
  // Taking the text from the controls covers both the wording of the dialog template and the
  // values set at start.
  auto text = [this](int id) { return GetDlgItemText(id).toStdString(); };
  std::vector<std::string> lines{text(IDC_TITLE), "", text(IDC_DESCRIPTION), ""};
  // An empty text is left out along with the blank line that would follow it.
  if (const std::string builtOn = text(IDC_BUILT_ON); !builtOn.empty()) {
    lines.push_back(builtOn);
    lines.emplace_back();
  }
  if (m_ctx.docFilterMode == kAllDocumentFilters) lines.push_back(text(IDC_FILTER_CREDIT));
  for (int id : {IDC_COPYRIGHT, IDC_RIGHTS, IDC_WARNING, IDC_WARNING2}) lines.push_back(text(id));
  lines.emplace_back();
  // Collected as pairs so that the optional rows fall into place between the fixed ones; the order
  // here is the printed order.
  std::vector<std::pair<int, int>> pairs{{IDC_VERSION_LABEL, IDC_VERSION}};
  // Goes by the control's text, which is empty in the same case in which OnInitDialog hides the
  // row.
  if (!text(IDC_ORGANIZATION).empty()) pairs.emplace_back(IDC_ORGANIZATION_LABEL, IDC_ORGANIZATION);
  pairs.emplace_back(IDC_USER_LABEL, IDC_USER);
  pairs.emplace_back(IDC_DISK_LABEL, IDC_DISK);
  if (m_ctx.docFilterMode) pairs.emplace_back(IDC_FILTER_LABEL, IDC_FILTER);
  for (const auto& [label, value] : pairs) lines.push_back(text(label) + " " + text(value));
  return lines;
}

void CAboutDlg::OnMore() {
  // The machine's own About box: its system and the libraries it lends.
  const ProgramIdentity& id = fwProgramIdentity();
  MessageBox(GetWidget(), QString::fromStdString(fwOperatingSystemText()), QString::fromLatin1(id.name) + "#", MB_OK | MB_ICONINFORMATION);
  // The message box took the focus; this gives it back to More.
  if (CWnd* more = GetDlgItem(IDC_MORE)) more->SetFocus();
}

void CAboutDlg::OnPrint() {
  auto job = fwBeginTextPrint(m_ctx, this, nullptr);
  // Without a job there is nothing to write or to end.
  if (!job) return;
  CWaitCursor wait;
  for (const std::string& line : PrintedLines()) txtfWriteLine(job->output, line);
  // Checked once after the last line, while the job's output is still open for use.
  if (tnospace(job->output)) fwCheckCtxError(m_ctx);
  fwEndTextPrint(*job);
}
