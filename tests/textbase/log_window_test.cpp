// The log window (kind 138) on a textbase that keeps a log, and the
// document of kind 145 that carries a text file's path.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <fstream>

#include "app/window_kinds.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/messages.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/recent_file_list.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/log_file_view.h"
#include "textbase/text_file_doc.h"

namespace doctest {
namespace {

using testing_support::readFile;

// Exercises the log window against a real log file, then the document kind that only carries a
// text file's path. The fixture stores the log setting in the textbase header before the document
// opens, so logging is on from the start. Tests grow the log through the engine's LogEvent or by
// appending raw bytes, then call ViewLogFile or Refresh and compare what the window holds. The
// window is looked up afresh on each use, so ViewLogFile must have succeeded before its text is
// asked for.
class LogWindow : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
      // Set through a separate context and written back, so that the document opened below reads
      // it from the stored header; the context is closed first.
      db.engPrimaryDBh()->logEnabled = 1;
      ASSERT_EQ(db.engPrimaryDBh()->WriteDBh(), ST_OK);
      dbCloseTextbase(db);
    }
    doc = Open();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->OpenLogFile(), nullptr);
  }
  CFVDatabase& Database() { return doc->GetDBCtx()->engPrimaryDBh()->Database(); }
  std::string LogPath() { return doc->OpenLogFile()->path; }
  // Null while no log window is open; Text() dereferences the result unchecked.
  CLogFileView* View() { return dynamic_cast<CLogFileView*>(doc->FindViewOfKind(KIND_LOG_FILE)); }
  QString Text() { return View()->GetText(); }
  // Lines added to the log behind the engine's back.
  void AppendToLog(const std::string& bytes) {
    // Binary mode keeps "\r\n" as given on every platform, and the stream closes on return, so the
    // bytes are in the file before the next read.
    std::ofstream out(LogPath(), std::ios::binary | std::ios::app);
    out << bytes;
  }
  CFvarTNGDoc* doc = nullptr;
};

TEST_F(LogWindow, EventsShowWithTheCaretAtTheEndAndTheLastLineInView) {
  // Enough lines to overflow the window; the scroll bar check below fails if they do not.
  for (int i = 1; i <= 300; ++i) Database().LogEvent(LOG_NOTE, 0, ("note " + std::to_string(i)).c_str());
  ASSERT_EQ(doc->ViewLogFile(), 1);
  CLogFileView* view = View();
  ASSERT_NE(view, nullptr);
  Pump();
  QPlainTextEdit* edit = view->GetEditCtrl();
  EXPECT_TRUE(view->IsReadOnly());
  // The newline matters: without it "note 1" would also match "note 10" and "note 100".
  EXPECT_TRUE(Text().contains(": note 1\n"));
  EXPECT_TRUE(Text().endsWith(": note 300\n")) << Text().right(40).toStdString();
  EXPECT_FALSE(Text().contains('\r'));
  int start = -1, end = -1;
  view->GetSel(start, end);
  EXPECT_EQ(start, view->GetTextLength());
  EXPECT_EQ(end, start);
  EXPECT_GT(edit->verticalScrollBar()->maximum(), 0) << "the window is too tall to show scrolling";
  EXPECT_EQ(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
  EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect().center()));

  // Find searches upward from the caret and selects what it found.
  view->DoFindReplace(true, 0, "note 299", {});
  EXPECT_EQ(edit->textCursor().selectedText(), "note 299");
}

TEST_F(LogWindow, RefreshAndViewLogFileShowNewEvents) {
  Database().LogEvent(LOG_NOTE, 0, "first");
  ASSERT_EQ(doc->ViewLogFile(), 1);
  ASSERT_NE(View(), nullptr);
  Database().LogEvent(LOG_NOTE, 0, "second");
  // The window holds the text of its last read; logging alone does not change it.
  EXPECT_FALSE(Text().contains("second"));
  View()->SendMessage(WM_COMMAND, CLogFileView::ID_WINDOW_REFRESH);
  EXPECT_TRUE(Text().contains("second"));

  // View Log File finds the window open and reads the log again.
  Database().LogEvent(LOG_NOTE, 0, "third");
  CLogFileView* before = View();
  ASSERT_EQ(doc->ViewLogFile(), 1);
  EXPECT_EQ(View(), before);
  EXPECT_TRUE(Text().endsWith(": third\n")) << Text().toStdString();
  int start = -1, end = -1;
  View()->GetSel(start, end);
  EXPECT_EQ(start, View()->GetTextLength());

  // With the log off the window keeps what it shows, and Refresh is not offered.
  EXPECT_TRUE(EnabledByOwnRule(View(), CLogFileView::ID_WINDOW_REFRESH));
  // Changed in memory only, without WriteDBh, and put back at the end of the test.
  doc->GetDBCtx()->engPrimaryDBh()->logEnabled = 0;
  EXPECT_FALSE(EnabledByOwnRule(View(), CLogFileView::ID_WINDOW_REFRESH));
  const QString shown = Text();
  // Called directly, past the command's enabling rule, to show that the method itself leaves the
  // text alone.
  View()->Refresh();
  EXPECT_EQ(Text(), shown);
  doc->GetDBCtx()->engPrimaryDBh()->logEnabled = 1;
}

TEST_F(LogWindow, ALargeLogLoadsWholeAndOnePast16MiBShowsItsFirst16MiB) {
  ASSERT_EQ(doc->ViewLogFile(), 1);
  const std::string line(98, 'x');
  std::string megabyte;
  // Each line is 1 digit, 98 x's and "\r\n", 101 bytes, so the loop stops after 10382 lines at
  // 1048582 bytes. Without the carriage returns that is 1038200 characters, hence the bound of
  // 1000000 below. The changing digit lets a comparison notice lost lines.
  for (int i = 0; megabyte.size() < (1u << 20); ++i) megabyte += std::to_string(i % 10) + line + "\r\n";
  AppendToLog(megabyte);
  const size_t before = Boxes().size();
  View()->Refresh();
  // The streamed message is evaluated only on failure, so back() is not called on an empty list
  // when no box has appeared.
  EXPECT_EQ(Boxes().size(), before) << Boxes().back();
  EXPECT_GT(View()->GetTextLength(), 1000000);

  // Past 16 MiB: said first, then the first 16 MiB of the text.
  while (readFile(LogPath()).size() <= (size_t{17} << 20)) AppendToLog(megabyte);
  AppendToLog("the very end\r\n");
  boxes.answer(IDOK);
  View()->Refresh();
  ASSERT_EQ(Boxes().size(), before + 1);
  EXPECT_EQ(Boxes().back(), "File '" + LogPath() +
                                "' is too large to display in this window, and only the first part of the file "
                                "appears. To see the entire file, view it with another program - for example, use "
                                "WordPad.");
  std::string expected = readFile(LogPath());
  if (expected.starts_with("\xEF\xBB\xBF")) expected.erase(0, 3);  // the byte-order mark
  // Carriage returns go before the cut, because the limit counts the text shown, not the file's
  // bytes. Cutting first would leave the expected text about 166000 characters short.
  std::erase(expected, '\r');
  expected.resize(size_t{16} << 20);
  const std::string shown = View()->GetText().toStdString();
  const auto differ = std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end());
  // Compared as a bool so that a failure prints 40 characters from the first difference, not two
  // 16 MiB strings.
  EXPECT_TRUE(shown == expected) << shown.size() << " bytes, first difference at " << differ.first - shown.begin()
                                 << ": " << shown.substr(differ.first - shown.begin(), 40);
  EXPECT_FALSE(Text().contains("the very end"));
}

TEST_F(LogWindow, PrintedUnderItsOwnTitleWhichIsPutBackAfter) {
  Database().LogEvent(LOG_NOTE, 0, "printed line");
  ASSERT_EQ(doc->ViewLogFile(), 1);
  const QString usual = Main()->GetWindowText();
  const QString pdf = QString::fromStdString(tb.dir().file("log.pdf"));
  QString during;
  platform::CommonDialogResponder dialogs;
  // Runs while the print command is waiting on its dialog, the moment at which the temporary title
  // can be seen.
  dialogs.answer<CPrintDialog>([&](CPrintDialog& dlg) {
    during = Main()->GetWindowText();
    dlg.ChoosePdfFile(pdf);
    return IDOK;
  });
  EXPECT_TRUE(EnabledByOwnRule(View(), CEditView::ID_FILE_PRINT));
  EXPECT_TRUE(EnabledByOwnRule(View(), CEditView::ID_FILE_PRINT_PREVIEW));
  View()->SendMessage(WM_COMMAND, CEditView::ID_FILE_PRINT);
  // Nothing pending means the print dialog did appear and took its answer; otherwise the title
  // check would compare an empty string.
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(during, "Current Log File Contents");
  EXPECT_EQ(Main()->GetWindowText(), usual);
  EXPECT_TRUE(testing_support::PdfText(pdf).contains("printed line"));
  EXPECT_TRUE(testing_support::PdfInfo(pdf).contains(QRegularExpression("Title: +Current Log File Contents")))
      << testing_support::PdfInfo(pdf).toStdString();
}

using TextFileDocument = DocumentTest;

TEST_F(TextFileDocument, OpeningAPathLeavesTheRecentFileListAsItWas) {
  ASSERT_NE(Open(), nullptr);
  auto entries = [&] {
    std::vector<QString> list;
    // Read anew on each call; with no list the result is empty.
    const CRecentFileList* recent = app.m_pRecentFileList;
    for (int i = 0; recent && i < recent->GetSize(); ++i) list.push_back((*recent)[i]);
    return list;
  };
  const std::vector<QString> before = entries();
  // Guards the comparison below, which two empty lists would pass without proving anything.
  ASSERT_FALSE(before.empty() || before.front().isEmpty()) << "the textbase opened is listed";
  const std::string report = tb.dir().file("check-report.txt");
  testing_support::writeFile(report, "Checked.\r\n");
  CDocTemplate* textFiles = app.FindTemplate(KIND_TEXT_FILE);
  ASSERT_NE(textFiles, nullptr);
  auto* document = dynamic_cast<CViewTextFileDoc*>(textFiles->OpenDocumentFile(QString::fromStdString(report)));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetFilePath(), QString::fromStdString(report));
  EXPECT_EQ(document->GetPathName(), QString::fromStdString(report));
  EXPECT_EQ(entries(), before);
  document->OnCloseDocument();
  Pump();
}

}  // namespace
}  // namespace doctest
