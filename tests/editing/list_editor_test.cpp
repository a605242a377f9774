// The list editor over the catalog: the entry rules of each kind of list,
// changing and deleting validation entries with the update lines they
// leave, merging a file, Cancel bringing the lists back, and the list
// selector.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app_context.h"
#include "engine/header.h"
#include "engine/xlist.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/lists/edit_xlist_dlg.h"
#include "textbase/lists/list_entries.h"
#include "textbase/lists/list_selector_dlg.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

using Editor = CEditXListDlg;

// Each test queues its answers to dialogs and message boxes first and then opens the dialog with
// DoModal, which runs them. Results are checked twice: in the open editor through its own entries
// and update lines, and afterwards through Listed, which reads the list again from the catalog.
class ListEditor : public EditingTest {
 protected:
  // Loads the list through a CXlist of its own, so no state of an editor can colour the result. A
  // list that cannot be found or loaded gives an empty vector, just as an empty list does.
  std::vector<std::string> Listed(int kind, uint16_t field) {
    CXlist list;
    std::vector<std::string> out;
    if (list.RedirectList(&Header(), kind, field) == ST_OK && list.FileToList() == ST_OK)
      for (int32_t i = 0; i < list.LoadedCount(); ++i) out.push_back(list.Entry(i).text);
    return out;
  }
  // The row of an entry in the editor's list.
  static void SelectEntry(Editor& dlg, const std::string& text) {
    // When no row has this text, nothing is selected and nothing fails here; the next Change or
    // Delete would then meet whatever selection was there before.
    const std::vector<std::string> entries = dlg.Entries();
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == text) dlg.List().SelectEntry(static_cast<int32_t>(i));
  }
  // Boxes pile up over the whole test, so the caller notes their number before a step and passes
  // it here to get only the texts that came after.
  std::string Said(size_t from) const {
    std::string out;
    for (size_t i = from; i < boxes.boxes().size(); ++i) out += boxes.boxes()[i].text.toStdString() + "\n";
    return out;
  }
};

TEST_F(ListEditor, EntryRulesOfEachKind) {
  // Longer than the 35 characters a refusal quotes: the 40 x come back as 35 and dots, while the
  // entry of exactly 35 y is quoted whole.
  const std::string longEntry(40, 'x');
  const struct {
    int kind;
    std::string entry;
    int valid;
    std::string stored;   // the entry after the check
    std::string message;  // what the refusal says (empty: nothing)
  } cases[] = {
      {18, "any text: at all", 1, "any text: at all", ""},
      {23, "TX : Texas", 1, "TX:Texas", ""},
      {23, "TX:\u00A0Texas", 1, "TX:\u00A0Texas", ""},
      {23, "Texas", 0, "Texas", "Type a colon between the code and the item in substitution entry 'Texas'."},
      {23, ":Texas", 0, ":Texas", "Nothing precedes ':' in substitution entry ':Texas'."},
      {23, "TX: ", 0, "TX: ", "Nothing follows ':' in substitution entry 'TX: '."},
      {23, longEntry, 0, longEntry, "substitution entry '" + std::string(35, 'x') + "...'."},
      {23, std::string(35, 'y'), 0, std::string(35, 'y'), "substitution entry '" + std::string(35, 'y') + "'."},
      {39, "abc12", 1, "abc12", ""},
      {39, "", 1, "", ""},
      {39, "ab-c", 0, "ab-c", "Stop words can contain only letters and digits."},
      {40, "the", 1, "the", ""},
      {40, "l\u00A0", 1, "l\u00A0", ""},
      {40, "a b", 0, "a b", "Leading articles cannot contain spaces, and must contain at least one letter."},
      {40, "12", 0, "12", "Leading articles cannot contain spaces, and must contain at least one letter."},
      {99, "x", 0, "x", ""},
  };
  for (const auto& c : cases) {
    const size_t before = boxes.boxes().size();
    // An answer is queued only where a box is expected; one left over would be taken by a later
    // case.
    if (!c.message.empty()) boxes.answer(IDOK);
    // The check may rewrite its argument, as when "TX : Texas" becomes "TX:Texas", so it works on
    // a copy and the copy is compared with the stored form.
    std::string entry = c.entry;
    EXPECT_EQ(edtCheckListEntry(*g_engineCtx, c.kind, entry), c.valid) << c.kind << " " << c.entry;
    EXPECT_EQ(entry, c.stored) << c.kind << " " << c.entry;
    const std::string said = Said(before);
    // Silence is checked exactly, but a message only as a part of what was said, since some rows
    // give just its tail.
    if (c.message.empty())
      EXPECT_EQ(said, "") << c.kind << " " << c.entry;
    else
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
  // Nothing typed.
  boxes.answer(IDOK);
  std::string result;
  // Three blanks count as nothing typed: the call returns 0 and tells it.
  EXPECT_EQ(edtGetTypedEntry(*g_engineCtx, "   ", 18, true, result), 0);
  EXPECT_EQ(boxes.boxes().back().text, "You have not typed anything in this box yet.");
}

TEST_F(ListEditor, ChangesAndDeletionsLeaveUpdateLinesAndCancelBringsTheListsBack) {
  const std::vector<std::string> genres = Listed(XLIST_VALIDATION, F_GENRE);
  // The State list is noted too, though only Genre is edited, because Cancel must leave the other
  // lists as they were as well.
  const std::vector<std::string> states = Listed(XLIST_SUBSTITUTION, F_STATE);
  ASSERT_EQ(genres, (std::vector<std::string>{"Fiction", "History"}));
  dialogs.then<Editor>([&](Editor& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Edit Validation List: Genre");
    // Added, then changed into an entry that is listed: 16774, OK merges.
    platform::Type(dlg, Editor::IDC_ENTRY, "Poetry");
    // The list now holds Fiction, History and Poetry, so changing History into Fiction below runs
    // into an entry already there.
    platform::Press(dlg, Editor::IDC_ADD);
    SelectEntry(dlg, "History");
    platform::Type(dlg, Editor::IDC_ENTRY, "Fiction");
    boxes.answer(IDOK);
    platform::Press(dlg, Editor::IDC_CHANGE);
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_EQ(boxes.boxes().back().text, "The list already contains entry 'Fiction...'.");
    // The merge leaves a single Fiction and no History.
    EXPECT_EQ(dlg.Entries(), (std::vector<std::string>{"Fiction", "Poetry"}));
    // A plain change and a deletion.
    SelectEntry(dlg, "Poetry");
    platform::Type(dlg, Editor::IDC_ENTRY, "Verse");
    platform::Press(dlg, Editor::IDC_CHANGE);
    SelectEntry(dlg, "Verse");
    platform::Press(dlg, Editor::IDC_DELETE);
    EXPECT_EQ(dlg.Entries(), (std::vector<std::string>{"Fiction"}));
    // A change leaves "old|new" and a deletion the old entry alone, in the order they were made.
    // Merging History into Fiction therefore counts as a change, and Poetry's two steps stay as
    // two lines.
    EXPECT_EQ(dlg.UpdateLines(), "History|Fiction\nPoetry|Verse\nVerse\n");
    // An added entry stays noted under its first name, even after it was changed to Verse and
    // deleted.
    EXPECT_EQ(dlg.AddedEntries(), "Poetry\n");
    // Deleting the only entry clears the list.
    SelectEntry(dlg, "Fiction");
    platform::Press(dlg, Editor::IDC_DELETE);
    EXPECT_TRUE(dlg.Entries().empty());
    // Cancel asks, and Yes brings every list back as it was.
    boxes.answer(IDYES);
    platform::Press(dlg, IDCANCEL);
    EXPECT_EQ(boxes.boxes().back().text, "Please confirm that you want to discard the unsaved work in this dialog box.");
  });
  Editor editor;
  editor.Setup(Header(), F_GENRE, true, LISTKIND_VALIDATION);
  EXPECT_EQ(editor.DoModal(), IDCANCEL);
  EXPECT_EQ(Listed(XLIST_VALIDATION, F_GENRE), genres);
  EXPECT_EQ(Listed(XLIST_SUBSTITUTION, F_STATE), states);
  // Cancel drops the update lines along with the edits, so no record would be changed for a list
  // that was brought back.
  EXPECT_TRUE(editor.UpdateLines().empty());
  // A substitution code already listed is refused (16782); OK keeps edits.
  dialogs.then<Editor>([&](Editor& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Edit Substitution List: State");
    // Only the code before the colon decides: TX is listed with Texas, so Tejas is refused
    // although the whole entry differs.
    platform::Type(dlg, Editor::IDC_ENTRY, "TX : Tejas");
    boxes.answer(IDOK);
    platform::Press(dlg, Editor::IDC_ADD);
    EXPECT_EQ(boxes.boxes().back().text, "The list already contains an entry starting with 'TX'.");
    platform::Type(dlg, Editor::IDC_ENTRY, "CA : California");
    platform::Press(dlg, Editor::IDC_ADD);
    platform::Press(dlg, IDOK);
  });
  Editor substitution;
  substitution.Setup(Header(), F_STATE, true, LISTKIND_SUBSTITUTION);
  EXPECT_EQ(substitution.DoModal(), IDOK);
  // CA reads back ahead of TX although it was added later, and the refused Tejas left no trace.
  EXPECT_EQ(Listed(XLIST_SUBSTITUTION, F_STATE), (std::vector<std::string>{"CA:California", "TX:Texas"}));
}

TEST_F(ListEditor, MergesAFileCuttingLongLines) {
  const std::string path = tb.folder() + "genres.txt";
  const std::string longLine(300, 'L');
  {
    // The inner block closes the stream, so the whole file is on disk before the dialog reads it.
    std::ofstream out(path);
    // Five lines: a new entry, one of 300 characters, an empty one, one with blanks around it, and
    // one the list already has.
    out << "Poetry\r\n" << longLine << "\r\n\r\n  Drama  \r\nFiction\r\n";
  }
  platform::CommonDialogResponder files;
  // Stands in for the user in the file dialog that the merge button opens; IDOK accepts the chosen
  // path.
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(path)});
    return IDOK;
  });
  dialogs.then<Editor>([&](Editor& dlg) {
    // The cut line is told, Fiction is a duplicate: two errors.
    boxes.answer(IDOK).answer(IDCANCEL).answer(IDOK);
    // This one press uses up all three answers: for the cut line, for the duplicate and for the
    // closing count.
    platform::Press(dlg, Editor::IDC_MERGE_FILE);
    platform::Press(dlg, IDOK);
  });
  Editor editor;
  editor.Setup(Header(), F_GENRE, true, LISTKIND_VALIDATION);
  const size_t before = boxes.boxes().size();
  editor.DoModal();
  const std::string said = Said(before);
  EXPECT_NE(said.find("List entry '" + std::string(35, 'L') + "...' truncated to 250 characters."), std::string::npos)
      << said;
  EXPECT_NE(said.find("The list already contains entry 'Fiction...'."), std::string::npos) << said;
  EXPECT_NE(said.find("Completed processing list input file " + path + "; 2 errors were found."), std::string::npos)
      << said;
  // Fiction and History were there; Poetry, the cut line and Drama join them. The empty line and
  // the duplicate add nothing.
  const std::vector<std::string> listed = Listed(XLIST_VALIDATION, F_GENRE);
  EXPECT_EQ(listed.size(), 5u);
  EXPECT_NE(std::find(listed.begin(), listed.end(), std::string(250, 'L')), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Drama"), listed.end());
}

TEST_F(ListEditor, TheSelectorOffersFieldsWithListsAndHandsOnTheUpdateLines) {
  std::vector<std::pair<uint16_t, std::string>> handed;
  // The handler is held outside this test and writes into a local vector, so it must be taken out
  // again before the test returns.
  docSetBatchModifyFromList([&](CDBCtx&, uint16_t field, const std::string& lines) { handed.emplace_back(field, lines); });
  dialogs.then<CListSelectorDlg>([&](CListSelectorDlg& dlg) {
    // State is not offered here, as its list is a substitution list.
    EXPECT_EQ(dlg.Fields(), (std::vector<uint16_t>{F_GENRE, F_SUBJECT}));
    EXPECT_EQ(dlg.GetWindowText(), "Choose Validation List: Genre");
    // A thesaurus as validation list is the thesaurus maintenance's.
    platform::Choose(dlg, CListSelectorDlg::IDC_FIELDS, 1);
    boxes.answer(IDOK);
    platform::Press(dlg, CListSelectorDlg::IDC_EDIT_LIST);
    EXPECT_NE(boxes.boxes().back().text.indexOf("is a thesaurus"), -1);
    platform::Choose(dlg, CListSelectorDlg::IDC_FIELDS, 0);
    // The editor opens inside this press, so the step queued next for Editor runs before the
    // selector is cancelled below.
    platform::Press(dlg, CListSelectorDlg::IDC_EDIT_LIST);
    platform::Press(dlg, IDCANCEL);
  });
  dialogs.then<Editor>([&](Editor& dlg) {
    SelectEntry(dlg, "History");
    platform::Press(dlg, Editor::IDC_DELETE);
    // The deletion has left an update line, so there is something to hand on and the check box can
    // be used.
    EXPECT_TRUE(dlg.GetDlgItem(Editor::IDC_UPDATE_RECORDS)->IsWindowEnabled());
    dlg.CheckDlgButton(Editor::IDC_UPDATE_RECORDS, 1);
    platform::Press(dlg, IDOK);
  });
  // The template is set on the class, not on one selector, so it has to be chosen before the
  // selector is made, and again for the other kind below.
  CListSelectorDlg::SetTemplateId(CListSelectorDlg::IDD_VALIDATION);
  CListSelectorDlg selector;
  selector.SetContext(*doc->GetDBCtx(), Header());
  selector.DoModal();
  // Comes before the ASSERT, which would leave the test at once on a failure and keep a handler
  // pointing at the dead vector.
  docSetBatchModifyFromList({});
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], (std::pair<uint16_t, std::string>{F_GENRE, "History\n"}));
  // Cancelling the selector does not undo what the editor's OK has saved.
  EXPECT_EQ(Listed(XLIST_VALIDATION, F_GENRE), std::vector<std::string>{"Fiction"});
  // The substitution selector lists State.
  dialogs.then<CListSelectorDlg>([&](CListSelectorDlg& dlg) {
    EXPECT_EQ(dlg.Fields(), std::vector<uint16_t>{F_STATE});
    platform::Press(dlg, IDCANCEL);
  });
  CListSelectorDlg::SetTemplateId(CListSelectorDlg::IDD_SUBSTITUTION);
  CListSelectorDlg substitutions;
  substitutions.SetContext(*doc->GetDBCtx(), Header());
  substitutions.DoModal();
}

}  // namespace
}  // namespace edittest
