// CTNGCommandLineInfo: the program's command line. Besides the framework's
// switches and the file to open it knows three flags, written after '-' (or
// after '/' in a whole command-line text, and "/Register" also as an
// argument):
//   m <file>       the start-up menu screen (a .cbm file); no textbase opens
//   lres <choice>  the language resources to use
//   Register       write the registration (desktop entry, file types) and end
// A file named alone is a textbase (the .cba extension is added when
// missing) or, with the .cbm extension, the start-up menu screen.
#pragma once

#include <QString>

#include "platform/framework/command_line_info.h"

class CTNGCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const QString& token, bool flag, bool last) override;

  bool m_bExpectMenuFile = false;  // the next plain token is the menu-screen file
  QString m_strMenuFile;           // the start-up menu screen, as an engine file name
  bool m_bRegister = false;        // Register was given
  bool m_bExpectLangRes = false;   // the next token is the language-resource choice
  QString m_strLangRes;            // the language-resource choice
};

// The process's arguments (without the program's name) into `info`.
void fwParseArguments(CTNGCommandLineInfo& info, const QStringList& arguments);
