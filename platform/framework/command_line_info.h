// CCommandLineInfo: what the command line asks of the program, filled one
// token at a time (ParseParam), and the two ways of cutting a command line
// into tokens:
//   - ParseCommandLine(info, arguments): the process's arguments as the
//     shell split them, each one token. A leading '-' (or "--") marks a
//     flag; a leading '/' marks one only for a switch the program knows
//     ("/Register"), since every absolute path begins with '/'.
//   - ParseCommandLineText(info, text): a whole command line in one string
//     (handed over by another program or the shell's open request): blanks
//     (characters 9 to 13 and 32) separate tokens; '"' or '\'' quote up to
//     the same character again; outside quotes a '-' or '/' anywhere makes
//     the token a flag and is dropped. Pieces without a blank between them
//     are one token.
// The last token is handed on with `last` set. CWinApp::ProcessShellCommand
// then carries out what was asked.
#pragma once

#include <QString>
#include <QStringList>

class CCommandLineInfo {
 public:
  enum ShellCommand {
    FileNew,      // nothing named: a new document
    FileOpen,     // open m_strFileName
    FileNothing,  // do nothing
  };

  virtual ~CCommandLineInfo() = default;

  // One token (without its flag mark). Flags compared without regard to
  // case: "Embedding" and "Automation" (started by another program: no
  // splash window); any other flag is ignored here. The first plain token
  // is the file to open.
  virtual void ParseParam(const QString& token, bool flag, bool last);

  bool m_bShowSplash = true;
  bool m_bRunEmbedded = false;
  bool m_bRunAutomated = false;
  ShellCommand m_nShellCommand = FileNew;
  QString m_strFileName;

 protected:
  // After the last token: a file named turns FileNew into FileOpen.
  void ParseLast(bool last);
};

namespace framework {

// The process's arguments (without the program's own name), one token each.
// `knownSlashSwitches` are the flag names that may also be written after
// '/' ("Register").
void ParseCommandLine(CCommandLineInfo& info, const QStringList& arguments,
                      const QStringList& knownSlashSwitches = {});
// A whole command line in one text.
void ParseCommandLineText(CCommandLineInfo& info, const QString& text);

}  // namespace framework
