// A form written, read back and written again: every part survives and the
// second write gives the same bytes.
#include <gtest/gtest.h>

#include "engine/tagged.h"
#include "tests/forms/form_fixture.h"

namespace {

using namespace forms_test;

// The items of a definition, in order: tag and value (a data item's value
// is its length).
std::vector<std::pair<uint8_t, uint16_t>> Items(const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<uint8_t, uint16_t>> items;
  // The reader moves through one flat stream: boxes and lists are marked by tags and not nested,
  // so items inside a box come out in the same sequence as those of the form.
  CTagReader r(bytes);
  uint8_t tag;
  uint16_t value;
  while (r.ReadTag(tag, value)) {
    items.emplace_back(tag, value);
    // Passes over the data of the item just read. Without this the next ReadTag could take data
    // bytes for a tag.
    r.Skip();
  }
  // The loop ends in the same way at the end of the stream and on a damaged item, and only this
  // check tells the two apart.
  EXPECT_FALSE(r.Failed());
  return items;
}

// Counts over the whole stream, so items belonging to boxes are counted together with those of the
// form.
size_t CountTag(const std::vector<uint8_t>& bytes, uint8_t tag) {
  size_t n = 0;
  for (const auto& [t, v] : Items(bytes)) n += t == tag;
  return n;
}

// Holds a definition together with the live boxes built from it. Once Read has filled it, the
// boxes are in the two lists and no longer in def, whose box vectors have been moved from.
struct ReadForm {
  FORMDEF def;
  CBoxList records{BOXLIST_RECORD};
  CBoxList margin{BOXLIST_MARGIN};
};

void Read(const std::vector<uint8_t>& bytes, ReadForm& out) {
  out.def = frmParseDefinition(bytes, FORMREADOPTS());
  frmBuildBoxList(std::move(out.def.recordBoxes), out.records, MakeBox);
  frmBuildBoxList(std::move(out.def.marginBoxes), out.margin, MakeBox);
}

TEST(FormDefinition, FullFormIsReadBackEqualAndWrittenAgainByteForByte) {
  const FORMFIELDS form = SampleFormFields(131070);
  CBoxList records(BOXLIST_RECORD), margin(BOXLIST_MARGIN);
  SampleBoxes(records, margin);
  // Kept as the yardstick for the second write. The same resolution is passed both times, so a
  // difference can come only from what was read.
  const auto first = frmWriteFormDefinition(form, records, margin, kDpi);

  ReadForm read;
  Read(first, read);
  EXPECT_EQ(read.def.version, 2);
  EXPECT_FALSE(read.def.olderVersion);
  // No repair and no deletion may be noted: a definition just written has to be acceptable to the
  // reader as it stands.
  EXPECT_EQ(read.def.readFlags, 0);
  EXPECT_EQ(read.def.form, form);
  EXPECT_EQ(LiveFields(read.records), LiveFields(records));
  EXPECT_EQ(LiveFields(read.margin), LiveFields(margin));

  // Anchors name the same boxes, counted without the deleted one.
  ASSERT_EQ(read.records.Size(), 5u);
  // These pointers come from the list that was read, so the comparisons below hold only if the
  // stored positions were resolved to boxes of the new list and not merely kept as numbers.
  CBox* title = read.records.At(0);
  CBox* author = read.records.At(1);
  CBox* price = read.records.At(2);
  EXPECT_EQ(author->Anchors(), std::vector<CBox*>{title});
  EXPECT_EQ(price->Anchors(), (std::vector<CBox*>{author, title}));
  EXPECT_EQ(price->m_anchorMode, ANCHOR_BOXES);

  // Comparing bytes also catches a part that is lost in reading but that the field comparisons
  // above do not look at.
  const auto second = frmWriteFormDefinition(read.def.form, read.records, read.margin, kDpi);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Items(first).back(), std::make_pair(uint8_t{TI_END}, uint16_t{0}));

  // A window that keeps no margin boxes reads none.
  FORMREADOPTS display;
  display.keepMargin = false;
  // The same bytes are parsed again with margin boxes turned off. The record boxes behind or
  // before them must still be found, so the margin list has to be passed over correctly and not
  // just cut short.
  const FORMDEF noMargin = frmParseDefinition(first, display);
  EXPECT_TRUE(noMargin.marginBoxes.empty());
  EXPECT_EQ(noMargin.recordBoxes.size(), 5u);
}

TEST(FormDefinition, ScriptsLongerThanOneItemGoOnInContinuationItems) {
  struct Case {
    size_t length;
    std::vector<uint16_t> pieces;  // item 117, then items 122
  };
  // A data item's length is a 16-bit value, so one item holds at most 65535 bytes. The lengths lie
  // on both sides of that limit: 65536 leaves one byte for a second item, while 131070 is exactly
  // two full items and must not be followed by an empty third.
  const Case cases[] = {
      {1, {1}},
      {65535, {65535}},
      {65536, {65535, 1}},
      {131070, {65535, 65535}},
      {131071, {65535, 65535, 1}},
  };
  for (const Case& c : cases) {
    FORMDEF def;
    def.form.script.assign(c.length, 'x');
    const auto bytes = frmWriteDefinition(def, kDpi);
    std::vector<uint16_t> pieces;
    for (const auto& [tag, value] : Items(bytes))
      if (tag == TI_SCRIPT || tag == TI_SCRIPT_MORE) pieces.push_back(value);
    EXPECT_EQ(pieces, c.pieces) << c.length;
    // However long the script is, only its first piece has the script tag. A second one would look
    // like a new script and not like more of the same.
    EXPECT_EQ(CountTag(bytes, TI_SCRIPT), 1u);
    EXPECT_EQ(frmParseDefinition(bytes, FORMREADOPTS()).form.script, def.form.script) << c.length;
  }
}

TEST(FormDefinition, OptionalPartsAreWrittenOnlyWhenThereIsSomethingToWrite) {
  // A definition with nothing set. The zero counts below show that an absent part leaves no empty
  // item behind.
  FORMDEF def;
  // Seams unused: neither the numbers nor the texts.
  auto bytes = frmWriteDefinition(def, kDpi);
  EXPECT_EQ(CountTag(bytes, TI_SEAM_NUMBER), 0u);
  EXPECT_EQ(CountTag(bytes, TI_SEAM_TEXT), 0u);
  EXPECT_EQ(CountTag(bytes, TI_SCRIPT), 0u);
  EXPECT_EQ(CountTag(bytes, TI_LEAD_LOGO), 0u);
  EXPECT_EQ(CountTag(bytes, TI_MENU_REFERENCE), 0u);
  // One seam number is enough for all six of each.
  def.form.includeNumbers[4] = 1;
  bytes = frmWriteDefinition(def, kDpi);
  EXPECT_EQ(CountTag(bytes, TI_SEAM_NUMBER), 6u);
  EXPECT_EQ(CountTag(bytes, TI_SEAM_TEXT), 6u);

  // A list whose boxes are all deleted writes nothing; reading gives none.
  CBoxList records(BOXLIST_RECORD), margin(BOXLIST_MARGIN);
  // The list is not empty, it holds one box, but that box is marked deleted. The writer therefore
  // has to look at the boxes and not at the list's size before it opens a list.
  margin.Append(std::make_unique<CBox>())->m_state |= BOXS_DELETED;
  bytes = frmWriteFormDefinition(def.form, records, margin, kDpi);
  EXPECT_EQ(CountTag(bytes, TI_MARGIN_BOXES), 0u);
  EXPECT_EQ(CountTag(bytes, TI_RECORD_BOXES), 0u);
  EXPECT_TRUE(frmParseDefinition(bytes, FORMREADOPTS()).marginBoxes.empty());
}

TEST(FormDefinition, AnchorsAreStoredAsPositionsAmongBoxesNotDeleted) {
  CBoxList records(BOXLIST_RECORD), margin(BOXLIST_MARGIN);
  // The list becomes: first (0), a deleted box (1), an unnamed box (2), third (3), last (4).
  // Without the deleted one the positions are 0, 1, 2 and 3, so third is stored as 2 although it
  // stands at 3.
  CBox* first = records.Append(std::make_unique<CBox>());
  records.Append(std::make_unique<CBox>())->m_state |= BOXS_DELETED;
  records.Append(std::make_unique<CBox>());
  CBox* third = records.Append(std::make_unique<CBox>());  // the third box not deleted
  CBox* last = records.Append(std::make_unique<CBox>());
  last->AddAnchorBox(first, ANCHOR_BOXES);
  last->AddAnchorBox(third, ANCHOR_BOXES);
  EXPECT_EQ(frmBoxIndexInList(third, records), 2);
  // A deleted box has no position at all; -1 keeps it from being confused with a neighbour.
  EXPECT_EQ(frmBoxIndexInList(records.At(1), records), -1);

  const auto bytes = frmWriteFormDefinition(FORMFIELDS(), records, margin, kDpi);
  std::vector<uint16_t> positions;
  for (const auto& [tag, value] : Items(bytes))
    if (tag == TI_ANCHOR) positions.push_back(value);
  // The stored order is the reverse of the order in which the anchors were added: third was added
  // last and comes first.
  EXPECT_EQ(positions, (std::vector<uint16_t>{2, 0}));
  const FORMDEF read = frmParseDefinition(bytes, FORMREADOPTS());
  // The deleted box was not written, so last is now at 3, and the stored positions can be used
  // directly as indexes into this vector.
  ASSERT_EQ(read.recordBoxes.size(), 4u);
  EXPECT_EQ(read.recordBoxes[3].anchors, (std::vector<uint16_t>{2, 0}));
}

TEST(FormDefinition, MenuReferenceBelongsToMenuScreensOnly) {
  FORMDEF def;
  def.form.layoutKind = LAYOUT_MENU_SCREEN;
  // The reference is filled as raw packed bytes: the name starts at 0 and the flags at 276.
  def.form.menuReference[0] = 'M';
  def.form.menuReference[276] = 0x01;
  auto bytes = frmWriteDefinition(def, kDpi);
  EXPECT_EQ(CountTag(bytes, TI_MENU_REFERENCE), 1u);
  EXPECT_EQ(frmParseDefinition(bytes, FORMREADOPTS()).form.menuReference, def.form.menuReference);

  // The same item in a form is passed over (item 106 comes first).
  ASSERT_EQ(bytes[0], TI_LAYOUT_KIND);
  // Changes the layout kind in place, directly behind its tag. Lengths stay the same and the
  // reference item remains in the stream, so its absence afterwards is the reader's doing. The
  // assertion on the first byte guards this patch against a change in the order of writing.
  bytes[1] = LAYOUT_FORM;
  EXPECT_EQ(frmParseDefinition(bytes, FORMREADOPTS()).form.menuReference, FORMFIELDS().menuReference);
}

}  // namespace

namespace {

TEST(FormDefinition, TabularRowsStartAtTheRowTopAndLabelsLayoutsAreLabels) {
  FORMDEF def;
  def.form.layoutKind = LAYOUT_TABULAR;
  // One cell with its top at 5 goes into both areas, so the two results differ only because of the
  // area.
  BOXDEF cell;
  cell.m_area = BOXA_RECORD;
  cell.m_top = 5;
  def.recordBoxes.push_back(cell);
  BOXDEF page = cell;
  page.m_area = BOXA_MARGIN;
  def.marginBoxes.push_back(page);
  FORMDEF read = frmParseDefinition(frmWriteDefinition(def, forms_test::kDpi), FORMREADOPTS());
  // In a tabular form the reader sets the top of record-area boxes to 0; the margin box keeps its
  // 5. This belongs to the layout and is not counted as a repair, so readFlags stays 0.
  EXPECT_EQ(read.recordBoxes[0].m_top, 0);
  EXPECT_EQ(read.marginBoxes[0].m_top, 5);
  EXPECT_EQ(read.readFlags, 0);
  // Defaults of a form without HTML options: a record separator; query
  // screens a record limit of 20.
  EXPECT_EQ(read.form.htmlOptions.UseRecordSeparator(), 0);
  // A stream with nothing but the end item carries no HTML options, so the reader's defaults show.
  // The definition written above did carry its options, and their 0 was kept.
  CTagWriter w;
  w.WriteValue(TI_END, 0);
  EXPECT_EQ(frmParseDefinition(w.Bytes(), FORMREADOPTS()).form.htmlOptions.UseRecordSeparator(), 1);
  FORMREADOPTS query;
  query.formType = 2;
  EXPECT_EQ(frmParseDefinition(w.Bytes(), query).form.htmlOptions.RecordLimit(), 20);

  // The layout kind is still LAYOUT_TABULAR here. The page flag overrides it when the form is
  // read.
  def.form.pageSetup.flags = PAGE_LABELS;
  EXPECT_EQ(frmParseDefinition(frmWriteDefinition(def, forms_test::kDpi), FORMREADOPTS()).form.layoutKind,
            LAYOUT_LABELS);
}

}  // namespace
