// The command object on the books catalogue: every plain method against a
// recording main window (which command arrived, and whether inside the
// call), the query screen's newQuery, Command members on a real display
// window; and the commands with arguments run from scripts (export, then
// import into a second textbase, a failed XML conversion, an export that
// cannot make its file, form, query-screen and menu-screen selection, mail
// on an empty set).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <fstream>

#include "app/window_kind_ids.h"
#include "automation/command_object.h"
#include "automation/external_object.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/messages.h"
#include "platform/framework/win_app.h"
#include "tests/automation/page_script.h"
#include "tests/output/report_fixture.h"

namespace {

// The oracle: each method's command and whether it is posted.
struct Row {
  // The script method's name, called without arguments; it also labels a failure.
  const char* name;
  // The command number expected in the low word of WM_COMMAND.
  UINT id;
  // True when the command may arrive only after the script's call has returned, false when it must
  // arrive during the call.
  bool posted;
};
// For example, copy must deliver 57634 before it returns, while closeWindow must deliver 32841
// only once the message queue is pumped.
constexpr Row kTable[] = {
    {"batchDelete", 32855, false}, {"batchModify", 32854, false}, {"browseChoices", 32790, false},
    {"browseFiles", 33252, false}, {"cascadeWindows", 57650, false}, {"closeTextbase", 57602, true},
    {"closeWindow", 32841, true}, {"commandQuery", 32818, false}, {"copy", 57634, false},
    {"copyRecord", 32787, false}, {"copyReport", 32788, false}, {"copySpecial1", 32918, false},
    {"copySpecial2", 32963, false}, {"cut", 57635, false}, {"deleteRecord", 32804, true},
    {"changePrimaryPassword", 32776, true}, {"changeSecondaryPassword", 32777, true},
    {"displayRecord", 32811, true}, {"displayReport", 32809, true}, {"duplicateRecord", 32803, false},
    {"editRecord", 32800, true}, {"editSecondaryRecord", 32801, false}, {"executeQuery", 32821, false},
    {"exit", 57665, true}, {"exportData", 32783, false}, {"find", 32792, false}, {"findAll", 32822, false},
    {"firstRecord", 59652, false}, {"fitWindowToForm", 32989, true}, {"tileHorizontal", 57651, false},
    {"importData", 32781, false}, {"importDocument", 32782, false}, {"insertDate", 32796, false},
    {"insertTime", 32797, false}, {"insertEntryMark", 32995, false}, {"insertSeries", 32798, false},
    {"lastRecord", 59653, false}, {"loadSet", 32826, false}, {"newEntry", 32793, false},
    {"newQuery", 32820, true}, {"newRecord", 32799, false}, {"nextHit", 32813, false},
    {"nextRecord", 59654, false}, {"openTextbase", 57601, false}, {"paste", 57637, false},
    {"pasteEntry", 32786, false}, {"prevHit", 32814, false}, {"prevRecord", 59655, false},
    {"print", 57607, false}, {"printPreview", 57609, false}, {"redo", 57644, false},
    {"refreshWindow", 32857, false}, {"replace", 32791, false}, {"saveRecord", 32802, false},
    {"saveSet", 32827, false}, {"saveSetAs", 32828, false}, {"selectEntry", 32795, false},
    {"selectWindowForm", 32919, false}, {"selectPrintForm", 32920, false}, {"sendMail", 57612, false},
    {"showImages", 32812, false}, {"sortReport", 32810, false}, {"spellCheck", 32977, false},
    {"richTextEditor", 32785, false}, {"undo", 57643, false}, {"tileVertical", 57652, false},
    {"writeReportToFile", 32784, false}, {"deleteEntry", 32794, false}, {"omitRecord", 32825, true},
    {"browseThesaurus", 33067, false}, {"maintainThesaurus", 33068, false}, {"setupThesaurus", 33069, false},
    {"selectForms", 32815, false}, {"refreshSets", 32829, true}, {"savedQueries", 32819, false},
    {"selectMenuScreen", 32847, false}, {"selectQueryScreen", 32823, false},
    {"trellicNETPlaceOrder", 33072, true}, {"trellicNETConfigure", 33076, true},
    {"trellicNETCatalogWeb", 33083, true},
};

// A main window that records the commands it is given instead of running
// them, and whether a script's call was still running.
class RecordingFrame : public CFrameWnd {
 public:
  // One command received, with the value inCall had at that moment.
  struct Arrival {
    UINT id;
    bool inCall;
  };
  // The mask drops the high word of wParam, which is not part of the command number. Returning
  // true reports the command as handled, so it goes no further.
  bool OnCommand(WPARAM wParam, LPARAM) override {
    arrivals.push_back({static_cast<UINT>(wParam & 0xFFFF), inCall});
    return true;
  }
  std::vector<Arrival> arrivals;
  // Raised by the fixture's Call just while the script runs; the frame itself only reads it.
  bool inCall = false;
};

// Tests either call Record, and then see commands arrive without running, or leave the real main
// window in place and look at the effects. Bind decides which command object the scripts get.
class CommandObject : public outtest::OutputTest {
 protected:
  void TearDown() override {
    host.reset();
    external.reset();
    if (recording) {
      // The real main window is put back before the recording one is destroyed, so the application
      // never points at a destroyed window, and before the base fixture closes down.
      app.m_pMainWnd = savedMain;
      recording->DestroyWindow();
      recording = nullptr;
    }
    OutputTest::TearDown();
  }
  // Scripts whose window.external has the application's command object.
  void Bind(CCommandObject* command) {
    external = std::make_unique<CExternalObject>();
    // Only the command slot is filled; a script here has no application object.
    external->SetObjects(nullptr, nullptr, command, nullptr);
    host = std::make_unique<PageScript>(external.get());
  }
  // Returns the value of the script's last expression as text, so a test on a method without a
  // result ends its code with a literal such as 'back'. A script error fails the test.
  std::string Js(const std::string& code) {
    std::string error;
    const std::string value = host->Run(QString::fromStdString("var Command = window.external.Command; " + code), error);
    EXPECT_EQ(error, "") << code;
    return value;
  }
  void Record() {
    recording = new RecordingFrame;
    ASSERT_TRUE(recording->LoadFrame(IDR_MAINFRAME));
    // Saved before the swap, because TearDown needs it to undo the change.
    savedMain = app.m_pMainWnd;
    app.m_pMainWnd = recording;
  }
  // Calls the method from a script; the commands that arrived during and
  // after the call.
  std::vector<RecordingFrame::Arrival> Call(const char* method) {
    // The order matters: old arrivals are cleared, inCall covers only the script, and the queue is
    // pumped after it is lowered. A sent command is thus recorded with inCall true and a posted
    // one with false.
    recording->arrivals.clear();
    recording->inCall = true;
    Js(std::string("Command.") + method + "()");
    recording->inCall = false;
    Pump();
    return recording->arrivals;
  }

  std::unique_ptr<CExternalObject> external;
  std::unique_ptr<PageScript> host;
  // Null unless the test called Record; TearDown goes by this.
  RecordingFrame* recording = nullptr;
  CWnd* savedMain = nullptr;
};

TEST_F(CommandObject, EveryPlainMethodDeliversItsCommandSentOrPosted) {
  Record();
  Bind(new CCommandObject);
  ASSERT_EQ(std::size(kTable), 80u);
  // The program's own list is held to the same length as the table, so a method added there fails
  // the test until it has a row here.
  ASSERT_EQ(autCommandMethods().size(), 80u);
  for (const Row& row : kTable) {
    const auto arrivals = Call(row.name);
    // Exactly one arrival: a command both sent and posted would show as two. The assertion also
    // guards the reads of the first element below.
    ASSERT_EQ(arrivals.size(), 1u) << row.name;
    EXPECT_EQ(arrivals[0].id, row.id) << row.name;
    EXPECT_EQ(arrivals[0].inCall, !row.posted) << row.name;
  }
}

TEST_F(CommandObject, NewQueryRunsInsideTheCallOnlyFromAQueryScreen) {
  Record();
  // The table has newQuery as posted for a command object without an owner. Here the owner's
  // window kind decides: a query screen gets the command inside the call, a display window after
  // it.
  for (const auto& [kind, inCall] : {std::pair<unsigned, bool>{KIND_QUERY_SCREEN, true}, {KIND_DISPLAY, false}}) {
    Bind(new CCommandObject(CCommandObject::Owner{kind, {}, {}}));
    const auto arrivals = Call("newQuery");
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].id, 32820u);
    EXPECT_EQ(arrivals[0].inCall, inCall) << kind;
  }
}

TEST_F(CommandObject, CommandObjectsAndRecordsetsAreMadeByName) {
  Record();
  Bind(new CCommandObject);
  // Replaces the object from Bind with one made by its registered name, and a new script host is
  // built after the swap.
  external->SetObjects(nullptr, nullptr, autCreateObject("Fvar.CommandObject"), nullptr);
  host = std::make_unique<PageScript>(external.get());
  EXPECT_EQ(Call("firstRecord").size(), 1u);
  std::unique_ptr<QObject> recordset(autCreateObject("Textbase.TextbaseRecordset"));
  ASSERT_NE(recordset, nullptr);
  CExternalObject holder;
  // The recordset goes in the second slot, which scripts see as Form. It is released first so that
  // the unique_ptr does not delete it as well.
  holder.SetObjects(nullptr, recordset.release(), nullptr, nullptr);
  PageScript script(&holder);
  std::string error;
  // The array is evaluated from left to right. The failed Open leaves error 16409; reading
  // RecordCount then gives 0 and replaces that error with 16413, which is why the same expression
  // is read twice.
  EXPECT_EQ(script.Run("var rs = window.external.Form; rs.Open('find (Title CT cats)');"
                       "[rs.isOpen, rs.Errors(0).Number, rs.RecordCount, rs.Errors(0).Number].join()",
                       error),
            "false,16409,0,16413");
  EXPECT_EQ(error, "");
}

TEST_F(CommandObject, TheObjectHoldsTheApplicationLock) {
  // The test compares with this count instead of zero, so locks already held do not matter. The
  // inner block ends the object's life before the last check.
  const long before = AfxOleLockCount();
  {
    CCommandObject command;
    EXPECT_EQ(AfxOleLockCount(), before + 1);
  }
  EXPECT_EQ(AfxOleLockCount(), before);
}

TEST_F(CommandObject, FirstRecordHasMovedAndCloseWindowHasNotClosedWhenTheyReturn) {
  OpenCatalogue();
  Find();
  auto* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  Pump();
  CFrameWnd* frame = view->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  // The owner's second member is what closeWindow runs. It posts WM_CLOSE, so the frame outlives
  // the script's call.
  Bind(new CCommandObject(CCommandObject::Owner{KIND_DISPLAY, [frame] { frame->PostMessage(WM_CLOSE); }, {}}));
  // Going to the last record first gives firstRecord somewhere to move from.
  Js("Command.lastRecord()");
  const int32_t last = view->DisplayHelper().GetRecno();
  EXPECT_EQ(Js("Command.firstRecord(); 'back'"), "back");
  // Nothing is pumped between the call and this check, so the move must have happened inside the
  // call.
  EXPECT_NE(view->DisplayHelper().GetRecno(), last);
  const size_t windows = Windows(doc).size();
  Js("Command.closeWindow()");
  // The count is the same straight after the call and one lower only after pumping.
  EXPECT_EQ(Windows(doc).size(), windows);
  Pump();
  EXPECT_EQ(Windows(doc).size(), windows - 1);
}

// --- the commands with arguments -------------------------------------------------------------

class AutomationEx : public CommandObject {
 protected:
  std::string File(const std::string& name) const { return env.file(name); }
  // Joins three fields of a record with a bar after each, so a value that slipped into a
  // neighbouring field would still show as a difference.
  std::string RecordText(CDBCtx& dbctx, int32_t recno) {
    std::string text;
    for (const char* field : {"Title", "Author", "Year"})
      text += testing_support::TextbaseFixture::Value(dbctx, recno, field) + "|";
    return text;
  }
};

TEST_F(AutomationEx, AScriptExportsAndImportsIntoASecondTextbaseWithEqualRecords) {
  ASSERT_TRUE(tb.Create("copy"));
  OpenCatalogue();
  Find();
  Bind(new CCommandObject);
  const std::string exported = File("books.txt");
  // The export writes its counts back into the descriptor passed in, and the script returns them
  // as exported/rejected, here 3/0.
  EXPECT_EQ(Js("var d = Command.newExportDescriptor(); d.exportFileName = '" + exported +
               "'; d.formatFlag = d.FormatFlagTAGGED; Command.exportDataEx(d); d.RecordCount + '/' + d.RejectedCount"),
            "3/0");
  std::vector<std::string> source;
  // The texts are read now because the source textbase is closed before the import. Record numbers
  // start at 1, hence the recno - 1 when they are compared.
  for (int32_t recno = 1; recno <= 3; ++recno) source.push_back(RecordText(*doc->GetDBCtx(), recno));

  doc->OnCloseDocument();
  Pump();
  // The import names no textbase; it goes to the one open at the time, so the copy has to be
  // opened first.
  doc = Open("copy");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Js("var i = Command.newImportDescriptor(); i.importFileName = '" + exported +
               "'; i.formatFlag = i.FormatFlagTAGGED; Command.importDataEx(i); i.RecordCount + '/' + i.RejectedCount"),
            "3/0");
  CDBCtx& copy = *doc->GetDBCtx();
  EXPECT_EQ(copy.longRun, 0);
  // Compares record by record, so the import must also keep the order of the export.
  for (int32_t recno = 1; recno <= 3; ++recno) EXPECT_EQ(RecordText(copy, recno), source[recno - 1]) << recno;
}

TEST_F(AutomationEx, AFailedXmlConversionCountsNothingAndLeavesNoFileOrLongRun) {
  OpenCatalogue();
  const std::string xml = File("broken.xml");
  // Neither Title nor records is closed, so the file is not well-formed XML.
  std::ofstream(xml) << "<records><record><Title>Unclosed</record>";
  // Counted after the broken file is written, so it is included. An equal count afterwards means
  // the conversion left no file of its own behind.
  const auto before = std::distance(std::filesystem::directory_iterator(env.file("")), {});
  Bind(new CCommandObject);
  EXPECT_EQ(Js("var i = Command.newImportDescriptor(); i.importFileName = '" + xml +
               "'; i.formatFlag = i.FormatFlagXML; Command.importDataEx(i); i.RecordCount + '/' + i.RejectedCount"),
            "0/0");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.file("")), {}), before);
  // Checked apart from the count, which would not notice the source being lost while another file
  // was added.
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(xml)));
  EXPECT_EQ(doc->GetDBCtx()->longRun, 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AutomationEx, AnExportIntoAFolderThatCannotBeWrittenCountsNothing) {
  OpenCatalogue();
  Find();
  const std::string folder = File("locked");
  std::filesystem::create_directory(folder);
  // The owner may list and enter the folder but not create files in it.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  Bind(new CCommandObject);
  const std::string code = "var d = Command.newExportDescriptor(); d.exportFileName = '" + folder +
                           "/out.txt'; Command.exportDataEx(d); d.RecordCount";
  // Root writes anywhere: a folder that does not exist stands in then.
  const bool root = QFileInfo(QString::fromStdString(folder)).isWritable();
  EXPECT_EQ(Js(root ? "var d = Command.newExportDescriptor(); d.exportFileName = '" + folder +
                          "/none/out.txt'; Command.exportDataEx(d); d.RecordCount"
                    : code),
            "0");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/out.txt")));
  EXPECT_TRUE(Boxes().empty());
  // Write permission is given back so that the folder can be cleaned up. The checks above do not
  // end the test when they fail, so this line is still reached.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST_F(AutomationEx, FormsAndQueryScreensAreSelectedByName) {
  OpenCatalogue();
  SaveCurrentForm(outtest::FieldsForm({{1, "Title"}}), CUR_DISPLAY, "Plain");
  SaveCurrentForm(outtest::FieldsForm({{2, "Author"}}), CUR_REPORT, "Authors");
  Bind(new CCommandObject);
  // Empty names ask for no change and count as success, unlike unknown ones.
  EXPECT_EQ(Js("Command.selectFormsEx('', '', '', '')"), "true");
  EXPECT_EQ(Js("Command.selectQueryScreenEx('')"), "true");
  EXPECT_EQ(Js("Command.selectQueryScreenEx('No such screen')"), "false");
  // One unknown name: false, and the display form named is still applied.
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  // Reads the selection afresh from the header on each call, so it shows what the script has just
  // changed.
  auto current = [&header](int entry) {
    FSELEDIT selection;
    tbfGetCurrent(header, selection, 0);
    return selection.entries[entry].info.name;
  };
  EXPECT_EQ(current(0), "Plain");
  // The first and fourth names exist and land in entries 0 and 3; the second does not, which alone
  // makes the answer false.
  EXPECT_EQ(Js("Command.selectFormsEx('Authors', 'No such form', '', 'Plain')"), "false");
  EXPECT_EQ(current(0), "Authors");
  EXPECT_EQ(current(3), "Plain");
}

TEST_F(AutomationEx, AMenuScreenIsFoundByPathByNameOrNotAtAll) {
  // Choosing a menu screen gives the main window a command, so the recording frame is there to
  // count it.
  Record();
  const std::string start = File("menus/");
  const std::string other = File("other/");
  std::filesystem::create_directories(start);
  std::filesystem::create_directories(other);
  std::ofstream(start + "main.cbm") << "x";
  std::ofstream(other + "side.cbm") << "x";
  // The same file name exists in both folders, so the folder stored afterwards tells which of the
  // two was chosen.
  std::ofstream(start + "side.cbm") << "x";
  // The menu path and file are shared by all the cases below and not reset between them.
  Options().startMenuPath = start;
  Options().startMenuFile = "main";
  Bind(new CCommandObject);
  struct Case {
    std::string name;
    bool found;
    // The path and file expected in the options after the call, whether or not the screen was
    // found.
    std::string folder, file;
  };
  // The order counts. The second case falls back to the start folder and stores side; the two that
  // are not found must leave start and side as they are; the last moves to the other folder, its
  // extension dropped.
  const Case cases[] = {
      {"main", true, start, "main"},
      // Not in the folder named: the current menu screen's.
      {other + "nothere/side", true, start, "side"},
      {"missing", false, start, "side"},
      {"", false, start, "side"},
      {other + "side.cbm", true, other, "side"},
  };
  for (const Case& c : cases) {
    recording->arrivals.clear();
    EXPECT_EQ(Js("Command.selectMenuScreenEx('" + c.name + "')"), c.found ? "true" : "false") << c.name;
    // Pumped before counting, so a posted command is seen as well as a sent one.
    Pump();
    EXPECT_EQ(Options().startMenuPath, c.folder) << c.name;
    EXPECT_EQ(Options().startMenuFile, c.file) << c.name;
    EXPECT_EQ(recording->arrivals.size(), c.found ? 1u : 0u) << c.name;
    // The count above is only an expectation, so the list may still be empty here.
    if (c.found && !recording->arrivals.empty()) {
      EXPECT_EQ(recording->arrivals[0].id, 32973u);
    }
  }
}

TEST_F(AutomationEx, SendMailOnAnEmptySetLeavesTheCounters) {
  OpenCatalogue();
  Bind(new CCommandObject);
  // No search was run, so the set is empty. The counters start at 7 and 2 because a reset to zero
  // would go unseen if they began there.
  EXPECT_EQ(Js("var m = Command.newSendMailDescriptor(); m.SendCnt = 7; m.SendFailCnt = 2; m.emailTo = 'a@b.c';"
               "Command.sendMailEx(m); m.SendCnt + '/' + m.SendFailCnt"),
            "7/2");
}

TEST_F(AutomationEx, AnArgumentOfAnotherClassDoesNothing) {
  OpenCatalogue();
  Find();
  Bind(new CCommandObject);
  // Each command gets a descriptor meant for another one. The final 'done' shows that the script
  // ran on past all three calls.
  EXPECT_EQ(Js("var m = Command.newSendMailDescriptor(); Command.exportDataEx(m); Command.importDataEx(m);"
               "Command.sendMailEx(Command.newExportDescriptor()); 'done'"),
            "done");
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
