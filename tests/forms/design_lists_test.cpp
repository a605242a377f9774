// The designers' lists on a textbase with fields of every kind a list
// filters by and a Link field to a second textbase: every field-list filter
// in field and in alphabetical order, every content-item line, selecting by
// item data, the tool windows' place and label-sheet fields.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QWidget>

#include "app/app_options.h"
#include "engine/header.h"
#include "forms/box_item.h"
#include "forms/surface/design_lists.h"
#include "platform/profile/private_profile.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

// The linked textbase. Its field numbers reach the tests as item data: Photo is field 2, so
// renumbering these sections breaks the expected rows for the names ending in "@Supplier".
constexpr char kParts[] = R"([textbase]
format=1
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Photo
type=7
index=0
[field 3]
name=Story
type=16
index=0
)";

// The main textbase, whose field 5 is the link to parts. Photo and Count have index=0, which is
// what keeps them out of the FLDLIST_INDEXED case. Reordering the sections also moves the link
// field's number, which the tests repeat as 5.
constexpr char kDesign[] = R"([textbase]
format=1
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Body
type=16
index=0x300
[field 3]
name=Photo
type=7
index=0
[field 4]
name=Code
type=12
index=0x1b
[field 5]
name=Supplier
type=9
index=0x1b
link-textbase=parts
link-folder=
link-field=1
[field 6]
name=Count
type=3
index=0
[field 7]
name=Made
type=4
index=0x13
[field 8]
name=Entered
type=11
index=0x13
date-when=1
date-what=2
)";

using Rows = std::vector<std::pair<std::string, int>>;

// A list box the lists fill.
struct ListBox {
  QListWidget widget;
  CWnd wnd;
  // The wrapper only borrows the widget. The destructor's body runs before the members are
  // destroyed, so the two are parted while both still exist.
  ListBox() { wnd.Attach(&widget); }
  ~ListBox() { wnd.Detach(); }
  // Pairs each row's text with its user-role number. A row without item data would read as 0, so a
  // 0 alone does not prove that data was set.
  Rows rows() const {
    Rows out;
    for (int i = 0; i < widget.count(); ++i)
      out.emplace_back(widget.item(i)->text().toStdString(), widget.item(i)->data(Qt::UserRole).toInt());
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& row : rows()) out.push_back(row.first);
    return out;
  }
};

class DesignLists : public WindowTest {
 protected:
  // Reuses the fixture's db for the design textbase, so whatever was open there is closed first.
  // Both textbases exist before design is opened with its link to parts. A failed assertion here
  // keeps the test body from running.
  void SetUp() override {
    dbCloseTextbase(db);
    ASSERT_TRUE(tb.Create("parts", kParts));
    ASSERT_TRUE(tb.Create("design", kDesign));
    ASSERT_EQ(tb.Open(db, 0, "design", {}, &app), ST_OK);
  }
};

TEST_F(DesignLists, FieldListsByFilter) {
  // This flag is why Title is missing from the FLDLIST_WRITABLE case yet present under FLDLIST_OWN
  // alone.
  header().Field(1)->flags |= FF_READ_ONLY;  // as a password may make it
  // The link field's number sits above the low 16 bits, so field 2 seen through field 5 is 5 *
  // 65536 + 2 = 327682.
  constexpr int kLinked = 5 << 16;
  using Names = std::vector<std::string>;
  // FLDLIST_OWN drops the fields reached through the link. Without it, FLDLIST_LINKS gives the
  // link field and everything behind it, though no field of parts is itself a link.
  const struct {
    int filter;
    Names names;
  } cases[] = {
      {0, {"Title", "Body", "Photo", "Code", "Supplier", "Count", "Made", "Entered", "Code@Supplier", "Photo@Supplier",
           "Story@Supplier"}},
      {FLDLIST_INDEXED, {"Title", "Body", "Code", "Supplier", "Made", "Entered", "Code@Supplier"}},
      {FLDLIST_IMAGES, {"Photo", "Photo@Supplier"}},
      {FLDLIST_TEXTS, {"Title", "Body", "Code", "Code@Supplier", "Story@Supplier"}},
      {FLDLIST_WRITABLE | FLDLIST_OWN, {"Body", "Photo", "Code", "Supplier", "Count", "Made", "Entered"}},
      {FLDLIST_OWN, {"Title", "Body", "Photo", "Code", "Supplier", "Count", "Made", "Entered"}},
      {FLDLIST_TEXT_IMAGE, {"Title", "Photo", "Code", "Code@Supplier", "Photo@Supplier"}},
      {FLDLIST_RICH_TEXT, {"Body", "Story@Supplier"}},
      {FLDLIST_NO_RICH_TEXT | FLDLIST_OWN, {"Title", "Photo", "Code", "Supplier", "Count", "Made", "Entered"}},
      {FLDLIST_LINKS | FLDLIST_OWN, {"Supplier"}},
      {FLDLIST_LINKS, {"Supplier", "Code@Supplier", "Photo@Supplier", "Story@Supplier"}},
  };
  for (const auto& c : cases) {
    ListBox list;
    desFillFieldList(db, &list.wnd, nullptr, c.filter);
    EXPECT_EQ(list.texts(), c.names) << c.filter;
  }
  // Item data: the field, and the link field above it.
  ListBox list;
  desFillFieldList(db, &list.wnd, nullptr, FLDLIST_IMAGES);
  EXPECT_EQ(list.rows(), (Rows{{"Photo", 3}, {"Photo@Supplier", 2 | kLinked}}));

  // Sorted when the user asks for it.
  app.appOptions->SortFieldLists = 1;
  // The list still holds the two image rows from the fill before. The exact match on eleven names
  // therefore also shows that a fill replaces old rows. Sorting goes by the whole text, which puts
  // linked names among the textbase's own.
  desFillFieldList(db, &list.wnd, nullptr, 0);
  EXPECT_EQ(list.texts(), (Names{"Body", "Code", "Code@Supplier", "Count", "Entered", "Made", "Photo",
                                 "Photo@Supplier", "Story@Supplier", "Supplier", "Title"}));
  EXPECT_FALSE(db.ErrorDesc().Pending());
  EXPECT_TRUE(desTextbaseHasRichTextField(db));
  EXPECT_TRUE(desTextbaseHasLinkField(db));
  // Supplier is the only link field, so hiding it is enough to turn the answer to false: hidden
  // fields do not count.
  header().Field(5)->flags |= FF_HIDDEN;
  EXPECT_FALSE(desTextbaseHasLinkField(db));
}

// Each item's index in the vector is expected back as its row's item data, so the order of the
// assignments below must match the expected rows.
TEST_F(DesignLists, ContentItemLines) {
  std::vector<FBOXITEM> items(12);
  desInitFieldItem(items[0], 1, 0);
  // Field 1 through link field 5 is Code of parts, while the item before it, with link 0, is the
  // textbase's own Title.
  desInitFieldItem(items[1], 1, 5);
  items[2].type = ITEM_VARIABLE;
  items[2].varKind = VAR_DATE;
  items[3].type = ITEM_VARIABLE;
  items[3].varKind = VAR_SEARCH;
  items[4].type = ITEM_VARIABLE;
  items[4].varKind = VAR_SORT_KEY;
  items[4].varLevel = 2;
  items[5].type = ITEM_VARIABLE;
  items[5].varKind = VAR_NEW_PAGE;
  // The line break must come out as a paragraph mark, so that the item stays on one row.
  desInitTextItem(items[6], "Line one\nline two");
  // Longer than a row shows: 100 characters are cut to 80, with the closing quote still added.
  desInitTextItem(items[7], std::string(100, 'x'));
  items[8].type = ITEM_CALC;
  items[8].text = "Price * 2";
  items[9].type = ITEM_PROMPT;
  items[9].text = "Which year?";
  items[10].type = ITEM_SETS;
  desInitFieldItem(items[11], 2, 5);
  // Only the type changes after the item was set up as a field. Field 2 and link 5 remain, so the
  // row is still named Photo@Supplier.
  items[11].type = ITEM_LINK_DISPLAY;
  ListBox list;
  CWnd dialog;
  // The first flag asks for the item rows and the second for "<all>", whose -1 cannot be taken for
  // an index into the items.
  desFillContentItemList(db, &dialog, &list.wnd, &items, true, true);
  const Rows expected{{"Title", 0},
                      {"Code@Supplier", 1},
                      {"Variable: DATE", 2},
                      {"Variable: SEARCH", 3},
                      {"Sort Key: Level 2", 4},
                      {"Variable: ", 5},
                      {"Fixed Text: \"Line one\u00B6line two\"", 6},
                      {"Fixed Text: \"" + std::string(80, 'x') + "\"", 7},
                      {"Calculated Value: Price * 2", 8},
                      {"Prompted Text: \"Which year?\"", 9},
                      {"Sets", 10},
                      {"Photo@Supplier", 11},
                      {"<all>", -1}};
  EXPECT_EQ(list.rows(), expected);
  EXPECT_EQ(list.widget.currentRow(), 0);

  // The row selected stays selected when the list is filled again; without
  // item rows only "<all>" is left.
  list.widget.setCurrentRow(3);
  desFillContentItemList(db, &dialog, &list.wnd, &items, true, false);
  EXPECT_EQ(list.widget.currentRow(), 3);
  desFillContentItemList(db, &dialog, &list.wnd, &items, false, true);
  EXPECT_EQ(list.rows(), (Rows{{"<all>", -1}}));
  // With no item vector even "<all>" is left out, and the rows of the earlier fill are gone.
  desFillContentItemList(db, &dialog, &list.wnd, nullptr, true, true);
  EXPECT_EQ(list.widget.count(), 0);

  // Selecting by item data.
  desFillContentItemList(db, &dialog, &list.wnd, &items, true, true);
  // 0x10000 | 8 is 65544, and its low half, 8, finds the calculated value's row.
  desSelectListItemByData(&list.wnd, 0x10000 | 8);  // only the low 16 bits count
  EXPECT_EQ(list.widget.currentRow(), 8);
  desSyncListSelectionByData(&list.wnd, 11);
  EXPECT_EQ(list.widget.currentRow(), 11);
  // No row carries 99, so syncing clears the selection instead of leaving row 11 selected.
  desSyncListSelectionByData(&list.wnd, 99);
  EXPECT_EQ(list.widget.currentRow(), -1);
  EXPECT_FALSE(db.ErrorDesc().Pending());
}

TEST_F(DesignLists, ToolWindowsKeepTheirPlace) {
  app.registryFlag = 1;
  app.userFilePath = app.startUserFilePath = tb.folder();
  QWidget tool;
  CWnd wnd;
  wnd.Attach(&tool);
  tool.resize(200, 100);
  tool.move(120, 80);
  desSaveToolPosition(&wnd, 9999);  // not a box-properties window: nothing kept
  std::string file;
  app.GetSettingsFilePath(1, file);
  // The -1 is the default passed in, so getting it back means the key was not written.
  EXPECT_EQ(GetPrivateProfileInt("Designers", "ToolXPos", -1, file), -1);
  desRestoreToolPosition(&wnd, 2648);  // nothing kept yet: the work area's corner
  EXPECT_NE(tool.pos(), QPoint(120, 80));
  // The restore above moved the window, so it is put back to give the save a known position.
  tool.move(120, 80);
  desSaveToolPosition(&wnd, 2648);
  EXPECT_EQ(GetPrivateProfileInt("Designers", "ToolXPos", -1, file), tool.frameGeometry().left());
  EXPECT_EQ(GetPrivateProfileInt("Designers", "ToolYPos", -1, file), tool.frameGeometry().top());
  tool.move(0, 0);
  // A different window number from the one saved, yet it gets the same place: these two tool
  // windows share one stored position.
  desRestoreToolPosition(&wnd, 2656);
  EXPECT_EQ(tool.pos(), QPoint(120, 80));
  // Restoring moves the window and leaves its size alone.
  EXPECT_EQ(tool.size(), QSize(200, 100));
  wnd.Detach();
}

TEST_F(DesignLists, LabelSheetFields) {
  const std::string line = "  5160 | \u00A0Address | 1 x 2 5/8 in|last";
  std::string field;
  // Each call returns the position to start the next one from. The ordinary spaces around 5160 are
  // trimmed.
  size_t pos = desNextLabelField(line, 0, field, 50);
  EXPECT_EQ(field, "5160");
  pos = desNextLabelField(line, pos, field, 50);
  EXPECT_EQ(field, "\u00A0Address");  // a no-break space is kept
  // The limit of 4 leaves one place unused. The returned position still passes the whole field, so
  // the next call reads "last" and not the rest of the cut text.
  pos = desNextLabelField(line, pos, field, 4);
  EXPECT_EQ(field, "1 x");            // three characters fit
  pos = desNextLabelField(line, pos, field, 50);
  EXPECT_EQ(field, "last");
  EXPECT_EQ(pos, line.size());
  // At the end of the line the position stays put and the field is emptied, so no old text remains
  // in it.
  EXPECT_EQ(desNextLabelField(line, pos, field, 50), line.size());
  EXPECT_EQ(field, "");
}

}  // namespace
}  // namespace formtest
