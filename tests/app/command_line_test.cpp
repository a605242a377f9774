// The command line: the program's flags, the file named, and the two ways of
// cutting a command line into tokens.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

struct Parsed {
  QString file;
  QString menuFile;
  QString langRes;
  bool registerFlag;
  CCommandLineInfo::ShellCommand shell;
};

Parsed FromText(const QString& text) {
  CTNGCommandLineInfo info;
  framework::ParseCommandLineText(info, text);
  return {info.m_strFileName, info.m_strMenuFile, info.m_strLangRes, info.m_bRegister, info.m_nShellCommand};
}

Parsed FromArguments(const QStringList& arguments) {
  CTNGCommandLineInfo info;
  fwParseArguments(info, arguments);
  return {info.m_strFileName, info.m_strMenuFile, info.m_strLangRes, info.m_bRegister, info.m_nShellCommand};
}

TEST(CommandLine, WholeTextTable) {
  const struct {
    const char* text;
    const char* file;
    const char* menuFile;
    const char* langRes;
    bool registerFlag;
    CCommandLineInfo::ShellCommand shell;
  } cases[] = {
      {"", "", "", "", false, CCommandLineInfo::FileNew},
      {"   \t ", "", "", "", false, CCommandLineInfo::FileNew},
      {"/m start.cbm", "", "start.cbm", "", false, CCommandLineInfo::FileNew},
      // In a whole text '/' marks a flag wherever it stands.
      {"a/b", "", "", "", false, CCommandLineInfo::FileNew},
      {"-lres german", "", "", "german", false, CCommandLineInfo::FileNew},
      {"-LRES german tb", "tb.cba", "", "german", false, CCommandLineInfo::FileOpen},
      {"books", "books.cba", "", "", false, CCommandLineInfo::FileOpen},
      {"books.cba", "books.cba", "", "", false, CCommandLineInfo::FileOpen},
      {"BOOKS.CBA", "BOOKS.cba", "", "", false, CCommandLineInfo::FileOpen},
      {"start.cbm", "", "start.cbm", "", false, CCommandLineInfo::FileNothing},
      {"/Register", "", "", "", true, CCommandLineInfo::FileNew},
      {"-register /m x.cbm", "", "x.cbm", "", true, CCommandLineInfo::FileNew},
      // Quoted pieces and the blank inside them make one token.
      {"a\"b c\"d", "ab cd.cba", "", "", false, CCommandLineInfo::FileOpen},
      {"'my books'", "my books.cba", "", "", false, CCommandLineInfo::FileOpen},
      // A hyphen inside an unquoted name makes it a flag, and is dropped.
      {"my-books", "", "", "", false, CCommandLineInfo::FileNew},
      {"\"my-books\"", "my-books.cba", "", "", false, CCommandLineInfo::FileOpen},
      // A lone hyphen is dropped; the next token is read as usual.
      {"- books", "books.cba", "", "", false, CCommandLineInfo::FileOpen},
      // The file named first is the one opened; a later menu file is kept.
      {"books /m start.cbm", "books.cba", "start.cbm", "", false, CCommandLineInfo::FileOpen},
      // Another flag ends what -m expected.
      {"/m /x start.cbm", "", "start.cbm", "", false, CCommandLineInfo::FileNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Parsed p = FromText(QString::fromUtf8(c.text));
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.menuFile, c.menuFile);
    EXPECT_EQ(p.langRes, c.langRes);
    EXPECT_EQ(p.registerFlag, c.registerFlag);
    EXPECT_EQ(p.shell, c.shell);
  }
}

TEST(CommandLine, EmbeddingAndAutomationSwitches) {
  CTNGCommandLineInfo embedded;
  framework::ParseCommandLineText(embedded, "-Embedding");
  EXPECT_TRUE(embedded.m_bRunEmbedded);
  EXPECT_FALSE(embedded.m_bShowSplash);
  CTNGCommandLineInfo automated;
  fwParseArguments(automated, {"/Automation"});
  EXPECT_TRUE(automated.m_bRunAutomated);
  EXPECT_FALSE(automated.m_bRunEmbedded);
}

TEST(CommandLine, ArgumentsAsTheShellSplitThem) {
  // Paths begin with '/', hyphens inside names and blanks are the file's.
  Parsed p = FromArguments({"/home/u/my-books.cba"});
  EXPECT_EQ(p.file, "/home/u/my-books.cba");
  EXPECT_EQ(p.shell, CCommandLineInfo::FileOpen);
  EXPECT_EQ(FromArguments({"/home/u/two words"}).file, "/home/u/two words.cba");
  EXPECT_EQ(FromArguments({"/home/u/start.cbm"}).menuFile, "/home/u/start.cbm");
  // Flags after '-' (or "--"), and the program's own switches after '/'.
  p = FromArguments({"-m", "/home/u/start.cbm", "--lres", "french"});
  EXPECT_EQ(p.menuFile, "/home/u/start.cbm");
  EXPECT_EQ(p.langRes, "french");
  EXPECT_EQ(p.shell, CCommandLineInfo::FileNew);
  EXPECT_TRUE(FromArguments({"/Register"}).registerFlag);
  EXPECT_EQ(FromArguments({"-", "/srv/tb"}).file, "/srv/tb.cba");
  // A '/' word that is no switch of the program is a file.
  EXPECT_EQ(FromArguments({"/tmp"}).file, "/tmp.cba");
}

}  // namespace
