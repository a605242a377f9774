// Manage Image Annotations on the pictures textbase and a second one: the
// count and the buttons' enabling, a backup's exact lines, Replace and
// Merge into another textbase, Clear answered No, refused files leaving the
// table as it was, a backup onto a full disk, and the printed list read
// back from its PDF.
#include <gtest/gtest.h>

#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/records.h"
#include "image_windows/annotation_manager_dlg.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/print_dialog.h"
#include "tests/imaging/windows/image_window_fixture.h"
#include "tests/support/pdf_tools.h"
#include "textbase/textbase_doc.h"

namespace imgtest {
namespace {

using Entries = std::map<std::string, std::string>;

// Fixture whose helpers are chained by the tests: Fill sets the table directly through the
// database, Run opens the dialog and presses its buttons, and Table reads the result back past the
// dialog, so the dialog's own count is not the only evidence.
class AnnotationTable : public ImageWindowTest {
 protected:
  // Goes through doc without a null check, so each test asserts doc after OpenPictures before it
  // uses Fill or Table.
  CFVDatabase& Db() { return doc->GetDBCtx()->engPrimaryDBh()->Database(); }
  Entries Table() {
    Entries out;
    std::string path;
    // The table is probed with this fixed list of keys, so an entry under another key would go
    // unnoticed; a test that brings in a new key must add it here. blue.png and green.png are
    // listed because the refused files name them, and a partly loaded file would show up through
    // them.
    for (const char* key : {"red.png", "green.png", "blue.png", "three.tif<0>", "logo.png", "other.png"})
      if (Db().IATableLookup(key, path) == ST_OK) out[key] = path;
    return out;
  }
  // The entries arrive in a std::map, so they are added in key order whatever order the caller
  // wrote. A failed ASSERT here leaves only Fill, and the calling test goes on.
  void Fill(const Entries& entries) {
    for (const auto& [key, path] : entries) ASSERT_EQ(Db().IATableAdd(key, path), ST_OK);
  }
  static std::string ReadAll(const std::string& path) {
    // Binary mode keeps each CR LF pair as it is in the file, which the exact comparison of the
    // backup relies on. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the dialog: `steps` act on it, then Close.
  void Run(const std::function<void(AnnotationManagerDlg&)>& steps) {
    platform::DialogResponder dialogs;
    // The handler is registered before the command below is pressed, since that press brings up
    // the dialog. It presses Close itself, so the steps must leave the dialog open.
    dialogs.then<AnnotationManagerDlg>([&](AnnotationManagerDlg& dlg) {
      steps(dlg);
      platform::Press(dlg, 3070);
    });
    Press(32837);
  }
  static bool Enabled(AnnotationManagerDlg& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }
  static std::string CountText(AnnotationManagerDlg& dlg) {
    return framework::GetControlText(dlg.GetDlgItem(3290)->GetWidget()).toStdString();
  }
  // Answers the next file dialog with the path.
  void Choose(platform::CommonDialogResponder& files, const std::string& path) {
    // The path is captured by value because the handler may run after Choose has returned.
    files.answer<CFileDialog>([path](CFileDialog& dlg) {
      dlg.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }
};

TEST_F(AnnotationTable, WithoutEntriesTheCountIsZeroAndNothingToPrintBackUpOrClear) {
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  // The expectations sit inside the handler, so without this flag the test would pass if the
  // dialog never came up.
  bool ran = false;
  Run([&](AnnotationManagerDlg& dlg) {
    ran = true;
    EXPECT_EQ(CountText(dlg), "Textbase contains 0 image annotations.");
    EXPECT_FALSE(Enabled(dlg, 3071));
    EXPECT_FALSE(Enabled(dlg, 3074));
    EXPECT_FALSE(Enabled(dlg, 3168));
    EXPECT_TRUE(Enabled(dlg, 3075));
    EXPECT_TRUE(Enabled(dlg, 3077));
  });
  EXPECT_TRUE(ran);
}

// Each button says what it works on: the list, not just "Print...".
TEST_F(AnnotationTable, TheButtonsNameTheListTheyWorkOn) {
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  const std::map<int, std::string> captions = {
      {3071, "&Print Annotation List..."},
      {3074, "&Back Up Annotation List..."},
      {3168, "C&lear Annotation List"},
      {3075, "&Merge File into Annotation List..."},
      {3077, "&Replace Annotation List with File..."},
      {3070, "&Close"},
  };
  // Filled only inside the dialog: if it never opened, the map would stay empty and the final
  // comparison would fail.
  std::map<int, std::string> shown;
  Run([&](AnnotationManagerDlg& dlg) {
    for (const auto& [id, caption] : captions) {
      QWidget* button = dlg.GetDlgItem(id)->GetWidget();
      shown[id] = framework::GetControlText(button).toStdString();
      // A button narrower than its size hint has no room for its whole caption.
      EXPECT_GE(button->width(), button->sizeHint().width()) << caption << " is cut";
    }
  });
  EXPECT_EQ(shown, captions);
}

TEST_F(AnnotationTable, BackUpThenReplaceAndMergeIntoAnotherTextbase) {
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  Fill({{"red.png", "red.ann"}, {"three.tif<0>", "notes/three-0.ann"}});
  const std::string backup = File("pics.iab");
  // Outlives the separate Run calls below; each Choose queues the answer for the one file dialog
  // that the next press opens.
  platform::CommonDialogResponder files;
  Run([&](AnnotationManagerDlg& dlg) {
    EXPECT_EQ(CountText(dlg), "Textbase contains 2 image annotations.");
    EXPECT_TRUE(Enabled(dlg, 3074));
    EXPECT_TRUE(Enabled(dlg, 3168));
    Choose(files, backup);
    boxes.answer(IDOK);
    platform::Press(dlg, 3074);
  });
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Successfully backed up image annotations to file " + backup + "."});
  // Two entries give three lines: the header, then key, tab and path for each, every line ending
  // in CR LF, the last one too.
  EXPECT_EQ(ReadAll(backup), "IAB 1\r\nred.png\tred.ann\r\nthree.tif<0>\tnotes/three-0.ann\r\n");

  // Clear answered No changes nothing; Yes empties the table.
  Run([&](AnnotationManagerDlg& dlg) {
    boxes.answer(IDNO);
    platform::Press(dlg, 3168);
    EXPECT_EQ(CountText(dlg), "Textbase contains 2 image annotations.");
  });
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Please confirm clearing all entries in this list."});
  EXPECT_EQ(Table().size(), 2u);

  // Another state of the table: Replace leaves exactly the backup's entries.
  Run([&](AnnotationManagerDlg& dlg) {
    boxes.answer(IDYES);
    platform::Press(dlg, 3168);
    EXPECT_EQ(CountText(dlg), "Textbase contains 0 image annotations.");
  });
  // red.png is also in the backup but with another path, and other.png is not in it. Replace must
  // therefore both overwrite old.ann with red.ann and drop other.png.
  Fill({{"other.png", "other.ann"}, {"red.png", "old.ann"}});
  Run([&](AnnotationManagerDlg& dlg) {
    Choose(files, backup);
    boxes.answer(IDOK);
    platform::Press(dlg, 3077);
    EXPECT_EQ(CountText(dlg), "Textbase contains 2 image annotations.");
  });
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(Table(), (Entries{{"red.png", "red.ann"}, {"three.tif<0>", "notes/three-0.ann"}}));
  // Only the last box is compared, because the confirmation of the Clear above is also among the
  // new ones.
  EXPECT_EQ(NewBoxes().back(), "Completed loading image annotations from file " + backup + ".");

  // Merge adds them to what is there.
  Run([&](AnnotationManagerDlg& dlg) {
    boxes.answer(IDYES);
    platform::Press(dlg, 3168);
  });
  // This key is not in the backup, so the merge must give 1 + 2 = 3 entries.
  Fill({{"other.png", "other.ann"}});
  Run([&](AnnotationManagerDlg& dlg) {
    Choose(files, backup);
    boxes.answer(IDOK);
    platform::Press(dlg, 3075);
  });
  EXPECT_EQ(Table(),
            (Entries{{"other.png", "other.ann"}, {"red.png", "red.ann"}, {"three.tif<0>", "notes/three-0.ann"}}));
}

TEST_F(AnnotationTable, ARefusedFileLeavesTheTableAsItWas) {
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  Fill({{"red.png", "red.ann"}});
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"bad first line", "IAB 2\r\nblue.png\tblue.ann\r\n", "bad.iab"},
      {"line without a tab", "IAB 1\r\nblue.png\tblue.ann\r\ngreen.png green.ann\r\n", "bad.iab"},
  };
  platform::CommonDialogResponder files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = File("bad.iab");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // dialog reads it. Opening it also truncates what the previous case wrote.
    std::ofstream(file, std::ios::binary) << c.text;
    Run([&](AnnotationManagerDlg& dlg) {
      Choose(files, file);
      boxes.answer(IDOK);
      platform::Press(dlg, 3077);
    });
    const std::vector<std::string> shown = NewBoxes();
    ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_NE(shown[0].find(file), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].find("Completed loading"), std::string::npos);
    // In the second case a valid blue.png line precedes the bad one, so equality here shows that
    // neither the good line was kept nor the old list emptied first.
    EXPECT_EQ(Table(), (Entries{{"red.png", "red.ann"}}));
  }
}

TEST_F(AnnotationTable, ABackUpOntoAFullDiskReportsTheFailure) {
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  Fill({{"red.png", "red.ann"}});
  // A backup file that is the full device: every write fails for lack of room.
  const std::string full = File("full.iab");
  // The link gives the device an ordinary file name in the test's own place; opening it succeeds
  // and the error comes only with the writing.
  std::filesystem::create_symlink("/dev/full", full);
  platform::CommonDialogResponder files;
  Run([&](AnnotationManagerDlg& dlg) {
    Choose(files, full);
    // Two answers are queued because the number of boxes is left open: the checks below ask for at
    // least one and for no success message among them.
    boxes.answer(IDOK);
    boxes.answer(IDOK);
    platform::Press(dlg, 3074);
  });
  const std::vector<std::string> shown = NewBoxes();
  ASSERT_FALSE(shown.empty());
  for (const std::string& text : shown) EXPECT_EQ(text.find("Successfully backed up"), std::string::npos) << text;
}

TEST_F(AnnotationTable, ThePrintedListReadsBack) {
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  Fill({{"red.png", "red.ann"}, {"blue.png", "notes/blue.ann"}});
  const QString pdf = QString::fromStdString(File("list.pdf"));
  platform::CommonDialogResponder printers;
  printers.answer<CPrintDialog>([&](CPrintDialog& dlg) {
    // Sending the output to a PDF file lets the test run without a real printer and gives it text
    // to read back.
    dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    dlg.GetPrinter()->setOutputFileName(pdf);
    return IDOK;
  });
  Run([&](AnnotationManagerDlg& dlg) {
    EXPECT_TRUE(Enabled(dlg, 3071));
    boxes.answer(IDOK);
    platform::Press(dlg, 3071);
  });
  const QString text = testing_support::PdfText(pdf);
  const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
  // Two entries take two lines each, key then path. This must be an ASSERT, as the lines are
  // indexed up to 3 below; further text after them is allowed.
  ASSERT_GE(lines.size(), 4) << text.toStdString();
  EXPECT_EQ(lines[0].trimmed(), "blue.png");
  EXPECT_EQ(lines[1].trimmed(), "notes/blue.ann");
  EXPECT_EQ(lines[2].trimmed(), "red.png");
  EXPECT_EQ(lines[3].trimmed(), "red.ann");
}

}  // namespace
}  // namespace imgtest
