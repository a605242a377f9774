// CUserPrefEMail: the E-mail page.
#include "app/prefs/user_pref_email.h"

#include <QStringList>

#include "app/app_options.h"
#include "app/prefs/user_prefs.h"
#include "platform/framework/resource_strings.h"
#include "platform/framework/control_notify.h"

namespace {

enum : int {
  IDC_SERVER_NAME = 1165,
  IDC_SERVER_ADDRESS = 1166,
  IDC_SERVER_PORT = 1167,
  IDC_SERVER_TIMEOUT = 1168,
  IDC_LOGIN_NAME = 1169,
  IDC_LOGIN_PASSWORD = 1170,
  IDC_IMPLICIT_TLS = 1171,
  IDC_ALLOW_PLAIN_PASSWORD = 1172,
};

// The ports of plain SMTP and of SMTP over TLS from the start.
constexpr int kSmtpPort = 25;
// OnImplicitTls swaps these two numbers for each other, and leaves other ports alone.
constexpr int kSmtpsPort = 465;

// The name as it counts: without its leading blanks.
QString WithoutLeadingBlanks(const QString& text) {
  // Tabs and other white space count as blanks too. Text of blanks alone becomes empty, which
  // UpdateControls takes as no name; trailing blanks stay.
  qsizetype start = 0;
  while (start < text.size() && text[start].isSpace()) ++start;
  return text.mid(start);
}

bool IsBlankAddress(const QString& text) {
  for (QChar c : text) {
    if (c != '.' && !c.isSpace()) return false;
  }
  return true;
}

}  // namespace

QString fwFormatIpAddress(const std::array<uint8_t, 4>& address) {
  if (address == std::array<uint8_t, 4>{}) return {};
  return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

bool fwParseIpAddress(const QString& text, std::array<uint8_t, 4>& address) {
  if (IsBlankAddress(text)) {
    address = {};
    return true;
  }
  const QStringList parts = text.split('.');
  if (parts.size() != 4) return false;
  std::array<uint8_t, 4> parsed{};
  for (int i = 0; i < 4; ++i) {
    const QString part = parts[i].trimmed();
    if (part.isEmpty()) continue;
    bool ok = false;
    const int value = part.toInt(&ok);
    if (!ok || value < 0 || value > 255) return false;
    parsed[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
  }
  address = parsed;
  return true;
}

BEGIN_MESSAGE_MAP(CUserPrefEMail, CPropertyPage)
  ON_EN_CHANGE(IDC_SERVER_NAME, &CUserPrefEMail::OnServerChanged)
  ON_EN_CHANGE(IDC_SERVER_ADDRESS, &CUserPrefEMail::OnServerChanged)
  ON_BN_CLICKED(IDC_IMPLICIT_TLS, &CUserPrefEMail::OnImplicitTls)
END_MESSAGE_MAP()

CUserPrefEMail::CUserPrefEMail() : CPropertyPage(IDD) { m_nIDHelp = HELP_TOPIC; }

void CUserPrefEMail::Load(const USERPREFS& prefs) {
  m_strServer = QString::fromStdString(prefs.SMTPServerName);
  m_address = prefs.SMTPIPAddress;
  m_port = prefs.SMTPPort;
  m_timeOut = prefs.SMTPTimeOut;
  m_user = QString::fromStdString(prefs.SMTPUsername);
  m_password = QString::fromStdString(prefs.SMTPPassword);
  m_implicitTls = prefs.SMTPImplicitTLS ? 1 : 0;
  // The setting holds the server the allowance was given for, not a yes or no. The box is ticked
  // only if that still fits the server loaded here.
  m_allowPlainPassword =
      fwPlainPasswordAllowed(prefs.SMTPPlainPasswordServer, fwMailServer(prefs.SMTPServerName, prefs.SMTPIPAddress))
          ? 1
          : 0;
}

void CUserPrefEMail::Store(USERPREFS& prefs) const {
  // Stored first, because the allowance below is built from this cleaned name rather than from the
  // text as typed.
  prefs.SMTPServerName = WithoutLeadingBlanks(m_strServer).toStdString();
  prefs.SMTPIPAddress = m_address;
  prefs.SMTPPort = m_port;
  prefs.SMTPTimeOut = m_timeOut;
  prefs.SMTPUsername = m_user.trimmed().toStdString();
  // Kept exactly as typed, unlike the log-in name, since blanks can be part of a password.
  prefs.SMTPPassword = m_password.toStdString();
  prefs.SMTPImplicitTLS = m_implicitTls ? 1 : 0;
  // The allowance names the server it was given for.
  prefs.SMTPPlainPasswordServer = m_allowPlainPassword ? fwMailServer(prefs.SMTPServerName, m_address) : "";
}

bool CUserPrefEMail::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  UpdateControls();
  return true;
}

void CUserPrefEMail::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_SERVER_NAME, m_strServer);
  // The address passes through a local string in both directions. When saving, DDX_Text replaces
  // this text with what the box holds, and it is parsed into m_address at the end.
  QString address = fwFormatIpAddress(m_address);
  DDX_Text(pDX, IDC_SERVER_ADDRESS, address);
  DDX_Text(pDX, IDC_SERVER_PORT, m_port);
  DDV_MinMaxInt(pDX, m_port, 1, 65535);
  DDX_Text(pDX, IDC_SERVER_TIMEOUT, m_timeOut);
  DDV_MinMaxInt(pDX, m_timeOut, 0, 600);
  DDX_Text(pDX, IDC_LOGIN_NAME, m_user);
  DDX_Text(pDX, IDC_LOGIN_PASSWORD, m_password);
  DDX_Check(pDX, IDC_IMPLICIT_TLS, m_implicitTls);
  // After the server's boxes, whose change would clear it.
  DDX_Check(pDX, IDC_ALLOW_PLAIN_PASSWORD, m_allowPlainPassword);
  if (!pDX->m_bSaveAndValidate) return;
  m_strServer = WithoutLeadingBlanks(m_strServer);
  // A failed parse leaves m_address at its former value. The message names 0 to 255, the range of
  // each part.
  if (!fwParseIpAddress(address, m_address))
    framework::FailRange(pDX, framework::IDS_PARSE_INT_RANGE, QStringLiteral("0"), QStringLiteral("255"));
}

void CUserPrefEMail::OnServerChanged() {
  // Changes that UpdateControls makes itself are not the user naming another server, so they do
  // not clear the box.
  if (!m_bUpdating) CheckDlgButton(IDC_ALLOW_PLAIN_PASSWORD, 0);
  UpdateControls();
}

void CUserPrefEMail::OnImplicitTls() {
  // The default ports are swapped only if the port box holds exactly the other one. With 25 in it,
  // ticking the box gives 465; a port such as 587 stays either way.
  const bool on = IsDlgButtonChecked(IDC_IMPLICIT_TLS) != 0;
  const QString port = GetDlgItemText(IDC_SERVER_PORT).trimmed();
  if (on && port == QString::number(kSmtpPort)) SetDlgItemText(IDC_SERVER_PORT, QString::number(kSmtpsPort));
  else if (!on && port == QString::number(kSmtpsPort)) SetDlgItemText(IDC_SERVER_PORT, QString::number(kSmtpPort));
}

void CUserPrefEMail::UpdateControls() {
  // Clearing the address tells this handler again.
  if (m_bUpdating) return;
  // Nothing may return between here and the reset at the end, or later changes would no longer
  // update the controls.
  m_bUpdating = true;
  const bool named = !WithoutLeadingBlanks(GetDlgItemText(IDC_SERVER_NAME)).isEmpty();
  if (named && !IsBlankAddress(GetDlgItemText(IDC_SERVER_ADDRESS))) SetDlgItemText(IDC_SERVER_ADDRESS, QString());
  // Read again, since the line above may just have emptied the box.
  const bool addressed = !IsBlankAddress(GetDlgItemText(IDC_SERVER_ADDRESS));
  if (CWnd* address = GetDlgItem(IDC_SERVER_ADDRESS)) address->EnableWindow(!named);
  if (CWnd* name = GetDlgItem(IDC_SERVER_NAME)) name->EnableWindow(named || !addressed);
  m_bUpdating = false;
}
