// The windowed list box over the engine's term lists of a real textbase:
// one page of rows out of 100,000 entries, paging across loaded parts,
// Home and End, the thumb, finding a typed prefix on the row the current
// entry stood, short and fully loaded lists; and the row kinds, with a
// list of our own for the kinds the engine does not keep yet (thesaurus
// lists, a term that files no record).
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "app/dialogs/big_list_box.h"
#include "app/dialogs/big_list_source.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/xlist_source.h"
#include "engine/objects.h"
#include "engine/xlist.h"
#include "platform/framework/dialog.h"
#include "tests/app/dialogs/dialogs_fixture.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::DialogsTest;

std::string Term(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "term%06d", n);
  return text;
}

// A sorted list of terms loaded a part at a time, as the engine's lists
// are: "term000001" to the count, each numbered by its position; it can
// be a thesaurus list, and its odd terms file no record.
class OwnList : public CBigListSource {
 public:
  static constexpr int32_t kLoadSize = 256;

  explicit OwnList(int32_t count) {
    for (int32_t i = 1; i <= count; ++i) all_.push_back(Term(i));
    LoadFromStart();
  }

  int32_t LoadedCount() const override { return count_; }
  const std::string& EntryText(int32_t index) const override { return all_[static_cast<size_t>(first_ + index)]; }
  int32_t EntryNumber(int32_t index) const override { return first_ + index + 1; }
  uint16_t State() const override { return state_; }
  int32_t WholeCount() const override { return static_cast<int32_t>(all_.size()); }
  int32_t FirstPosition() const override { return first_; }
  STATUS LoadFromStart() override { return Place(0); }
  STATUS LoadEnd() override { return Place(WholeCount() - kLoadSize); }
  STATUS LoadAround(std::string_view text) override { return Place(LowerBound(text) - kLoadSize / 2); }
  STATUS ScrollList(int32_t index, int direction) override {
    if (index < 0 || index >= count_) return ST_FAIL;
    const int32_t at = first_ + index;
    return Place(direction == 0 ? at - kLoadSize + 1 : at);
  }
  int32_t FindEntryByStgEx(std::string_view text, bool exact) const override {
    if (count_ == 0) return -1;
    const int32_t at = LowerBound(text);
    if (exact) return at < WholeCount() && all_[static_cast<size_t>(at)] == text && at >= first_ && at < first_ + count_ ? at - first_ : -1;
    return std::clamp(at - first_, 0, count_ - 1);
  }
  bool GetEstKeyString(int32_t position, std::string& text) override {
    if (position < 0 || position >= WholeCount()) return false;
    text = all_[static_cast<size_t>(position)];
    return true;
  }
  // Even entries file a record (the entry's number times ten).
  int32_t FindLinkedRecord(int32_t index) override { return EntryNumber(index) % 2 == 0 ? EntryNumber(index) * 10 : 0; }
  bool GetLinkFieldValue(int32_t recno, uint16_t field, std::string& value) override {
    value = "record " + std::to_string(recno) + " field " + std::to_string(field);
    return recno != 0;
  }

  uint16_t state_ = 0;

 private:
  int32_t LowerBound(std::string_view text) const {
    return static_cast<int32_t>(std::lower_bound(all_.begin(), all_.end(), text) - all_.begin());
  }
  STATUS Place(int32_t first) {
    first_ = std::clamp(first, 0, std::max(WholeCount() - kLoadSize, 0));
    count_ = std::min(kLoadSize, WholeCount() - first_);
    state_ = (state_ & LIST_THESAURUS) | (first_ == 0 ? LIST_AT_START : 0) |
             (first_ + count_ == WholeCount() ? LIST_AT_END : 0) | (count_ == WholeCount() ? LIST_WHOLE : 0);
    return ST_OK;
  }

  std::vector<std::string> all_;
  int32_t first_ = 0;
  int32_t count_ = 0;
};

class BrowseDialog : public CDialog {
 public:
  BrowseDialog() : CDialog(9201) {}
  CBigListBox list;
  CBigListFindBox find;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 3205, list);
    DDX_Control(pDX, 3206, find);
  }
};

class BigListBox : public DialogsTest {
 protected:
  // One textbase for the suite: record 1 files 100,000 codes "term000001"
  // and on; record 2 thirty authors and three shelves.
  static void SetUpTestSuite() {
    f = new testing_support::SearchFixture;
    std::string codes;
    for (int i = 1; i <= 100000; ++i) codes += (i > 1 ? "\x1F" : "") + Term(i);
    std::string authors;
    for (int i = 1; i <= 30; ++i) authors += (i > 1 ? "\x1F" : "") + Term(i);
    f->Write({{"Title", "Catalogue"}, {"Code", codes}});
    f->Write({{"Title", "Shelf list"}, {"Author", authors}, {"Shelf", "a1\x1F" "a2\x1F" "a3"}});
  }
  static void TearDownTestSuite() {
    delete f;
    f = nullptr;
  }
  static testing_support::SearchFixture* f;

  // The term list of a field, loaded from its start.
  CXlistSource& Terms(const std::string& field) {
    lists.push_back(std::make_unique<CXListScroll>());
    EXPECT_EQ(lists.back()->RedirectList(&f->header(), XLIST_TERMS, f->Field(field)), ST_OK);
    EXPECT_EQ(lists.back()->LoadFromStart(), ST_OK);
    sources.push_back(std::make_unique<CXlistSource>(*lists.back(), &f->db()));
    return *sources.back();
  }
  void Open(CBigListSource& source, uint16_t flags = 0) {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    dlg.list.Attach(&dlg, flags, &dlg.find);
    dlg.list.SetList(&source);
    dlg.list.ScrollToTop(0);
    lines = dlg.list.GetLinesPerPage();
    ASSERT_GE(lines, 4) << "the template's list holds a few rows";
  }
  void TearDown() override { dlg.DestroyWindow(); }
  QWidget* Rows() { return dlg.list.GetWidget(); }
  void Key(Qt::Key key) { QTest::keyClick(Rows(), key); }
  std::string Row(int row) { return dlg.list.GetRowText(row).toStdString(); }
  std::string Current(const CBigListSource& source) {
    return dlg.list.GetCurrent() < 0 ? "<none>" : source.EntryText(dlg.list.GetCurrent());
  }
  int SelectedRow() {
    auto* list = qobject_cast<QListWidget*>(Rows());
    return list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().first());
  }

  std::vector<std::unique_ptr<CXListScroll>> lists;
  std::vector<std::unique_ptr<CXlistSource>> sources;
  BrowseDialog dlg;
  int lines = 0;
};
testing_support::SearchFixture* BigListBox::f = nullptr;

TEST_F(BigListBox, HundredThousandEntriesShowOnePageAtATime) {
  CXlistSource& terms = Terms("Code");
  Open(terms);
  EXPECT_EQ(terms.WholeCount(), 100000);
  EXPECT_EQ(dlg.list.GetRowCount(), lines);
  EXPECT_EQ(Row(0), "term000001");
  QScrollBar* bar = dlg.list.GetScrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 100000 - lines);
  EXPECT_EQ(bar->value(), 0);

  // Paging on past the loaded part: the rows go on without a gap, and an
  // entry made current stays current while the list loads around it.
  const int32_t firstLoaded = terms.LoadedCount();
  for (int page = 0; page < 600 / (lines - 1); ++page) {
    dlg.list.SelectEntry(dlg.list.GetTop() + dlg.list.GetRowCount() - 1);
    const std::string current = Current(terms);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(Current(terms), current) << "page " << page;
    ASSERT_EQ(dlg.list.GetRowCount(), lines);
    ASSERT_EQ(Row(0), terms.EntryText(dlg.list.GetTop()));
  }
  EXPECT_LT(firstLoaded, 600) << "the pages went past the first loaded part";
  EXPECT_GT(terms.FirstPosition(), 0);
  EXPECT_EQ(Row(0), Term(1 + (600 / (lines - 1)) * (lines - 1)));
  EXPECT_EQ(bar->value(), terms.FirstPosition() + dlg.list.GetTop());

  // A typed prefix: the nearest entry at or after it, on the row where the
  // current entry stood.
  Rows()->setFocus();
  Key(Qt::Key_Down);
  const int rowBefore = SelectedRow();
  ASSERT_GE(rowBefore, 0);
  dlg.find.SetWindowText("term05432");
  EXPECT_EQ(dlg.list.FindTyped(), 0);
  EXPECT_EQ(Current(terms), "term054320");
  EXPECT_EQ(SelectedRow(), rowBefore);
  EXPECT_EQ(Row(rowBefore), "term054320");
  EXPECT_EQ(bar->value(), 54320 - 1 - rowBefore);

  // Home and End: the whole list's first and last entries, the keys kept
  // from the list box.
  Key(Qt::Key_End);
  EXPECT_EQ(Current(terms), "term100000");
  EXPECT_EQ(Row(lines - 1), "term100000");
  EXPECT_EQ(SelectedRow(), lines - 1);
  EXPECT_EQ(bar->value(), bar->maximum());
  Key(Qt::Key_Home);
  EXPECT_EQ(Current(terms), "term000001");
  EXPECT_EQ(Row(0), "term000001");
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(BigListBox, ThumbMovesTheRowsOnlyWhenLetGo) {
  Open(Terms("Code"));
  QScrollBar* bar = dlg.list.GetScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(70000);
  EXPECT_EQ(Row(0), "term000001") << "nothing moves while the thumb is dragged";
  bar->setSliderDown(false);
  const int32_t shownFirst = bar->value();
  EXPECT_NEAR(shownFirst, 70000, 500) << "the engine's estimate";
  EXPECT_EQ(Row(0), Term(shownFirst + 1));

  bar->setSliderDown(true);
  bar->setSliderPosition(bar->maximum());
  bar->setSliderDown(false);
  EXPECT_EQ(Row(lines - 1), "term100000");
  bar->setSliderDown(true);
  bar->setSliderPosition(0);
  bar->setSliderDown(false);
  EXPECT_EQ(Row(0), "term000001");
}

TEST_F(BigListBox, WholeListsStopAtTheirEnds) {
  CXlistSource& shelves = Terms("Shelf");
  Open(shelves);
  EXPECT_EQ(dlg.list.GetRowCount(), 3);
  EXPECT_FALSE(dlg.list.GetScrollBar()->isVisible());
  dlg.list.ScrollToTop(5);
  EXPECT_EQ(dlg.list.GetTop(), 0);

  CXlistSource& authors = Terms("Author");
  ASSERT_EQ(authors.State() & CBigListSource::LIST_WHOLE, CBigListSource::LIST_WHOLE);
  dlg.list.SetList(&authors);
  dlg.list.ScrollToTop(0);
  for (int i = 0; i < 20; ++i) dlg.list.Scroll(SB_PAGEDOWN);
  EXPECT_EQ(dlg.list.GetTop(), 30 - lines + 1);
  EXPECT_EQ(dlg.list.GetRowCount(), lines - 1);
  EXPECT_EQ(Row(lines - 2), "term000030") << "the last entry one row above the bottom";
  for (int i = 0; i < 20; ++i) dlg.list.Scroll(SB_LINEDOWN);
  EXPECT_EQ(dlg.list.GetTop(), 30 - lines + 1);
}

TEST_F(BigListBox, NothingTypedIsSaid) {
  Open(Terms("Author"));
  boxes.answer(IDOK);
  dlg.find.SetWindowText("   ");
  EXPECT_EQ(dlg.list.FindTyped(), -1);
  EXPECT_EQ(LastBox(), "You have not typed anything in this box yet.");
  std::string term;
  EXPECT_EQ(dlg.list.GetSelectedTerm(0, term), -1);
}

// Thesaurus lines: "key  (broader term)", pasting the text from "(" on.
class Thesaurus : public CBrowserLineFormatter {
 public:
  BROWSERLINE FormatBrowserLine(const std::string& text, int32_t number) override {
    const std::string line = text + "  (BT " + std::to_string(number) + ")";
    return {line, static_cast<int>(text.size()), static_cast<int>(text.size()) + 2};
  }
};

TEST_F(BigListBox, RowKindsCarryWhatTheyPaste) {
  OwnList thesaurusTerms(40);
  thesaurusTerms.state_ |= CBigListSource::LIST_THESAURUS;
  Thesaurus thesaurus;
  Open(thesaurusTerms, CBigListBox::BLB_COPY_TO_FIND);
  dlg.list.SetList(&thesaurusTerms, &thesaurus);
  dlg.list.ScrollToTop(0);
  EXPECT_EQ(Row(1), "term000002  (BT 2)");
  fwListBoxSelect(&dlg.list, 1);
  std::string term;
  EXPECT_EQ(dlg.list.GetSelectedTerm(0, term), 0);
  EXPECT_EQ(term, "(BT 2)");
  EXPECT_EQ(dlg.find.GetWindowText(), "term000002") << "the entry's text goes to the find box";

  // Linked records: each row carries the record its term files, and the
  // term to paste is a field of that record.
  dlg.list.Attach(&dlg, CBigListBox::BLB_LINKED, &dlg.find);
  dlg.list.SetList(&Terms("Author"));
  dlg.list.SetLinkField(f->Field("Title"));
  dlg.list.ScrollToTop(0);
  EXPECT_EQ(dlg.list.GetRowData(0).recno, 2);
  fwListBoxSelect(&dlg.list, 3);
  EXPECT_EQ(dlg.list.GetSelectedTerm(0, term), 0);
  EXPECT_EQ(term, "Shelf list");
  OwnList unfiled(40);
  dlg.list.SetList(&unfiled);
  dlg.list.ScrollToTop(0);
  EXPECT_EQ(dlg.list.GetRowData(0).recno, 0) << "term 1 files no record";
  EXPECT_EQ(dlg.list.GetRowData(1).recno, 20);

  // Numbered rows: the records that have the term, a tab, the term.
  dlg.list.Attach(&dlg, CBigListBox::BLB_NUMBERED, &dlg.find);
  dlg.list.SetList(&Terms("Author"));
  dlg.list.ScrollToTop(0);
  EXPECT_EQ(Row(2), "1\tterm000003");
  EXPECT_EQ(dlg.list.GetSelectedTerm(BLB_TERM_AFTER_COLON, term), -1);

  // The saved sets, filled by the owner.
  TBSELOBJ sets;
  sets.entries.resize(3);
  sets.entries[0].name = "Monthly";
  sets.entries[0].recordCount = 42;
  sets.entries[2].name = "Yearly";
  sets.entries[2].recordCount = 7;
  dlg.list.Attach(&dlg, CBigListBox::BLB_PLAIN, &dlg.find);
  dlg.list.FillObjectList(sets);
  EXPECT_EQ(dlg.list.GetRowCount(), 2);
  EXPECT_EQ(Row(0), "Monthly  [42]");
  fwListBoxSelect(&dlg.list, 0);
  EXPECT_EQ(dlg.list.GetSelectedName(), "Monthly");
  const QString typed = "year";
  EXPECT_EQ(dlg.list.FindTyped(&typed), 0);
  EXPECT_EQ(dlg.list.GetSelectedName(), "Yearly");
}

}  // namespace
