// The box clipboard between design windows on the offscreen platform:
// anchors remapped to the pasted boxes, areas and fonts taken over by the
// receiving form, tabular columns, the push-down of the boxes in the way,
// and streams from outside that are refused whole.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "engine/bytes.h"
#include "forms/box.h"
#include "forms/box_clipboard_stream.h"
#include "forms/box_list.h"
#include "platform/framework/message_box.h"
#include "platform/framework/scroll_view.h"
#include "tests/forms/surface_fixture.h"

namespace surfacetest {
namespace {

// Gives the tests a second top-level view, so that a stream copied in one form can be pasted into
// a form with its own fonts, layout and boxes. Surfaces opened without naming a window use the one
// the base fixture supplies.
class BoxClipboard : public SurfaceTest {
 protected:
  BoxClipboard() {
    other = new CScrollView;
    other->Create(nullptr);
    other->GetWidget()->resize(640, 480);
    other->GetWidget()->show();
  }
  ~BoxClipboard() override {
    // The window goes, and its pending events are run, while the base fixture still exists, since
    // base destructors run after this one.
    other->DestroyWindow();
    Pump();
  }
  // A second designer window, for pasting into another form.
  CScrollView* other = nullptr;
};

using MakeRoom = SurfaceTest;

BOXDEF Named(BOXDEF box, const std::string& name) {
  box.m_name = name;
  return box;
}

// A named; B below A; C anchored to the form.
FORMDEF Source() {
  FORMDEF def = formtest::EmptyForm();
  // The {0} is a place in recordBoxes, not a field number: B hangs on the box at index 0, which is
  // A. The first argument of At() is the field, which the tests use later to tell which pasted box
  // came from which original.
  def.recordBoxes = {Named(At(1, 10, 10), "Title"), Named(At(2, 10, 10, 200, ANCHOR_FLOAT, {0}), "Author"),
                     At(3, 400, 10, 200, ANCHOR_FORM)};
  return def;
}

std::vector<CBox*> Pasted(TestSurface& s) {
  // Relies on a paste leaving exactly the pasted boxes selected, with the last one of the stream
  // first. Call it straight after the paste, before anything else changes the selection.
  std::vector<CBox*> pasted = s.Selection();
  std::reverse(pasted.begin(), pasted.end());  // in stream order
  return pasted;
}

TEST_F(BoxClipboard, PastedBoxesAreAnchoredToOneAnotherAndBelowThePrimaryBox) {
  auto s = OpenSurface(Source());
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  CBox* c = Box(*s, 2);
  // A plain click starts the selection and the shift click adds to it, so the stream holds A at 0
  // and B at 1. C stays out.
  Click(a);
  Click(b, Qt::ShiftModifier);
  const std::optional<BOXCLIPBOARD> stream = frmReadBoxClipboard(s->SerializeSelection(), 96);
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->boxes.size(), 2u);
  // A's record carries -1, no anchor within the stream. Only anchors between copied boxes can be
  // expressed as places.
  EXPECT_EQ(stream->boxes[0].anchor, -1);
  EXPECT_EQ(stream->boxes[1].anchor, 0) << "B names A by its place in the stream";
  ASSERT_EQ(s->CopySelection(), 1);
  ASSERT_EQ(s->CanPaste(), 1);

  // Makes C the only selected box, hence the primary one the paste is placed under. Without this
  // click A and B would still be selected.
  Click(c);
  ASSERT_EQ(s->PasteSelection(nullptr), 1);
  const std::vector<CBox*> pasted = Pasted(*s);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_NE(pasted[0], a);
  EXPECT_EQ(pasted[0]->m_items.front().field, 1);
  EXPECT_EQ(pasted[1]->Anchors(), std::vector<CBox*>{pasted[0]}) << "anchored to the pasted A, not to A";
  EXPECT_GE(pasted[0]->m_boxRect.top, c->m_boxRect.bottom) << "below the primary box";
  EXPECT_GT(pasted[1]->m_boxRect.top, pasted[0]->m_boxRect.top);
  // Three boxes of the source form and two pasted ones: the paste adds and replaces nothing.
  EXPECT_EQ(Live(*s).size(), 5u);
  EXPECT_TRUE(s->IsFormChanged());
}

TEST_F(BoxClipboard, ABoxAnchoredToTheFormPastesFloatingAndAreasFollowTheReceivingView) {
  FORMDEF def = Source();
  BOXDEF margin = At(4, 10, 10, 200, ANCHOR_FORM);
  margin.m_area = BOXA_MARGIN;
  def.marginBoxes = {margin};
  auto s = OpenSurface(def);
  s->AddToSelection(Box(*s, 2));
  s->CopySelection();
  // With nothing selected there is no primary box, so the paste position does not depend on the
  // copied box. The same clearing comes before each paste in this test.
  s->ClearSelection();
  s->PasteSelection(nullptr);
  ASSERT_EQ(s->SelectionCount(), 1u);
  EXPECT_EQ(s->Selection().front()->m_anchorMode, ANCHOR_FLOAT);
  EXPECT_EQ(s->Selection().front()->m_area, BOXA_RECORD);

  // The option and the list code are set together, and the expected area changes from record to
  // margin though the clipboard still holds the same record box.
  s->m_surfaceOptions |= SURF_WORK_IN_MARGIN;  // pasting into the margin view
  s->listCode = BOXLIST_MARGIN;
  s->ClearSelection();
  s->PasteSelection(nullptr);
  ASSERT_EQ(s->SelectionCount(), 1u);
  EXPECT_EQ(s->Selection().front()->m_area, BOXA_MARGIN);
  // The margin box the form was opened with, and the pasted one.
  EXPECT_EQ(Live(*s, BOXLIST_MARGIN).size(), 2u);

  // The list code stays on the margin until the copy is done and is switched to the record list
  // only before the paste, so source and target areas differ.
  s->m_surfaceOptions = 0;  // copying from the margin
  s->ClearSelection();
  s->AddToSelection(s->GetBoxList(BOXLIST_MARGIN)->At(0));
  s->CopySelection();
  s->listCode = BOXLIST_RECORD;
  s->ClearSelection();
  s->PasteSelection(nullptr);
  ASSERT_EQ(s->SelectionCount(), 1u);
  EXPECT_EQ(s->Selection().front()->m_area, BOXA_RECORD) << "a margin box pasted into the record area";
}

TEST_F(BoxClipboard, FontsAreFoundOrAddedInTheReceivingForm) {
  FORMDEF def = Source();
  LOGFONT courier = def.form.fonts[0];
  courier.lfFaceName = "Courier New";
  courier.lfHeight = -20;
  def.form.fonts.push_back(courier);
  // Font numbers count from 0 and are local to a form: 2 is Courier New here but Arial in the
  // target below. A paste that kept the raw number would show the box in Arial.
  def.recordBoxes[0].m_items.front().font = 2;
  def.recordBoxes[0].m_labelFont = 2;
  auto source = OpenSurface(def);
  source->AddToSelection(Box(*source, 0));
  source->CopySelection();

  FORMDEF target = Source();
  LOGFONT arial = target.form.fonts[0];
  arial.lfFaceName = "Arial";
  target.form.fonts.push_back(arial);
  auto s = OpenSurface(target, KIND_FORM_DESIGNER, other);
  ASSERT_EQ(s->Context().fonts.Count(), 3);
  s->PasteSelection(nullptr);
  ASSERT_EQ(s->SelectionCount(), 1u);
  const CBox* pasted = s->Selection().front();
  ASSERT_EQ(s->Context().fonts.Count(), 4) << "the pasted font is added to the receiving form";
  // Courier New was not in the target's three fonts, 0 to 2, so it becomes number 3, and both the
  // item and the label are renumbered from 2 to 3.
  EXPECT_EQ(pasted->m_items.front().font, 3);
  EXPECT_EQ(pasted->m_labelFont, 3);
  EXPECT_EQ(s->Context().fonts.Entry(3)->description.lfFaceName, "Courier New");
  // Adding the font is not enough: its combination with the item's colour and the window
  // background must be registered as a font use too.
  EXPECT_NE(s->FindFontUse(3, pasted->m_items.front().color, kWindowColor), kNoFontUseIndex);
}

TEST_F(BoxClipboard, InATabularFormEachPastedBoxIsANewColumnInStreamOrder) {
  auto source = OpenSurface(Source());
  source->AddToSelection(Box(*source, 0));
  source->AddToSelection(Box(*source, 1));
  source->CopySelection();

  FORMDEF target = formtest::EmptyForm();
  target.form.layoutKind = LAYOUT_TABULAR;
  // Y is anchored to X, so inserting columns after X has to re-anchor Y as well. The chain goes
  // from X, Y to X, 1, 2, Y, each column hanging on the one before it.
  target.recordBoxes = {At(4, 5, 0, 100, ANCHOR_FORM), At(5, 0, 0, 100, ANCHOR_BOXES, {0})};
  auto s = OpenSurface(target, KIND_FORM_DESIGNER, other);
  CBox* x = Box(*s, 0);
  CBox* y = Box(*s, 1);
  Click(x);
  ASSERT_EQ(s->PasteSelection(nullptr), 1);
  const std::vector<CBox*> columns = Live(*s);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0], x);
  EXPECT_EQ(columns[1]->m_items.front().field, 1);
  EXPECT_EQ(columns[2]->m_items.front().field, 2);
  EXPECT_EQ(columns[3], y);
  EXPECT_EQ(columns[1]->Anchors(), std::vector<CBox*>{x});
  EXPECT_EQ(columns[2]->Anchors(), std::vector<CBox*>{columns[1]});
  EXPECT_EQ(y->Anchors(), std::vector<CBox*>{columns[2]});
}

TEST_F(BoxClipboard, APasteWithoutAPlacePushesTheCoveredColumnDown) {
  FORMDEF source = formtest::EmptyForm();
  source.recordBoxes = {At(1, 0, 0)};
  auto from = OpenSurface(source);
  from->AddToSelection(Box(*from, 0));
  from->CopySelection();

  FORMDEF target = formtest::EmptyForm();
  // T under where the paste goes, U below T, V far to the right.
  target.recordBoxes = {At(2, 0, 10), At(3, 0, 10, 200, ANCHOR_FLOAT, {0}), At(4, 1000, 10)};
  auto s = OpenSurface(target, KIND_FORM_DESIGNER, other);
  // The pointers are taken before the paste because it puts the new box at the head of the list,
  // after which index 0 no longer means T.
  CBox* t = Box(*s, 0);
  CBox* u = Box(*s, 1);
  CBox* v = Box(*s, 2);
  const int32_t vTop = v->m_boxRect.top;
  // Guards the premise: a box selected on opening would become the primary box and give the paste
  // a place.
  ASSERT_EQ(s->SelectionCount(), 0u);
  ASSERT_EQ(s->PasteSelection(nullptr), 1);
  const CBox* pasted = s->Selection().front();
  EXPECT_EQ(pasted->m_boxRect.top, 0) << "no primary box: at the top";
  EXPECT_EQ(Box(*s, 0), pasted) << "at the head of the list";
  EXPECT_GE(t->m_boxRect.top, pasted->m_boxRect.bottom);
  EXPECT_GT(u->m_boxRect.top, t->m_boxRect.bottom);
  EXPECT_EQ(v->m_boxRect.top, vTop) << "outside the column nothing moves";
}

TEST_F(BoxClipboard, APastedNameThatClashesCountsUpUntilNoBoxBearsIt) {
  FORMDEF def = Source();
  // Names are compared without regard to case: Title is taken, Title1 clashes with title1, so the
  // first free name is Title2.
  def.recordBoxes[2].m_name = "title1";  // the first candidate, in another case
  auto s = OpenSurface(def);
  s->AddToSelection(Box(*s, 0));
  s->CopySelection();
  s->PasteSelection(nullptr);
  ASSERT_EQ(s->SelectionCount(), 1u);
  EXPECT_EQ(s->Selection().front()->m_name, "Title2");
  // The clipboard still holds the name Title, so counting starts from that again and passes title1
  // and Title2 to reach Title3. It does not build on the name of the box pasted last.
  s->PasteSelection(nullptr);  // the same box again
  EXPECT_EQ(s->Selection().front()->m_name, "Title3");
  EXPECT_EQ(Box(*s, 0)->m_name, "Title") << "the copied box keeps its name";
}

TEST_F(BoxClipboard, TextAndPictureBoxesKeepTheirNames) {
  FORMDEF def = formtest::EmptyForm();
  BOXDEF literal = At(1, 10, 10);
  literal.m_kind = BOXK_LITERAL;
  literal.m_type = BOXT_LITERAL;
  literal.m_items.front().type = ITEM_TEXT;
  literal.m_items.front().text = "Caption";
  literal.m_name = "Caption";
  def.recordBoxes = {literal};
  auto s = OpenSurface(def);
  s->AddToSelection(Box(*s, 0));
  s->CopySelection();
  s->PasteSelection(nullptr);
  s->PasteSelection(nullptr);
  // Covers the original and both copies: the renaming that field boxes get does not apply to this
  // literal box.
  for (const CBox* box : Live(*s)) EXPECT_EQ(box->m_name, "Caption");
}

// Stream mutations, each of which the reader must refuse.
struct Mutation {
  const char* what;
  // Edits a private copy of a good stream in place. It may also change the length, so offsets
  // taken from the good stream hold only until bytes are inserted or removed.
  std::function<void(std::vector<uint8_t>&)> change;
};

// Writes the low byte first, as the stream stores its numbers. There is no bounds check: both
// bytes must already exist in the vector.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

TEST_F(BoxClipboard, MalformedStreamsAreRefusedWithABeepAndNoChange) {
  auto s = OpenSurface(Source());
  s->AddToSelection(Box(*s, 0));
  s->AddToSelection(Box(*s, 1));
  const std::vector<uint8_t> good = s->SerializeSelection();
  // Two records: kind at 12, S at 16, the record from 20.
  const uint32_t size0 = CByteReader(good).U32(16);
  // After the first record's data comes the second record's header, laid out like the first: kind
  // at +0, size at +4, data from +8. The font table follows the last record, its 32-bit size first
  // and its data from +4.
  const size_t record1 = 20 + size0;
  const uint32_t size1 = CByteReader(good).U32(record1 + 4);
  const size_t fonts = record1 + 8 + size1;
  // The font mutations write at these offsets unchecked, so the table must really lie inside the
  // stream.
  ASSERT_LT(fonts + 4, good.size());
  const Mutation mutations[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"short", [](auto& b) { b.resize(5); }},
      {"a count the bytes cannot hold", [](auto& b) { Put16(b, 4, 60000); Put16(b, 6, 60000); }},
      {"an anchor table of another length", [](auto& b) { Put16(b, 6, 1); }},
      {"a huge long anchor count",
       [](auto& b) {
         // A 16-bit count of 0xFFFF announces a 32-bit count after it. The four inserted bytes
         // make that 0x7FFFFFFF, far more anchors than the stream could hold.
         Put16(b, 6, 0xFFFF);
         b.insert(b.begin() + 8, {0xFF, 0xFF, 0xFF, 0x7F});
       }},
      {"an anchor past the records", [](auto& b) { Put16(b, 10, 2); }},
      {"an anchor to itself", [](auto& b) { Put16(b, 10, 1); }},
      {"anchors in a circle", [](auto& b) { Put16(b, 8, 1); }},
      {"a record size past the end", [](auto& b) { Put32(b, 16, 0x7FFFFFFF); }},
      {"a record size too small", [](auto& b) { Put32(b, 16, 10); }},
      {"a record of another kind", [](auto& b) { Put16(b, 12, BOXK_PICTURE); }},
      {"a definition without its end",
       [size0](auto& b) {
         // The box end (tag 116, value 0) of the first record becomes an
         // unknown item.
         for (size_t at = 20 + size0 - 6; at > 20; --at)
           if (b[at] == 116 && b[at + 1] == 0 && b[at + 2] == 0) {
             // The search runs backwards from the record's end so that it meets the closing tag
             // before any earlier bytes that happen to look the same.
             b[at] = 250;
             break;
           }
       }},
      {"a definition cut short", [](auto& b) { Put32(b, 16, 40); }},
      {"a font table size past the end", [fonts](auto& b) { Put32(b, fonts, 0x7FFFFFFF); }},
      {"a font table that is none", [fonts](auto& b) { b[fonts + 4] = 15; }},
      {"a font table cut short", [fonts](auto& b) { Put32(b, fonts, 10); b.resize(fonts + 14); }},
  };
  platform::MessageBoxResponder boxes;
  const size_t before = Live(*s).size();
  const RECT first = Box(*s, 0)->m_boxRect;
  for (const Mutation& m : mutations) {
    // Each case starts from the good stream again, so a refusal is due to that one mutation alone.
    std::vector<uint8_t> bytes = good;
    m.change(bytes);
    EXPECT_FALSE(frmReadBoxClipboard(bytes, 96)) << m.what;
    // The responder collects beeps over all cases, so each case checks for exactly one more than
    // before.
    const size_t beeps = boxes.beeps().size();
    EXPECT_EQ(s->PasteStream(bytes, nullptr), 0) << m.what;
    EXPECT_EQ(boxes.beeps().size(), beeps + 1) << m.what;
    EXPECT_EQ(Live(*s).size(), before) << m.what;
    EXPECT_EQ(Box(*s, 0)->m_boxRect, first) << m.what;
  }
  std::vector<uint8_t> padded = good;
  // The sizes inside the stream say where it ends, so trailing zero bytes must not count as
  // damage.
  padded.resize(good.size() + 16, 0);  // a block rounded up by a clipboard
  EXPECT_TRUE(frmReadBoxClipboard(padded, 96));
  EXPECT_EQ(s->PasteStream(padded, nullptr), 1);
}

// --- MakeRoom --------------------------------------------------------------------------

TEST_F(MakeRoom, AMoveWithoutAVerticalPartMakesNoRoom) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 10, 10), At(2, 10, 10, 200, ANCHOR_FLOAT, {0}), At(3, 300, 10)};
  auto s = OpenSurface(def);
  s->AddToSelection(Box(*s, 0));
  std::vector<RECT> before;
  for (CBox* box : Live(*s)) before.push_back(box->m_boxRect);
  // dy goes in as the wanted vertical move and comes out as the one to use. Here it is 0 both
  // ways, and even the box directly below the selection keeps its place.
  int32_t dy = 0;
  EXPECT_EQ(s->MakeRoom(s->SelectionRect(), 0, 50, dy), 0);
  EXPECT_EQ(dy, 0);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Live(*s)[i]->m_boxRect, before[i]);
}

TEST_F(MakeRoom, AMoveOntoABoxReachingIntoItsPlaceLandsBelowThatBox) {
  FORMDEF def = formtest::EmptyForm();
  // A at the top; B lower down; C below B.
  def.recordBoxes = {At(1, 10, 10), At(2, 10, 100), At(3, 10, 10, 200, ANCHOR_FLOAT, {1})};
  auto s = OpenSurface(def);
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  CBox* c = Box(*s, 2);
  s->AddToSelection(a);
  // A moved down so that its new top falls inside B.
  const int32_t wanted = b->m_boxRect.top + 5 - a->m_boxRect.top;
  int32_t dy = wanted;
  const int32_t bTop = b->m_boxRect.top;
  s->MakeRoom(s->SelectionRect(), 0, 0, dy);
  // MakeRoom moves the boxes in the way but not the selection itself: A still has its old top, and
  // the caller is left to apply dy.
  EXPECT_EQ(a->m_boxRect.top + dy, b->m_boxRect.bottom) << "dy grew to B's bottom";
  EXPECT_EQ(b->m_boxRect.top, bTop) << "B starts above the new top: it stays";
  // A will take up the space from B's bottom down to its own height below that, and C starts
  // exactly where this ends, although it is anchored to B.
  EXPECT_EQ(c->m_boxRect.top, b->m_boxRect.bottom + a->m_boxRect.Height()) << "C, under where A lands, goes down";
}

}  // namespace
}  // namespace surfacetest
