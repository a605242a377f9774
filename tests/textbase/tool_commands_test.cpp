// The tool commands of the textbase document: their enabling rules (the
// thesaurus ones included), the entry points other subsystems install, the
// log file viewed and deleted, the image display options, the information
// window, the spelling set-up and Browse Files into an edit box.
#include <gtest/gtest.h>

#include <QMenu>
#include <QThread>
#include <filesystem>

#include "app/command_table.h"
#include "app/frames/menu_bars.h"
#include "app/window_kinds.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "forms/boxes/display_box.h"
#include "forms/browser_target.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_items.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "app/dialogs/file_browser_dialog.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/spell_check_setup_dlg.h"
#include "textbase/tool_services.h"

namespace doctest {
namespace {

using testing_support::readFile;

// An edit box as Browse Files sees it: it takes text at its caret.
class PathBox : public CDisplayBox, public CBrowserTarget {
 public:
  void InsertTextAtCaret(const std::string& text) override { inserted += text; }
  std::optional<std::string> GetTargetName() const override { return std::nullopt; }
  uint8_t GetTargetKind() const override { return TARGET_EDIT_BOX; }
  int FillFieldList(QComboBox&) const override { return 0; }
  uint16_t GetFieldNumber() const override { return 1; }
  std::string GetCurrentEntryText() const override { return {}; }
  int PasteTerm(const std::string&, unsigned) override { return 0; }
  int PasteQueryTerm(const std::string&, bool, bool&, uint16_t, uint16_t) override { return 0; }
  void SetRichText(const std::string&, int) override {}
  std::string GetRichText() const override { return {}; }
  bool CanReceiveTerm() override { return true; }
  int GetTargetTextLength() const override { return static_cast<int>(inserted.size()); }
  std::string inserted;
};

class ToolCommands : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // The textbase keeps a log from its next open on.
    {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
      db.engPrimaryDBh()->logEnabled = 1;
      ASSERT_EQ(db.engPrimaryDBh()->WriteDBh(), ST_OK);
      dbCloseTextbase(db);
    }
    program = tb.dir().file("program") + "/";
    std::filesystem::create_directories(program);
    app.Context().programDir = program;
    doc = Open();
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override {
    docSetToolEntry(ID_TOOL_MANAGE_ANNOTATIONS, {});
    DocumentTest::TearDown();
  }
  CDBHeader& Header() { return *doc->GetDBCtx()->engPrimaryDBh(); }
  std::string LogPath() { return Header().Database().LogFile()->path; }
  // Whether the document's rule offers a command (the program's rule of
  // unbuilt commands left aside), as its menu item asks.
  bool Enabled(UINT id) { return EnabledByOwnRule(doc, id); }
  // The item of a command in the menu bar of a window kind.
  QAction* Item(UINT kind, UINT id) {
    std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
      for (QAction* action : menu->actions()) {
        if (action->menu()) {
          if (QAction* found = find(action->menu())) return found;
        } else if (framework::GetCommandId(action) == id) {
          return action;
        }
      }
      return nullptr;
    };
    QMenu* bar = Main()->GetMenus().GetMenuBar(fwMenuBarOfKind(kind));
    for (QAction* action : bar->actions())
      if (action->menu())
        if (QAction* found = find(action->menu())) return found;
    return nullptr;
  }

  CFvarTNGDoc* doc = nullptr;
  std::string program;
};

TEST_F(ToolCommands, EachToolIsOfferedByItsRule) {
  struct Case {
    UINT id;
    uint32_t state;  // set for the row
    bool offered;
  };
  const Case cases[] = {
      {ID_TOOL_EXPORT, 0, true},           {ID_TOOL_EXPORT, 0x80000, false},      {ID_TOOL_EXPORT, 0x1, true},
      {ID_TOOL_IMPORT, 0x1, false},        {ID_TOOL_IMPORT_DOCUMENT, 0x2000000, false},
      {ID_TOOL_DEAD_LINKS, 0, true},       {ID_TOOL_FILE_CHECKER, 0x80000, false},
      {ID_TOOL_BATCH_MODIFY, 0, true},     {ID_TOOL_BATCH_MODIFY, 0x800, false},  {ID_TOOL_BATCH_MODIFY, 0x10000000, false},
      {ID_TOOL_BATCH_DELETE, 0x2, false},  {ID_TOOL_BATCH_DELETE, 0, true},
      {ID_TOOL_EDIT_STRUCTURE, 0, true},   {ID_TOOL_EDIT_STRUCTURE, 0x1, false},
      {ID_TOOL_REINDEX_FIELD, 0x2000000, false}, {ID_TOOL_SPELL_SETUP, 0x1, false}, {ID_TOOL_SPELL_SETUP, 0, true},
      {ID_TOOL_VIEW_LOG, 0x1, true},       {ID_TOOL_VIEW_LOG, 0x2000000, false},
      {ID_TOOL_DELETE_LOG, 0, true},       {ID_TOOL_DELETE_LOG, 0x1, false},
      {ID_TOOL_TEXTBASE_INFO, 0x2000001, true}, {ID_TOOL_MANAGE_ELEMENTS, 0x2000001, true},
      {ID_TOOL_MANAGE_ANNOTATIONS, 0x40000, false}, {ID_TOOL_MANAGE_ANNOTATIONS, 0, true},
      {ID_TOOL_SHOW_ANNOTATIONS, 0x2000001, true}, {ID_TOOL_SCALE_TO_GRAY, 0x2000001, true},
      {ID_TOOL_DEFERRED_UPDATES, 0, false},  // no deferred updates wait
      {ID_TOOL_BROWSER_SOURCE, 0x2000001, true},
  };
  // The batch runs work on the records of the current set: none, none offered.
  EXPECT_FALSE(Enabled(ID_TOOL_BATCH_MODIFY));
  doc->OnFindAllRecords();
  Pump();
  for (const Case& c : cases) {
    doc->SetState(c.state, true);
    EXPECT_EQ(Enabled(c.id), c.offered) << c.id << " with state " << std::hex << c.state;
    doc->SetState(c.state, false);
  }
  // Without a textbase nothing but the browser source is offered.
  doc->SetState(COND_TEXTBASE_OPEN, false);
  EXPECT_FALSE(Enabled(ID_TOOL_EXPORT));
  EXPECT_FALSE(Enabled(ID_TOOL_TEXTBASE_INFO));
  EXPECT_TRUE(Enabled(ID_TOOL_BROWSER_SOURCE));
  doc->SetState(COND_TEXTBASE_OPEN, true);
}

TEST_F(ToolCommands, TheThesaurusCommandsFollowTheFieldsAndTheTextbase) {
  CDBHeader& header = Header();
  const std::vector<FLDDEF> fields = header.fields;
  // The catalogue's text fields could be bound; none is.
  EXPECT_FALSE(Enabled(ID_TOOL_MAINTAIN_THESAURUS));
  EXPECT_TRUE(Enabled(ID_TOOL_SET_UP_THESAURUS));
  // A bound field makes a thesaurus to maintain, unless it is hidden or
  // read-only for this user.
  header.Field(1)->thesName = "terms";
  EXPECT_TRUE(Enabled(ID_TOOL_MAINTAIN_THESAURUS));
  for (uint16_t flag : {FF_HIDDEN, FF_READ_ONLY, FF_DELETED}) {
    header.Field(1)->flags |= flag;
    EXPECT_FALSE(Enabled(ID_TOOL_MAINTAIN_THESAURUS)) << flag;
    header.Field(1)->flags &= static_cast<uint16_t>(~flag);
  }
  // A thesaurus textbase is maintained, never set up.
  header.fields = fields;
  header.options |= TBOPT_THESAURUS;
  EXPECT_TRUE(Enabled(ID_TOOL_MAINTAIN_THESAURUS));
  EXPECT_FALSE(Enabled(ID_TOOL_SET_UP_THESAURUS));
  header.options &= static_cast<uint8_t>(~TBOPT_THESAURUS);
  // Set up needs a text, code or rich-text field the user may change.
  for (FLDDEF& field : header.fields)
    if (field.type == FT_TEXT || field.type == FT_CODE || field.type == FT_RICH_TEXT) field.flags |= FF_READ_ONLY;
  EXPECT_FALSE(Enabled(ID_TOOL_SET_UP_THESAURUS));
  header.fields = fields;
  header.Field(1)->type = FT_CODE;
  EXPECT_TRUE(Enabled(ID_TOOL_SET_UP_THESAURUS));
  doc->SetState(STATE_READ_ONLY, true);
  EXPECT_FALSE(Enabled(ID_TOOL_SET_UP_THESAURUS));
  doc->SetState(STATE_READ_ONLY, false);
  header.fields = fields;
}

TEST_F(ToolCommands, AToolRunsTheEntryPointItsSubsystemInstalled) {
  // An id no subsystem installs, so that the test holds whichever tools
  // are built.
  constexpr UINT kTool = 1;
  EXPECT_FALSE(docRunToolEntry(*doc, kTool));
  std::vector<UINT> ran;
  docSetToolEntry(kTool, [&](CFvarTNGDoc& document, UINT id) {
    EXPECT_EQ(&document, doc);
    ran.push_back(id);
  });
  EXPECT_TRUE(docRunToolEntry(*doc, kTool));
  EXPECT_FALSE(docRunToolEntry(*doc, kTool + 1));
  EXPECT_EQ(ran, std::vector<UINT>{kTool});
  docSetToolEntry(kTool, {});
  EXPECT_FALSE(docRunToolEntry(*doc, kTool));
}

TEST_F(ToolCommands, ViewLogFileStartsTheViewerElseOpensTheLogWindow) {
  ASSERT_NE(Header().Database().LogFile(), nullptr);
  // No viewer in the program's folder: the log window.
  EXPECT_EQ(doc->ViewLogFile(), 1);
  EXPECT_NE(doc->FindViewOfKind(KIND_LOG_FILE), nullptr);
  doc->CloseWindowOfKind(KIND_LOG_FILE);

  // A viewer that notes what it was given.
  const std::string noted = tb.dir().file("viewer-args");
  testing_support::writeFile(docLogViewerPath(), "#!/bin/sh\nprintf '%s' \"$1\" > '" + noted + "'\n");
  std::filesystem::permissions(docLogViewerPath(), std::filesystem::perms::owner_all);
  EXPECT_EQ(doc->ViewLogFile(), 1);
  EXPECT_EQ(doc->FindViewOfKind(KIND_LOG_FILE), nullptr);
  for (int i = 0; i < 200 && readFile(noted).empty(); ++i) QThread::msleep(10);
  EXPECT_EQ(readFile(noted), LogPath());

  // Without a log: 17221.
  Header().logEnabled = 0;
  boxes.answer(IDOK);
  EXPECT_EQ(doc->ViewLogFile(), 0);
  EXPECT_EQ(Boxes().back(), "The log file is not enabled or not available.");
  Header().logEnabled = 1;
}

TEST_F(ToolCommands, DeleteLogFileLeavesAnEmptyLogThatKeepsReceivingLines) {
  Header().Database().LogEvent(LOG_NOTE, 0, "before");
  ASSERT_NE(readFile(LogPath()).find("before"), std::string::npos);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_LOG_FILE), nullptr);
  boxes.answer(IDNO);
  EXPECT_EQ(doc->DeleteLogFile(), 0);
  EXPECT_EQ(Boxes().back(), "Please confirm deleting the textbase log file.");
  EXPECT_NE(readFile(LogPath()).find("before"), std::string::npos);

  boxes.answer(IDYES);
  EXPECT_EQ(doc->DeleteLogFile(), 1);
  EXPECT_EQ(readFile(LogPath()), "\xEF\xBB\xBF");  // UTF-8 with its byte-order mark
  EXPECT_EQ(doc->FindViewOfKind(KIND_LOG_FILE), nullptr);
  Header().Database().LogEvent(LOG_NOTE, 0, "after");
  const std::string log = readFile(LogPath());
  EXPECT_EQ(log.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(log.find("after"), std::string::npos);
  EXPECT_EQ(log.find("before"), std::string::npos);
}

TEST_F(ToolCommands, ShowAnnotationsAndScaleToGrayFlipTheirPreferencesAndMenus) {
  CTrlAppOptions& options = Options();
  options.DisplayImageAnnotation = 1;
  options.ScaleToGray = 0;
  doc->ToggleShowAnnotations();
  EXPECT_EQ(options.DisplayImageAnnotation, 0);
  ASSERT_NE(Item(KIND_IMAGES, ID_TOOL_SHOW_ANNOTATIONS), nullptr);
  EXPECT_EQ(Item(KIND_IMAGES, ID_TOOL_SHOW_ANNOTATIONS)->text(), "S&how Annotations");
  doc->ToggleShowAnnotations();
  EXPECT_EQ(Item(KIND_IMAGES, ID_TOOL_SHOW_ANNOTATIONS)->text(), "&Hide Annotations");

  doc->ToggleScaleToGray();
  EXPECT_EQ(options.ScaleToGray, 1);
  EXPECT_TRUE(Item(KIND_IMAGES, ID_TOOL_SCALE_TO_GRAY)->isChecked());
  doc->ToggleScaleToGray();
  EXPECT_FALSE(Item(KIND_IMAGES, ID_TOOL_SCALE_TO_GRAY)->isChecked());

  // Show Record Images names the item by the preference and opens the
  // image window, which finds no images in the books.
  options.DisplayImageAnnotation = 0;
  boxes.answer(IDOK);
  EXPECT_EQ(doc->ShowImages(nullptr), 1);
  EXPECT_NE(doc->FindViewOfKind(KIND_IMAGES), nullptr);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "No images found in the current record.");
  EXPECT_EQ(Item(KIND_IMAGES, ID_TOOL_SHOW_ANNOTATIONS)->text(), "S&how Annotations");
}

TEST_F(ToolCommands, TextbaseInformationShowsThePrimaryTextbase) {
  doc->ShowTextbaseInformation();
  EXPECT_NE(doc->FindViewOfKind(KIND_TEXTBASE_INFO), nullptr);
  EXPECT_EQ(doc->GetInformationHeader(), &Header());
}

TEST_F(ToolCommands, TheSpellingSetUpStoresOnlyWhatOKKeeps) {
  platform::DialogResponder dialogs;
  const auto skipAll = [&](int answer) {
    dialogs.then<CSpellCheckSetupDlg>([answer](CSpellCheckSetupDlg& dialog) {
      platform::Press(dialog, CSpellCheckSetupDlg::IDC_ALL_TO_SKIP);
      platform::Press(dialog, answer);
    });
  };
  const auto stored = [&] {
    CDBCtx other;
    EXPECT_EQ(tb.Open(other), ST_OK);
    other.engPrimaryDBh()->ReadSCSettings();
    std::vector<uint8_t> settings = other.engPrimaryDBh()->spelling;
    dbCloseTextbase(other);
    return settings;
  };
  const std::vector<uint8_t> before = stored();
  skipAll(IDCANCEL);
  EXPECT_EQ(doc->SetUpSpelling(), 0);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(Header().spelling, before) << "Cancel puts back what the dialog changed";
  skipAll(IDOK);
  EXPECT_EQ(doc->SetUpSpelling(), 1);
  EXPECT_NE(Header().spelling, before);
  EXPECT_EQ(stored(), Header().spelling);
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(ToolCommands, BrowseFilesInsertsEveryPathAsAnEntryOfItsOwn) {
  ASSERT_NE(doc->ShowWindowOfKind(KIND_QUERY_THESAURUS), nullptr);
  PathBox box;
  platform::CommonDialogResponder answers;
  const QStringList chosen = {"/pictures/one.png", "/pictures/two.jpg", "/documents/three.pdf"};
  answers.answer<CFileBrowserDialog>([&](CFileBrowserDialog& dialog) {
    EXPECT_EQ(dialog.GetTarget(), &box);
    dialog.SetChosenFiles(chosen);
    return IDOK;
  });
  EXPECT_EQ(doc->BrowseFilesIntoBox(&box), 3);
  EXPECT_EQ(box.inserted, "/pictures/one.png\x1F/pictures/two.jpg\x1F/documents/three.pdf");
  EXPECT_EQ(doc->FindViewOfKind(KIND_QUERY_THESAURUS), nullptr);
  // Cancel inserts nothing.
  answers.cancel();
  box.inserted.clear();
  EXPECT_EQ(doc->BrowseFilesIntoBox(&box), 0);
  EXPECT_TRUE(box.inserted.empty());
}

}  // namespace
}  // namespace doctest
