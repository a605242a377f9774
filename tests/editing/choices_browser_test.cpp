// The choices browser over the catalog's edit window: which lists a field
// offers, pasting and replacing terms, the find box, the thesaurus that
// cannot be found, and the browser a refused link entry opens.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "editing/entry_validation.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "tests/engine/textbase_fixture.h"
#include "platform/framework/message_box.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/browse/edit_browser_dlg.h"
#include "textbase/browse/rich_text_edit_dlg.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

using Dlg = CEditBrowserDlg;

// Offered walks this array in order, so an expected list in a test has to name its buttons in the
// same order.
constexpr int kSources[] = {Dlg::SOURCE_VALIDATION, Dlg::SOURCE_SUBSTITUTION, Dlg::SOURCE_THESAURUS, Dlg::SOURCE_LINKS};

// Each test starts with the edit window on record 1. It gets the browser from the document through
// Open and presses its buttons by control id.
class ChoicesBrowser : public EditingTest {
 protected:
  CEditBrowserDlg* Open(uint16_t field, int type = CHOICES_EDITING) {
    CEditBox* box = Box(edit, field);
    // A missing box and a refused browser both come back as null, so callers assert on the result
    // before using it.
    if (!box || doc->ShowChoicesBrowser(edit, type, box) != 1) return nullptr;
    // Tests still call IsOpen on this pointer after a close, so they count on the dialog object
    // outliving its window.
    return doc->GetChoicesBrowser();
  }
  // The source buttons offered.
  static std::vector<int> Offered(CEditBrowserDlg& browser) {
    std::vector<int> out;
    // The item is used without a null check, so this helper suits only a template that has all
    // four source buttons.
    for (const int id : kSources)
      if (browser.GetDlgItem(id)->IsWindowEnabled()) out.push_back(id);
    return out;
  }
  static std::vector<std::string> Rows(CEditBrowserDlg& browser) {
    std::vector<std::string> out;
    for (int row = 0; row < browser.List().GetRowCount(); ++row)
      out.push_back(browser.List().GetRowText(row).toStdString());
    return out;
  }
  static void Load(CEditBox* box, const std::string& text) {
    // The text goes in first, because the marks are worked out from it.
    box->SetValueText(text);
    box->RebuildEntryMarks();
  }

  void SetUp() override {
    EditingTest::SetUp();
    edit = EditRecord(1);
    // A fatal failure in SetUp keeps the test body from running, so tests can use edit unchecked.
    ASSERT_NE(edit, nullptr);
  }
  CEditingViewHelper* edit = nullptr;
};

TEST_F(ChoicesBrowser, OffersTheListsOfTheField) {
  const struct {
    const char* what;
    uint16_t field;
    uint16_t addFlags;  // field flags for the case
    std::vector<int> offered;
    int source;
    std::vector<std::string> rows;
  } cases[] = {
      {"validation list", F_GENRE, 0, {Dlg::SOURCE_VALIDATION}, Dlg::SOURCE_VALIDATION, {"Fiction", "History"}},
      {"substitution list", F_STATE, 0, {Dlg::SOURCE_SUBSTITUTION}, Dlg::SOURCE_SUBSTITUTION, {"TX:Texas"}},
      {"link field: the linked keys", F_PUBLISHER, 0, {Dlg::SOURCE_LINKS}, Dlg::SOURCE_LINKS, {"HAR", "PEN"}},
      {"link field with a substitution list", F_PUBLISHER, FF_SUBSTITUTION,
       {Dlg::SOURCE_SUBSTITUTION, Dlg::SOURCE_LINKS}, Dlg::SOURCE_LINKS, {"HAR", "PEN"}},
  };
  for (const auto& c : cases) {
    FLDDEF& field = *Header().Field(c.field);
    const uint16_t kept = field.flags;
    // The reference reaches the header's own field definition, so the added flag must be set
    // before Open reads it.
    field.flags |= c.addFlags;
    CEditBrowserDlg* browser = Open(c.field);
    ASSERT_NE(browser, nullptr) << c.what;
    EXPECT_EQ(Offered(*browser), c.offered) << c.what;
    EXPECT_EQ(browser->Source(), c.source) << c.what;
    std::vector<std::string> rows = Rows(*browser);
    // Only the leading rows are compared: a longer list is cut to the expected length, while a
    // shorter one stays short and fails.
    if (rows.size() > c.rows.size()) rows.resize(c.rows.size());
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_TRUE(browser->GetWindowText().endsWith(QString::fromStdString(": " + field.name))) << c.what;
    doc->CloseChoicesBrowser(nullptr);
    // The definition is shared by the cases, so a flag added for one must not stay on for the
    // next.
    field.flags = kept;
  }
}

TEST_F(ChoicesBrowser, AValidationListThatIsAMissingThesaurusIsToldAndCloses) {
  // Subject's validation list is a thesaurus that cannot be found: no
  // separate Thesaurus button, 16510, and the browser goes.
  const size_t base = boxes.boxes().size();
  // The answer is queued ahead of Open because the message comes up while the browser is still
  // opening.
  boxes.answer(IDOK);
  CEditBrowserDlg* browser = Open(F_SUBJECT);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(Offered(*browser), std::vector<int>{Dlg::SOURCE_VALIDATION});
  EXPECT_TRUE(browser->BindingFailed());
  ASSERT_EQ(boxes.boxes().size() - base, 1u);
  EXPECT_TRUE(boxes.boxes()[base + 0].text.contains("uses a thesaurus as a validation list")) << boxes.boxes()[base + 0].text.toStdString();
  // Open returns a browser even though its binding failed; the close waits in the message queue
  // until Pump runs it.
  Pump();
  EXPECT_FALSE(browser->IsOpen()) << "the posted Close";
}

TEST_F(ChoicesBrowser, PastesAndReplacesTermsAndCountsOnlyWhatWasPasted) {
  CEditBox* genre = Box(edit, F_GENRE);
  CEditBrowserDlg* browser = Open(F_GENRE);
  ASSERT_NE(browser, nullptr);
  // Paste adds an entry at the caret; the count shows it.
  genre->SetSel(genre->GetTextLength(), genre->GetTextLength(), false);
  browser->List().SelectEntry(1);  // History
  platform::Press(*browser, 3121);
  // The box held one unmarked entry; a second one gives both their marks.
  EXPECT_EQ(Shown(genre), "\u2022Fiction\n\u2022History");
  EXPECT_EQ(browser->PastedCount(), 1);
  EXPECT_EQ(browser->GetDlgItemText(3261), "1");
  // Replace puts the term in place of the entry at the caret.
  genre->SetSel(0, 0, false);
  browser->List().SelectEntry(1);
  platform::Press(*browser, 3077);
  // With the caret at 0 the first entry, Fiction, is replaced. The term is already in the box as
  // the second entry, and the duplicate is accepted.
  EXPECT_EQ(Shown(genre), "\u2022History\n\u2022History");
  EXPECT_EQ(browser->PastedCount(), 2);
  // A one-entry field asks before the box's entry goes (33215); No leaves
  // the box as it was and counts nothing.
  Header().Field(F_GENRE)->valid->flags |= VF_SINGLE;
  // The box goes back to one entry, so that the next paste would make a second and bring up the
  // question.
  Load(genre, "Fiction");
  const size_t base = boxes.boxes().size();
  // Answers are used in the order queued: No meets the first press of Paste, Yes the second.
  boxes.answer(IDNO).answer(IDYES);
  browser->List().SelectEntry(1);
  platform::Press(*browser, 3121);
  EXPECT_EQ(Shown(genre), "Fiction");
  EXPECT_EQ(browser->PastedCount(), 2);
  browser->List().SelectEntry(1);
  platform::Press(*browser, 3121);
  EXPECT_EQ(Shown(genre), "History");
  EXPECT_EQ(browser->PastedCount(), 3);
  // Two presses, two questions: a No does not settle the matter for the next paste.
  ASSERT_EQ(boxes.boxes().size() - base, 2u);
  EXPECT_TRUE(boxes.boxes()[base + 0].text.contains("Multiple entries are not permitted in field 'Genre'"));
  // The complement is computed as an int, so the cast brings it back to the width of the flags.
  Header().Field(F_GENRE)->valid->flags &= static_cast<uint16_t>(~VF_SINGLE);
}

TEST_F(ChoicesBrowser, TheSubstitutionListPastesTheItem) {
  CEditBox* state = Box(edit, F_STATE);
  CEditBrowserDlg* browser = Open(F_STATE);
  ASSERT_NE(browser, nullptr);
  browser->List().SelectEntry(0);
  platform::Press(*browser, 3121);
  // The row reads "TX:Texas", but only the part after the colon goes into the box.
  EXPECT_EQ(Shown(state), "Texas");
}

TEST_F(ChoicesBrowser, FindsASecondAfterTypingAndAtOnceFromTheEntry) {
  CEditBrowserDlg* browser = Open(F_GENRE);
  ASSERT_NE(browser, nullptr);
  platform::Type(*browser, 3206, "Hist");
  EXPECT_TRUE(browser->FindTimer().isActive()) << "typing waits";
  EXPECT_EQ(browser->FindTimer().interval(), 1000);
  // The list stays on its first row while the timer runs; "Hist" moves it to History, row 1, only
  // once the search is made.
  EXPECT_EQ(browser->List().GetCurrent(), 0);
  browser->FindNow();  // what the timer does when it fires
  EXPECT_FALSE(browser->FindTimer().isActive());
  EXPECT_EQ(browser->List().GetCurrent(), 1);
  doc->CloseChoicesBrowser(nullptr);
  // The link terms browser starts at the box's entry at once.
  CEditBox* genre = Box(edit, F_GENRE);
  Load(genre, "History");
  // The caret is placed before opening, since the browser takes its search text from the box's
  // entry as it opens.
  genre->SetSel(0, 0, false);
  browser = Open(F_GENRE, CHOICES_VALIDATION);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->GetTemplateId(), CEditBrowserDlg::IDD_VALIDATION);
  EXPECT_FALSE(browser->FindTimer().isActive());
  EXPECT_EQ(browser->GetDlgItemText(3206), "History");
  EXPECT_EQ(browser->List().GetCurrent(), 1);
  EXPECT_EQ(browser->GetDlgItem(3121), nullptr) << "dialog 2589 has no Paste";
}

TEST_F(ChoicesBrowser, FollowsTheFocusedBoxAndClosesWithTheWindow) {
  CEditBrowserDlg* browser = Open(F_GENRE);
  ASSERT_NE(browser, nullptr);
  CEditBox* state = Box(edit, F_STATE);
  edit->PublishBrowseTarget(state);
  EXPECT_EQ(browser->GetTarget(), state);
  // The open browser changes its list with the target: Genre's validation list gives way to
  // State's substitution list.
  EXPECT_EQ(browser->Source(), Dlg::SOURCE_SUBSTITUTION);
  // A box without lists withdraws it.
  edit->PublishBrowseTarget(nullptr);
  EXPECT_FALSE(browser->IsOpen());
  // Close, and a new Browse Choices opens it again.
  browser = Open(F_GENRE);
  ASSERT_NE(browser, nullptr);
  platform::Press(*browser, 3070);
  EXPECT_FALSE(browser->IsOpen());
  // Closing the edit window takes the browser and the Rich Text Editor along.
  browser = Open(F_GENRE);
  ASSERT_EQ(doc->ShowRichTextEditor(edit, Box(edit, F_TITLE)), 1);
  doc->CloseWindowOfKind(KIND_EDIT);
  Pump();
  EXPECT_FALSE(browser->IsOpen());
  EXPECT_FALSE(doc->GetRichTextEditor()->IsOpen());
  // The window it pointed to is closed, so the pointer is dropped.
  edit = nullptr;
}

TEST_F(ChoicesBrowser, AValidatedEntrySelectsTheFirstTermWhenNoneIs) {
  CEditBox* genre = Box(edit, F_GENRE);
  CEditBrowserDlg* browser = Open(F_GENRE);
  ASSERT_NE(browser, nullptr);
  auto* list = qobject_cast<QListWidget*>(browser->GetDlgItem(3205)->GetWidget());
  ASSERT_NE(list, nullptr);
  // Row -1 with Clear removes both the current row and the selection, giving the state in which
  // validation has to choose a row.
  list->setCurrentRow(-1, QItemSelectionModel::Clear);
  ASSERT_TRUE(list->selectedItems().isEmpty());
  Load(genre, "Fiction");
  EXPECT_EQ(genre->ValidateValue(1, 0), 0);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(browser->List().GetCurrent(), 0);
}

TEST_F(ChoicesBrowser, BrowseListOfTheOverrideOpensTheBrowserAtTheEntry) {
  CEditBox* genre = Box(edit, F_GENRE);
  // The handler is queued first because the override dialog runs inside ValidateValue, which
  // returns only after a button is pressed.
  dialogs.then<CVOverrideDlg>([](CVOverrideDlg& dlg) { platform::Press(dlg, 3167); });
  Load(genre, "Histo");
  // "Histo" is not in the list, and choosing Browse List refuses the entry, hence -1, while
  // leaving the browser open on the box.
  EXPECT_EQ(genre->ValidateValue(1, 0), -1);
  CEditBrowserDlg* browser = doc->GetChoicesBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->IsOpen());
  EXPECT_EQ(browser->GetMode(), CHOICES_VALIDATION);
  EXPECT_EQ(browser->GetTarget(), genre);
  EXPECT_EQ(browser->List().GetCurrent(), 1) << "positioned at the nearest entry";
  // Its default is Replace: the entry is corrected in place.
  genre->SetSel(0, 0, false);
  platform::Press(*browser, 3077);
  EXPECT_EQ(Shown(genre), "History");
}

TEST_F(ChoicesBrowser, ALinkTermWithALeadingArticleKeepsItApart) {
  {
    // The inner block ends this context once the record is written, before the browser lists the
    // linked keys.
    CDBCtx publishers;
    ASSERT_EQ(tb.Open(publishers, 0, "publishers"), ST_OK);
    testing_support::TextbaseFixture::Write(publishers, {{"Code", "a Press"}, {"Name", "A Press"}});
  }
  FLDDEF& field = *Header().Field(F_PUBLISHER);
  const uint16_t kept = field.indexFlags;
  field.indexFlags |= IF_LEADING_ARTICLES;
  CEditBox* publisher = Box(edit, F_PUBLISHER);
  CEditBrowserDlg* browser = Open(F_PUBLISHER);
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(Rows(*browser).front(), "a Press");
  publisher->SetSel(0, publisher->GetTextLength(), false);
  browser->List().SelectEntry(0);
  platform::Press(*browser, 3077);
  // With the leading articles flag set, the key "a Press" is entered with a period after its
  // article.
  EXPECT_EQ(Shown(publisher), "a. Press");
  field.indexFlags = kept;
}

TEST_F(ChoicesBrowser, TheModalBrowserReplacesAndEndsWithClose) {
  CEditBox* genre = Box(edit, F_GENRE);
  Load(genre, "Hist");
  genre->SetSel(0, 0, false);
  // The modal call does not return until the dialog ends, so the checks on the open dialog have to
  // run in this handler.
  dialogs.then<CEditBrowserDlg>([&](CEditBrowserDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Validation Choices Browser: " + QString::fromStdString(*genre->GetTargetName()));
    EXPECT_EQ(dlg.GetDlgItem(3121), nullptr);
    EXPECT_EQ(dlg.List().GetCurrent(), 1) << "found from the entry at once";
    platform::Press(dlg, 3077);
    EXPECT_EQ(dlg.PastedCount(), 1);
    // This press ends the modal loop; without it ShowChoicesBrowser below would not return.
    platform::Press(dlg, 3070);
  });
  EXPECT_EQ(doc->ShowChoicesBrowser(edit, CHOICES_MODAL, genre), 1);
  // Nothing pending means the handler ran, so its checks were really made.
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(Shown(genre), "History");
  EXPECT_FALSE(doc->GetChoicesBrowser()->IsOpen());
}

}  // namespace
}  // namespace edittest
