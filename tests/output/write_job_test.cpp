// Write jobs through the document: Write Report to File with its progress
// and idle slices, Stop, records deleted meanwhile, Cancel Report, a write
// that fails, and a second job while one runs; the output commands' table
// and enabling, and the write window's claim on the idle slices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/resource.h>

#include "app/frames/main_frame.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/state.h"
#include "engine/files.h"
#include "engine/textfile.h"
#include "forms/form_definition.h"
#include "output/ask_prompt_dlg.h"
#include "output/ask_report_to_file_dlg.h"
#include "output/doc_output.h"
#include "output/report_view.h"
#include "output/write_desc.h"
#include "output/write_to_file_helper.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "tests/forms/window_fixture.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/textbase/document_fixture.h"
#include "output/write_types.h"

namespace {

// Fixture that runs a whole write job without a person: `asks` answers the program's dialogs,
// `files` the common ones and `boxes` the message boxes. A test opens the document with OpenAll,
// starts the job with WriteToFile, lets Idle finish it and then reads the file from the temporary
// directory.
class WriteJob : public doctest::DocumentTest {
 protected:
  // Eight Escape answers are queued ahead, so the boxes a job raises close by themselves. A
  // fixture whose tests queue their own answers has to bypass this, or these eight would be used
  // up first.
  void SetUp() override {
    DocumentTest::SetUp();
    // The reports ("created", "skipped", errors) are read from boxes().
    for (int i = 0; i < 8; ++i) boxes.escape();
  }
  std::string Path(const char* name) const { return tb.dir().file(name); }
  // Opened in binary so that the byte-order mark and the CR LF line ends reach the checks
  // unchanged. A file that can't be opened gives an empty string, so a check that some text is
  // absent needs another one beside it that proves the file was there.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // File > Write Report to File as plain text (button 1045) or RTF (1046)
  // into `path`; the first record is written at once, the rest at idle.
  // `more` queues what the form asks when it starts.
  void WriteToFile(CFvarTNGDoc& doc, const std::string& path, int button = 1045,
                   const std::function<void()>& more = {}) {
    // The answers are queued before the command is sent because its dialogs come up inside
    // OnCmdMsg. `button` is captured by value since the handler runs later.
    asks.then<CAskReportToFile>([button](CAskReportToFile& dlg) {
      platform::Press(dlg, button);
      platform::Press(dlg, IDOK);
    });
    // Goes behind the form dialog's answer in the same queue, so what the form asks is answered
    // after the dialog that chose the output.
    if (more) more();
    files.answer<CFileDialog>([path](CFileDialog& dlg) {
      dlg.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
    // On return the job has either written its first record and waits for idle slices, or has been
    // given up, as after a cancelled prompt.
    doc.OnCmdMsg(32784, 0, nullptr, nullptr);
  }
  // Idle slices until the document has no more idle work.
  void Idle(CFvarTNGDoc& doc) {
    // The slice is run by the loop's condition, so the body stays empty. The limit of 1000 turns a
    // job that never ends into a failed check instead of a test that hangs.
    for (int i = 0; i < 1000 && doc.DoIdleWork(); ++i) {
    }
    Pump();
  }
  // Opens the document with all its records as the current set: "Black cats", "White cats" and
  // "Dogs", in that order. Gives null if the document did not open, so callers assert on it before
  // use.
  CFvarTNGDoc* OpenAll() {
    CFvarTNGDoc* doc = Open();
    if (doc) doc->OnFindAllRecords();
    Pump();
    return doc;
  }
  // Runs `work` with the disk full after 16 bytes: writes past them fail
  // (EFBIG), as they would on a full disk.
  static void WithFullDisk(const std::function<void()>& work) {
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can handle.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    work();
    // The limit holds for every file the process writes, so it has to be lifted before the test
    // goes on to write files of its own.
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  // Searches all the boxes shown since the test began, not just the latest. To learn how often
  // something was said, a test must count for itself.
  bool Said(const std::string& part) const {
    for (const std::string& text : Boxes())
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  platform::DialogResponder asks;
  platform::CommonDialogResponder files;
};

TEST_F(WriteJob, PlainTextFileIsWrittenAtIdleAndReported) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  const std::string path = Path("report.txt");
  WriteToFile(*doc, path);
  // Proves that the command left work for the idle slices. Had the job ended inside the command,
  // the checks after Idle would say nothing about writing at idle.
  ASSERT_TRUE(outputdoc::IsWriting(*doc));
  Idle(*doc);
  EXPECT_FALSE(outputdoc::IsWriting(*doc));
  EXPECT_EQ(outputdoc::WriteHelper(*doc), nullptr);  // the write window went with the job
  const std::string text = Read(path);
  // Plain text: UTF-8 with its byte-order mark, CR LF line ends.
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  for (const char* title : {"Black cats", "White cats", "Dogs"}) EXPECT_NE(text.find(title), std::string::npos) << title;
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_TRUE(Said("Successfully created file")) << testing::PrintToString(Boxes());
}

TEST_F(WriteJob, AWriteWhileTheReportFormatsLeavesTheReportsRecordsAlone) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  doc->OnDisplayDisplayReport();
  auto* view = dynamic_cast<CReportView*>(doc->FindViewOfKind(KIND_REPORT));
  ASSERT_NE(view, nullptr);
  CReportViewHelper& report = view->ReportHelper();
  // One record a slice: the report has formatted one record, and read its
  // part of the set ahead, when the write starts.
  uint32_t now = 0;
  // Each reading of the clock is 1000 later than the last, so a slice finds its time used up after
  // one record. `now` is captured by reference and must outlive the slices that Idle runs further
  // down.
  report.SetTickSource([&now] { return now += 1000; });
  ASSERT_EQ(report.OnIdle(), 1);
  ASSERT_EQ(report.Entries().size(), 1u);
  const std::string path = Path("beside.txt");
  WriteToFile(*doc, path);
  Idle(*doc);  // the write first, then the rest of the report
  EXPECT_FALSE(outputdoc::IsWriting(*doc));
  for (const char* title : {"Black cats", "White cats", "Dogs"}) EXPECT_NE(Read(path).find(title), std::string::npos) << title;
  ASSERT_EQ(report.Entries().size(), 3u);
  for (const auto& entry : report.Entries()) EXPECT_TRUE(entry->formatted) << entry->recno;
  // The report and the write read the same set. If the write disturbed what the report had read
  // ahead, records 2 and 3 could be taken for deleted, which would show here or as a set count
  // below 3.
  EXPECT_FALSE(Said("Records deleted since the search")) << testing::PrintToString(Boxes());
  EXPECT_EQ(doc->GetCurrentSet()->getRecSet()->getSetCount(), 3);
}

TEST_F(WriteJob, StopKeepsTheRecordsSoFarAndReportsTheFile) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  const std::string path = Path("stopped.txt");
  WriteToFile(*doc, path);
  ASSERT_TRUE(outputdoc::IsWriting(*doc));
  // Record 1 is already written when Stop is pressed. The checks expect record 2 in the file as
  // well but not record 3, so the stop takes hold after one more record, and what was written is
  // kept as a finished file.
  Main()->StopPressed();
  Idle(*doc);
  const std::string text = Read(path);
  EXPECT_NE(text.find("Black cats"), std::string::npos);
  EXPECT_NE(text.find("White cats"), std::string::npos);
  EXPECT_EQ(text.find("Dogs"), std::string::npos);
  EXPECT_TRUE(Said("Successfully created file"));
}

TEST_F(WriteJob, ARecordDeletedBySomeoneElseIsSkippedAndToldOnce) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  {
    // A second session deletes the second record after the search.
    std::unique_ptr<CTX> other = tb.NewUser(tb.dir().file("other-user"));
    // Declared after `other`, so it is destroyed before the user context it was opened with. Both
    // are gone at the end of the block, before the write starts.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "books", {}, other.get()), ST_OK);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.setUpdateSetting(UPD_SHARED), ST_OK);
    ASSERT_EQ(data.DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
  }
  const std::string path = Path("skipped.txt");
  WriteToFile(*doc, path);
  Idle(*doc);
  const std::string text = Read(path);
  EXPECT_NE(text.find("Black cats"), std::string::npos);
  EXPECT_EQ(text.find("White cats"), std::string::npos);
  EXPECT_NE(text.find("Dogs"), std::string::npos);
  // Counts the boxes instead of using Said, because a second telling of the same skipped record
  // must fail the test too.
  int told = 0;
  for (const std::string& said : Boxes()) told += said.find("have been skipped") != std::string::npos;
  EXPECT_EQ(told, 1);
}

TEST_F(WriteJob, CancelReportLeavesNoFile) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  // A form with a prompt item makes the job ask for a value before it can write, which gives the
  // test a point at which to cancel.
  FORMDEF def = formtest::EmptyForm();
  BOXDEF box = formtest::FieldBoxDef(1, "", 300);
  FBOXITEM& prompt = box.m_items.emplace_back();
  prompt.type = ITEM_PROMPT;
  prompt.text = "Which year?";
  def.recordBoxes.push_back(box);
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  TBOBJINFO info;
  info.name = "Prompting";
  info.flags = OBJF_PUBLIC;
  ASSERT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
  // Saving the form is not enough: it must also become the current report form, or the write would
  // use another form and never ask.
  ASSERT_EQ(tbfUpdateCurrent(header, CUR_REPORT, info, CURRENT_BY_DEFAULT), 0);
  std::string title;
  const std::string path = Path("cancelled.txt");
  // Capturing `title` by reference works because the handler runs inside WriteToFile, before that
  // call returns. An empty title afterwards would mean that the prompt never came up.
  WriteToFile(*doc, path, 1045, [&] {
    asks.then<CAskRuntimLiterDlg>([&](CAskRuntimLiterDlg& dlg) {
      title = dlg.GetWindowText().toStdString();
      platform::Press(dlg, IDCANCEL);
    });
  });
  EXPECT_EQ(title, "Information Needed: Report");
  EXPECT_FALSE(outputdoc::IsWriting(*doc));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WriteJob, AFailedWriteIsReportedNotAsCreatedAndTheFileGoes) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  const std::string path = Path("full.txt");
  // The start of the job has to be under the limit as well, since the first record is written
  // there and not at idle.
  WithFullDisk([&] {
    WriteToFile(*doc, path);
    Idle(*doc);
  });
  EXPECT_FALSE(Said("Successfully created file")) << testing::PrintToString(Boxes());
  // The failure must be told in some box. Without this check, a job that failed silently would
  // pass the one above.
  EXPECT_FALSE(Boxes().empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(outputdoc::IsWriting(*doc));
}

// Write Report over an older file: whatever moment the program were killed
// at, the disk holds the older file whole until the whole report takes its
// place; a write that fails leaves the older file as it was.
using DumpKill = WriteJob;

// The alias gives this test a suite name of its own while it keeps the WriteJob fixture.
TEST_F(DumpKill, AReportOverAnOlderFileLeavesItWholeUntilTheWholeReportIsThere) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  const std::string path = Path("older.txt");
  const std::string older = "The older report, which must not be cut.\r\n";
  testing_support::writeFile(path, older);
  WriteToFile(*doc, path);
  ASSERT_TRUE(outputdoc::IsWriting(*doc));
  int slices = 0;
  // Runs the slices one by one instead of through Idle, so the file is looked at before each of
  // them. The replacement can therefore only happen in the last slice, after which IsWriting is
  // false and the loop ends.
  for (; slices < 1000 && outputdoc::IsWriting(*doc); ++slices) {
    EXPECT_EQ(Read(path), older) << "after slice " << slices;
    doc->DoIdleWork();
  }
  Pump();
  EXPECT_GE(slices, 1);  // at least one moment inside the job was looked at
  const std::string text = Read(path);
  for (const char* title : {"Black cats", "White cats", "Dogs"}) EXPECT_NE(text.find(title), std::string::npos) << title;

  // A write that fails (the disk full past 16 bytes) leaves the older file.
  testing_support::writeFile(path, older);
  // The older text has been put back before the limit applies, because its 42 bytes would not fit
  // in 16.
  WithFullDisk([&] {
    WriteToFile(*doc, path);
    Idle(*doc);
  });
  EXPECT_EQ(Read(path), older);
  // Looks for hidden files beside the target whose names start with a dot and the target's name.
  // The search comes after both the good and the failed write, so a leftover from either one is
  // found.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(tb.dir().path()))
    if (entry.path().filename().string().starts_with(".older.txt")) left.push_back(entry.path().string());
  EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
}

TEST_F(WriteJob, ASecondJobWhileOneRunsIsRefused) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  const std::string path = Path("first.txt");
  WriteToFile(*doc, path);
  ASSERT_TRUE(outputdoc::IsWriting(*doc));
  // -20 is the answer to a job that is refused because another is running. Copying to the
  // clipboard is a write job too and gets the same answer.
  EXPECT_EQ(outputdoc::CopyToClipboard(*doc, 3, 0), -20);
  // Made with new because RunWriteJob takes the job over even when it refuses it. The pointer must
  // not be used after that call.
  auto* second = new WRITEDESC;
  second->SetJob(JOBCMD_WRITE_TO_FILE, 156, OUTKIND_TEXT);
  EXPECT_EQ(outputdoc::RunWriteJob(*doc, second, false), -20);  // freed by the refusal
  for (UINT id : {32784u, 32788u}) {
    CCmdUI ui;
    ui.m_nID = id;
    // Asks for the command's state through the main window. Both output commands must be off while
    // the job runs, and the first is checked again once it has ended.
    ui.DoUpdate(Main(), true);
    EXPECT_FALSE(ui.m_bEnabled) << id;
  }
  // The refused attempts must not have harmed the running job, so it is finished and its last
  // record looked for.
  Idle(*doc);
  const std::string text = Read(path);
  EXPECT_NE(text.find("Dogs"), std::string::npos);
  CCmdUI ui;
  ui.m_nID = 32784;
  ui.DoUpdate(Main(), true);
  EXPECT_TRUE(ui.m_bEnabled);
}

TEST(OutputCommands, WriteTypeTable) {
  struct Row {
    int type;
    uint32_t writer;
    uint8_t kind;
    int encoding;
    int bom;
    uint16_t family;
  };
  const Row rows[] = {
      {1, 159, OUTKIND_HTML, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE, 12297},
      {2, 156, OUTKIND_RTF, TextFileEncodingOption::eANSI, TXTBOM_NONE, 12319},
      {3, 156, OUTKIND_TEXT, TextFileEncodingOption::eDefault, TXTBOM_UNICODE, 12320},
      {4, 159, OUTKIND_POSITIONED_HTML, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE, 12297},
  };
  // Types 1 and 4 share writer, encoding and family and differ only in the output kind. Type 2 is
  // the one without a byte-order mark. The valid range is 1 to 4, so 0 and 5 just outside it must
  // give null.
  for (const Row& r : rows) {
    const WRITETYPE* t = docWriteType(r.type);
    ASSERT_NE(t, nullptr) << r.type;
    EXPECT_EQ(t->writerKind, r.writer);
    EXPECT_EQ(t->outputKind, r.kind);
    EXPECT_EQ(t->encoding, r.encoding);
    EXPECT_EQ(t->bomOption, r.bom);
    EXPECT_EQ(t->family, r.family);
  }
  EXPECT_EQ(docWriteType(0), nullptr);
  EXPECT_EQ(docWriteType(5), nullptr);
}

// Message boxes are answered by each test.
class OutputCommandsDoc : public WriteJob {
 protected:
  // Calls the set-up of DocumentTest directly and so skips the eight Escape answers of WriteJob.
  // The answers a test queues are then first in line, and box counts start from zero.
  void SetUp() override { DocumentTest::SetUp(); }
};

TEST_F(OutputCommandsDoc, RtfFileHasNoByteOrderMark) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  const std::string path = Path("report.rtf");
  // One answer is enough: the only box expected is the report that the file was created.
  boxes.answer(IDOK);
  WriteToFile(*doc, path, 1046);
  Idle(*doc);
  const std::string text = Read(path);
  EXPECT_EQ(text.substr(0, 6), "{\\rtf1");
  EXPECT_EQ(text.back(), '}');
}

TEST_F(OutputCommandsDoc, CopyReportPutsTheSetOnTheClipboard) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  // No Idle follows: the copy has to be complete when the command returns, with no write window
  // left behind.
  doc->OnCmdMsg(32788, 0, nullptr, nullptr);
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("Black cats"));
  EXPECT_TRUE(text.contains("Dogs"));
  EXPECT_EQ(outputdoc::WriteHelper(*doc), nullptr);
}

TEST_F(OutputCommandsDoc, CopyRecordCopiesTheRecordTheWindowShows) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  // The command copies from the active window, so the display window has to be activated and not
  // merely shown.
  ASSERT_EQ(doc->ActivateView(KIND_DISPLAY), 1);
  Pump();
  Main()->SendMessage(WM_COMMAND, 32787);
  QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("Black cats")) << text.toStdString();
  EXPECT_FALSE(text.contains("White cats")) << text.toStdString();

  // The report window copies its current record.
  doc->OnDisplayDisplayReport();
  // Lets the report finish formatting before the move, so that its second record is there to
  // become the current one.
  Idle(*doc);
  ASSERT_EQ(doc->ActivateView(KIND_REPORT), 1);
  doc->MoveRecord(MOVE_NEXT);
  Pump();
  // Emptied so that text left from the first copy can't be mistaken for the result of the second.
  QApplication::clipboard()->clear();
  Main()->SendMessage(WM_COMMAND, 32787);
  text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("White cats")) << text.toStdString();
  EXPECT_FALSE(text.contains("Black cats")) << text.toStdString();
  EXPECT_EQ(outputdoc::WriteHelper(*doc), nullptr);
}

TEST_F(OutputCommandsDoc, AReportStillFormattingIsStoppedWithoutAQuestionAndKeepsItsWindow) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  doc->OnDisplayDisplayReport();
  ASSERT_TRUE(doc->TestState(STATE_REPORT_FORMATTING)) << "nothing formatted yet";
  // Remembers the count of boxes so far, so that the check after the stop sees only a question
  // that the stop itself raised.
  const size_t said = Boxes().size();
  EXPECT_EQ(doc->StopReportOutput(true), 1);
  EXPECT_EQ(Boxes().size(), said);
  EXPECT_FALSE(doc->TestState(STATE_REPORT_FORMATTING));
  Pump();
  EXPECT_NE(doc->FindViewOfKind(KIND_REPORT), nullptr);
}

TEST_F(OutputCommandsDoc, PrintReportOnAnEmptySetIsFalse) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  // The state is forced although the set still holds three records, so it is the flag alone that
  // must refuse the print.
  doc->SetState(STATE_SET_EMPTY, true);
  EXPECT_FALSE(outputdoc::printReport(*doc, "Anything"));
  EXPECT_EQ(doc->FindViewOfKind(155), nullptr);
}

TEST_F(OutputCommandsDoc, TheWriteWindowTakesEverySliceBeforeOtherWindows) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  const std::string path = Path("slices.txt");
  boxes.answer(IDOK);
  WriteToFile(*doc, path);
  CWriteToFileViewHelper* writer = outputdoc::WriteHelper(*doc);
  ASSERT_NE(writer, nullptr);
  // Each slice writes one record at most (an interval of 0 ms ends it).
  int64_t tick = 0;
  // The clock moves on by 10 at each reading, which is past an interval of 0, so every slice ends
  // after one record. `tick` is captured by reference and has to live as long as the job.
  writer->SetTickSource([&tick] { return tick += 10; });
  writer->SetSliceInterval(0);
  int slices = 0;
  while (outputdoc::IsWriting(*doc) && slices < 10) {
    // DoIdleWork runs first, and only then is IsWriting asked. A slice may report no more work
    // only if it was the one that ended the job.
    EXPECT_TRUE(doc->DoIdleWork() || !outputdoc::IsWriting(*doc));
    ++slices;
  }
  EXPECT_FALSE(outputdoc::IsWriting(*doc));
  // The display window is open as well. Had it taken a slice of its own while the job ran, the
  // count would be above 3.
  EXPECT_EQ(slices, 3);  // records 2 and 3, then the end of the job
}

TEST_F(OutputCommandsDoc, StoppingARunningWriteAsksFirst) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  const std::string path = Path("asked.txt");
  WriteToFile(*doc, path);
  ASSERT_TRUE(outputdoc::IsWriting(*doc));
  platform::MessageBoxResponder& answers = boxes;
  // Only one answer is queued for the first try, as a refusal to stop must raise no further box.
  // StopReportOutput gives 0 when the user keeps the job running and 1 when the caller may go on.
  answers.answer(IDNO);
  EXPECT_EQ(doc->StopReportOutput(true), 0);
  EXPECT_TRUE(outputdoc::IsWriting(*doc));
  ASSERT_EQ(answers.boxes().size(), 1u);
  EXPECT_EQ(answers.boxes()[0].text.toStdString(),
            "Do you want to stop the write-to-file operation, which is still in progress?");
  // Two answers for two boxes: Yes to the question, then OK to the report about the file. With the
  // first question that makes three.
  answers.answer(IDYES);
  answers.answer(IDOK);
  EXPECT_EQ(doc->StopReportOutput(true), 1);
  EXPECT_FALSE(outputdoc::IsWriting(*doc));
  // What was written so far stays, and the file is reported.
  EXPECT_NE(Read(path).find("Black cats"), std::string::npos);
  ASSERT_EQ(answers.boxes().size(), 3u);
  EXPECT_NE(answers.boxes()[2].text.toStdString().find("Successfully created file"), std::string::npos);
  // Nothing running: nothing to ask.
  EXPECT_EQ(doc->StopReportOutput(true), 1);
  EXPECT_EQ(answers.boxes().size(), 3u);
}

TEST_F(OutputCommandsDoc, EnableRules) {
  platform::CommonDialogResponder& printers = files;
  printers.setDefaultPrinter(QString::fromStdString(Path("printer.pdf")));
  app.SetPrinter(nullptr);
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  // Gives a command's state as the main window would show it, with a new CCmdUI each time so that
  // nothing carries over from the command before.
  const auto enabled = [&](UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(Main(), true);
    return ui.m_bEnabled;
  };
  struct Case {
    uint32_t state;
    bool print;  // 57607, 57608, 57609
    bool write;  // 32784, 32788
  };
  const Case cases[] = {
      {0, true, true},
      {STATE_SET_ENGINE, false, false},
      {STATE_SEARCH_DISABLED, false, false},
      {STATE_REPORT_FORMATTING, true, false},  // printing stops the formatting
      {STATE_SET_EMPTY, false, false},
      {0x80, true, true},  // a print only beeps
      {STATE_NEW_RECORD_FORM, true, true},
  };
  for (const Case& c : cases) {
    // Each row's state is set and cleared again before the next, so the rows don't add up. The
    // first row sets nothing and shows the state in which everything is enabled.
    doc->SetState(c.state, true);
    for (UINT id : {57607u, 57608u, 57609u}) EXPECT_EQ(enabled(id), c.print) << "state " << c.state << " " << id;
    for (UINT id : {32784u, 32788u}) EXPECT_EQ(enabled(id), c.write) << "state " << c.state << " " << id;
    doc->SetState(c.state, false);
  }
  // Without a printer nothing prints.
  app.ReleasePrinter();
  // Only the print commands depend on a printer. Writing to a file must stay possible without one.
  EXPECT_FALSE(enabled(57607));
  EXPECT_TRUE(enabled(32784));
}

TEST_F(OutputCommandsDoc, APrintThatMayNotStartBeeps) {
  platform::CommonDialogResponder& printers = files;
  printers.setDefaultPrinter(QString::fromStdString(Path("printer.pdf")));
  app.SetPrinter(nullptr);
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  // This state leaves the print commands enabled, as EnableRules shows, so the refusal has to come
  // from the command itself: one beep for each of the two commands sent.
  doc->SetState(0x80, true);
  platform::MessageBoxResponder& sounds = boxes;
  doc->OnCmdMsg(57607, 0, nullptr, nullptr);
  doc->OnCmdMsg(57609, 0, nullptr, nullptr);
  EXPECT_EQ(sounds.beeps().size(), 2u);
  EXPECT_EQ(printers.shown().size(), 0u);  // no print dialog came up
  EXPECT_EQ(doc->FindViewOfKind(155), nullptr);
}

TEST_F(OutputCommandsDoc, PrintDirectTakesTheDefaultPrinterOrAPdfFile) {
  platform::CommonDialogResponder& printers = files;
  const QString pdf = QString::fromStdString(Path("direct.pdf"));
  printers.setDefaultPrinter(pdf);
  app.SetPrinter(nullptr);
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  // The basic form has no page of its own: it takes the printer's.
  EXPECT_EQ(outputdoc::PrintReport(*doc, 0, true), 0);
  EXPECT_EQ(printers.shown().size(), 0u);  // no print dialog
  EXPECT_TRUE(QFile::exists(pdf));
  // With no printer on the machine it prints to the set-up's PDF file;
  // with no file set up either, the print dialog asks for one.
  ASSERT_TRUE(QFile::remove(pdf));
  printers.setDefaultPrinter({});
  // The file was removed above, so finding it again proves that this second print wrote it and not
  // the first.
  EXPECT_EQ(outputdoc::PrintReport(*doc, 0, true), 0);
  EXPECT_EQ(printers.shown().size(), 0u);
  EXPECT_TRUE(QFile::exists(pdf));
  // Drops the set-up that still named the PDF file. With no default printer either, the next print
  // has nowhere to go and must ask.
  app.ReleasePrinter();
  const QString chosen = QString::fromStdString(Path("chosen.pdf"));
  printers.answer<CPrintDialog>([&](CPrintDialog& dlg) {
    EXPECT_TRUE(dlg.OffersPdfFile());
    dlg.ChoosePdfFile(chosen);
    return IDOK;
  });
  EXPECT_EQ(outputdoc::PrintReport(*doc, 0, true), 0);
  EXPECT_EQ(printers.shown().size(), 1u);
  EXPECT_TRUE(QFile::exists(chosen));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OutputCommandsDoc, MailFilesAreEncodedByTheMailFormat) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  struct Case {
    int format;
    std::string head;  // what the file starts with after "x" is written
  };
  // Formats 1, 3 and 5 put the three bytes of the mark before the "x", so the file holds four
  // bytes. Formats 2 and 0 write the "x" alone.
  const Case cases[] = {{1, "\xEF\xBB\xBFx"}, {2, "x"}, {3, "\xEF\xBB\xBFx"}, {5, "\xEF\xBB\xBFx"}, {0, "x"}};
  for (const Case& c : cases) {
    WRITEDESC job;
    // The job is a local variable here, so the writer must not own it.
    job.writerOwnsJob = 0;
    ASSERT_EQ(outputdoc::OpenMailTempFile(*doc, &job, FK_TEMP_LIST, c.format), 0);
    ASSERT_NE(job.outputFile, nullptr);
    EXPECT_EQ(job.outputFileName, job.outputFile->path);
    txtfPutS("x", job.outputFile);
    const std::string name = job.outputFileName;
    // Closed before it is read, so that buffered text has reached the disk. The pointer is then
    // cleared so that the job no longer refers to a closed file.
    tclose(job.outputFile);
    job.outputFile = nullptr;
    EXPECT_EQ(Read(name), c.head) << "format " << c.format;
    std::filesystem::remove(name);
  }
}

TEST_F(OutputCommandsDoc, PrintReportWithANamedFormAsksNothing) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_NE(doc, nullptr);
  const QString pdf = QString::fromStdString(Path("named.pdf"));
  files.setDefaultPrinter(pdf);
  app.SetPrinter(nullptr);
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  FORMDEF def = formtest::EmptyForm();
  def.form.pageSetup.pageWidth = 827;  // the A4 sheet of the PDF printer
  def.form.pageSetup.pageHeight = 1169;
  // The field's number is looked up by its name, so the form prints the titles wherever that field
  // stands in the database.
  def.recordBoxes.push_back(formtest::FieldBoxDef(header.FldNameToFldNo("Title"), "", 300));
  TBOBJINFO info;
  info.name = "Named";
  info.flags = OBJF_PUBLIC;
  ASSERT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
  // A form given by name leaves nothing to choose, so the print must run to its end inside this
  // call without a dialog or a box. The PDF's text then shows that the first and the last record
  // were printed.
  EXPECT_TRUE(outputdoc::printReport(*doc, "Named"));
  EXPECT_EQ(files.shown().size(), 0u);  // no print dialog
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  const QString text = testing_support::PdfText(pdf);
  EXPECT_TRUE(text.contains("Black cats"));
  EXPECT_TRUE(text.contains("Dogs"));
  EXPECT_EQ(doc->FindViewOfKind(155), nullptr);  // the printing window went
}

}  // namespace
