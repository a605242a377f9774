// CTNGCommandLineInfo: the program's own flags and the file named.
#include "app/command_line.h"

#include <string>

#include "engine/files.h"

// Values are claimed before the framework sees them, so a claimed token does not become the file
// to open. After lres even a flag is taken as the value; after m only a plain token is.
void CTNGCommandLineInfo::ParseParam(const QString& token, bool flag, bool last) {
  if (!flag && m_bExpectMenuFile) {
    m_strMenuFile = token;
    m_bExpectMenuFile = false;
  } else if (m_bExpectLangRes) {
    m_strLangRes = token;
    m_bExpectLangRes = false;
  } else {
    CCommandLineInfo::ParseParam(token, flag, last);
    if (!flag) {
      m_bExpectMenuFile = m_bExpectLangRes = false;
    } else if (token.compare(u"m", Qt::CaseInsensitive) == 0) {
      m_bExpectMenuFile = true;
    } else if (token.compare(u"Register", Qt::CaseInsensitive) == 0) {
      m_bRegister = true;
      m_bExpectMenuFile = m_bExpectLangRes = false;
    } else if (token.compare(u"lres", Qt::CaseInsensitive) == 0) {
      m_bExpectLangRes = true;
    } else {
      m_bExpectMenuFile = m_bExpectLangRes = false;
    }
  }
  // Waits for the last token, and goes on even when that token was just claimed as a value,
  // because the file may have been named earlier.
  if (!last || m_strFileName.isEmpty()) return;

  // The file named: a menu-screen file becomes the start-up menu screen,
  // anything else a textbase with the textbase extension.
  std::string folder;
  std::string base;
  tGetPath(m_strFileName.toStdString(), folder, base);
  // Removing the menu extension from a copy serves as the test: if the copy differs, the name had
  // that extension.
  std::string asMenu = base;
  tRemoveExt(asMenu, FK_MENU_SCREEN);
  std::string full;
  if (asMenu != base) {
    tcatfname(base, folder, FK_MENU_SCREEN, full);
    m_strMenuFile = QString::fromStdString(full);
    m_strFileName.clear();
    m_nShellCommand = FileNothing;
    return;
  }
  // Stripping first gives one result for a name with or without the extension.
  tRemoveExt(base, FK_TEXTBASE);
  tcatfname(base, folder, FK_TEXTBASE, full);
  m_strFileName = QString::fromStdString(full);
  m_nShellCommand = FileOpen;
}

void fwParseArguments(CTNGCommandLineInfo& info, const QStringList& arguments) {
  framework::ParseCommandLine(info, arguments, {QStringLiteral("m"), QStringLiteral("lres"), QStringLiteral("Register"),
                                                QStringLiteral("Embedding"), QStringLiteral("Automation")});
}
