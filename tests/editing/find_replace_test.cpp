// Finding and replacing: in one edit control (the text windows' search),
// and across the boxes of the edit window's form (the form search).
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "app/frames/find_replace_dialog.h"
#include "app/frames/find_replace_handler.h"
#include "editing/edit_record_view.h"
#include "engine/header.h"
#include "platform/framework/message_box.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

// What the boxes asked or told, by their words.
enum Said { NOTHING, NOT_FOUND, END_WRAP, START_WRAP };

Said Classify(const QString& text) {
  if (text.contains("reached the end of the window")) return END_WRAP;
  if (text.contains("reached the beginning of the window")) return START_WRAP;
  if (text.contains("finished searching this window")) return NOT_FOUND;
  return NOTHING;
}

class FindReplace : public EditingTest {
 protected:
  void Select(int start, int end) {
    QTextCursor cursor(edit.document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
  }
  std::pair<int, int> Selection() const {
    return {static_cast<int>(edit.textCursor().selectionStart()), static_cast<int>(edit.textCursor().selectionEnd())};
  }
  QPlainTextEdit edit;
};

TEST_F(FindReplace, FindsInAnEditControl) {
  const struct {
    const char* what;
    QString text;
    int start, end;       // the selection before
    uint32_t flags;
    QString find;
    std::vector<int> answers;  // to the questions, in order
    int result;
    std::pair<int, int> selection;  // after
    std::vector<Said> said;
  } cases[] = {
      {"a text shorter than the search is told at once", "cat", 0, 0, FR_DOWN, "cats", {IDOK}, 0, {0, 0}, {NOT_FOUND}},
      {"down from the caret", "a cat and a cat", 0, 0, FR_DOWN, "cat", {}, 1, {2, 5}, {}},
      {"Find Next after a match goes on after it", "a cat and a cat", 2, 5, FR_DOWN, "cat", {}, 1, {12, 15}, {}},
      {"case ignored", "a Cat", 0, 0, FR_DOWN, "cAT", {}, 1, {2, 5}, {}},
      {"case matched", "a Cat and a cat", 0, 0, FR_DOWN | FR_MATCHCASE, "cat", {}, 1, {12, 15}, {}},
      {"up from the very start asks first", "a cat", 0, 0, 0, "cat", {IDNO}, 0, {0, 0}, {START_WRAP}},
      {"up from the start, going on at the end", "a cat and a cat", 0, 0, 0, "cat", {IDYES}, 1, {12, 15}, {START_WRAP}},
      {"up before the selection", "a cat and a cat", 12, 15, 0, "cat", {}, 1, {2, 5}, {}},
      {"down past the last match, wrapping", "a cat and a dog", 3, 3, FR_DOWN, "cat", {IDYES}, 1, {2, 5},
       {END_WRAP}},
      {"down, wrapping declined, tells nothing more", "a cat and a dog", 3, 3, FR_DOWN, "cat", {IDNO}, 0, {3, 3},
       {END_WRAP}},
      {"nowhere", "a cat and a dog", 0, 0, FR_DOWN, "cow", {IDOK}, 0, {0, 0}, {NOT_FOUND}},
      {"nowhere from the middle: offered the start, then told", "a cat and a dog", 5, 5, FR_DOWN, "cow",
       {IDYES, IDOK}, 0, {5, 5}, {END_WRAP, NOT_FOUND}},
      {"no prompts: no question at the end", "a cat", 4, 4, FR_DOWN | FR_NOPROMPT, "cat", {}, 0, {4, 4}, {}},
      {"characters beyond one UTF-16 unit", QString::fromUtf8("\xF0\x9F\x90\x88 cat \xF0\x9F\x90\x88"), 0, 0,
       FR_DOWN, QString::fromUtf8("\xF0\x9F\x90\x88"), {}, 1, {0, 2}, {}},
  };
  for (const auto& c : cases) {
    const size_t before = boxes.boxes().size();
    for (const int answer : c.answers) boxes.answer(answer);
    edit.setPlainText(c.text);
    Select(c.start, c.end);
    EXPECT_EQ(CSRHandler::FindInEditControl(&edit, c.flags, c.find), c.result) << c.what;
    EXPECT_EQ(Selection(), c.selection) << c.what;
    std::vector<Said> said;
    for (size_t i = before; i < boxes.boxes().size(); ++i) said.push_back(Classify(boxes.boxes()[i].text));
    EXPECT_EQ(said, c.said) << c.what;
    EXPECT_EQ(boxes.pending(), 0u) << c.what;
  }
}

TEST_F(FindReplace, ReplacesInAnEditControl) {
  const size_t base = boxes.boxes().size();
  // Replace: the selection when it is the find text, then the next match.
  edit.setPlainText("one cat, two cat");
  Select(4, 7);
  EXPECT_EQ(CSRHandler::ReplaceInEditControl(&edit, FR_DOWN, "cat", "dog"), 1);
  EXPECT_EQ(edit.toPlainText(), "one dog, two cat");
  EXPECT_EQ(Selection(), std::make_pair(13, 16));
  // A selection that is not the text is only searched from.
  Select(0, 3);
  EXPECT_EQ(CSRHandler::ReplaceInEditControl(&edit, FR_DOWN, "cat", "dog"), 0);
  EXPECT_EQ(edit.toPlainText(), "one dog, two cat");
  EXPECT_EQ(Selection(), std::make_pair(13, 16));
  // The selection matches up to its first line break only.
  edit.setPlainText("cat\ncat");
  Select(0, 3);
  EXPECT_TRUE(CSRHandler::SelectionMatches(&edit, "CAT", false));
  EXPECT_FALSE(CSRHandler::SelectionMatches(&edit, "CAT", true));
  Select(0, 4);
  EXPECT_FALSE(CSRHandler::SelectionMatches(&edit, "cat", false));
  EXPECT_EQ(boxes.boxes().size(), base);
}

TEST_F(FindReplace, ReplaceAllEndsWhenTheReplacementHoldsTheText) {
  const size_t base = boxes.boxes().size();
  edit.setPlainText("cat, cat and cat");
  Select(6, 6);
  EXPECT_EQ(CSRHandler::ReplaceAllInEditControl(&edit, FR_DOWN, "cat", "cats"), 1);
  EXPECT_EQ(edit.toPlainText(), "cats, cats and cats");
  EXPECT_EQ(boxes.boxes().size(), base) << "no wrap question, no message";
  // Searching up replaces all the same.
  edit.setPlainText("cat cat");
  EXPECT_EQ(CSRHandler::ReplaceAllInEditControl(&edit, 0, "cat", "a cat"), 1);
  EXPECT_EQ(edit.toPlainText(), "a cat a cat");
  // Nothing to replace: the selection comes back and 17248 is told.
  boxes.answer(IDOK);
  edit.setPlainText("a dog");
  Select(2, 5);
  EXPECT_EQ(CSRHandler::ReplaceAllInEditControl(&edit, FR_DOWN, "cat", "cow"), 0);
  EXPECT_EQ(Selection(), std::make_pair(2, 5));
  ASSERT_EQ(boxes.boxes().size() - base, 1u);
  EXPECT_EQ(Classify(boxes.boxes()[base + 0].text), NOT_FOUND);
}

// --- The form search --------------------------------------------------------------------

class FormSearch : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    // Author read-only: its box shows the field without editing it.
    Header().Field(F_AUTHOR)->flags |= FF_READ_ONLY;
    helper = EditRecord(1);
    ASSERT_NE(helper, nullptr);
    title = Box(helper, F_TITLE);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(Box(helper, F_AUTHOR), nullptr) << "the read-only field's box is a display box";
    author = AuthorBox();
    ASSERT_NE(author, nullptr);
  }
  void TearDown() override {
    Header().Field(F_AUTHOR)->flags &= static_cast<uint16_t>(~FF_READ_ONLY);
    EditingTest::TearDown();
  }
  CBox* AuthorBox() const {
    for (const auto& box : helper->Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && Shown(box.get()) == "Herbert") return box.get();
    return nullptr;
  }
  // The caret into a box, as a click puts it.
  void CaretIn(CBox* box, int position) {
    box->OnGotFocus();
    box->SetSel(position, position, false);
  }
  int Caret(CBox* box) const { return box->GetSelEdge(false); }
  int Find(uint32_t flags, const std::string& text, const std::string& replace = std::string()) {
    return helper->FindInForm(true, flags, text, replace);
  }

  CEditingViewHelper* helper = nullptr;
  CEditBox* title = nullptr;
  CBox* author = nullptr;
};

TEST_F(FormSearch, ComesBackToWhereItBegan) {
  title->SetValueText("cat and cat");
  CaretIn(title, 4);
  const size_t base = boxes.boxes().size();
  EXPECT_EQ(Find(FR_DOWN | FR_FINDNEXT | FR_FINDCHANGED, "cat"), 1);
  EXPECT_EQ(helper->CurrentBox(), title);
  EXPECT_EQ(title->GetSelEdge(true), 8);
  // On through the other boxes to the end of the form, then from its start.
  boxes.answer(IDYES);
  EXPECT_EQ(Find(FR_DOWN | FR_FINDNEXT, "cat"), 1);
  EXPECT_EQ(helper->CurrentBox(), title);
  EXPECT_EQ(title->GetSelEdge(true), 0);
  // The next would pass the start: the form is finished, the caret back there.
  boxes.answer(IDOK);
  EXPECT_EQ(Find(FR_DOWN | FR_FINDNEXT, "cat"), 0);
  ASSERT_EQ(boxes.boxes().size() - base, 2u);
  EXPECT_TRUE(boxes.boxes()[base + 0].text.contains("reached the end of the form")) << boxes.boxes()[base + 0].text.toStdString();
  EXPECT_TRUE(boxes.boxes()[base + 1].text.contains("finished searching the form."));
  EXPECT_FALSE(boxes.boxes()[base + 1].text.contains("not found"));
  EXPECT_EQ(helper->CurrentBox(), title);
  EXPECT_EQ(Caret(title), 4);
  EXPECT_FALSE(helper->SearchSessionActive());
}

TEST_F(FormSearch, DecliningTheWrapEndsTheSessionSilently) {
  title->SetValueText("a cat");
  CaretIn(title, 5);
  const size_t base = boxes.boxes().size();
  boxes.answer(IDNO);
  EXPECT_EQ(Find(FR_DOWN | FR_FINDNEXT | FR_FINDCHANGED, "cat"), 0);
  EXPECT_EQ(boxes.boxes().size() - base, 1u) << "the question only";
  EXPECT_FALSE(helper->SearchSessionActive());
  // Searching up from the start of the first box asks at the beginning.
  CaretIn(title, 0);
  boxes.answer(IDNO);
  helper->FindInForm(true, FR_FINDNEXT | FR_DIRCHANGED, "cat", "");
  ASSERT_EQ(boxes.boxes().size() - base, 2u);
}

TEST_F(FormSearch, ReplaceAllCountsWhatItReplacedAndSkipsReadOnlyBoxes) {
  title->SetValueText("Herbert, cat and cat");
  CaretIn(title, 0);
  const size_t base = boxes.boxes().size();
  boxes.answer(IDOK).answer(IDOK).answer(IDOK);
  // A replacement that holds the search text ends all the same.
  EXPECT_EQ(Find(FR_DOWN | FR_REPLACEALL | FR_FINDCHANGED, "cat", "cats"), 1);
  EXPECT_EQ(Shown(title), "Herbert, cats and cats");
  // The read-only box keeps its text; only the edit box's match counts.
  EXPECT_EQ(Find(FR_DOWN | FR_REPLACEALL, "Herbert", "H."), 1);
  EXPECT_EQ(Shown(title), "H., cats and cats");
  EXPECT_EQ(Shown(author), "Herbert");
  // Nothing to replace is told with its count too.
  EXPECT_EQ(Find(FR_DOWN | FR_REPLACEALL, "zebra", "z"), 1);
  ASSERT_EQ(boxes.boxes().size() - base, 3u);
  EXPECT_TRUE(boxes.boxes()[base + 0].text.contains("2 replacements")) << boxes.boxes()[base + 0].text.toStdString();
  EXPECT_TRUE(boxes.boxes()[base + 1].text.contains("1 replacement")) << boxes.boxes()[base + 1].text.toStdString();
  EXPECT_TRUE(boxes.boxes()[base + 2].text.contains("0 replacements")) << boxes.boxes()[base + 2].text.toStdString();
}

TEST_F(FormSearch, TheEditWindowHandsFindRequestsToTheFormSearch) {
  auto* view = dynamic_cast<CEditingView*>(helper->View());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->m_bFindOnly, 0) << "the edit window replaces";
  title->SetValueText("one cat");
  CaretIn(title, 0);
  view->DoFindReplace(false, FR_DOWN | FR_REPLACE | FR_FINDCHANGED, "cat", "dog");
  EXPECT_EQ(title->GetSelEdge(true), 4) << "the first Replace finds";
  boxes.answer(IDOK);  // nothing more: back at the start, the form is finished
  view->DoFindReplace(false, FR_DOWN | FR_REPLACE, "cat", "dog");
  EXPECT_EQ(Shown(title), "one dog");
  EXPECT_TRUE(view->m_bSearched);
  EXPECT_EQ(view->m_nOptions & FR_DOWN, FR_DOWN);
}

}  // namespace
}  // namespace edittest
