// Copy Special: the applications' settings read from the textbase's INI
// file and the program's quillon.ini at every open, and the text they put
// on the clipboard from the current set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <filesystem>
#include <fstream>

#include "app/app_context.h"
#include "engine/header.h"
#include "engine/state.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_items.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/copy_special.h"

namespace {

class CopySpecial : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    programDir = tb.dir().file("program");
    std::filesystem::create_directories(programDir);
    app.Context().programIniDir = programDir;
  }

  static void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  void TextbaseIni(const std::string& text) { WriteFile(tb.folder() + "books.ini", text); }
  void ProgramIni(const std::string& text) { WriteFile(programDir + "/quillon.ini", text); }
  // Writes further records before the textbase is opened.
  void AddRecords(const std::vector<std::string>& titles) {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    for (const std::string& title : titles) testing_support::TextbaseFixture::Write(db, {{"Title", title}});
  }
  // Opens the textbase with every record as the current set.
  CFvarTNGDoc* OpenAll() {
    CFvarTNGDoc* doc = Open();
    if (doc) doc->OnFindAllRecords();
    Pump();
    return doc;
  }
  static std::string Clipboard() { return QApplication::clipboard()->text().toStdString(); }
  // The text of the command's item in the main menu bar's menus.
  std::string MenuText(UINT id) {
    std::function<std::string(QMenu*)> find = [&](QMenu* menu) -> std::string {
      for (QAction* action : menu->actions()) {
        if (action->menu()) {
          if (std::string text = find(action->menu()); !text.empty()) return text;
        } else if (framework::GetCommandId(action) == id) {
          return action->text().toStdString();
        }
      }
      return {};
    };
    for (QAction* action : Main()->GetMenuBar()->actions())
      if (action->menu())
        if (std::string text = find(action->menu()); !text.empty()) return text;
    return {};
  }

  std::string programDir;
};

TEST_F(CopySpecial, SettingsAreReadAtOpen) {
  struct Case {
    const char* what;
    std::string textbaseIni;
    std::string programIni;
    bool configured;
    std::string prefix, separator, suffix;
    uint16_t scope;
  };
  const Case cases[] = {
      {"plain", "[SpecialVendor]\nSpecialField=Title\nVendor=Acme\n", "[SpecialVendor]\nAcme=[|;|]\n", true, "[",
       ";", "]", COPYSCOPE_SET},
      {"field named before the at sign", "[SpecialVendor]\nSpecialField= Title @x\nVendor=Acme\n",
       "[SpecialVendor]\nAcme=<|,|>\n", true, "<", ",", ">", COPYSCOPE_SET},
      {"escapes in either case", "[SpecialVendor]\nSpecialField=Title\nVendor=Acme\n",
       "[SpecialVendor]\nAcme=a\\N|\\t|\\\\end\\r|x\n", true, "a\n", "\t", "\\end\r|x", COPYSCOPE_SET},
      {"one record", "[SpecialVendor]\nSpecialField=Title\nVendor=Acme\nMultipleRecs=0\nSort=1\n",
       "[SpecialVendor]\nAcme=|,|\n", true, "", ",", "", COPYSCOPE_RECORD},
      {"sort order", "[SpecialVendor]\nSpecialField=Title\nVendor=Acme\nSort=1\n", "[SpecialVendor]\nAcme=|,|\n",
       true, "", ",", "", COPYSCOPE_SORTED},
      {"vendor missing from quillon.ini", "[SpecialVendor]\nSpecialField=Title\nVendor=Acme\n",
       "[SpecialVendor]\nOther=[|;|]\n", false, "", "", "", 0},
      {"field the textbase lacks", "[SpecialVendor]\nSpecialField=Publisher\nVendor=Acme\n",
       "[SpecialVendor]\nAcme=[|;|]\n", false, "", "", "", 0},
      {"no vendor", "[SpecialVendor]\nSpecialField=Title\n", "[SpecialVendor]\nAcme=[|;|]\n", false, "", "", "", 0},
      {"no textbase INI file", "", "[SpecialVendor]\nAcme=[|;|]\n", false, "", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(tb.folder() + "books.ini");
    if (!c.textbaseIni.empty()) TextbaseIni(c.textbaseIni);
    ProgramIni(c.programIni);
    CFvarTNGDoc* doc = OpenAll();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->TestState(COND_COPY_SPECIAL_1) != 0, c.configured);
    EXPECT_EQ(doc->TestState(COND_COPY_SPECIAL_2), 0u);
    CCmdUI probe;
    probe.m_nID = 32918;
    probe.DoUpdate(Main(), true);
    EXPECT_EQ(probe.m_bEnabled, c.configured);
    const COPYSPECIAL* settings = doc->GetCopySpecial(0);
    ASSERT_EQ(settings != nullptr, c.configured);
    if (settings) {
      EXPECT_EQ(settings->field, doc->GetDBCtx()->engPrimaryDBh()->FldNameToFldNo("Title"));
      EXPECT_EQ(settings->prefix, c.prefix);
      EXPECT_EQ(settings->separator, c.separator);
      EXPECT_EQ(settings->suffix, c.suffix);
      EXPECT_EQ(settings->scope, c.scope);
    }
    doc->OnFileClose();
    Pump();
  }
}

TEST_F(CopySpecial, SecondApplicationHasItsOwnSection) {
  TextbaseIni("[SpecialVendor2]\nSpecialField=Title\nVendor=Acme\nMenu=To Acme\n");
  ProgramIni("[SpecialVendor]\nAcme=(|+|)\n");
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->TestState(COND_COPY_SPECIAL_1), 0u);
  EXPECT_NE(doc->TestState(COND_COPY_SPECIAL_2), 0u);
  EXPECT_EQ(doc->RunCopySpecial(2), -1);  // application 1 is not set up
  EXPECT_EQ(doc->RunCopySpecial(4), 0);
  EXPECT_EQ(Clipboard(), "(Black cats+White cats+Dogs)");
  // The menu names the application as its settings say.
  EXPECT_EQ(MenuText(32963), "To Acme");
  EXPECT_EQ(doc->RunCopySpecial(5), -1);
}

TEST_F(CopySpecial, TextOverTheSet) {
  AddRecords({"x\x1Fy", ""});
  TextbaseIni("[SpecialVendor]\nSpecialField=Title\nVendor=Acme\n");
  ProgramIni("[SpecialVendor]\nAcme=[|;|]\n");
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  // Two entries of one record are separated like records; an empty field
  // adds nothing.
  EXPECT_EQ(doc->RunCopySpecial(2), 0);
  EXPECT_EQ(Clipboard(), "[Black cats;White cats;Dogs;x;y]");
}

TEST_F(CopySpecial, OneRecordIsTheActivePosition) {
  TextbaseIni("[SpecialVendor]\nSpecialField=Title\nVendor=Acme\nMultipleRecs=0\n");
  ProgramIni("[SpecialVendor]\nAcme=<||>\n");
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  // No record window: the first record of the set.
  EXPECT_EQ(doc->RunCopySpecial(2), 0);
  EXPECT_EQ(Clipboard(), "<Black cats>");
}

TEST(CopySpecialText, EntriesAreCutAndTheTextStopsPastItsLimit) {
  COPYSPECIAL settings;
  settings.prefix = "[";
  settings.separator = ";";
  settings.suffix = "]";
  {
    CCopySpecialText text(settings);
    // 300 characters, two bytes each: the entry keeps 250 characters.
    std::string entry;
    for (int i = 0; i < 300; ++i) entry += "\xC3\xA9";
    EXPECT_TRUE(text.AddValue(entry));
    const std::string out = text.Finish();
    EXPECT_EQ(out, "[" + entry.substr(0, 500) + "]");
  }
  {
    CCopySpecialText text(settings);
    const std::string entry(250, 'a');
    int records = 0;
    while (text.AddValue(entry)) ++records;
    // 240 entries make 60,240 characters: the text stopped once it passed
    // 60,000, and the suffix still closes it.
    EXPECT_EQ(records, 239);
    const std::string out = text.Finish();
    EXPECT_EQ(out.size(), 1 + 240 * 250 + 239 + 1u);
    EXPECT_EQ(out.back(), ']');
    EXPECT_FALSE(text.AddValue("more"));
    EXPECT_EQ(text.Finish(), out);
  }
}

}  // namespace
