// Edit boxes in the edit window on the catalog: entries kept after their
// marks as the user types and deletes, the two forms of a value, series,
// the checks of entries against the field's rules, terms pasted from a
// browser, and the editing commands' states.
#include <gtest/gtest.h>

#include <QTest>

#include "app/app_context.h"
#include "app/dialogs/insert_series_dlg.h"
#include "editing/entry_validation.h"
#include "engine/dbctx.h"
#include "engine/intl.h"
#include "engine/state.h"
#include "engine/xlist.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

class EditBox : public EditingTest {
 protected:
  // The control and the value hold a display-form text; the marks are
  // worked out.
  static void Load(CEditBox* box, const std::string& text) {
    box->SetValueText(text);
    box->RebuildEntryMarks();
  }
  static void Select(CBox* box, int start, int end) { box->Contents()->SetSelection(start, end); }
  static std::string ValueOf(const CBox* box) { return box->Value() ? box->Value()->getData() : std::string(); }
  // The box's entries, as scripts read them.
  static std::vector<std::string> Entries(const CBox* box) {
    const std::string content = box->content();
    std::vector<std::string> out;
    for (std::string_view entry : entriesOf(content)) out.emplace_back(entry);
    return out;
  }
};

TEST_F(EditBox, EntriesKeepTheirMarksAsTheUserTypesAndDeletes) {
  CEditBox* author = Box(EditRecord(3), F_AUTHOR);
  ASSERT_NE(author, nullptr);
  EXPECT_EQ(Shown(author), "\u2022Joyce\n\u2022Anon") << "a stored value shows each entry after its mark";
  const struct {
    const char* before;
    int start, end;
    Qt::Key key;  // Qt::Key_X types an 'x'
    const char* after;
  } cases[] = {
      // The caret just before a mark: typing goes behind the mark.
      {"\u2022a\n\u2022b", 3, 3, Qt::Key_X, "\u2022a\n\u2022xb"},
      // A whole middle entry selected goes with its line feed and mark.
      {"\u2022a\n\u2022b\n\u2022c", 3, 5, Qt::Key_Delete, "\u2022a\n\u2022c"},
      {"\u2022a\n\u2022b\n\u2022c", 4, 5, Qt::Key_Backspace, "\u2022a\n\u2022c"},
      // The first of two entries takes the next one's line feed with it.
      {"\u2022a\n\u2022b", 0, 2, Qt::Key_Delete, "\u2022b"},
      // Inside an entry nothing is fitted.
      {"\u2022ab\n\u2022c", 1, 2, Qt::Key_Delete, "\u2022b\n\u2022c"},
  };
  for (const auto& c : cases) {
    Load(author, c.before);
    Select(author, c.start, c.end);
    QTest::keyClick(author->Contents()->Widget(), c.key);
    EXPECT_EQ(Shown(author), c.after) << c.before << " " << c.start << "-" << c.end;
  }
  // The one entry left loses its lone mark when the edit is stored.
  author->StoreEditedText();
  EXPECT_EQ(Shown(author), "\u2022b\n\u2022c") << "two entries still";
  Load(author, "\u2022b");
  author->StoreEditedText();
  EXPECT_EQ(Shown(author), "b");
  EXPECT_EQ(ValueOf(author), "b");
}

TEST_F(EditBox, ASecondEntryMarksBothAndDeletingItTakesTheMarksAway) {
  CEditBox* author = Box(EditRecord(1), F_AUTHOR);
  ASSERT_NE(author, nullptr);
  ASSERT_EQ(Shown(author), "Herbert");
  Select(author, 7, 7);
  author->InsertEntrySeparator();
  Keys(author, "Anderson");
  EXPECT_EQ(Shown(author), "\u2022Herbert\n\u2022Anderson");
  EXPECT_EQ(Entries(author), (std::vector<std::string>{"Herbert", "Anderson"}));
  // New Entry at the start of the first entry makes a new first entry.
  Select(author, 1, 1);
  ASSERT_EQ(author->AddEntry(), 0);
  Keys(author, "Adams");
  EXPECT_EQ(Entries(author), (std::vector<std::string>{"Adams", "Herbert", "Anderson"}));
  // Delete Entry takes the caret's entry.
  Select(author, 2, 2);
  ASSERT_EQ(author->DeleteSelectedEntries(), 0);
  Select(author, 10, 10);
  ASSERT_EQ(author->DeleteSelectedEntries(), 0);
  EXPECT_EQ(Shown(author), "Herbert");
  EXPECT_EQ(ValueOf(author), "Herbert");
}

TEST_F(EditBox, AMarkInsideAnEntryStartsAnEntryAndTheValueTurnsToItsStoredForm) {
  CEditBox* author = Box(EditRecord(1), F_AUTHOR);
  ASSERT_NE(author, nullptr);
  Load(author, "a\u2022b");
  EXPECT_EQ(Shown(author), "a\n\u2022b") << "the stray mark gets its line feed";
  author->StoreEditedText();
  EXPECT_EQ(Shown(author), "\u2022a\n\u2022b");

  // Display form and stored form, both ways; a line break inside an entry
  // is stored as CR LF.
  Load(author, "\u2022one\n\u2022two\nlines");
  author->CommitEdit(1);
  ASSERT_EQ(author->ConvertEntryMarks(1), 1);
  EXPECT_EQ(ValueOf(author), "one\x1Ftwo\r\nlines");
  ASSERT_EQ(author->ConvertEntryMarks(0), 1);
  EXPECT_EQ(ValueOf(author), "\u2022one\n\u2022two\r\nlines");
  EXPECT_TRUE(author->IsModified(0)) << "the conversion keeps the box changed";
}

TEST_F(EditBox, SeriesKeepTheStartsFormAndStepThroughHalfMonths) {
  CEditingViewHelper* edit = EditRecord(3);
  ASSERT_NE(edit, nullptr);
  const CTX& ctx = *g_engineCtx;

  // Numbers: the start's grouping and decimals, each the one before plus the increment.
  CEditBox* price = Box(edit, F_PRICE);
  SERIESDESC series;
  series.fieldNo = F_PRICE;
  series.firstText = "1,000.50";
  series.count = 3;
  series.increment = 2;
  ASSERT_EQ(price->InsertSeries(Header(), series), 0);
  EXPECT_EQ(Entries(price), (std::vector<std::string>{"1,000.50", "1,002.50", "1,004.50"}));
  Load(price, "");
  series.firstText = "7.5";
  series.increment = -3;
  ASSERT_EQ(price->InsertSeries(Header(), series), 0);
  EXPECT_EQ(Entries(price), (std::vector<std::string>{"7.5", "4.5", "1.5"}));

  // Text: the number in it counts up.
  CEditBox* format = Box(edit, F_STATE);
  series = SERIESDESC();
  series.fieldNo = F_STATE;
  series.firstText = "Box 9";
  series.count = 3;
  series.increment = 1;
  ASSERT_EQ(format->InsertSeries(Header(), series), 0);
  EXPECT_EQ(Entries(format), (std::vector<std::string>{"Box 9", "Box 10", "Box 11"}));

  // Half months from the 1st: increment 1 alternates the 1st and the 16th,
  // 3 goes a month and a half on each time.
  const auto date = [&](int month, int day) {
    std::string text;
    intlFormatDate(ctx, VDATE{2024, static_cast<uint8_t>(month), static_cast<uint8_t>(day)}, DATEFMT_SHORT, text);
    return text;  // "1/16/2024"
  };
  const struct {
    int increment;
    std::vector<std::string> dates;
  } halves[] = {
      {1, {date(1, 1), date(1, 16), date(2, 1), date(2, 16)}},
      {3, {date(1, 1), date(2, 16), date(4, 1), date(5, 16)}},
      {2, {date(1, 1), date(2, 1), date(3, 1), date(4, 1)}},
  };
  for (const auto& h : halves) {
    CEditBox* issued = Box(edit, F_ISSUED);
    Load(issued, "");
    series = SERIESDESC();
    series.fieldNo = F_ISSUED;
    series.dateMode = 1;
    series.unit = SERIES_HALF_MONTHS;
    series.firstDate = VDATE{2024, 1, 1};
    series.count = 4;
    series.increment = h.increment;
    ASSERT_EQ(issued->InsertSeries(Header(), series), 0);
    EXPECT_EQ(Entries(issued), h.dates) << "increment " << h.increment;
  }
}

TEST_F(EditBox, UnchangedAndHeldEntriesPassAndOneEntryFieldsTakeOne) {
  CEditingViewHelper* edit = EditRecord(2);
  CEditBox* genre = Box(edit, F_GENRE);
  ASSERT_NE(genre, nullptr);
  ASSERT_EQ(Shown(genre), "Romance");
  // The record's own entry is not in the list: unchanged, it is not checked.
  EXPECT_EQ(genre->ValidateValue(1, 0), 0);
  EXPECT_TRUE(dialogs.shown().empty());
  // Changed, the entry it held still passes; a listed one does too.
  Select(genre, 7, 7);
  genre->InsertEntrySeparator();
  Keys(genre, "Fiction");
  EXPECT_EQ(genre->ValidateValue(1, 0), 0);
  EXPECT_TRUE(dialogs.shown().empty());

  // A one-entry field refuses a second entry with 16506; two it holds
  // become lines of one entry when it is checked.
  CEditBox* format = Box(edit, F_FORMAT);
  Load(format, "Paper");
  EXPECT_EQ(format->CanAddEntry(0, 1), 0);
  EXPECT_EQ(doc->GetDBCtx()->ErrorDesc().stringId, 16506);
  doc->GetDBCtx()->ErrorDesc().Clear();
  EXPECT_EQ(format->CanAddEntry(1, 1), 1) << "forced";
  Load(format, "\u2022Paper\n\u2022Cloth");
  EXPECT_EQ(format->ValidateValue(1, 0), 0);
  EXPECT_EQ(Shown(format), "Paper\nCloth");
}

TEST_F(EditBox, AnEntryTheListLacksOffersTheOverridesItsFieldAllows) {
  CEditingViewHelper* edit = EditRecord(1);
  CEditBox* genre = Box(edit, F_GENRE);
  ASSERT_NE(genre, nullptr);
  CXlist list;
  ASSERT_EQ(list.RedirectList(&Header(), XLIST_VALIDATION, F_GENRE), ST_OK);
  const auto listed = [&](const std::string& entry) {
    CXlist check;
    check.RedirectList(&Header(), XLIST_VALIDATION, F_GENRE);
    check.FileToList();
    return check.EntryInList(entry);
  };
  const auto enabled = [](CWnd& dlg, int id) { return dlg.GetDlgItem(id) && dlg.GetDlgItem(id)->IsWindowEnabled(); };

  // Accept: the box keeps the entry and does not ask again.
  dialogs.then<CVOverrideDlg>([&](CVOverrideDlg& dlg) {
    EXPECT_TRUE(enabled(dlg, IDOK));
    EXPECT_TRUE(enabled(dlg, 3159)) << "list 0x10, updatable textbase, 0x400";
    EXPECT_TRUE(enabled(dlg, 3167));
    EXPECT_NE(dlg.Message().indexOf("Poetry"), -1) << dlg.Message().toStdString();
    platform::Press(dlg, IDOK);
  });
  Load(genre, "Poetry");
  EXPECT_EQ(genre->ValidateValue(1, 0), 0);
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_TRUE(genre->IsChoice("Poetry"));
  EXPECT_EQ(genre->ValidateValue(1, 0), 0);
  EXPECT_EQ(dialogs.shown().size(), 1u) << "an accepted entry is not asked about again";
  EXPECT_FALSE(listed("Poetry"));

  // Accept and Update List: the entry joins the list, and 16778 says so.
  dialogs.then<CVOverrideDlg>([&](CVOverrideDlg& dlg) { platform::Press(dlg, 3159); });
  boxes.answer(IDOK);
  Load(genre, "Drama");
  EXPECT_EQ(genre->ValidateValue(1, 0), 0);
  EXPECT_EQ(Boxes().back(), "Validation list edited for field 'Genre'.");
  EXPECT_TRUE(listed("Drama"));

  // Browse List and Cancel refuse: the caret stays on the entry.
  for (int button : {3167, IDCANCEL}) {
    dialogs.then<CVOverrideDlg>([&](CVOverrideDlg& dlg) { platform::Press(dlg, button); });
    Load(genre, "Satire");
    EXPECT_EQ(genre->ValidateValue(1, 0), -1) << button;
    EXPECT_FALSE(listed("Satire"));
  }

  // An entry of blanks is refused with the engine's message, no override.
  boxes.answer(IDOK);
  Load(genre, "   ");
  genre->MarkModified();
  const size_t shown = dialogs.shown().size();
  std::string kept;
  EXPECT_EQ(edtValidateEntry(genre, Header(), edit, edit->GetValueList(), F_GENRE, "   ", kept), -1);
  EXPECT_EQ(dialogs.shown().size(), shown);

  // Only the list mark: Browse List and Update List, never Accept.
  Header().Field(F_GENRE)->valid->flags = VF_USEVLIST | VF_UPDVLIST;
  dialogs.then<CVOverrideDlg>([&](CVOverrideDlg& dlg) {
    EXPECT_FALSE(enabled(dlg, IDOK));
    EXPECT_TRUE(enabled(dlg, 3159));
    EXPECT_TRUE(enabled(dlg, 3167));
    platform::Press(dlg, IDCANCEL);
  });
  std::string result;
  EXPECT_EQ(edtValidateEntry(genre, Header(), edit, edit->GetValueList(), F_GENRE, "Epic", result), -1);
}

TEST_F(EditBox, EntriesExpandAndAMissingThesaurusIsTold) {
  CEditingViewHelper* edit = EditRecord(1);
  CEditBox* state = Box(edit, F_STATE);
  ASSERT_NE(state, nullptr);
  Load(state, "TX");
  EXPECT_EQ(state->ValidateValue(1, 0), 0);
  EXPECT_EQ(Shown(state), "Texas");

  CEditBox* subject = Box(edit, F_SUBJECT);
  ASSERT_NE(subject, nullptr);
  boxes.answer(IDOK);
  boxes.answer(IDOK);
  Load(subject, "Deserts");
  subject->ValidateValue(1, 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().front(),
            "Field 'Subject' uses a thesaurus as a validation list, and the thesaurus textbase cannot be found. Check "
            "the Maintain>Set Up Thesaurus settings for this field.");
}

TEST_F(EditBox, AWholeLongEntryIsCheckedAndKept) {
  // An entry past 250 characters, accepted by the user: none of it is cut.
  CEditBox* genre = Box(EditRecord(1), F_GENRE);
  const std::string longEntry = "Saga " + std::string(300, 'x');
  dialogs.then<CVOverrideDlg>([](CVOverrideDlg& dlg) {
    EXPECT_NE(dlg.Message().indexOf(QString(300, 'x')), -1);
    platform::Press(dlg, IDOK);
  });
  Load(genre, longEntry);
  EXPECT_EQ(genre->ValidateValue(1, 0), 0);
  EXPECT_EQ(Shown(genre), longEntry);
}

TEST_F(EditBox, TermsPasteAsNewEntriesOrReplaceTheCurrentOne) {
  CEditingViewHelper* edit = EditRecord(3);
  CEditBox* author = Box(edit, F_AUTHOR);
  ASSERT_EQ(Shown(author), "\u2022Joyce\n\u2022Anon");
  Select(author, 3, 3);
  EXPECT_EQ(author->PasteTerm("Beach", PASTE_ENTRY_PASTE), 1);
  EXPECT_EQ(Entries(author), (std::vector<std::string>{"Joyce", "Beach", "Anon"}));
  Select(author, 2, 2);
  EXPECT_EQ(author->PasteTerm("James Joyce", PASTE_ENTRY_REPLACE), 1);
  EXPECT_EQ(Entries(author), (std::vector<std::string>{"James Joyce", "Beach", "Anon"}));

  // A one-entry field asks first; No leaves it as it was.
  CEditBox* format = Box(edit, F_FORMAT);
  Load(format, "Paper");
  boxes.answer(IDNO);
  EXPECT_EQ(format->PasteTerm("Cloth", PASTE_ENTRY_PASTE), 0);
  EXPECT_EQ(Boxes().back(),
            "Multiple entries are not permitted in field 'Format'. Do you want to replace the current entry?");
  EXPECT_EQ(Shown(format), "Paper");
  boxes.answer(IDYES);
  EXPECT_EQ(format->PasteTerm("Cloth", PASTE_ENTRY_PASTE), 1);
  EXPECT_EQ(Shown(format), "Cloth");
}

TEST_F(EditBox, TheCurrentBoxDecidesWhichBrowsingCommandsAreOffered) {
  CEditingViewHelper* edit = EditRecord(1);
  const struct {
    uint16_t field;
    bool choices, secondary;
  } cases[] = {
      {F_GENRE, true, false},      // a validation list
      {F_STATE, true, false},      // a substitution list
      {F_TITLE, false, false},     // neither
      {F_PUBLISHER, true, true},   // a link field in the edit window
      {F_COVER, false, false},     // an image field never
  };
  for (const auto& c : cases) {
    CEditBox* box = Box(edit, c.field);
    ASSERT_NE(box, nullptr) << c.field;
    box->ClearViewStates();
    EXPECT_EQ(doc->TestState(COND_BROWSE_CHOICES) != 0, c.choices) << c.field;
    EXPECT_EQ(doc->TestState(COND_EDIT_SECONDARY) != 0, c.secondary) << c.field;
    EXPECT_FALSE(doc->TestState(COND_RICH_TEXT_BOX)) << c.field;
  }
}

}  // namespace
}  // namespace edittest
