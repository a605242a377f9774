// Display boxes on the offscreen platform loading their assembled text:
// formats switched by the sequences and recorded where they take effect,
// entry marks and the selection fitted to entries, search hits marked,
// found and drawn, layout snapshots restored without assembling again.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include "engine/query.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/format_sequences.h"
#include "platform/framework/scroll_view.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

// A box of another class comes back as null from the cast. In the form that Show builds, index 0
// is Title and index 1 is Author, the order in which they are put into recordBoxes.
CDisplayBox* BoxAt(CFormWindowViewHelper& helper, size_t i) {
  return dynamic_cast<CDisplayBox*>(helper.Context().recordBoxes.At(i));
}

// Reduces the marks to their positions, so that a test can compare them with a plain list of
// numbers in one expectation.
std::vector<int32_t> Marks(const CDisplayBox& box) {
  std::vector<int32_t> marks;
  for (const BOXENTRYMARK& mark : box.m_entryMarks) marks.push_back(mark.position);
  return marks;
}

QString Text(const CDisplayBox& box) { return box.Contents()->Text(); }

// The format of the character at a position of the box's contents.
QTextCharFormat FormatAt(CDisplayBox& box, int position) {
  QTextCursor cursor(&box.Contents()->Document());
  // QTextCursor::charFormat describes the character before the cursor, so the cursor goes one past
  // the character asked about: for position 3 it stands at 4. Without the + 1 a check at the first
  // character of a hit would read the format in front of the hit.
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

class LoadedBoxTest : public ViewTest {
 protected:
  // A display form of the Title and Author boxes, the search "find
  // (Title CT dune)" made the current set, and the record shown.
  std::unique_ptr<CPersistentViewHelper> Show(int32_t recno, bool highlight = false,
                                              const std::string& query = "find (Title CT dune)") {
    auto helper = ViewHelper();
    FORMDEF def = EmptyForm();
    if (highlight) def.form.options |= FORMO_HIGHLIGHT;
    BOXDEF author = FieldBoxDef(2, "Author");
    // Anchors are indexes into recordBoxes, so 0 hangs the Author box on the Title box listed
    // before it.
    author.anchors = {0};
    def.recordBoxes = {FieldBoxDef(1, "Title"), author};
    std::vector<int32_t> all;
    // The set holds all records, not just those the query matches. Record n therefore stands at
    // index n - 1, which is what ShowRecord gets below, and a test can move on to a record without
    // a hit. The parsed query travels with the set and supplies the hits.
    for (int32_t r = 1; r <= header().Database().getHighestRecordID(); ++r) all.push_back(r);
    doc.set = rsNewRSet(db, query, std::make_unique<CRecSet>(all), quParseQuery(db, query, QP_EVALUATE), nullptr);
    Open(*helper, def);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns the helper.
    EXPECT_EQ(helper->ShowRecord(recno, recno - 1, false), 0);
    return helper;
  }
};

using ControlText = LoadedBoxTest;
using EntryMarks = LoadedBoxTest;
using SearchHits = LoadedBoxTest;

// --- ControlText -----------------------------------------------------------------------------

TEST_F(ControlText, SequencesSwitchTheFormatAndAreRecordedWhereTheyTakeEffect) {
  auto helper = Show(3);
  CDisplayBox* author = BoxAt(*helper, 1);
  // The leading mark went into the value after its font change.
  const std::string value = *author->GetValueData();
  // The value starts with a font change sequence and the visible text follows after
  // kSequenceLength bytes. The control's text is the same without that sequence, so the sequence
  // takes effect at control position 0.
  FRMSEQUENCE first;
  ASSERT_EQ(frmParseSequenceAtByte(value, 0, first), 0);
  EXPECT_EQ(first[1], SEQ_FONT_CHANGE);
  EXPECT_EQ(value.substr(kSequenceLength), "\u2022 Joyce\n\u2022 Anon");
  EXPECT_EQ(Text(*author), "\u2022 Joyce\n\u2022 Anon");
  ASSERT_EQ(author->GetSequenceOffsetCount(), 1u);
  int32_t offset = -1, position = -1;
  ASSERT_EQ(author->GetSequenceOffset(0, offset, position), 1);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(position, 0);
  FRMSEQUENCE read;
  // The recorded offset counts characters of the value, not bytes, so it goes to
  // frmParseSequenceAt instead of the byte variant used above. At offset 0 both meet the same
  // sequence.
  ASSERT_EQ(frmParseSequenceAt(value, static_cast<size_t>(offset), read), 0);
  EXPECT_EQ(frmGetSequenceNumber(read), author->m_fontUse);
  EXPECT_EQ(author->GetSequenceOffset(1, offset, position), 0);
  EXPECT_FALSE(author->Value()->IsModified()) << "marking the first entry changes nothing stored";
}

TEST_F(ControlText, ABoxWrittenAsAnHtmlFormGetsNoLeadingMark) {
  auto helper = Show(3);
  CDisplayBox* author = BoxAt(*helper, 1);
  // The flag is set after the first load, so the value has to be assembled again before the text
  // can change. The mark between entries stays: "Joyce" fills 0 to 4 and the one recorded mark is
  // the line feed at 5.
  author->m_viewFlags |= BOXV_POSITIONED;
  author->LoadContent(false);
  author->Refresh();
  EXPECT_EQ(Text(*author), "Joyce\n\u2022 Anon");
  EXPECT_EQ(Marks(*author), std::vector<int32_t>{5});
}

TEST_F(ControlText, PrintModeLoadsTheFormatsWithoutMarksOrHits) {
  auto helper = Show(3, true, "find (Author CT anon)");
  CDisplayBox* author = BoxAt(*helper, 1);
  ASSERT_EQ(author->GetHitCount(), 1u);
  // LoadControlText runs on the value already assembled for the screen, so the bullets stay in the
  // text while the list of entry marks ends up empty.
  author->m_state |= BOXS_PRINTING;
  EXPECT_EQ(author->LoadControlText(), 1);
  EXPECT_EQ(Text(*author), "\u2022 Joyce\n\u2022 Anon");
  EXPECT_TRUE(author->m_entryMarks.empty());
  EXPECT_EQ(author->GetSequenceOffsetCount(), 3u) << "the font change and the hit's start and end";
  // A value assembled afresh for print marks its first entry as the screen does.
  author->LoadContent(false);
  EXPECT_EQ(Text(*author), "\u2022 Joyce\n\u2022 Anon");
  EXPECT_TRUE(author->m_entryMarks.empty());
  // With the value freed there is nothing to load from: the reload answers 0 and leaves the box
  // empty.
  author->FreeValueData();
  EXPECT_EQ(author->ReloadWithoutMarks(), 0);
  EXPECT_EQ(Text(*author), "");
}

TEST_F(ControlText, ASnapshotRestoresTextAndHitsWithoutAssemblingAgain) {
  auto helper = Show(1, true);
  CDisplayBox* title = BoxAt(*helper, 0);
  ASSERT_EQ(title->GetHitCount(), 1u);
  const std::string value = *title->GetValueData();
  // The size depends on the loaded value and its hits, four bytes for each hit, so it is asked for
  // while the record to be saved is showing.
  std::vector<uint8_t> record(title->GetSnapshotSize());
  EXPECT_EQ(record.size(), 52 + value.size() + 4 * 1);
  ASSERT_EQ(title->SaveSnapshot(record), 1);
  // A short record is refused rather than overrun.
  EXPECT_EQ(title->SaveSnapshot(std::span(record).first(record.size() - 1)), 0);

  // Moving to a record with another title and no hit makes sure that what is checked after the
  // restore came from the snapshot. The helper stays on record 2 meanwhile.
  ASSERT_EQ(helper->ShowRecord(2, 1, false), 0);
  EXPECT_EQ(Text(*title), "Emma");
  EXPECT_EQ(title->GetHitCount(), 0u);
  ASSERT_EQ(title->RestoreSnapshot(record), 1);
  EXPECT_EQ(Text(*title), "Dune");
  EXPECT_EQ(*title->GetValueData(), value);
  EXPECT_EQ(title->m_hits, std::vector<int32_t>{0});
  EXPECT_FALSE(title->Value()->IsModified());

  // A record cut short restores what it holds, and never reads beyond it.
  ASSERT_EQ(title->RestoreSnapshot(std::span<const uint8_t>(record).first(60)), 1);
  EXPECT_EQ(Text(*title), "");

  title->m_state |= BOXS_HIDDEN;
  EXPECT_EQ(title->GetSnapshotSize(), 51u);
}

// --- EntryMarks ------------------------------------------------------------------------------

TEST_F(EntryMarks, EveryEntryIsMarkedAndFoundByPosition) {
  auto helper = Show(3);
  CDisplayBox* author = BoxAt(*helper, 1);
  // "• Joyce\n• Anon": marks at 0 and at the line feed before the second;
  // each entry runs from the blank behind its mark.
  ASSERT_EQ(Marks(*author), (std::vector<int32_t>{0, 7}));
  int start = 0, end = 0;
  author->GetEntryRange(0, start, end);
  EXPECT_EQ(std::pair(start, end), std::pair(1, 7));
  author->GetEntryRange(1, start, end);
  EXPECT_EQ(std::pair(start, end), std::pair(9, 14));
  // The index here is the text position where the entry starts, not its number in the list. The
  // line feed at 7 still belongs to the first entry, the mark at 8 already to the second, and a
  // position past the end, such as 99, gives the last entry.
  const struct {
    int position;
    int index;
    int end;
  } cases[] = {{0, 1, 7}, {7, 1, 7}, {8, 9, 14}, {13, 9, 14}, {14, 9, 14}, {99, 9, 14}};
  for (const auto& c : cases) {
    EXPECT_EQ(author->EntryIndexAt(c.position), c.index) << c.position;
    EXPECT_EQ(author->EntryEndAt(c.position), c.end) << c.position;
  }
  std::string text;
  // Any position inside the entry will do: 11 lies in the second one, which runs from 9 to 14. The
  // answer is the length copied, cut to the limit when one is given.
  EXPECT_EQ(author->GetEntryText(11, text), 5);
  EXPECT_EQ(text, " Anon");
  EXPECT_EQ(author->GetEntryText(11, text, 2), 2);
  EXPECT_EQ(text, " A");

  // Selecting the current entry takes in its mark at 8, whereas GetEntryRange starts behind it at
  // 9.
  author->SetSel(10, 10, false);
  author->SelectCurrentEntry();
  author->GetSel(start, end);
  EXPECT_EQ(std::pair(start, end), std::pair(8, 14));

  // One entry: one mark, the whole text its range.
  CDisplayBox* title = BoxAt(*helper, 0);
  EXPECT_TRUE(title->m_entryMarks.empty());
  title->GetEntryRange(0, start, end);
  EXPECT_EQ(std::pair(start, end), std::pair(0, 7));
}

TEST_F(EntryMarks, TheSelectionIsFittedToWholeEntries) {
  auto helper = Show(3);
  CDisplayBox* author = BoxAt(*helper, 1);
  ASSERT_EQ(Text(*author), "\u2022 Joyce\n\u2022 Anon");
  // Deleting takes one line feed along so that no empty line remains: 0 to 7 grows to 8 and leaves
  // "• Anon", 8 to 14 starts at 7 and leaves "• Joyce". Copying and typing step over the mark
  // instead. In these cases the answer is 1 for an empty selection that stays empty and 2
  // otherwise, even where the range does not change.
  const struct {
    const char* name;
    int mode;
    int start, end;
    int answer;
    int fittedStart, fittedEnd;
  } cases[] = {
      {"delete the first entry from 0: its line feed goes", ADJUST_DELETE, 0, 7, 2, 0, 8},
      {"delete the last entry: with its mark and line feed", ADJUST_DELETE, 8, 14, 2, 7, 14},
      {"delete inside an entry", ADJUST_DELETE, 2, 4, 2, 2, 4},
      {"copy from a mark: without it", ADJUST_COPY, 8, 14, 2, 9, 14},
      {"copy inside an entry", ADJUST_COPY, 2, 4, 2, 2, 4},
      {"type over an entry from its mark", ADJUST_TYPE, 8, 14, 2, 9, 14},
      {"type from the line feed: it belongs to the entry before", ADJUST_TYPE, 7, 14, 2, 7, 14},
      {"an empty selection stays", ADJUST_TYPE, 3, 3, 1, 3, 3},
      {"the whole text stays", ADJUST_DELETE, 0, 14, 2, 0, 14},
      {"select all", ADJUST_SELECT_ALL, 3, 3, 2, 0, 14},
  };
  for (const auto& c : cases) {
    // AdjustSelection changes the box's selection in place, so each case sets its own first.
    author->SetSel(c.start, c.end, false);
    EXPECT_EQ(author->AdjustSelection(c.mode), c.answer) << c.name;
    int start = 0, end = 0;
    author->GetSel(start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(c.fittedStart, c.fittedEnd)) << c.name;
  }
  // Without entries the selection is only kept inside the text.
  CDisplayBox* title = BoxAt(*helper, 0);
  title->SetSel(2, 5, false);
  EXPECT_EQ(title->AdjustSelection(ADJUST_DELETE), 1);
}

// --- SearchHits ------------------------------------------------------------------------------

TEST_F(SearchHits, OnlyTheHitIsHighlightedAndTheItemFontComesBack) {
  // The record must be written before Show, which collects the record numbers up to the highest
  // one present at that moment.
  testing_support::TextbaseFixture::Write(db, {{"Title", "\xF0\x9D\x84\x9E Dune again"}});  // record 4
  auto helper = Show(4, true);
  CDisplayBox* title = BoxAt(*helper, 0);
  CBoxContents* contents = title->Contents();
  // The clef is one character of the value and two of the control.
  EXPECT_EQ(Text(*title), QString::fromUtf8("\xF0\x9D\x84\x9E Dune again"));
  // The clef takes positions 0 and 1 and the blank 2, so the hit starts at 3 and its four letters
  // end before 7.
  ASSERT_EQ(title->m_hits, std::vector<int32_t>{3});
  QTextCharFormat own, highlighted;
  ASSERT_TRUE(contents->BuildCharFormat(title->m_fontUse, own));
  ASSERT_TRUE(contents->BuildCharFormat(helper->GetHighlightFontUse(title->m_fontUse), highlighted));
  // If both fonts had the same background, the comparisons below would pass without showing any
  // highlight.
  ASSERT_NE(own.background(), highlighted.background());
  EXPECT_EQ(FormatAt(*title, 0).background(), own.background()) << "before the hit";
  for (int i = 3; i < 7; ++i) EXPECT_EQ(FormatAt(*title, i).background(), highlighted.background()) << i;
  EXPECT_EQ(FormatAt(*title, 7).background(), own.background()) << "after the hit";
  EXPECT_EQ(FormatAt(*title, 9).foreground(), own.foreground());
  // Where each sequence took effect, in the control's positions.
  std::vector<std::pair<int32_t, int32_t>> offsets;
  for (const ESOFFSET& o : title->m_sequenceOffsets) offsets.emplace_back(o.textOffset, o.controlPosition);
  // Value offsets count characters and include the sequences, 23 characters long here: 23 + clef
  // and blank = 25, then 25 + 23 + the four letters of "Dune" = 52. Control positions leave the
  // sequences out and count the clef twice, giving 3 and 7.
  EXPECT_EQ(offsets, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {25, 3}, {52, 7}}));
}

TEST_F(SearchHits, GoToNextHitFindsTheFirstAndLastAndNothingBeyond) {
  testing_support::TextbaseFixture::Write(db, {{"Title", "Dune, more Dune"}});  // record 4
  auto helper = Show(4, true);
  CDisplayBox* title = BoxAt(*helper, 0);
  ASSERT_EQ(title->m_hits, (std::vector<int32_t>{0, 11}));
  // The search goes strictly beyond the given position, so passing the last answer back walks
  // through the hits. A start of -1 means from outside the text: the first hit going forward, the
  // last going backward. It is also the answer when no hit is left.
  EXPECT_EQ(title->GoToNextHit(-1, true), 0);
  EXPECT_EQ(title->GoToNextHit(0, true), 11);
  EXPECT_EQ(title->GoToNextHit(11, true), -1);
  EXPECT_EQ(title->GoToNextHit(0, false), -1);
  EXPECT_EQ(title->GoToNextHit(-1, false), 11);
  EXPECT_EQ(title->GoToNextHit(11, false), 0);
  EXPECT_EQ(BoxAt(*helper, 1)->GoToNextHit(-1, true), -1) << "a box without hits";
}

TEST_F(SearchHits, TheWindowShowsTheHighlightWhereTheHitIs) {
  auto helper = Show(1, true);
  Pump();
  CDisplayBox* title = BoxAt(*helper, 0);
  QPoint start, end;
  ASSERT_TRUE(title->Contents()->GetCharPoint(0, start));
  ASSERT_TRUE(title->Contents()->GetCharPoint(4, end));
  // A very narrow hit would bring the required number of dark pixels below down to nothing, and
  // the check would pass on an unpainted box.
  ASSERT_GT(end.x() - start.x(), 10);
  const QImage shot = view->GetContentWidget()->grab().toImage();
  const QWidget* contents = title->Contents()->Widget();
  const auto gray = [&](int x) {
    // The picture is of the content widget, so the point has to be mapped out of the box's own
    // coordinates.
    return qGray(shot.pixel(contents->mapTo(view->GetContentWidget(), QPoint(x, start.y() + 1))));
  };
  // Reverse video: the hit's rectangle is dark (above its letters), the box
  // beyond it light.
  int dark = 0;
  // One pixel is left out at either edge, and a tenth of the rest may be light: a hit 32 pixels
  // wide gives 30 samples, of which 27 must be dark.
  for (int x = start.x() + 1; x < end.x() - 1; ++x) dark += gray(x) < 128 ? 1 : 0;
  EXPECT_GE(dark, (end.x() - start.x() - 2) * 9 / 10) << "the hit's rectangle";
  EXPECT_GT(gray(end.x() + 40), 128) << "beside it";
}

}  // namespace
}  // namespace formtest
