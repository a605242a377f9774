// CCommandLineInfo and the two command-line tokenizers.
#include "platform/framework/command_line_info.h"

#include <vector>

#include "platform/framework/win_app.h"

// Cuts a command line into tokens, collects what they ask for in a CCommandLineInfo, and acts on
// the result. Both tokenizers call ParseParam in token order and set last on the final call alone,
// which is when ParseLast settles the shell command. With no tokens ParseParam is never called, so
// the info keeps its defaults. ProcessShellCommand therefore belongs after the parsing.
void CCommandLineInfo::ParseParam(const QString& token, bool flag, bool last) {
  if (flag) {
    if (token.compare(u"Embedding", Qt::CaseInsensitive) == 0) {
      m_bRunEmbedded = true;
      m_bShowSplash = false;
    } else if (token.compare(u"Automation", Qt::CaseInsensitive) == 0) {
      m_bRunAutomated = true;
      m_bShowSplash = false;
    }
  } else if (m_strFileName.isEmpty()) {
    m_strFileName = token;
  }
  ParseLast(last);
}

void CCommandLineInfo::ParseLast(bool last) {
  // Only FileNew gives way to a file name; a command already set to something else, such as
  // FileNothing, stays.
  if (last && m_nShellCommand == FileNew && !m_strFileName.isEmpty()) m_nShellCommand = FileOpen;
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNew:
    case CCommandLineInfo::FileNothing:
      return true;
  }
  return true;
}

namespace framework {

void ParseCommandLine(CCommandLineInfo& info, const QStringList& arguments, const QStringList& knownSlashSwitches) {
  // Tokens first, so that the last one handed on is known.
  struct Token {
    QString text;
    bool flag;
  };
  std::vector<Token> tokens;
  for (const QString& argument : arguments) {
    if (argument.startsWith(u'-')) {
      QString name = argument;
      while (name.startsWith(u'-')) name.remove(0, 1);
      // A bare "-" or "--" leaves an empty name and yields no token.
      if (!name.isEmpty()) tokens.push_back({name, true});
    } else if (argument.startsWith(u'/') && knownSlashSwitches.contains(argument.mid(1), Qt::CaseInsensitive)) {
      tokens.push_back({argument.mid(1), true});
    } else if (!argument.isEmpty()) {
      // An absolute path such as "/tmp/a.txt" lands here with its slash kept, unless the text
      // after the slash is a known switch.
      tokens.push_back({argument, false});
    }
  }
  for (size_t i = 0; i < tokens.size(); ++i) info.ParseParam(tokens[i].text, tokens[i].flag, i + 1 == tokens.size());
}

void ParseCommandLineText(CCommandLineInfo& info, const QString& text) {
  auto isBlank = [](QChar c) { return (c.unicode() >= 9 && c.unicode() <= 13) || c.unicode() == 32; };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;

  QString token;
  bool flag = false;
  QChar quote;  // null outside quotes
  // A token is handed on when the next one is found, so the last can be marked.
  QString pending;
  bool pendingFlag = false;
  bool havePending = false;
  auto handOn = [&] {
    if (token.isEmpty()) {
      // A lone "-" followed by a blank must not turn the next token into a flag.
      flag = false;
      return;
    }
    if (havePending) info.ParseParam(pending, pendingFlag, false);
    pending = token;
    pendingFlag = flag;
    havePending = true;
    token.clear();
    flag = false;
  };
  for (qsizetype i = begin; i < end; ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == quote) {
        quote = QChar();
      } else {
        token += c;
      }
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'-' || c == u'/') {
      // The mark counts in mid-token too: a-b comes out as the flag "ab", while "a-b" in quotes
      // stays plain text.
      flag = true;
    } else if (isBlank(c)) {
      handOn();
    } else {
      token += c;
    }
  }
  handOn();
  // The loop's hand-ons pass tokens with last false; the one still pending is the last.
  if (havePending) info.ParseParam(pending, pendingFlag, true);
}

}  // namespace framework
