// What only forms have in the designer: label sheets from the label file,
// report bands in their order, the compulsory sort without fields the user
// may not read, the margin area and View Records with their menu texts, and
// the layout checks after a save.
#include <gtest/gtest.h>

#include "app/frames/main_frame.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_definition.h"
#include "forms/form_units.h"
#include "textbase/sort/ask_sort_dlg.h"
#include "tests/designer/designer_fixture.h"
#include "tests/support/temp_dir.h"

namespace designertest {
namespace {

using testing_support::TempDir;

// Adds nothing to the fixture but gives these tests their own suite name. The plain TEST cases in
// this file work on values and files and need no open designer.
class FormDesignerFeatures : public DesignerTest {};

// --- The label file -------------------------------------------------------------------------

struct LabelCase {
  const char* name;
  const char* file;
  size_t sheets;
  // Expected to be -1 when the file does not give the unit, which keeps that apart from an
  // explicit 0.
  int useMm;
  // Just the first sheet is compared; for the others the count has to do.
  LABELSHEET first;
};

// Builds an expected sheet with its arguments in the order of the file's fields. Callers pass at
// most four rectangles, the number a sheet keeps.
LABELSHEET Sheet(const char* name, uint16_t top, uint16_t left, uint16_t height, uint16_t width, uint8_t across,
                 uint8_t down, const char* description, std::vector<LABELSHEET::INNERRECT> rects = {}) {
  LABELSHEET s;
  s.name = name;
  s.topMargin = top;
  s.leftMargin = left;
  s.labelHeight = height;
  s.labelWidth = width;
  s.across = across;
  s.down = down;
  s.description = description;
  s.rectangleCount = static_cast<uint8_t>(rects.size());
  for (size_t i = 0; i < rects.size(); ++i) s.rectangles[i] = rects[i];
  return s;
}

// A line holds name, top, left, height, width, across, down, description and a rectangle count,
// then four numbers for each rectangle. In the Card case the count says 5 but four are kept, and
// in the Plain case a count of 0 makes the trailing nines ignored. An empty key still counts as a
// sheet, so the next one keeps its position.
TEST(FormDesignerFeaturesLabels, TheLabelFileGivesItsSheets) {
  const LabelCase cases[] = {
      {"no count: the Default sheet", "[Labels]\nUseMM=1\n", 1, 1,
       Sheet("Default", 50, 19, 100, 275, 3, 10, "address label, 1\" x 2.63\"")},
      {"no file section", "", 1, -1, Sheet("Default", 50, 19, 100, 275, 3, 10, "address label, 1\" x 2.63\"")},
      {"five rectangles keep four", "[Labels]\nLabelCnt=1\nLbl_1=Card|10|20|300|500|2|5|cards|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20\n",
       1, -1, Sheet("Card", 10, 20, 300, 500, 2, 5, "cards", {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}})},
      {"a count of 0 ends the sheet", "[Labels]\nLabelCnt=1\nUseMM=0\nLbl_1=Plain|1|2|3|4|5|6|d|0|9|9|9|9\n", 1, 0,
       Sheet("Plain", 1, 2, 3, 4, 5, 6, "d")},
      {"an empty key is a zeroed sheet", "[Labels]\nLabelCnt=2\nLbl_1=\nLbl_2=B|1|1|1|1|1|1|x|0\n", 2, -1, LABELSHEET()},
      {"fields trimmed", "[Labels]\nLabelCnt=1\nLbl_1=  Wide label  |  7 |8|9|10|1|2|  big one  |0\n", 1, -1,
       Sheet("Wide label", 7, 8, 9, 10, 1, 2, "big one")},
      {"a no-break space is no white space", "[Labels]\nLabelCnt=1\nLbl_1=\xC2\xA0Nbsp|1|1|1|1|1|1|\xC2\xA0|0\n", 1, -1,
       Sheet("\xC2\xA0Nbsp", 1, 1, 1, 1, 1, 1, "\xC2\xA0")},
  };
  TempDir dir;
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("fvrlabel.ini");
    testing_support::writeFile(path, c.file);
    const LABELSHEETS read = desReadLabelSheets(path);
    // Stops the test on a wrong count, since the checks below read the first sheet.
    ASSERT_EQ(read.sheets.size(), c.sheets);
    EXPECT_EQ(read.useMillimetres, c.useMm);
    EXPECT_EQ(read.sheets.front(), c.first);
  }
}

// Cutting an overlong field must not shift the ones after it: the name of 150 characters is cut to
// 99, and across is still read as 1.
TEST(FormDesignerFeaturesLabels, AFieldKeepsAtMost99Characters) {
  const LABELSHEET sheet = desParseLabelSheet(std::string(150, 'n') + "|1|1|1|1|1|1|" + std::string(120, 'd') + "|0");
  EXPECT_EQ(sheet.name.size(), 99u);
  EXPECT_EQ(sheet.description.size(), 99u);
  EXPECT_EQ(sheet.across, 1);
}

TEST_F(FormDesignerFeatures, ApplyingASheetSetsThePageUnitsAndDescription) {
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  LABELSHEETS sheets;
  sheets.useMillimetres = 1;
  // With millimetres on, the numbers are tenths: height 381 and width 635 are the 38.1 and 63.5 mm
  // of the description.
  sheets.sheets.push_back(Sheet("A4 21", 151, 72, 381, 635, 3, 7, "63.5 x 38.1 mm", {{10, 10, 100, 50}}));
  h.SetLabelSheets(sheets);
  TBOBJINFO reference;
  // Sheet numbers count from 0, so with one sheet in the list 1 is just past the end and is
  // refused.
  reference.labelSheet = 1;
  EXPECT_EQ(h.ApplyLabelSheet(reference), -1);
  reference.labelSheet = 0;
  ASSERT_EQ(h.ApplyLabelSheet(reference), 0);
  const PAGESETUP& page = h.Context().pageSetup;
  EXPECT_EQ(page.topMargin, 151);
  EXPECT_EQ(page.leftMargin, 72);
  EXPECT_EQ(page.rightMargin, 381);   // the label height
  EXPECT_EQ(page.bottomMargin, 635);  // the label width
  EXPECT_EQ(page.LabelsAcross(), 3);
  EXPECT_EQ(page.LabelsDown(), 7);
  EXPECT_EQ(h.m_horizontalUnits, UNIT_MM_10);
  EXPECT_EQ(h.m_verticalUnits, UNIT_MM_10);
  EXPECT_EQ(h.m_horizontalGrid, 13);
  EXPECT_EQ(h.m_recordSpacing, 0);
  // Composed from the sheet's name followed by its description in brackets.
  EXPECT_EQ(h.m_reference.description, "A4 21 (63.5 x 38.1 mm)");
  // Applying a sheet also gives the form the report printing use.
  EXPECT_TRUE(h.m_reference.flags & OBJF_REPORT_PRINT);
  EXPECT_EQ(h.InnerRectangles().size(), 1u);
}

// --- Report bands ----------------------------------------------------------------------------

TEST_F(FormDesignerFeatures, BandsFallIntoTheirOrderWhateverOrderTheyAreAddedIn) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  // Deliberately mixed, with footers before their headers and inner bands before outer ones, so
  // the list cannot come out right by simply appending.
  const uint16_t order[] = {32, 1, 128, 16, 2048, 64, 32768, 256, 512, 16384, 1024, 8192, 4096};
  for (uint16_t area : order) ASSERT_NE(h.AddReportBand(area), nullptr) << area;
  std::vector<uint16_t> areas;
  // Neighbouring boxes of one area are folded into one entry. An area split into two runs would
  // appear twice and fail the comparison. Deleted boxes remain in the list and have to be skipped.
  for (const auto& box : h.Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && (areas.empty() || areas.back() != box->m_area)) areas.push_back(box->m_area);
  // A footer's code is twice its header's: 64 and 128 belong together, as do 256 and 512. Headers
  // rise towards the record area, which is 1, and footers fall away from it, so the bands nest
  // around the records.
  const std::vector<uint16_t> expected = {16, 64, 256, 1024, 4096, 16384, 1, 32768, 8192, 2048, 512, 128, 32};
  EXPECT_EQ(areas, expected);
  // A sort band of level n shows the sort key of level n.
  for (const auto& box : h.Context().recordBoxes.Boxes()) {
    // 256 is the header of sort level 2, as 64 is that of level 1; hence the level expected below.
    if (box->m_area != 256) continue;
    ASSERT_EQ(box->m_items.size(), 1u);
    EXPECT_EQ(box->m_items[0].type, ITEM_VARIABLE);
    EXPECT_EQ(box->m_items[0].varKind, VAR_SORT_KEY);
    EXPECT_EQ(box->m_items[0].varLevel, 2);
  }
}

TEST_F(FormDesignerFeatures, ALevelTwoFooterLandsBetweenTheRecordAreaAndTheLevelOneFooter) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  // The outer footer is added first, so the second call has to insert before it and not at the
  // end.
  CBox* level1 = h.AddReportBand(128);
  CBox* level2 = h.AddReportBand(512);
  ASSERT_TRUE(level1 && level2);
  const CBoxList& list = h.Context().recordBoxes;
  const int at2 = list.IndexOf(level2);
  EXPECT_EQ(list.At(static_cast<size_t>(at2) + 1), level1);
  EXPECT_EQ(list.At(static_cast<size_t>(at2) - 1)->m_area, BOXA_RECORD);
}

// --- The compulsory sort -------------------------------------------------------------------------

TEST(FormDesignerFeaturesSort, KeysTheUserMayNotReadAreTakenOut) {
  auto key = [](uint16_t field) { return SORTFLDID{field, 0, 0}; };
  // Stands in for the password's rights: in the table below fields 2 and 4 are hidden and the
  // others can be read.
  const auto readable = [](const SORTFLDID& k) { return k.field != 2 && k.field != 4; };
  // Worked case: keys 2, 3 with alternates 4, 6. The primary key 2 is hidden, so the alternates
  // are tried first; 4 is hidden too, and 6 moves up, giving keys 6, 3 and no alternates. Without
  // alternates the later keys close up, so 2, 4, 3 leaves just 3.
  struct Case {
    const char* name;
    std::vector<uint16_t> keys, interfile, alternates;
    std::vector<uint16_t> wantKeys, wantInterfile, wantAlternates;
  } cases[] = {
      {"all readable", {1, 3}, {5}, {6}, {1, 3}, {5}, {6}},
      {"hidden keys dropped", {1, 2, 3}, {4, 5}, {2}, {1, 3}, {5}, {}},
      {"hidden primary: the first readable met, alternates first", {2, 3}, {5}, {4, 6}, {6, 3}, {5}, {}},
      {"hidden primary from the keys", {2, 4, 3}, {}, {}, {3}, {}, {}},
      {"nothing readable left", {2}, {4}, {2}, {}, {}, {}},
  };
  // Generic in the slot array, so one helper fills the keys, the interfile keys and the
  // alternates. The count is set along with the slots.
  auto fill = [&](auto& keySlots, uint8_t& count, const std::vector<uint16_t>& fields) {
    count = static_cast<uint8_t>(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) keySlots[i] = key(fields[i]);
  };
  auto read = [](const auto& keySlots, uint8_t count) {
    std::vector<uint16_t> fields;
    for (size_t i = 0; i < count; ++i) fields.push_back(keySlots[i].field);
    return fields;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SORTDESC sort;
    fill(sort.keys, sort.keyCount, c.keys);
    fill(sort.interfile, sort.interfileCount, c.interfile);
    fill(sort.alternates, sort.alternateCount, c.alternates);
    desRemoveInaccessibleSortFields(sort, readable);
    EXPECT_EQ(read(sort.keys, sort.keyCount), c.wantKeys);
    EXPECT_EQ(read(sort.interfile, sort.interfileCount), c.wantInterfile);
    EXPECT_EQ(read(sort.alternates, sort.alternateCount), c.wantAlternates);
    // Freed slots are cleared, so the stored record says no more.
    for (size_t i = sort.keyCount; i < SORTDESC::kMaxKeys; ++i) EXPECT_EQ(sort.keys[i], SORTFLDID());
  }
}

TEST_F(FormDesignerFeatures, CompulsorySortOffersNoHiddenFieldAndCancelKeepsTheSort) {
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  // Sorted by Title then Year, Author the alternate; this password hides
  // Title, so Author takes the primary key's place.
  SORTDESC stored;
  stored.keyCount = 2;
  stored.keys[0] = SORTFLDID{1, 0, 0};
  stored.keys[1] = SORTFLDID{3, 0, 0};
  stored.alternateCount = 1;
  stored.alternates[0] = SORTFLDID{2, 0, 0};
  h.m_sort = stored;
  // Hides the field after the sort is stored, so the stored sort names a field this password can
  // no longer read.
  Header().Field(1)->flags |= FF_HIDDEN;
  auto keys = [](const SORTDESC& sort) {
    std::vector<uint16_t> fields;
    for (size_t i = 0; i < sort.keyCount; ++i) fields.push_back(sort.keys[i].field);
    return fields;
  };
  dialogs.then<CAskSortDlg>([&](CAskSortDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Specify Compulsory Sort Order");
    EXPECT_EQ(keys(d.Model().SortOrder()), (std::vector<uint16_t>{2, 3}));
    EXPECT_EQ(d.Model().SortOrder().alternateCount, 0);
    platform::Press(d, IDCANCEL);
  });
  // The dialog works on a reduced copy of the sort. Cancel must neither store that copy nor mark
  // the form changed.
  EXPECT_EQ(h.EditCompulsorySort(), -1);
  EXPECT_TRUE(h.m_sort == stored) << "Cancel keeps the stored sort";
  EXPECT_FALSE(h.m_helperFlags & HELPER_FORM_CHANGED);
  // Nothing is edited here: OK by itself stores the reduced sort and marks the form changed.
  dialogs.then<CAskSortDlg>([](CAskSortDlg& d) { platform::Press(d, IDOK); });
  ASSERT_EQ(h.EditCompulsorySort(), 0);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(keys(h.m_sort), (std::vector<uint16_t>{2, 3}));
  EXPECT_EQ(h.m_sort.alternateCount, 0);
  EXPECT_TRUE(h.m_helperFlags & HELPER_FORM_CHANGED);
}

// --- The margin area and View Records --------------------------------------------------------------

TEST_F(FormDesignerFeatures, MarginTogglesRenameTheirCommandsInEveryMenu) {
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  // The menu names what the command will do next, so the text is the opposite of the present
  // state.
  EXPECT_EQ(MenuText(178, 32936), "Show &Margin Area");
  ASSERT_EQ(h.ToggleMarginArea(), 0);
  EXPECT_TRUE(h.TestState(DSTATE_MARGIN_SHOWN));
  EXPECT_EQ(MenuText(178, 32936), "Hide &Margin Area");
  // Switches the box list being worked on, so commands that follow act on margin boxes.
  ASSERT_EQ(h.ToggleWorkInMargin(), 0);
  EXPECT_EQ(MenuText(178, 32937), "Work in Record &Area");
  EXPECT_EQ(h.GetBoxListCode(), BOXLIST_MARGIN);
  EXPECT_TRUE(h.TestState(DSTATE_WORK_IN_MARGIN));
  // Hiding the margin leaves the margin work first.
  ASSERT_EQ(h.ToggleMarginArea(), 0);
  // One call has undone two states: both menu texts are back and the record boxes are current
  // again, so work never stays in a hidden area.
  EXPECT_EQ(MenuText(178, 32936), "Show &Margin Area");
  EXPECT_EQ(MenuText(178, 32937), "Work in Margin &Area");
  EXPECT_FALSE(h.TestState(DSTATE_WORK_IN_MARGIN));
  EXPECT_FALSE(h.TestState(DSTATE_MARGIN_SHOWN));
  EXPECT_EQ(h.GetBoxListCode(), BOXLIST_RECORD);
}

TEST_F(FormDesignerFeatures, ViewRecordsShowsTheRecordUntilANewQuery) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  ASSERT_EQ(h.ToggleViewRecords(false), 0);
  EXPECT_TRUE(h.TestSurfaceOption(SURF_VALUES));
  // While values are shown the command offers the way back to the content.
  EXPECT_EQ(MenuText(178, 32930), "Vie&w Content");
  CBox* title = h.GetFirstBox();
  ASSERT_NE(title, nullptr);
  // A box may have no contents object; that counts as empty text and fails the check instead of
  // crashing.
  EXPECT_NE(title->Contents() ? title->Contents()->Text().toStdString() : std::string(), "");
  // A new query replaces the records on show, so the designer has to leave the record view by
  // itself. Pending events run before the state is read.
  doc->ResetForNewQuery(false);
  Pump();
  EXPECT_FALSE(h.TestSurfaceOption(SURF_VALUES));
  EXPECT_EQ(MenuText(178, 32930), "Vie&w Records");
}

// --- Layout checks ---------------------------------------------------------------------------------

TEST_F(FormDesignerFeatures, MarginChecksUseTheRecordAreasEdges) {
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  PAGESETUP& page = h.Context().pageSetup;
  page.pageWidth = 850;
  page.pageHeight = 1100;
  // Margins of 100 on a page of 850 by 1100 leave 650 by 900 between them for the record area.
  page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 100;
  ASSERT_EQ(h.ToggleMarginArea(), 0);
  // The margin has to be worked in before the box is added, because the current area decides where
  // a new box belongs.
  ASSERT_EQ(h.ToggleWorkInMargin(), 0);
  CBox* box = h.AddDesignBox(BOXK_LITERAL);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->m_area, BOXA_MARGIN);
  const QRect record = h.RecordAreaRect();
  struct Case {
    const char* name;
    QPoint at;
    uint16_t message;
  } cases[] = {
      {"in the top margin", QPoint(record.left(), 2), 0},
      // The right part of the record area, which a rectangle of the area's
      // size from its left edge would not reach.
      {"in the record area's right part", QPoint(record.right() - 40, record.top() + 200), 16839},
      {"off the page", QPoint(record.right() + 400, 2), 16885},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same box is moved from case to case, and its last position, off the page, is what the
    // width check after the loop needs. Another case at the end would change that result.
    h.MoveBoxTo(*box, c.at.x(), c.at.y());
    EXPECT_EQ(h.CheckMarginBoxes(), c.message);
  }
  // The page width: a margin box past the page (16830) comes before a
  // record box in the right margin (16835).
  EXPECT_EQ(h.CheckPageWidth(), 16830);
  // Back inside the top margin the box no longer passes the page edge, so the check finds nothing
  // and gives 0.
  h.MoveBoxTo(*box, record.left(), 2);
  EXPECT_EQ(h.CheckPageWidth(), 0);
}

}  // namespace
}  // namespace designertest
