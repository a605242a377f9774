// Form-window view helpers on a real textbase: the record road and the
// caption, moving through the set with its messages and a record deleted
// meanwhile, loading stored forms and falling back to the basic form, tab
// order, calculations, prompted texts and the form-script events.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/form_defaults.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/calc.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/state.h"
#include "forms/boxes/display_box.h"
#include "forms/form_definition.h"
#include "forms/form_units.h"
#include "platform/framework/message_box.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

// A display form: Title with its label above, Author below it.
std::vector<uint8_t> CardsForm(uint16_t authorField = 2) {
  FORMDEF def;
  def.form.horizontalUnits = 1;
  def.form.verticalUnits = 1;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  BOXDEF title;
  title.m_type = BOXT_FIELD;
  title.m_area = BOXA_RECORD;
  title.m_anchorMode = ANCHOR_FORM;
  title.m_width = 300;
  title.m_flags = BOXF_SHOW_LABEL;
  title.m_labelFlags = LBL_ABOVE_LEFT;
  title.m_label = "Title";
  title.m_items.emplace_back().field = 1;
  title.m_items.front().separator = "\x1F";
  BOXDEF author = title;
  author.m_label = "By";
  author.m_anchorMode = ANCHOR_FLOAT;
  author.m_top = 10;
  author.m_items.front().field = authorField;
  author.anchors = {0};
  def.recordBoxes = {title, author};
  return frmWriteDefinition(def, 96);
}

std::string Text(const platform::MessageBoxResponder& boxes, size_t i = 0) {
  return i < boxes.boxes().size() ? boxes.boxes()[i].text.toStdString() : "<no box>";
}

TEST_F(WindowTest, ADisplayWindowShowsRecordOneOfThreeAndMovesThroughTheSet) {
  auto helper = Helper();
  platform::MessageBoxResponder boxes;
  ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
  EXPECT_TRUE(boxes.boxes().empty());  // no stored form: the basic form, without a word
  EXPECT_EQ(helper->m_reference.flags & OBJF_NONE, OBJF_NONE);
  ASSERT_EQ(helper->ShowRecord(1, 0, false), 0);
  EXPECT_EQ(helper->GetTitleSuffix(), "Record 1 of 3 ");
  EXPECT_EQ(Shown(*helper, "Title"), "Dune");

  const struct {
    int move;
    int result;
    const char* caption;
    const char* message;
  } steps[] = {
      {MOVE_NEXT, 0, "Record 2 of 3 ", nullptr},
      {MOVE_NEXT, 0, "Record 3 of 3 ", nullptr},
      {MOVE_NEXT, -1, "Record 3 of 3 ", "Already at last record."},
      {MOVE_FIRST, 0, "Record 1 of 3 ", nullptr},
      {MOVE_PREVIOUS, -1, "Record 1 of 3 ", "Already at first record."},
      {MOVE_LAST, 0, "Record 3 of 3 ", nullptr},
  };
  for (const auto& step : steps) {
    const size_t before = boxes.boxes().size();
    boxes.answer(IDOK);
    EXPECT_EQ(helper->MoveAndLoad(step.move), step.result) << step.caption;
    EXPECT_EQ(helper->GetTitleSuffix().toStdString(), step.caption);
    if (step.message) {
      ASSERT_EQ(boxes.boxes().size(), before + 1);
      EXPECT_EQ(Text(boxes, before), step.message);
    } else {
      EXPECT_EQ(boxes.boxes().size(), before);
    }
  }
  EXPECT_EQ(Shown(*helper, "Author"), "Joyce\nAnon");  // the basic display form: each entry on its line

  // Record 2 is deleted by someone else: moving onto it leaves the error
  // for the caller to report, and the helper on the record gone, unloaded.
  ASSERT_EQ(header().Database().DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
  EXPECT_EQ(helper->MoveAndLoad(MOVE_PREVIOUS), kRecordGone);
  EXPECT_EQ(db.ErrorDesc().stringId, 17225);
  EXPECT_EQ(db.ErrorDesc().severity, ERRSEV_ERROR);
  boxes.answer(IDOK);
  fwCheckDbError(&db, 0, nullptr, 1);
  EXPECT_EQ(Text(boxes, boxes.boxes().size() - 1), "Record has been deleted.");
  EXPECT_EQ(helper->GetRecno(), 2);
  EXPECT_EQ(helper->GetSetPosition(), 1);
  EXPECT_EQ(Shown(*helper, "Title"), "Ulysses");
  // Reloading a record that is gone is refused the same way.
  EXPECT_EQ(helper->LoadRecord(0), kRecordGone);
  // Going to its position takes it out of the set instead; once it is
  // out, the window moves on to the record now at its place.
  EXPECT_EQ(helper->GoToSetPosition(1), 0);
  EXPECT_EQ(doc.removed, std::vector<int32_t>{2});
  helper->RepositionAfterRemoval(2);
  EXPECT_EQ(helper->GetTitleSuffix(), "Record 2 of 2 ");
  EXPECT_EQ(Shown(*helper, "Title"), "Ulysses");
}

TEST_F(WindowTest, CaptionsWithoutASetAndForNewRecords) {
  auto helper = Helper();
  ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
  doc.set.reset();
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(helper->MoveAndLoad(MOVE_NEXT), -1);  // no set
  EXPECT_EQ(Text(boxes), "Already at last record.");
  EXPECT_EQ(helper->MoveAndLoad(MOVE_FIRST), -1);  // silently
  EXPECT_EQ(boxes.boxes().size(), 1u);
  helper->ShowRecordAt(3);
  EXPECT_EQ(helper->GetTitleSuffix(), "Existing Record ");
  helper->ShowRecordAt(0);
  EXPECT_EQ(helper->GetTitleSuffix(), "New Record");
  helper->ShowRecordAt(-2);
  EXPECT_EQ(helper->GetTitleSuffix(), "");
  // A record deleted under deferred indexing is still shown, marked.
  ASSERT_EQ(header().Database().setUpdateSetting(UPD_DEFERRED), ST_OK);
  ASSERT_EQ(header().Database().DeleteRecord(2, DEL_BY_MODE), ST_OK);
  helper->ShowRecordAt(2);
  EXPECT_EQ(helper->GetTitleSuffix(), "Existing Record  (deleted)");
  // Read, it is the old version; a record whose updates wait, the new one.
  helper->SetRecno(2);
  helper->SetSetPosition(-1);
  EXPECT_EQ(helper->MoveAndLoad(MOVE_AT), 0);
  EXPECT_EQ(helper->GetTitleSuffix(), "Existing Record (old version) (deleted)");
  CFValueList changed;
  changed.Initialize(db);
  changed.AddValue(1)->setData("Dune Messiah");
  int32_t recno = 3;
  ASSERT_EQ(header().Database().WriteRecord(changed, recno, 0, 1), ST_OK);
  helper->SetRecno(3);
  EXPECT_EQ(helper->MoveAndLoad(MOVE_AT), 0);
  EXPECT_EQ(helper->GetTitleSuffix(), "Existing Record (new version)");
  // A display window without a position still finds its own record.
  helper->SetRecno(1);
  helper->SetSetPosition(-1);
  EXPECT_EQ(helper->MoveAndLoad(MOVE_AT), 0);
  EXPECT_EQ(Shown(*helper, "Title"), "Dune");
}

TEST_F(WindowTest, ALinkedRecordWindowShowsTheSecondaryRecord) {
  ASSERT_TRUE(tb.Create("others"));
  CDBCtx others;
  ASSERT_EQ(tb.Open(others, 0, "others"), ST_OK);
  const int32_t recno = testing_support::TextbaseFixture::Write(others, {{"Title", "Persuasion"}});
  db.SetSecondaryRecord(others.engPrimaryDBh(), recno, 0);
  auto helper = Helper(142);
  ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
  EXPECT_EQ(helper->GetHeader(), others.engPrimaryDBh());
  EXPECT_EQ(helper->ShowRecord(recno, -1, false), 0);  // no set position
  EXPECT_EQ(Shown(*helper, "Title"), "Persuasion");
  // The switch to the linked textbase lasts only while the record loads.
  EXPECT_FALSE(db.SecondaryActive());
  EXPECT_EQ(db.engPrimaryDBh(), &header());
  db.ResetSecondaryRecord();
}

TEST_F(WindowTest, ABlankFormShowsWhatEachBoxHolds) {
  auto helper = Helper();
  ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
  helper->SetRecno(RECNO_BLANK);
  ASSERT_EQ(helper->LoadRecord(0), 0);
  EXPECT_EQ(Shown(*helper, "Notes"), "Notes");
  for (const auto& box : helper->Context().recordBoxes.Boxes()) EXPECT_FALSE(box->IsHidden()) << box->m_label;
  // With a record, an empty box hides.
  helper->SetRecno(1);
  ASSERT_EQ(helper->LoadRecord(0), 0);
  for (const auto& box : helper->Context().recordBoxes.Boxes())
    EXPECT_EQ(box->IsHidden(), box->m_label == "Notes" || box->m_label == "Year") << box->m_label;
}

TEST_F(WindowTest, AStoredFormIsLoadedAndItsBoxesShowTheRecord) {
  SaveForm("Cards", CardsForm());
  TBOBJINFO cards = PublicForm("Cards");
  auto helper = Helper();
  platform::MessageBoxResponder boxes;
  ASSERT_EQ(helper->OpenForm(&cards, 0), 0);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(helper->m_reference.name, "Cards");
  ASSERT_EQ(helper->Context().recordBoxes.Size(), 2u);
  ASSERT_EQ(helper->ShowRecord(3, 2, false), 0);
  EXPECT_EQ(Shown(*helper, "Title"), "Ulysses");
  EXPECT_EQ(Shown(*helper, "By"), "\u2022 Joyce\n\u2022 Anon");
  // The author floats 10/100 inch below the title; a label is 16 pixels
  // high, a line of text 18 (fixed metrics at 96 dpi).
  const CBox* title = helper->Context().recordBoxes.At(0);
  const CBox* author = helper->Context().recordBoxes.At(1);
  EXPECT_EQ(title->m_boxRect, (RECT{0, 0, 288, 16 + 18}));
  EXPECT_EQ(title->m_contentsRect.top, 16);
  EXPECT_EQ(author->m_boxRect.top, title->m_boxRect.bottom + 10);
  EXPECT_EQ(author->m_boxRect.Height(), 16 + 2 * 18);
  EXPECT_EQ(helper->Extent().bottom, author->m_boxRect.bottom);

  // A title too long for its box is broken at a space into lines that
  // fit its width, and the box grows.
  testing_support::TextbaseFixture::Write(db, {{"Title", "A long title that runs on past the width of its box"}, {"Author", "Sterne"}});
  ASSERT_EQ(helper->ShowRecord(4, 3, false), 0);
  ASSERT_EQ(title->GetLineCount(), 2);
  EXPECT_EQ(Shown(*helper, "Title").at(static_cast<size_t>(title->LineIndex(1)) - 1), ' ') << "broken at a blank";
  EXPECT_EQ(title->m_boxRect.Height(), 16 + 2 * 18);
  EXPECT_EQ(author->m_boxRect.top, title->m_boxRect.bottom + 10) << "what floats below moves down";
}

TEST_F(WindowTest, AMissingFormFallsBackToTheBasicForm) {
  const struct {
    uint32_t kind;
    const char* message;
    int result;
  } cases[] = {
      {KIND_DISPLAY, "Form: 'Nowhere' not found, using Basic form.", 0},
      {KIND_QUERY_SCREEN, "Query screen: 'Nowhere' not found, using Basic query screen.", 0},
      {KIND_WRITE_TO_FILE, "Form: 'Nowhere' not found.", -1},
      {KIND_WRITE_TO_HTML, "Form: 'Nowhere' not found.", -1},
      {KIND_PREVIEW, "Form: 'Nowhere' not found, using Basic form.", -1},
  };
  for (const auto& c : cases) {
    TBOBJINFO missing = PublicForm("Nowhere");
    auto helper = Helper(c.kind);
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    EXPECT_EQ(helper->OpenForm(&missing, 0), c.result) << c.kind;
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.kind;
    EXPECT_EQ(Text(boxes), c.message);
    if (c.result == 0) {
      EXPECT_EQ(helper->m_reference.flags & OBJF_NONE, OBJF_NONE);
      EXPECT_EQ(helper->Context().recordBoxes.Size(), header().FieldCount());  // a box a field
      // The basic form is now the window's current form.
      TBOBJINFO current;
      tbGetCurrentFormName(header(), helper->CurrentFormClass(), current, 0);
      EXPECT_TRUE(current.flags & OBJF_NONE) << c.kind;
    } else {
      EXPECT_TRUE(helper->m_helperFlags & HELPER_OPEN_FAILED);
      EXPECT_EQ(db.ErrorDesc().stringId, 17222);
      EXPECT_EQ(db.ErrorDesc().severity, ERRSEV_SYSTEM);
      db.ErrorDesc().Clear();
    }
  }
}

TEST_F(WindowTest, ADefinitionRepairedOnReadingIsReportedOnce) {
  SaveForm("Old", CardsForm(99));  // the author box names a field the textbase lacks
  TBOBJINFO old = PublicForm("Old");
  auto helper = Helper();
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  ASSERT_EQ(helper->OpenForm(&old, 0), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Text(boxes), "Performed repairs on form while reading it in.");
  EXPECT_FALSE(helper->m_helperFlags & HELPER_REPAIRED);
  auto designer = Helper(KIND_QUERY_DESIGNER);
  boxes.answer(IDOK);
  designer->OpenForm(&old, 0);
  EXPECT_EQ(Text(boxes, 1), "Performed repairs on screen while reading it in.");
}

TEST_F(WindowTest, AFormLoadedThroughTheHelperIsWrittenBackAsItWasStored) {
  // Whatever class the helper makes for a box, the box writes back the
  // kind part it was read with: a menu-screen box its menu line, a picture
  // box nothing after its common items.
  FORMDEF def = frmParseDefinition(CardsForm(), FORMREADOPTS());
  BOXDEF menu = def.recordBoxes[0];
  menu.m_type = BOXT_MENU_SCREEN;
  menu.m_label = "Catalogue";
  menu.m_items.front().type = ITEM_TEXT;
  menu.m_items.front().field = 0;
  menu.m_items.front().text = "The catalogue";
  MenuLineEx& line = menu.m_menuLine.Make();
  line.targetFile = "catalogue.cbm";
  line.initialAction = MLACT_QUERY;
  line.queryName = "New books";
  menu.m_kindPart = KINDPART_MENU;
  menu.anchors.clear();
  BOXDEF picture = menu;
  picture.m_kind = BOXK_PICTURE;
  picture.m_type = BOXT_PICTURE;
  picture.m_menuLine.Reset();
  picture.m_kindPart = KINDPART_NONE;
  picture.m_tabSkip = 1;  // what opening gives a picture box, as it numbers the tab order
  def.recordBoxes.push_back(menu);
  def.recordBoxes.push_back(picture);
  for (size_t i = 0; i < def.recordBoxes.size(); ++i) def.recordBoxes[i].m_tabOrder = static_cast<uint16_t>(i + 1);
  const std::vector<uint8_t> stored = frmWriteDefinition(def, 96);
  SaveForm("Menu", stored);
  TBOBJINFO info = PublicForm("Menu");
  auto helper = Helper();
  platform::MessageBoxResponder boxes;
  ASSERT_EQ(helper->OpenForm(&info, 0), 0);
  EXPECT_TRUE(boxes.boxes().empty());
  ASSERT_EQ(helper->Context().recordBoxes.Size(), 4u);
  EXPECT_EQ(helper->WriteDefinition(), stored);
  // Reverting builds the form again from what the other window writes.
  auto reverted = Helper();
  ASSERT_EQ(reverted->RevertToSaved(*helper), 0);
  EXPECT_EQ(reverted->WriteDefinition(), stored);
  const FORMDEF back = frmParseDefinition(reverted->WriteDefinition(), FORMREADOPTS());
  ASSERT_EQ(back.recordBoxes.size(), 4u);
  ASSERT_TRUE(back.recordBoxes[2].m_menuLine);
  EXPECT_EQ(*back.recordBoxes[2].m_menuLine, line);
  EXPECT_EQ(back.recordBoxes[3].m_kindPart, KINDPART_NONE);
}

TEST_F(WindowTest, AFormBecomesAQueryScreenOfWhatCanBeSearched) {
  header().Field(4)->indexFlags = 0;  // Notes: no index
  auto helper = Helper();
  helper->m_horizontalUnits = helper->m_verticalUnits = 1;
  LOGFONT font;
  font.lfHeight = -16;
  helper->Context().fonts.Append(font);
  helper->MeasureForm();
  helper->m_reference.flags = OBJF_PUBLIC | OBJF_DISPLAY | OBJF_REPORT;
  helper->m_formOptions = FORMO_SHOW_PARAG | FORMO_XLATE_UNDERBAR | FORMO_EDIT | FORMO_HIGHLIGHT;
  helper->Context().marginBoxes.Append(helper->CreateBox(BOXK_FIELD));
  CBoxList& list = helper->Context().recordBoxes;
  auto add = [&](uint16_t area, std::initializer_list<std::pair<uint8_t, uint16_t>> items) {
    CBox* box = list.Append(helper->CreateBox(BOXK_FIELD));
    box->m_area = area;
    box->m_top = 100;
    for (auto [type, field] : items) {
      FBOXITEM& item = box->m_items.emplace_back();
      item.type = type;
      item.field = field;
      item.itemFlags = 0x1003;
      item.numberFlags = 0x12;
      item.beginText = "(";
    }
    return box;
  };
  CBox* header = add(BOXA_HEADER, {{ITEM_TEXT, 0}});
  header->m_left = 20;
  header->m_width = 200;
  header->m_top = 30;
  CBox* fields = add(BOXA_RECORD, {{ITEM_FIELD, 1}, {ITEM_FIELD, 4}, {ITEM_CALC, 0}, {ITEM_TEXT, 0}, {ITEM_SETS, 0}});
  fields->SetAnchorList({header});
  fields->m_anchorMode = ANCHOR_BOXES;
  fields->m_left = 5;
  fields->m_top = 3;
  CBox* notes = add(BOXA_RECORD, {{ITEM_FIELD, 4}});
  CBox* hidden = add(BOXA_RECORD, {{ITEM_FIELD, 1}});
  hidden->m_items[0].unseen = true;  // the user may not read it

  helper->Context().htmlOptions.SetUseRecordSeparator(1);
  helper->MakeQueryScreenFromForm(true);
  EXPECT_EQ(helper->m_reference.flags, OBJF_PUBLIC);
  EXPECT_EQ(helper->m_formOptions, FORMO_HIGHLIGHT);
  EXPECT_TRUE(helper->Context().marginBoxes.Empty());
  ASSERT_EQ(list.Size(), 3u);  // the header box is gone
  std::vector<uint8_t> kept;
  for (const FBOXITEM& item : fields->m_items) {
    kept.push_back(item.type);
    EXPECT_EQ(item.itemFlags, 0x1000);
    EXPECT_EQ(item.numberFlags, 0);
    EXPECT_TRUE(item.beginText.empty());
  }
  EXPECT_EQ(kept, (std::vector<uint8_t>{ITEM_FIELD, ITEM_TEXT, ITEM_SETS}));
  EXPECT_TRUE(notes->m_items.empty());  // its field has no index
  EXPECT_FALSE(notes->m_flags & BOXF_LOCKED);
  EXPECT_TRUE(hidden->m_flags & BOXF_LOCKED);  // items, but no field the user may read
  // The field box took the header's place: its anchors, floating, with the
  // header's offsets added (and its top in tenths of lines).
  EXPECT_TRUE(fields->Anchors().empty());
  EXPECT_EQ(fields->m_anchorMode, ANCHOR_FLOAT);
  EXPECT_EQ(fields->m_left, 5 + 20 + 200);
  EXPECT_EQ(helper->m_verticalUnits, UNIT_LINE_10);
  EXPECT_EQ(notes->m_top, 53);  // an inch is 96 pixels, 5.3 lines of 18
  EXPECT_EQ(helper->m_verticalGrid, 10);
  EXPECT_EQ(helper->Context().htmlOptions.RecordLimit(), 20);
  EXPECT_EQ(helper->Context().htmlOptions.UseRecordSeparator(), 0);
}

// --- Tab order -------------------------------------------------------------------

class TabOrderTest : public ::testing::Test {
 protected:
  TabOrderTest() : helper(KIND_DISPLAY) {}
  std::vector<CBox*> Boxes(std::initializer_list<uint16_t> numbers) {
    std::vector<CBox*> made;
    for (uint16_t number : numbers) {
      CBox* box = helper.Context().recordBoxes.Append(helper.CreateBox(BOXK_FIELD));
      box->m_tabOrder = number;
      made.push_back(box);
    }
    return made;
  }
  CPersistentViewHelper helper;
};

TEST_F(TabOrderTest, NumbersAreTakenInScansOfTheList) {
  const auto b = Boxes({1, 3, 2, 6, 5});  // 4 is missing
  b[4]->m_state |= BOXS_HIDDEN;             // 5 counts but is not in the order
  helper.BuildTabOrder();
  EXPECT_EQ(helper.Context().tabOrder, (std::vector<CBox*>{b[0], b[2], b[1], b[3]}));
  EXPECT_EQ(helper.GetFirstTabBox(false), b[0]);
  EXPECT_EQ(helper.GetLastTabBox(false), b[3]);
  EXPECT_EQ(helper.GetNextTabBox(b[3], true, false), b[0]);    // wraps around
  EXPECT_EQ(helper.GetNextTabBox(b[0], false, false), b[3]);
  b[2]->m_tabSkip = 0x01;                                       // Tab passes it by
  EXPECT_EQ(helper.GetNextTabBox(b[0], true, false), b[1]);
  EXPECT_EQ(helper.GetNextTabBox(b[0], true, true), b[2]);
  b[0]->m_tabSkip = 0x01;
  EXPECT_EQ(helper.GetFirstTabBox(false), b[1]);
  EXPECT_EQ(helper.GetFirstTabBox(true), b[0]);
}

TEST_F(TabOrderTest, AFirstItemLooksLikeTheNextBoxInTabOrder) {
  const auto b = Boxes({1, 2});
  helper.BuildTabOrder();
  FBOXITEM& own = b[1]->AddContentItem();  // its neighbour has no items: nothing to take
  EXPECT_EQ(own.font, 0);
  own.font = 3;
  own.color = RGB(200, 0, 0);
  const FBOXITEM& first = b[0]->AddContentItem();
  EXPECT_EQ(first.font, 3);
  EXPECT_EQ(first.color, RGB(200, 0, 0));
  const FBOXITEM& second = b[0]->AddContentItem();  // only a first item takes after a neighbour
  EXPECT_EQ(second.font, 0);
  EXPECT_EQ(second.color, 0u);
}

TEST_F(TabOrderTest, OneScanTakesNumbersInListOrderAndOneBoxHasNoNext) {
  const auto b = Boxes({1, 2, 3});
  helper.BuildTabOrder();
  EXPECT_EQ(helper.Context().tabOrder, b);
  CPersistentViewHelper single(KIND_DISPLAY);
  CBox* only = single.Context().recordBoxes.Append(single.CreateBox(BOXK_FIELD));
  single.BuildTabOrder();
  EXPECT_EQ(single.GetFirstTabBox(false), only);
  EXPECT_EQ(single.GetNextTabBox(only, true, false), nullptr);
  // Boxes without numbers are numbered after the box before them; literal
  // texts are passed by.
  CPersistentViewHelper fresh(KIND_DISPLAY);
  CBox* a = fresh.Context().recordBoxes.Append(fresh.CreateBox(BOXK_FIELD));
  CBox* text = fresh.Context().recordBoxes.Append(fresh.CreateBox(BOXK_LITERAL));
  fresh.BuildTabOrder();
  EXPECT_EQ(a->m_tabOrder, 1);
  EXPECT_EQ(text->m_tabOrder, 2);
  EXPECT_EQ(text->m_tabSkip & 0x01, 0x01);
}

TEST_F(TabOrderTest, TheCurrentBoxChangesOnlyWhenTheOldOneMayBeLeft) {
  const auto b = Boxes({1, 2});
  EXPECT_EQ(helper.SetCurrentBox(b[0]), 1);
  EXPECT_TRUE(b[0]->m_state & BOXS_FOCUS_PENDING);
  EXPECT_EQ(helper.SetCurrentBox(b[1]), 1);
  EXPECT_EQ(helper.CurrentBox(), b[1]);
  EXPECT_FALSE(b[0]->m_state & BOXS_FOCUS_PENDING);
}

// --- Calculations and prompts ---------------------------------------------------------

TEST_F(WindowTest, ANewBoxStartsWhereTheFormDefaultsSayInTheFormsUnits) {
  FORMDEFAULTS& defaults = app.appOptions->formDefaults;
  defaults.XUnits = 1;  // hundredths of an inch
  defaults.YUnits = 1;
  defaults.YQBEUnits = 3;  // query screens: points
  defaults.BoxXOffset = 50;
  defaults.BoxYOffset = 20;
  defaults.BoxQBEYOffset = 36;
  const struct {
    uint32_t kind;
    uint8_t layout;
    uint16_t area;
    int options;
    int16_t left, top;  // tenths of a millimetre
  } cases[] = {
      {KIND_DISPLAY, LAYOUT_FORM, BOXA_RECORD, 0, 127, 51},
      {KIND_QUERY_SCREEN, LAYOUT_QUERY_SCREEN, BOXA_RECORD, 0, 127, 127},  // 36 points
      {KIND_REPORT, LAYOUT_TABULAR, BOXA_RECORD, 0, 127, 0},               // a tabular row starts at its top
      {KIND_REPORT, LAYOUT_TABULAR, BOXA_MARGIN, 0, 127, 51},
      {KIND_DISPLAY, LAYOUT_FORM, BOXA_RECORD, COPYFMT_POSITIONED, 7, 9},  // placed already
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << int(c.layout) << " " << c.area << " " << c.options);
    CPersistentViewHelper helper(c.kind);
    helper.m_layoutKind = c.layout;
    helper.m_horizontalUnits = 2;
    helper.m_verticalUnits = 2;
    std::unique_ptr<CBox> box = helper.CreateBox(BOXK_FIELD);
    box->m_area = c.area;
    box->m_left = 7;
    box->m_top = 9;
    box->ApplyFormDefaults(c.options);
    EXPECT_EQ(box->m_left, c.left);
    EXPECT_EQ(box->m_top, c.top);
  }
}

TEST_F(WindowTest, ABoxClearsTheBrowseAndSecondaryRecordStatesItDoesNotOffer) {
  auto helper = Helper();
  ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
  for (uint32_t state : {COND_BROWSE_CHOICES, COND_BROWSE_THESAURUS, COND_EDIT_SECONDARY}) db.SetState(state, true);
  const std::unique_ptr<CBox> box = helper->CreateBox(BOXK_FIELD);
  box->ClearViewStates();
  for (uint32_t state : {COND_BROWSE_CHOICES, COND_BROWSE_THESAURUS, COND_EDIT_SECONDARY})
    EXPECT_EQ(db.TestState(state), 0u) << std::hex << state;
}

TEST_F(WindowTest, CalculationsAreNumberedRecordAreaFirstAndMoreThan255Refused) {
  auto helper = Helper();
  CBox* margin = helper->Context().marginBoxes.Append(helper->CreateBox(BOXK_FIELD));
  CBox* record = helper->Context().recordBoxes.Append(helper->CreateBox(BOXK_FIELD));
  for (CBox* box : {margin, record, record, record}) {
    FBOXITEM& item = box->m_items.emplace_back();
    item.type = ITEM_CALC;
    item.text = "1";
  }
  record->m_items[1].type = ITEM_TEXT;
  EXPECT_EQ(helper->PrepareCalculations(), 0);
  EXPECT_EQ(record->m_items[0].runNumber, 1);
  EXPECT_EQ(record->m_items[2].runNumber, 2);
  EXPECT_EQ(margin->m_items[0].runNumber, 3);
  ASSERT_EQ(helper->Context().calculations.size(), 3u);
  EXPECT_EQ(helper->Context().calculations[2].flags, CALC_MARGIN | CALC_PARSED);

  // 256 would wrap the stored count: refused, and none is numbered.
  for (int i = 0; i < 253; ++i) record->m_items.emplace_back().type = ITEM_CALC;
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(helper->PrepareCalculations(), -1);
  EXPECT_EQ(Text(boxes), "This form has 256 calculations; a form can have at most 255. Its calculations are not done.");
  EXPECT_TRUE(helper->Context().calculations.empty());
  EXPECT_EQ(record->m_items[0].runNumber, 0);
  EXPECT_EQ(margin->m_items[0].runNumber, 0);
}

// A form whose boxes show calculations: a number, a date, one that cannot
// be computed, a running count, and one whose formula does not parse; a
// margin box with a formula that does not parse either.
std::vector<uint8_t> CalculationsForm() {
  FORMDEF def;
  def.form.horizontalUnits = 1;
  def.form.verticalUnits = 1;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  auto box = [](const char* label, const char* formula, uint16_t flags = 0, uint8_t decimals = 0) {
    BOXDEF b;
    b.m_type = BOXT_FIELD;
    b.m_area = BOXA_RECORD;
    b.m_anchorMode = ANCHOR_FORM;
    b.m_width = 300;
    b.m_label = label;
    FBOXITEM& item = b.m_items.emplace_back();
    item.type = ITEM_CALC;
    item.text = formula;
    item.numberFlags = flags;
    item.decimals = decimals;
    return b;
  };
  def.recordBoxes = {box("Twice", "[Record ID] * 2 + 0.25", FMT_NUMBER | FMT_THOUSANDS, 1),
                     box("Later", "DATE(2024, 2, 28) + [Record ID] / 100", uint16_t{FMT_DATE} | DATEFMT_SHORT),
                     box("Next year", "[Year] + 1"), box("Seen", "COUNT()"), box("Broken", "[Nope] * 2")};
  BOXDEF margin = box("Page", "2 *");
  margin.m_area = BOXA_MARGIN;
  def.marginBoxes = {margin};
  return frmWriteDefinition(def, 96);
}

TEST_F(WindowTest, CalculationBoxesShowTheirValuesAndABadFormulaIsReported) {
  SaveForm("Sums", CalculationsForm());
  TBOBJINFO sums = PublicForm("Sums");
  auto helper = Helper();
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  ASSERT_EQ(helper->OpenForm(&sums, 0), 0);
  // Only the record area's bad formula is said; the form opens anyway.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Text(boxes), "Invalid formula at character 1: unknown field name 'Nope'.");
  EXPECT_FALSE(db.ErrorDesc().Pending());
  const auto& table = helper->Context().calculations;
  ASSERT_EQ(table.size(), 6u);
  EXPECT_EQ(table[0].flags, CALC_PARSED | CALC_RECORD_AREA);
  EXPECT_EQ(table[1].type, CT_DATE);
  EXPECT_EQ(table[4].flags, CALC_RECORD_AREA);
  EXPECT_EQ(table[5].flags, CALC_MARGIN);

  ASSERT_EQ(helper->ShowRecord(3, 2, false), 0);  // Record ID 110
  EXPECT_EQ(Shown(*helper, "Twice"), "220.3");
  std::string later;
  intlFormatDate(app, VDATE{2024, 2, 29}, DATEFMT_SHORT, later);  // 1.1 days on: one whole day
  EXPECT_EQ(Shown(*helper, "Later"), later);
  EXPECT_EQ(Shown(*helper, "Next year"), "") << "no Year: nothing, not 1";
  EXPECT_EQ(Shown(*helper, "Broken"), "");
  EXPECT_EQ(Shown(*helper, "Seen"), "1");
  ASSERT_EQ(helper->ShowRecord(1, 0, false), 0);
  EXPECT_EQ(Shown(*helper, "Twice"), "200.3");
  EXPECT_EQ(Shown(*helper, "Seen"), "2") << "a running count goes on from record to record";
  helper->ClearCalculationFunctions();
  ASSERT_EQ(helper->ShowRecord(2, 1, false), 0);
  EXPECT_EQ(Shown(*helper, "Seen"), "1");
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(WindowTest, PromptsAreNumberedAndTheDesignerAnswersWithThePrompt) {
  auto designer = Helper(KIND_FORM_DESIGNER);
  CBox* box = designer->Context().recordBoxes.Append(designer->CreateBox(BOXK_FIELD));
  FBOXITEM& first = box->m_items.emplace_back();
  first.type = ITEM_PROMPT;
  first.text = "Reader";
  FBOXITEM& second = box->m_items.emplace_back();
  second.type = ITEM_PROMPT;
  second.text = "Date";
  EXPECT_EQ(designer->AskPromptedText(), 0);
  EXPECT_EQ(box->m_items[1].runNumber, 2);
  EXPECT_EQ(designer->Context().promptAnswers, (std::vector<std::string>{"<Reader>", "<Date>"}));
}

// --- Script events ---------------------------------------------------------------------

class ScriptTest : public WindowTest {
 protected:
  void SetUp() override {
    RecordingHost::calls.clear();
    RecordingHost::answers.clear();
    RecordingHost::failNamedObject = RecordingHost::busy = false;
    frmSetScriptHostMaker([] { return std::make_unique<RecordingHost>(); });
  }
  void TearDown() override { frmSetScriptHostMaker({}); }
};

TEST_F(ScriptTest, TheFormOpensItsScriptWithTheNamedObjectsAndRunsItsEvents) {
  auto helper = Helper();
  helper->SetScriptText("function onFormOpen() {}");
  EXPECT_EQ(helper->FireFormOpen(), 1);
  // Each event runs under the time limit, 10 seconds unless quillon.ini
  // says otherwise.
  EXPECT_EQ(RecordingHost::calls,
            (std::vector<std::string>{"start 1", "timeout 10000", "Application", "Form", "Command", "Window",
                                      "code function onFormOpen() {}", "run onFormOpen"}));
  EXPECT_EQ(helper->FireFormOpen(), 1);  // started already: nothing runs again
  EXPECT_EQ(RecordingHost::calls.size(), 8u);

  RecordingHost::answers = {{"onRecordSave", 0}, {"onRecordDelete", 0}, {"onQueryExecute", 0}};
  EXPECT_EQ(helper->FireRecordSave(), 0);     // the caller abandons the save
  EXPECT_EQ(helper->FireRecordDelete(), 0);
  EXPECT_EQ(helper->FireQueryExecute(), 0);
  EXPECT_EQ(helper->FireRecordOmit(), 1);     // no such procedure: the action goes on
  EXPECT_EQ(helper->QueryCloseForm(), 1);
  RecordingHost::answers["onFormClose"] = 0;
  EXPECT_EQ(helper->QueryCloseForm(), 0);     // the window stays open

  CBox* box = helper->Context().recordBoxes.Append(helper->CreateBox(BOXK_FIELD));
  box->m_name = std::string(300, 'b');         // no length limit on box names
  helper->FireBoxFocus(*box);
  EXPECT_EQ(RecordingHost::calls.back(), "run " + box->m_name + "_onFocus");
  helper->m_displayOptions |= 0x0010;          // no box events
  const size_t count = RecordingHost::calls.size();
  EXPECT_EQ(helper->FireBoxBlur(*box), 1);
  EXPECT_EQ(RecordingHost::calls.size(), count);
  EXPECT_EQ(helper->FireRecordSave(), 0);      // record events still run
}

TEST_F(ScriptTest, EventsAreOffWithoutAScriptOrWithTheirOption) {
  auto helper = Helper();
  EXPECT_EQ(helper->FireFormOpen(), 1);
  EXPECT_EQ(helper->FireRecordSave(), 1);
  helper->SetScriptText("x");
  helper->m_displayOptions |= DISP_NO_FORM_EVENTS;
  EXPECT_EQ(helper->FireFormOpen(), 1);
  EXPECT_EQ(helper->FireRecordDelete(), 1);
  EXPECT_TRUE(RecordingHost::calls.empty());
  // Without a host, a form with a script opens and nothing runs.
  frmSetScriptHostMaker({});
  helper->m_displayOptions = 0;
  EXPECT_EQ(helper->FireFormOpen(), 0);
  EXPECT_EQ(helper->FireRecordSave(), 1);
}

TEST_F(ScriptTest, AScriptThatFailsToStartIsReportedOnceAndTheFormStillOpens) {
  SaveForm("Cards", CardsForm());
  RecordingHost::failNamedObject = true;
  auto helper = Helper();
  TBOBJINFO cards = PublicForm("Cards");
  ASSERT_EQ(helper->LoadForm(&cards, 0), 0);
  helper->SetScriptText("function onRecordOpen() {}");
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(helper->StartForm(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Text(boxes), "The form's script could not start: no Command object");
  EXPECT_EQ(std::count(RecordingHost::calls.begin(), RecordingHost::calls.end(), "run onFormOpen"), 0);
  EXPECT_EQ(helper->ShowRecord(1, 0, false), 0);  // no procedure of a half-started script runs
  EXPECT_EQ(std::count(RecordingHost::calls.begin(), RecordingHost::calls.end(), "run onRecordOpen"), 0);
  EXPECT_EQ(helper->QueryCloseForm(), 1);
}

// A box that counts how often the form places it, and notes whether the
// textbase was in bulk-update mode while it was filled.
class ProbeBox : public CDisplayBox {
 public:
  int PositionByAnchor() override {
    ++placed;
    return CDisplayBox::PositionByAnchor();
  }
  int LoadContent(bool fill) override {
    bulk.push_back(Header()->Database().testUpdateSetting(UPD_BULK));
    return CDisplayBox::LoadContent(fill);
  }
  int placed = 0;
  std::vector<bool> bulk;
};

// A probe box on the helper's record area, showing Title.
ProbeBox* AddProbe(CPersistentViewHelper& helper) {
  auto made = std::make_unique<ProbeBox>();
  made->m_items.emplace_back().field = 1;
  made->AttachToView(helper.DbCtx(), &helper, nullptr);
  return static_cast<ProbeBox*>(helper.Context().recordBoxes.Append(std::move(made)));
}

TEST_F(WindowTest, BoxesFilledInUpdateModeFillWithTheTextbaseInBulkMode) {
  auto helper = Helper();
  ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
  ProbeBox* first = AddProbe(*helper);
  ProbeBox* second = AddProbe(*helper);
  helper->SetRecno(1);
  ASSERT_EQ(helper->LoadRecord(0), 0);
  EXPECT_EQ(first->bulk, std::vector<bool>{false});
  helper->m_displayOptions |= DISP_FILL;
  ASSERT_EQ(helper->LoadRecord(0), 0);
  EXPECT_EQ(first->bulk, (std::vector<bool>{false, true}));
  EXPECT_EQ(second->bulk, (std::vector<bool>{false, true}));
  EXPECT_FALSE(header().Database().testUpdateSetting(UPD_BULK));  // cleared after the fill
}

TEST_F(ScriptTest, ARecordIsLaidOutAgainOnlyWhenItsOpenProcedureRan) {
  // Loading lays the record out; onRecordOpen may change what boxes show,
  // so the form is laid out again only after it ran.
  const struct {
    const char* script;
    int placed;
  } cases[] = {{"", 1}, {"function onRecordOpen() {}", 2}};
  for (const auto& c : cases) {
    auto helper = Helper();
    ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
    helper->SetScriptText(c.script);
    helper->FireFormOpen();
    ProbeBox* box = AddProbe(*helper);
    helper->SetRecno(1);
    RecordingHost::calls.clear();
    ASSERT_EQ(helper->LoadRecord(0), 0);
    EXPECT_EQ(box->placed, c.placed) << c.script;
    EXPECT_EQ(std::count(RecordingHost::calls.begin(), RecordingHost::calls.end(), "run onRecordOpen"), c.placed - 1);
  }
}

TEST_F(ScriptTest, AContextWhoseScriptStillRunsIsRetiredAndFreedAtIdle) {
  auto helper = Helper();
  helper->SetScriptText("x");
  helper->FireFormOpen();
  CBox* box = helper->Context().recordBoxes.Append(helper->CreateBox(BOXK_FIELD));
  RecordingHost::busy = true;
  helper->CloseForm();
  EXPECT_EQ(helper->RetiredCount(), 1u);
  EXPECT_TRUE(helper->Context().recordBoxes.Empty());  // a fresh context
  EXPECT_EQ(box->Helper(), helper.get());               // the running script keeps its boxes
  helper->OnIdle();
  EXPECT_EQ(helper->RetiredCount(), 1u);
  RecordingHost::busy = false;
  helper->OnIdle();
  EXPECT_EQ(helper->RetiredCount(), 0u);
  // A context that can stop is cleared in place.
  helper->Context().recordBoxes.Append(helper->CreateBox(BOXK_FIELD));
  helper->CloseForm();
  EXPECT_EQ(helper->RetiredCount(), 0u);
  EXPECT_TRUE(helper->Context().recordBoxes.Empty());
}

}  // namespace
}  // namespace formtest
