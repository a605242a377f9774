// The structure dialog's side dialogs: the word list editor (Cancel, the
// refusals, merging and replacing from a file, Print List on paper) and a
// new textbase's default word lists.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>

#include "admin/structure_changes.h"
#include "admin/structure_edit_dlg.h"
#include "admin/word_list_dlg.h"
#include "app/app_context.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/print_dialog.h"
#include "tests/admin/structure_fixture.h"
#include "tests/support/pdf_tools.h"

namespace {

using admtest::StructureTest;
using Words = CDBDesShortListEdit;

std::vector<std::string> Rows(CWnd& dlg, int id) {
  std::vector<std::string> rows;
  const auto* list = dlg.GetDlgItemWidget<QListWidget>(id);
  for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

class StructureSideDialogs : public StructureTest {
 protected:
  void SetUp() override {
    StructureTest::SetUp();
    ASSERT_TRUE(OpenStructure(2));
    edit = BeginEdit();
    ASSERT_TRUE(edit);
  }
  int RunWords(uint16_t code, const std::function<void(Words&)>& step) {
    dialogs.then<Words>(step);
    Words dlg;
    dlg.Setup(&Db(), edit.get(), code);
    const int answer = static_cast<int>(dlg.DoModal());
    EXPECT_EQ(dialogs.pending(), 0u);
    return answer;
  }
  void Add(Words& dlg, const char* entry) {
    platform::Type(dlg, Words::IDC_ENTRY, entry);
    platform::Press(dlg, Words::IDC_ADD);
  }
  // A list file in the test's folder.
  std::string ListFile(const std::string& text) {
    const std::string path = env.file("words.txt");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  void AnswerFile(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& dlg) {
      dlg.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }

  std::unique_ptr<DBEDIT> edit;
  platform::CommonDialogResponder files;
};

TEST_F(StructureSideDialogs, CancelPutsTheListBackExactlyAndRecordsNothing) {
  CDBHeader& h = *edit->header;
  const SLLIST before = h.stopWords;
  ASSERT_EQ(before, (SLLIST{"the", "of"}));
  for (int i = 0; i < 4; ++i) boxes.answer(IDOK);  // the refusals
  boxes.answer(IDYES);                             // Clear All
  boxes.answer(IDNO).answer(IDYES);                // Cancel: stay, then go
  EXPECT_EQ(RunWords(CHGC_STOP_WORDS,
                     [&](Words& dlg) {
                       EXPECT_EQ(dlg.GetWindowText(), "Edit Stop Word List");
                       EXPECT_EQ(Rows(dlg, Words::IDC_LIST), (std::vector<std::string>{"of", "the"}));
                       EXPECT_EQ(dlg.Current(), 1);
                       EXPECT_EQ(dlg.GetDlgItemText(Words::IDC_ENTRY), "of");
                       Add(dlg, "  ");
                       Add(dlg, "x-ray");
                       Add(dlg, "THE");
                       Add(dlg, "And");
                       EXPECT_EQ(Rows(dlg, Words::IDC_LIST), (std::vector<std::string>{"And", "of", "the"}));
                       EXPECT_EQ(dlg.Current(), 1);
                       // Change "of" into "Or"; a change into a listed word is refused.
                       platform::Choose(dlg, Words::IDC_LIST, 1);
                       platform::Type(dlg, Words::IDC_ENTRY, "the");
                       platform::Press(dlg, Words::IDC_CHANGE);
                       platform::Type(dlg, Words::IDC_ENTRY, "Or");
                       platform::Press(dlg, Words::IDC_CHANGE);
                       EXPECT_EQ(Rows(dlg, Words::IDC_LIST), (std::vector<std::string>{"And", "Or", "the"}));
                       // Delete the last: the one before becomes current.
                       platform::Choose(dlg, Words::IDC_LIST, 2);
                       platform::Press(dlg, Words::IDC_DELETE);
                       EXPECT_EQ(dlg.Current(), 2);
                       // Find: a prefix, ignoring case.
                       platform::Type(dlg, Words::IDC_ENTRY, "AN");
                       platform::Press(dlg, Words::IDC_FIND);
                       EXPECT_EQ(dlg.Current(), 1);
                       platform::Press(dlg, Words::IDC_CLEAR_ALL);
                       EXPECT_TRUE(Rows(dlg, Words::IDC_LIST).empty());
                       EXPECT_FALSE(dlg.GetDlgItem(Words::IDC_DELETE)->IsWindowEnabled());
                       platform::Press(dlg, IDCANCEL);
                       EXPECT_TRUE(dlg.IsWindowVisible());
                       platform::Press(dlg, IDCANCEL);
                     }),
            IDCANCEL);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "You have not typed anything in this box yet.", "Stop words can contain only letters and digits.",
                         "The list already contains entry 'THE...'.", "The list already contains entry 'the...'.",
                         "Please confirm clearing all entries in this list.",
                         "Please confirm that you want to discard the unsaved work in this dialog box.",
                         "Please confirm that you want to discard the unsaved work in this dialog box."}));
  EXPECT_EQ(h.stopWords, before);
  EXPECT_EQ(edit->changes, nullptr);

  // OK hands the changes to the structure edit.
  RunWords(CHGC_STOP_WORDS, [&](Words& dlg) {
    Add(dlg, "and");
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(h.stopWords, (SLLIST{"the", "of", "and"}));
  ASSERT_NE(edit->changes, nullptr);
  EXPECT_EQ(edit->changes->code, CHGC_STOP_WORDS);
}

TEST_F(StructureSideDialogs, AMergeCountsBadLinesAndSkipsListedOnes) {
  const std::string path = ListFile("the\r\nand\r\nbad word\r\nx-y\r\nAND\r\n\r\nbut\r\n");
  AnswerFile(path);
  boxes.answer(IDOK);
  RunWords(CHGC_STOP_WORDS, [&](Words& dlg) {
    platform::Press(dlg, Words::IDC_MERGE);
    EXPECT_EQ(Rows(dlg, Words::IDC_LIST), (std::vector<std::string>{"and", "but", "of", "the"}));
    EXPECT_EQ(dlg.Current(), 1);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Completed processing list input file " + path + "; 2 errors were found."});
  EXPECT_EQ(edit->header->stopWords, (SLLIST{"the", "of", "and", "but"}));
}

TEST_F(StructureSideDialogs, ReplacingAnEmptyListAsksNothingAndANonEmptyOneAsks) {
  const std::string path = ListFile("an\nthe\nl'\n");
  AnswerFile(path);
  boxes.answer(IDOK);
  RunWords(CHGC_ARTICLES, [&](Words& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Edit Leading Article List");
    platform::Press(dlg, Words::IDC_REPLACE);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Completed processing list input file " + path + " with no errors."});
  EXPECT_EQ(edit->header->leadingArticles, (SLLIST{"an", "the", "l'"}));

  // No keeps the list as it is.
  AnswerFile(ListFile("a\n"));
  boxes.answer(IDNO);
  RunWords(CHGC_ARTICLES, [&](Words& dlg) {
    platform::Press(dlg, Words::IDC_REPLACE);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(Boxes().back(), "Please confirm replacing all entries in this list.");
  EXPECT_EQ(edit->header->leadingArticles, (SLLIST{"an", "the", "l'"}));
}

TEST_F(StructureSideDialogs, PrintListPutsItsHeadingOnPaper) {
  const QString pdf = QString::fromStdString(env.file("words.pdf"));
  files.setDefaultPrinter(pdf);
  files.answer<CPrintDialog>([](CPrintDialog&) { return IDOK; });
  boxes.answer(IDOK);
  RunWords(CHGC_STOP_WORDS, [&](Words& dlg) {
    platform::Press(dlg, Words::IDC_PRINT);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Information printing completed."});
  const QString text = testing_support::PdfText(pdf);
  EXPECT_TRUE(text.contains("Stop words for textbase 'struct', ")) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("\\bthe\\s+of\\b"))) << text.toStdString();
}

TEST_F(StructureSideDialogs, ANewTextbasesDefaultListsAreReadWhole) {
  std::string many;
  for (int i = 0; i < 60; ++i) many += "word" + std::to_string(i) + " ";
  many += "last";
  const std::string folder = env.file("program");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/quillon.ini") << "[defaults]\ndfltStop=" << many << "\ndfltLead=the, a an\n";
  const std::string programDir = Ctx().programDir;
  Ctx().programDir = folder;
  SLLIST stop, lead;
  EXPECT_EQ(admReadDefaultWordList(Ctx(), stop, "dfltStop"), 61);
  EXPECT_EQ(admReadDefaultWordList(Ctx(), lead, "dfltLead"), 3);
  Ctx().programDir = programDir;
  EXPECT_EQ(stop.back(), "last") << "no word cut";
  EXPECT_EQ(lead, (SLLIST{"the", "a", "an"}));
}

}  // namespace
