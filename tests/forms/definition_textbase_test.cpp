// Form definitions in a real textbase: saved as a stored object and read
// back, and checked against the textbase's structure while they are read.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/bytes.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/boxes/display_box.h"
#include "forms/header_field_check.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/forms/form_fixture.h"

namespace {

using namespace forms_test;
using testing_support::TextbaseFixture;

// The tests rely on the field numbers of "books": 1 Title, 2 Author, 3 Year, 4 Notes, 5 Review
// (rich text) and 6 Publisher, a link. Fields 9 and 12 do not exist and stand for fields that are
// gone. Members are destroyed in reverse order, so the field check goes before the textbase
// context whose header it was built from.
class FormsTextbase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb_.Create("books", kFormFieldsDefinition));
    // The secondary the Publisher link reaches.
    ASSERT_TRUE(tb_.Create("publishers", "[textbase]\nformat=1\n[field 1]\nname=Code\ntype=1\nindex=0x1b\n"
                                         "[field 2]\nname=Name\ntype=1\nindex=0x31b\n"));
    // The check can be built only after this has succeeded, since Header() dereferences the
    // primary header of the open textbase.
    ASSERT_EQ(tb_.Open(db_), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);
    check_ = std::make_unique<CHeaderFieldCheck>(Header());
  }
  CDBHeader& Header() { return *db_.engPrimaryDBh(); }

  // The options point to the fixture's check without owning it, so they may not be used after the
  // fixture has ended or the textbase has been closed.
  FORMREADOPTS Checked() {
    FORMREADOPTS opts;
    opts.fields = check_.get();
    // Two different heights, 60 for unit 4 and 150 otherwise, let a test see that the form's own
    // vertical unit was passed on.
    opts.richTextHeight = [](uint8_t units) { return static_cast<int16_t>(units == 4 ? 60 : 150); };
    return opts;
  }

  TextbaseFixture tb_;
  CDBCtx db_;
  std::unique_ptr<CHeaderFieldCheck> check_;
};

TEST_F(FormsTextbase, FormSavedAsStoredObjectIsReadBackEqual) {
  const FORMFIELDS form = SampleFormFields(131070);
  CBoxList records(BOXLIST_RECORD), margin(BOXLIST_MARGIN);
  SampleBoxes(records, margin);
  const auto written = frmWriteFormDefinition(form, records, margin, kDpi);

  TBOBJINFO info;
  info.name = "Everything";
  info.flags = OBJF_PUBLIC | OBJF_DISPLAY;
  // The textbase stores the definition as plain bytes behind its own object header; nothing in the
  // save depends on what they contain.
  ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, info, written), 0) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);

  const std::vector<uint8_t> block = tbfGetObject(Header(), OBJ_FORM, info);
  // Exactly the bytes written are stored: nothing after the end item.
  ASSERT_EQ(block.size(), kObjectHeaderSize + written.size());
  // The object header records the length of the body at 285, and it has to agree with the bytes
  // really stored.
  EXPECT_EQ(CByteReader(block).U32(285), written.size());
  // Only a view into block, which therefore has to outlive the parsing below.
  const std::span<const uint8_t> body = std::span(block).subspan(kObjectHeaderSize);

  // Parsing with the field check on and still getting no flags means that the sample form uses
  // only fields this textbase has.
  FORMDEF def = frmParseDefinition(body, Checked());
  EXPECT_EQ(def.readFlags, 0);
  EXPECT_EQ(def.form, form);
  CBoxList readRecords(BOXLIST_RECORD), readMargin(BOXLIST_MARGIN);
  frmBuildBoxList(std::move(def.recordBoxes), readRecords, MakeBox);
  frmBuildBoxList(std::move(def.marginBoxes), readMargin, MakeBox);
  EXPECT_EQ(LiveFields(readRecords), LiveFields(records));
  EXPECT_EQ(LiveFields(readMargin), LiveFields(margin));
  // The full circle, through the textbase and through live boxes, must end in the bytes it began
  // with.
  EXPECT_EQ(frmWriteFormDefinition(def.form, readRecords, readMargin, kDpi), written);
}

// A record-area box of the given kind holding field items of these fields.
BOXDEF FieldBox(uint16_t kind, std::initializer_list<uint16_t> fields, uint8_t minLines = 1,
                uint16_t area = BOXA_RECORD) {
  // The type follows from the kind, so a box starts out consistent even where the test gives it
  // the wrong fields.
  BOXDEF box;
  box.m_kind = kind;
  box.m_type = kind == BOXK_RICH_TEXT ? BOXT_RICH_TEXT : BOXT_FIELD;
  box.m_area = area;
  box.m_minLines = minLines;
  for (uint16_t field : fields) {
    FBOXITEM& item = box.m_items.emplace_back();
    item.field = field;
    // Neither text is empty, so that a conversion which has to clear them can be seen to do so.
    item.beginText = "[";
    item.separator = "; ";
  }
  return box;
}

FORMDEF ReadBack(const FORMDEF& def, const FORMREADOPTS& opts) {
  // Writing takes fields as they are and checks nothing, so definitions with missing fields can be
  // written here, and whatever changes is the work of reading with opts.
  return frmParseDefinition(frmWriteDefinition(def, kDpi), opts);
}

TEST_F(FormsTextbase, FieldsThatAreGoneAreDroppedAndEmptiedBoxesGoWithTheirPlaceTakenOver) {
  FORMDEF def;
  BOXDEF top = FieldBox(BOXK_FIELD, {1});
  top.m_left = 10;
  def.recordBoxes.push_back(top);
  // The minimum of 0 lines is what lets this box go once its only field is dropped. The last box
  // also loses its only field but has a minimum of 2, so it stays as an empty box.
  BOXDEF gone = FieldBox(BOXK_FIELD, {9}, 0);  // empties, then goes
  gone.m_left = 30;
  gone.m_width = 200;
  gone.m_top = 5;
  gone.m_anchorMode = ANCHOR_FLOAT;
  gone.anchors = {0};
  def.recordBoxes.push_back(gone);
  BOXDEF below = FieldBox(BOXK_FIELD, {2, 9});  // loses one item
  below.m_left = 4;
  below.m_top = 2;
  below.m_anchorMode = ANCHOR_BOXES;
  // Position 1 is the box about to be deleted. Its anchor cannot be left as it is, because after
  // the deletion position 1 would be this box itself.
  below.anchors = {1};
  def.recordBoxes.push_back(below);
  def.recordBoxes.push_back(FieldBox(BOXK_FIELD, {12}, 2));  // empties, keeps its lines

  const FORMDEF read = ReadBack(def, Checked());
  // Two separate notes: fields were dropped, and at least one box went with them.
  EXPECT_EQ(read.readFlags, FREAD_REPAIRED | FREAD_BOXES_DELETED);
  ASSERT_EQ(read.recordBoxes.size(), 3u);
  const BOXDEF& moved = read.recordBoxes[1];
  ASSERT_EQ(moved.m_items.size(), 1u);
  EXPECT_EQ(moved.m_items[0].field, 2);
  // In the deleted box's place: its offset added, its anchor and mode taken.
  EXPECT_EQ(moved.m_left, 4 + 30 + 200);
  // The left edge above is its own 4 plus the deleted box's left 30 and width 200, as it hung on
  // that box's right side. The top adds only the two offsets, without a height.
  EXPECT_EQ(moved.m_top, 2 + 5);
  EXPECT_EQ(moved.m_anchorMode, ANCHOR_FLOAT);
  // The anchor is taken over from the deleted box. Position 0 needs no renumbering, since the box
  // it names stands before the deletion.
  EXPECT_EQ(moved.anchors, std::vector<uint16_t>{0});
  EXPECT_TRUE(read.recordBoxes[2].m_items.empty());

  // Without the textbase nothing is checked.
  EXPECT_EQ(ReadBack(def, FORMREADOPTS()).recordBoxes.size(), 4u);
}

TEST_F(FormsTextbase, SortKeysOfFieldsThatAreGoneAreDropped) {
  FORMDEF def;
  def.form.sort.keyCount = 3;
  // The missing key is the first of three, so the others have to move up and not merely be cut off
  // at the end.
  def.form.sort.keys[0] = {9, 0, SORTF_REVERSE};  // no field 9 in the textbase
  def.form.sort.keys[1] = {2, 0, 0};
  def.form.sort.keys[2] = {1, 0, SORTF_EMPTIES_LAST};
  def.form.sort.alternateCount = 1;
  def.form.sort.alternates[0] = {12, 0, 0};

  const FORMDEF read = ReadBack(def, Checked());
  // Dropping sort keys counts as a repair, but the flag for deleted boxes must stay clear.
  EXPECT_EQ(read.readFlags, FREAD_REPAIRED);
  EXPECT_EQ(read.form.sort.keyCount, 2);
  EXPECT_EQ(read.form.sort.keys[0], (SORTFLDID{2, 0, 0}));
  EXPECT_EQ(read.form.sort.keys[1], (SORTFLDID{1, 0, SORTF_EMPTIES_LAST}));
  // After the shift from three keys to two, the freed third slot is reset. A key left there would
  // make two equal sorts compare as different.
  EXPECT_EQ(read.form.sort.keys[2], SORTFLDID{});
  EXPECT_EQ(read.form.sort.alternateCount, 0);

  // Keys that all exist leave the definition as it was.
  def.form.sort.keys[0] = {3, 0, SORTF_REVERSE};
  // The alternate names field 12, which is also missing, so it has to be taken out before the
  // definition can pass unchanged.
  def.form.sort.alternateCount = 0;
  const FORMDEF kept = ReadBack(def, Checked());
  EXPECT_EQ(kept.readFlags, 0);
  EXPECT_EQ(kept.form.sort, def.form.sort);
}

// Each case is one record-area box, read first in an ordinary form and then in a query screen. The
// rule it checks: a rich-text box holds a single rich-text field, and a box of another kind is
// converted when its fields do not fit it.
TEST_F(FormsTextbase, RichTextFieldsGetBoxesOfTheirOwn) {
  const uint16_t kTitle = 1, kAuthor = 2, kReview = 5;
  struct Case {
    const char* what;
    BOXDEF box;
    uint16_t kind, type;
    size_t items;
    bool repaired;
  };
  // The second case gives the same rich-text field twice and ends with one item. A plain field box
  // may mix Title and Review and keeps both, but a link box with such a mixture becomes a field
  // box with one item.
  Case cases[] = {
      {"rich-text box without rich text", FieldBox(BOXK_RICH_TEXT, {kTitle}), BOXK_FIELD, BOXT_FIELD, 1, true},
      {"field box with only rich text", FieldBox(BOXK_FIELD, {kReview, kReview}), BOXK_RICH_TEXT, BOXT_RICH_TEXT, 1,
       true},
      {"rich-text box as it should be", FieldBox(BOXK_RICH_TEXT, {kReview}), BOXK_RICH_TEXT, BOXT_RICH_TEXT, 1, false},
      {"field box mixing rich text", FieldBox(BOXK_FIELD, {kTitle, kReview}), BOXK_FIELD, BOXT_FIELD, 2, false},
      {"link box mixing rich text", FieldBox(BOXK_LINK_FIELD, {kAuthor, kReview}), BOXK_FIELD, BOXT_FIELD, 1, true},
  };
  for (Case& c : cases) {
    FORMDEF def;
    // Unit 4 makes the height function return 60; with another unit the converted box would be 150
    // high.
    def.form.verticalUnits = 4;
    def.recordBoxes.push_back(c.box);
    const FORMDEF read = ReadBack(def, Checked());
    ASSERT_EQ(read.recordBoxes.size(), 1u) << c.what;
    const BOXDEF& box = read.recordBoxes[0];
    EXPECT_EQ(box.m_kind, c.kind) << c.what;
    EXPECT_EQ(box.m_type, c.type) << c.what;
    EXPECT_EQ(box.m_items.size(), c.items) << c.what;
    // Compares the whole value, so an extra note such as a deleted box would not pass as a mere
    // repair.
    EXPECT_EQ(read.readFlags == FREAD_REPAIRED, c.repaired) << c.what;
    // Only a box turned into a rich-text box gets the default height and loses its texts. The one
    // that was right from the start is left alone and not checked for them.
    if (c.kind == BOXK_RICH_TEXT && c.repaired) {
      EXPECT_EQ(box.m_fixedHeight, 1) << c.what;
      EXPECT_EQ(box.m_height, 60) << c.what;  // the defaults' height in tenths of a line
      EXPECT_EQ(box.m_items[0].beginText, "") << c.what;
      EXPECT_EQ(box.m_items[0].separator, "") << c.what;
    }
    // Query screens keep what they have.
    def.form.layoutKind = LAYOUT_QUERY_SCREEN;
    EXPECT_EQ(ReadBack(def, Checked()).recordBoxes[0].m_kind, c.box.m_kind) << c.what;
  }

  // Outside the record area a box of rich text alone goes.
  FORMDEF def;
  // In the margin there is no conversion to a rich-text box, so the first box is deleted. The
  // second holds an ordinary field and shows that the rest of the list survives.
  def.marginBoxes.push_back(FieldBox(BOXK_FIELD, {kReview}, 1, BOXA_MARGIN));
  def.marginBoxes.push_back(FieldBox(BOXK_FIELD, {kTitle}, 1, BOXA_MARGIN));
  const FORMDEF read = ReadBack(def, Checked());
  EXPECT_EQ(read.readFlags, FREAD_REPAIRED | FREAD_BOXES_DELETED);
  ASSERT_EQ(read.marginBoxes.size(), 1u);
  EXPECT_EQ(read.marginBoxes[0].m_items[0].field, kTitle);
}

TEST_F(FormsTextbase, FieldsTheUserMayNotReadStayUnseenAndAreSavedAgain) {
  // A password under which Notes (field 4) is hidden.
  dbCloseTextbase(db_);
  {
    // The header is changed in a scope of its own, so that the handle is released before the
    // textbase is opened again with the new password.
    auto h = dbGetDBh(tb_.ctx(), tb_.folder(), "books", 0, DBH_READ);
    ASSERT_TRUE(h);
    h->SetMasterPassword("master");
    const uint16_t reader = h->AddAccessPassword("reader", PWR_READ_ONLY);
    // The settings are indexed by field number, which starts at 1. The extra element makes the
    // last field number a valid index.
    h->accessPasswords[reader].fieldSettings.assign(h->FieldCount() + 1, 0);
    h->accessPasswords[reader].fieldSettings[4] = PWF_HIDDEN;
    ASSERT_EQ(h->WriteDBh(), ST_OK);
  }
  // Stands in for the password prompt. matchPsWd leaves its findings in ask, and the level and
  // index have to be copied into the header, for otherwise the match would have no effect on what
  // the user may read. Returning 1 accepts the access.
  const ACCESSPROC reader = [](CDBHeader& h, uint16_t, int32_t) {
    ASKPASSWD ask;
    ask.header = &h;
    h.matchPsWd(1, "reader", ask);
    h.accessLevel = ask.level;
    h.passwordIndex = ask.index;
    return ask.result == 0 ? 1 : 0;
  };
  ASSERT_EQ(tb_.Open(db_, 0, "books", reader), ST_OK);
  // A new check for the reopened header. The fixture's check_ was built from the header that has
  // been closed and may not be used here.
  CHeaderFieldCheck check(Header());
  FORMREADOPTS opts;
  opts.fields = &check;

  FORMDEF def;
  // With a minimum of 0 lines this box would be deleted if its field counted as gone. It must
  // stay, because a hidden field still exists.
  def.recordBoxes.push_back(FieldBox(BOXK_FIELD, {4}, 0));
  def.recordBoxes.push_back(FieldBox(BOXK_FIELD, {1, 4}));
  const auto written = frmWriteDefinition(def, kDpi);
  const FORMDEF read = frmParseDefinition(written, opts);
  // Hidden fields are no repair: they are marked unseen on the item and kept.
  EXPECT_EQ(read.readFlags, 0);
  ASSERT_EQ(read.recordBoxes.size(), 2u);
  EXPECT_TRUE(read.recordBoxes[0].m_items[0].unseen);
  EXPECT_FALSE(read.recordBoxes[1].m_items[0].unseen);
  EXPECT_TRUE(read.recordBoxes[1].m_items[1].unseen);
  EXPECT_TRUE(read.form.options & FORMO_REPORT);

  // Saved again, the definition has lost nothing.
  FORMDEF again = read;
  // Reading sets FORMO_REPORT because of the unseen fields. It is put back here so that the
  // comparison of bytes covers only what was stored.
  again.form.options = def.form.options;
  EXPECT_EQ(frmWriteDefinition(again, kDpi), written);

  // The box's own field is one the user may read.
  CBoxList list(BOXLIST_RECORD);
  // A copy, since building the list moves the boxes out of the definition it is given.
  FORMDEF built = read;
  frmBuildBoxList(std::move(built.recordBoxes), list, MakeBox);
  EXPECT_EQ(list.At(0)->GetEditFieldNumber(), -1);
  EXPECT_EQ(list.At(0)->HasAccessibleField(), 0);
  // The second box starts with Title, which is readable. The first has nothing but the hidden
  // field and therefore gives -1.
  EXPECT_EQ(list.At(1)->GetEditFieldNumber(), 1);
}

TEST_F(FormsTextbase, DescriptionsNameTheFirstItem) {
  struct Case {
    FBOXITEM item;
    std::string description;
  };
  // The defaults allow a case to name only what matters to it. Variables need their kind set
  // afterwards, as done for the four below.
  auto item = [](uint8_t type, uint16_t field = 0, uint16_t link = 0, const char* text = "") {
    FBOXITEM i;
    i.type = type;
    i.field = field;
    i.linkField = link;
    i.text = text;
    return i;
  };
  FBOXITEM date = item(ITEM_VARIABLE);
  date.varKind = VAR_DATE;
  FBOXITEM search = item(ITEM_VARIABLE);
  search.varKind = VAR_SEARCH;
  FBOXITEM sortKey = item(ITEM_VARIABLE);
  sortKey.varKind = VAR_SORT_KEY;
  sortKey.varLevel = 2;
  FBOXITEM newPage = item(ITEM_VARIABLE);
  newPage.varKind = VAR_NEW_PAGE;
  const std::string longText(150, 'x');
  // A linked field is shown as name@link, and with an unknown number the name is left empty but
  // the link stays. A line break in a text becomes a space, and a text of 150 characters is cut to
  // 100. The link display has no description, so the result is an empty string and not an empty
  // pair of brackets.
  const Case cases[] = {
      {item(ITEM_FIELD, 1), "<field=Title>"},
      {item(ITEM_FIELD, 2, 6), "<field=Name@Publisher>"},
      {item(ITEM_FIELD, 9, 6), "<field=@Publisher>"},  // no such field there
      {date, "<variable=DATE>"},
      {search, "<variable=SEARCH>"},
      {sortKey, "<sort key=Level 2>"},
      {newPage, "<variable=>"},
      {item(ITEM_TEXT, 0, 0, "Price:\nnet"), "<text=\"Price: net\">"},
      {item(ITEM_TEXT, 0, 0, longText.c_str()), "<text=\"" + longText.substr(0, 100) + "\">"},
      {item(ITEM_TEXT), "<text=\"\">"},
      {item(ITEM_CALC, 0, 0, "[Year] + 1"), "<calc=[Year] + 1>"},
      {item(ITEM_PROMPT, 0, 0, "Which year?"), "<prompt=\"Which year?\">"},
      {item(ITEM_SETS), "<sets>"},
      {item(ITEM_LINK_DISPLAY, 4, 6), ""},
  };
  for (const Case& c : cases) {
    CDisplayBox box;
    // Names are looked up in the textbase, so the box has to be attached before it can describe a
    // field.
    box.AttachToView(&db_, nullptr, nullptr);
    box.m_items = {c.item};
    std::string text;
    box.GetDescription(text);
    EXPECT_EQ(text, c.description);
  }
  CDisplayBox empty;
  empty.AttachToView(&db_, nullptr, nullptr);
  // The text starts as "x" to show that GetDescription appends to what is there. GetDisplayName
  // below replaces it: "x<empty>" becomes "Title:".
  std::string text = "x";
  empty.GetDescription(text);
  EXPECT_EQ(text, "x<empty>");
  // A shown label names the box instead.
  empty.SetLabelText("Title:");
  empty.m_flags |= BOXF_SHOW_LABEL;
  empty.GetDisplayName(text);
  EXPECT_EQ(text, "Title:");
}

TEST_F(FormsTextbase, TheValueIsBoundToTheBoxsOneEditableField) {
  CDisplayBox box;
  // The call has to fail with -1 and not reach for a textbase that the box does not yet know.
  EXPECT_EQ(box.AppendValueText("x"), -1);  // no value before the box is attached
  box.AttachToView(&db_, nullptr, nullptr);
  box.m_items.emplace_back().field = 3;
  // The box was attached while it had no items. After this call the next Value() is bound to field
  // 3, which has been added since.
  box.DetachValue();
  ASSERT_TRUE(box.Value());
  EXPECT_EQ(box.Value()->FieldNo(), 3);
  // The literal is split because a hexadecimal escape takes in all hex digits that follow, and
  // "2001" would become part of it. The length of 9 is 4 + 1 + 4, so the separator counts too.
  EXPECT_EQ(box.AppendValueText("1999\x1F" "2001"), 0);
  EXPECT_EQ(box.GetValueLength(), 9u);
  EXPECT_EQ(box.AppendValueText("\xFF"), 0);  // shown as U+FFFD
  // The single invalid byte adds 1, from 9 to 10. Its replacement takes three bytes in UTF-8, so
  // the length is not a count of UTF-8 bytes.
  EXPECT_EQ(box.GetValueLength(), 10u);
  box.FreeValueData();
  EXPECT_EQ(box.GetValueLength(), 0u);
}

}  // namespace

namespace {

TEST_F(FormsTextbase, LinkedFieldsAreCheckedInTheirTextbase) {
  // The arguments are the field and then the link that leads to it: field 2 behind Publisher is
  // Name in "publishers", not Author in "books".
  const FORMFIELD name = check_->Field(2, 6);
  EXPECT_EQ(name.state, FIELD_VALID);
  EXPECT_EQ(name.type, FT_TEXT);
  EXPECT_TRUE(name.readable);
  EXPECT_EQ(check_->Field(9, 6).state, FIELD_INVALID);  // no such field there
  // The secondary is removed and a new context opened, so that the check has to reach for it again
  // and cannot use one that is already open.
  std::filesystem::remove(tb_.path("publishers"));
  CDBCtx fresh;
  // A missing secondary does not prevent the primary from opening; only fields behind the link
  // become invalid.
  ASSERT_EQ(tb_.Open(fresh), ST_OK);
  EXPECT_EQ(CHeaderFieldCheck(*fresh.engPrimaryDBh()).Field(2, 6).state, FIELD_INVALID);  // out of reach
  // The failed attempt to reach the secondary must not leave an error that a later caller would
  // take for its own.
  EXPECT_FALSE(fresh.ErrorDesc().Pending());
}

TEST_F(FormsTextbase, FieldNamesAreJoinedAsAsked) {
  CDisplayBox box;
  box.AttachToView(&db_, nullptr, nullptr);
  // A box without fields gives no value at all, which is different from an empty string.
  EXPECT_FALSE(box.GetLinkFieldNames(FNAMES_ALL));
  // The text item stands first and has no field. It is passed over, so even the call for one name
  // gives Title.
  box.m_items.emplace_back().type = ITEM_TEXT;
  box.m_items.emplace_back().field = 1;
  FBOXITEM& linked = box.m_items.emplace_back();
  linked.field = 2;
  linked.linkField = 6;
  box.m_items.emplace_back().field = 3;
  struct Case {
    int options;
    std::string names;
  } const cases[] = {
      {0, "Title"},
      {FNAMES_ALL, "Title Name@Publisher Year"},
      {FNAMES_ALL | FNAMES_OWN_ONLY, "Title Year"},
      {FNAMES_ALL | FNAMES_OWN_ONLY | FNAMES_BAR, "Title|Year"},
      {FNAMES_ALL | FNAMES_OWN_ONLY | FNAMES_BAR | FNAMES_SPACED, "Title | Year"},
  };
  for (const Case& c : cases) EXPECT_EQ(box.GetLinkFieldNames(c.options).value_or("<none>"), c.names) << c.options;
  // The second argument changes only how a link is written: Name.Publisher with a dot where the
  // calls above give Name@Publisher.
  EXPECT_EQ(box.GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR, true).value_or("<none>"), "Title|Name.Publisher|Year");
}

}  // namespace
