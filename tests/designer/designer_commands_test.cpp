// The form designer's commands: the rule that enables each in the
// designer's states, the page decorations painted on an image, a press
// into the other area, a tabular form's column drags, Paste Here, and Print
// and Print Preview never offered.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "engine/header.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_definition.h"
#include "tests/designer/designer_fixture.h"

namespace designertest {
namespace {

class DesignerCommands : public DesignerTest {
 protected:
  // A stored tabular form of three columns (Title, Author, Year), each
  // 150 hundredths of an inch wide.
  void StoreTabular() {
    FORMDEF def;
    def.form.layoutKind = LAYOUT_TABULAR;
    def.form.horizontalUnits = 1;
    def.form.verticalUnits = 1;
    LOGFONT font;
    font.lfHeight = -16;
    def.form.fonts = {font, font};
    for (uint16_t field : {1, 2, 3}) {
      BOXDEF& box = def.recordBoxes.emplace_back();
      box.m_type = BOXT_FIELD;
      box.m_area = BOXA_RECORD;
      box.m_width = 150;
      box.m_items.emplace_back().field = field;
    }
    TBOBJINFO info;
    info.name = "Columns";
    info.flags = OBJF_PUBLIC | OBJF_REPORT;
    ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
  }
  std::vector<uint16_t> ColumnFields() {
    std::vector<uint16_t> fields;
    for (const auto& box : Helper().Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && !box->m_items.empty()) fields.push_back(box->m_items[0].field);
    return fields;
  }
};

TEST_F(DesignerCommands, EachCommandIsOfferedByItsRule) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignView& view = *View();
  CFormDesignViewHelper& h = Helper();
  h.ClearSelection();
  struct Row {
    UINT id;
    bool plain;      // a Basic form, nothing selected
    bool search;     // with state 0x2000000
    bool readOnly;   // read-only
    bool margin;     // working in the margin area
  } rows[] = {
      {32921, true, false, true, true},   {32922, true, false, false, true},  {57603, true, false, false, true},
      {32923, true, false, true, true},   {33052, true, true, true, true},    {57635, false, false, false, false},
      {57634, false, false, false, false}, {32928, false, false, false, false}, {32926, true, true, true, true},
      {32964, true, true, true, true},    {33032, true, true, true, true},    {33033, true, true, true, false},
      {33078, true, true, true, false},   {33035, true, true, true, false},   {33079, true, true, true, false},
      {32998, false, false, false, false}, {33000, false, false, false, false}, {32936, true, true, true, true},
      {32937, false, false, false, true}, {32929, true, true, true, true},    {32789, true, true, true, true},
      {57607, false, false, false, false}, {57609, false, false, false, false}, {32946, true, true, true, true},
      {33018, true, true, true, true},    {33037, false, false, false, false}, {33038, false, false, false, false},
  };
  auto check = [&](const char* where, bool Row::*column) {
    for (const Row& row : rows) EXPECT_EQ(view.IsCommandEnabled(row.id), row.*column) << where << ": " << row.id;
  };
  check("plain", &Row::plain);
  h.SetState(DSTATE_SEARCH_DISABLED, true);
  check("searching disabled", &Row::search);
  h.SetState(DSTATE_SEARCH_DISABLED, false);
  h.SetState(DSTATE_READ_ONLY, true);
  check("read-only", &Row::readOnly);
  h.SetState(DSTATE_READ_ONLY, false);
  ASSERT_EQ(h.ToggleMarginArea(), 0);
  ASSERT_EQ(h.ToggleWorkInMargin(), 0);
  h.ClearSelection();
  check("margin", &Row::margin);
  ASSERT_EQ(h.ToggleMarginArea(), 0);
  // A selection offers Cut, Copy, Delete and Center; two boxes one above
  // the other align left but not at the top.
  const std::vector<CBox*> live = [&] {
    std::vector<CBox*> boxes;
    for (const auto& box : h.Context().recordBoxes.Boxes()) boxes.push_back(box.get());
    return boxes;
  }();
  ASSERT_GE(live.size(), 2u);
  h.ClearSelection();
  h.AddToSelection(live[0]);
  for (UINT id : {57635u, 57634u, 32928u, 33038u}) EXPECT_TRUE(view.IsCommandEnabled(id)) << id;
  h.AddToSelection(live[1]);
  EXPECT_TRUE(view.IsCommandEnabled(33037));
  EXPECT_FALSE(view.IsCommandEnabled(33040));
}

TEST_F(DesignerCommands, LabelDesignsOfferNoMarginAreaNoScriptBoxes) {
  ASSERT_NE(DesignNew(ROW_LABELS), nullptr);
  CFormDesignView& view = *View();
  EXPECT_TRUE(Helper().TestState(DSTATE_LABEL));
  for (UINT id : {32936u, 33033u, 33078u, 33000u, 57607u, 57609u}) EXPECT_FALSE(view.IsCommandEnabled(id)) << id;
  EXPECT_TRUE(view.IsCommandEnabled(32926));
}

TEST_F(DesignerCommands, ThePageIsPaintedWithGreyMarginsAndDashedBreaks) {
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  PAGESETUP& page = h.Context().pageSetup;
  page.pageWidth = 400;
  page.pageHeight = 300;
  page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 50;
  int32_t inch = 100;
  ASSERT_EQ(h.UnitsToPixelsX(inch), 0);
  const int half = static_cast<int>(inch) / 2;  // 50 hundredths in pixels
  auto paint = [&] {
    QImage image(8 * inch, 12 * inch, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    h.PaintDesignDecorations(painter, QPoint(0, 0), image.height());
    return image;
  };
  const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
  // Margin hidden: no grey, a dashed break every printable page height (2
  // inches) and a dashed right edge at the printable width (3 inches).
  QImage image = paint();
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  bool dashed = false;
  for (int x = 0; x < 3 * inch; ++x) dashed |= image.pixel(x, 2 * inch) == qRgb(0, 0, 0);
  EXPECT_TRUE(dashed) << "a page break at the printable height";
  EXPECT_EQ(image.pixel(3 * inch, 3), qRgb(0, 0, 0)) << "the printable width's edge";
  // Margin shown: four grey strips round a white record area.
  ASSERT_EQ(h.ToggleMarginArea(), 0);
  image = paint();
  EXPECT_EQ(image.pixel(5, 5), grey) << "top strip";
  EXPECT_EQ(image.pixel(5, 2 * inch), grey) << "left strip";
  EXPECT_EQ(image.pixel(4 * inch - 5, 2 * inch), grey) << "right strip";
  EXPECT_EQ(image.pixel(2 * inch, 3 * inch - 5), grey) << "bottom strip";
  EXPECT_EQ(image.pixel(half + 10, half + 10), qRgb(255, 255, 255)) << "the record area";
  // Working in the margin: the record area is the grey one.
  ASSERT_EQ(h.ToggleWorkInMargin(), 0);
  image = paint();
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(half + 10, half + 10), grey);
}

TEST_F(DesignerCommands, ALabelFormPaintsItsLabelAndInnerRectangles) {
  ASSERT_NE(DesignNew(ROW_LABELS), nullptr);
  CFormDesignViewHelper& h = Helper();
  int32_t width = h.Context().pageSetup.bottomMargin;
  int32_t height = h.Context().pageSetup.rightMargin;
  ASSERT_EQ(h.UnitsToPixelsX(width), 0);
  ASSERT_EQ(h.UnitsToPixelsY(height, nullptr), 0);
  QImage image(width + 20, height + 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    h.PaintDesignDecorations(painter, QPoint(0, 0), image.height());
  }
  EXPECT_EQ(image.pixel(width - 1, height / 2), qRgb(0, 0, 0)) << "the label's right edge";
  EXPECT_EQ(image.pixel(width / 2, height - 1), qRgb(0, 0, 0)) << "its bottom edge";
  EXPECT_EQ(image.pixel(width + 5, height / 2), qRgb(255, 255, 255));
}

TEST_F(DesignerCommands, APressIntoTheOtherAreaSwitchesTheWorkingArea) {
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  PAGESETUP& page = h.Context().pageSetup;
  page.pageWidth = 850;
  page.pageHeight = 1100;
  page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 100;
  ASSERT_EQ(h.ToggleMarginArea(), 0);
  const QRect record = h.RecordAreaRect();
  EXPECT_FALSE(h.SwitchAreaForPress(record.center())) << "a press in the area worked in";
  EXPECT_TRUE(h.SwitchAreaForPress(QPoint(2, 2)));
  EXPECT_TRUE(h.TestSurfaceOption(SURF_WORK_IN_MARGIN));
  EXPECT_FALSE(h.SwitchAreaForPress(QPoint(2, 2)));
  EXPECT_TRUE(h.SwitchAreaForPress(record.center()));
  EXPECT_FALSE(h.TestSurfaceOption(SURF_WORK_IN_MARGIN));
}

TEST_F(DesignerCommands, ATabularColumnDraggedPastOthersMovesBehindThem) {
  StoreTabular();
  ASSERT_NE(Design([](CAskLoadObject& d) { ChooseSaved(d, "Columns"); }), nullptr);
  CFormDesignViewHelper& h = Helper();
  ASSERT_EQ(h.DesignKind(), DESIGN_TABULAR);
  ASSERT_EQ(ColumnFields(), (std::vector<uint16_t>{1, 2, 3}));
  CBox* title = h.Context().recordBoxes.At(0);
  const int32_t width = title->m_boxRect.Width();
  const int32_t left = title->m_boxRect.left;
  // Less than its width: it only goes back into line.
  h.ClearSelection();
  h.AddToSelection(title);
  ASSERT_EQ(h.MoveSelectionBy(width / 2, 3), 0);
  EXPECT_EQ(ColumnFields(), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(title->m_boxRect.left, left);
  // More than its width: it goes behind the column it passed.
  ASSERT_EQ(h.MoveSelectionBy(width + width / 2, 0), 0);
  EXPECT_EQ(ColumnFields(), (std::vector<uint16_t>{2, 1, 3}));
  const CBox* author = h.Context().recordBoxes.At(0);
  EXPECT_EQ(author->m_boxRect.left, left) << "the first column starts where the first did";
  EXPECT_EQ(title->m_boxRect.left, author->m_boxRect.right) << "the next hangs on its right";
  // Back to the front: left past every column.
  ASSERT_EQ(h.MoveSelectionBy(-3 * width, 0), 0);
  EXPECT_EQ(ColumnFields(), (std::vector<uint16_t>{1, 2, 3}));
}

TEST_F(DesignerCommands, AddingInATabularFormAddsAColumnAndInTheMarginAMarginBox) {
  StoreTabular();
  ASSERT_NE(Design([](CAskLoadObject& d) { ChooseSaved(d, "Columns"); }), nullptr);
  CFormDesignViewHelper& h = Helper();
  h.ClearSelection();
  h.AddToSelection(h.Context().recordBoxes.At(0));
  CBox* column = h.AddDesignBox(BOXK_LITERAL);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(h.Context().recordBoxes.At(1), column) << "after the current column";
  EXPECT_EQ(column->m_boxRect.top, h.Context().recordBoxes.At(0)->m_boxRect.top);
  ASSERT_EQ(h.ToggleMarginArea(), 0);
  ASSERT_EQ(h.ToggleWorkInMargin(), 0);
  CBox* margin = h.AddDesignBox(BOXK_LITERAL);
  ASSERT_NE(margin, nullptr);
  EXPECT_EQ(margin->m_area, BOXA_MARGIN);
  EXPECT_EQ(h.Context().marginBoxes.IndexOf(margin), static_cast<int>(h.Context().marginBoxes.Size()) - 1);
}

TEST_F(DesignerCommands, PasteHerePutsTheBoxesAtTheContextPoint) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignView& view = *View();
  CFormDesignViewHelper& h = Helper();
  CBoxList& list = h.Context().recordBoxes;
  CBox* first = list.At(0);
  CBox* last = list.At(list.Size() - 1);
  h.ClearSelection();
  h.AddToSelection(first);
  Press(57634);
  ASSERT_TRUE(view.IsCommandEnabled(32997));
  // Below the last box, not below the box copied (where Paste puts it).
  view.SetContextPoint(QPoint(10, last->m_boxRect.bottom + 5));
  Press(32997);
  ASSERT_EQ(list.Size(), 7u);
  const CBox* pasted = h.Selection().front();
  EXPECT_EQ(list.IndexOf(pasted), 6);
  EXPECT_GE(pasted->m_boxRect.top, last->m_boxRect.bottom);
}

}  // namespace
}  // namespace designertest
