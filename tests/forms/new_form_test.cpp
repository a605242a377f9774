// New forms: the basic form each window kind makes from the form defaults,
// tab numbers, and the margin boxes of a report form.
#include <gtest/gtest.h>

#include "app/form_defaults.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "forms/box.h"
#include "forms/form_units.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

// Every kind of field a basic form treats apart: an unindexed one, rich
// text, and the two the engine fills itself.
constexpr char kDesigns[] = R"([textbase]
format=1
description=Designs
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Notes
type=1
index=0
[field 3]
name=Body
type=16
index=0x300
[field 4]
name=Record ID
type=10
index=0x13
auto-next=1
auto-increment=1
[field 5]
name=Date Added
type=11
index=0x13
date-when=1
date-what=2
)";

class NewFormDefaults : public WindowTest {
 protected:
  void SetUp() override {
    dbCloseTextbase(db);
    ASSERT_TRUE(tb.Create("designs", kDesigns));
    ASSERT_EQ(tb.Open(db, 0, "designs", {}, &app), ST_OK);
    fwInitPageSetup(app, app.appOptions->formDefaults, nullptr);  // the U.S. defaults
  }
  static std::vector<std::string> Labels(const CBoxList& list) {
    std::vector<std::string> labels;
    for (const auto& box : list.Boxes()) labels.push_back(box->m_label);
    return labels;
  }
};

TEST_F(NewFormDefaults, EachWindowKindsBasicForm) {
  header().Field(1)->flags |= FF_READ_ONLY;  // as a password may make it
  using Names = std::vector<std::string>;
  const Names all{"Title", "Notes", "Body", "Record ID", "Date Added"};
  const struct {
    uint32_t kind;
    Names labels;
    uint8_t maxLines;     // of the Title box
    uint16_t flags;       // of the Title box
    uint8_t lineBreaks;
    bool separator;       // the entry separator as the item's
    int16_t left, top;
    uint16_t type;
  } cases[] = {
      {KIND_DISPLAY, all, 3, 0x0805 | BOXF_LOCKED, LBRK_NEWLINES_I, false, 5, 5, BOXT_FIELD},
      {KIND_EDIT, all, 3, 0x0805 | BOXF_LOCKED, 0, true, 5, 5, BOXT_FIELD},
      {KIND_REPORT, all, 0, 0x0004, LBRK_NEWLINES_I, false, 5, 5, BOXT_FIELD},
      {KIND_QUERY_SCREEN, {"Title", "Body", "Record ID", "Date Added"}, 5, 0x0805, 0, false, 5, 5, BOXT_QUERY},
      {KIND_RECORD_SKELETON, {"Title", "Notes", "Body"}, 3, 0x0805 | BOXF_LOCKED, 0, false, 5, 5, BOXT_FIELD},
      {KIND_PRINTING, all, 0, 0x0004, LBRK_NEWLINES_I, false, 5, 5, BOXT_FIELD},
      {KIND_WRITE_TO_FILE, all, 0, 0x0004, LBRK_NEWLINES_I, false, 0, 0, BOXT_FIELD},
  };
  for (const auto& c : cases) {
    auto helper = Helper(c.kind);
    ASSERT_EQ(helper->NewForm(0), 0) << c.kind;
    const CBoxList& boxes = helper->Context().recordBoxes;
    EXPECT_EQ(Labels(boxes), c.labels) << c.kind;
    const CBox& title = *boxes.At(0);
    EXPECT_EQ(title.m_maxLines, c.maxLines) << c.kind;
    EXPECT_EQ(title.m_flags, c.flags) << c.kind;
    EXPECT_EQ(title.m_lineBreakFlags, c.lineBreaks) << c.kind;
    EXPECT_EQ(title.m_items.front().separator == "\x1F", c.separator) << c.kind;
    EXPECT_EQ(title.m_left, c.left) << c.kind;
    EXPECT_EQ(title.m_top, c.top) << c.kind;
    EXPECT_EQ(title.m_type, c.type) << c.kind;
    EXPECT_EQ(title.m_width, 400) << c.kind;
    // Each box floats under the one before; the rich-text field has a
    // rich-text box.
    EXPECT_EQ(boxes.At(1)->m_anchorMode, ANCHOR_FLOAT);
    ASSERT_EQ(boxes.At(1)->Anchors().size(), 1u);
    EXPECT_EQ(boxes.At(1)->Anchors().front(), boxes.At(0));
    if (c.kind != KIND_QUERY_SCREEN) {
      EXPECT_EQ(boxes.At(2)->m_kind, BOXK_RICH_TEXT) << c.kind;
    }
    // The form itself: generated, to be renamed, grids in its units.
    EXPECT_EQ(helper->m_reference.flags, OBJF_NONE);
    EXPECT_EQ(helper->m_horizontalGrid, 5);
    EXPECT_EQ(helper->m_recordSpacing, 15);
  }
  // Whole values (mode 0x4000): the record section, no line limit.
  auto filling = Helper(KIND_REPORT);
  filling->m_displayOptions |= DISP_FILL_MARK;
  ASSERT_EQ(filling->NewForm(0), 0);
  EXPECT_EQ(filling->Context().recordBoxes.At(0)->m_maxLines, 0);
  EXPECT_EQ(filling->Context().recordBoxes.At(0)->m_flags & 0x0805, 0x0805);
  // No boxes when asked for none.
  auto empty = Helper(KIND_DISPLAY);
  ASSERT_EQ(empty->NewForm(1), 0);
  EXPECT_TRUE(empty->Context().recordBoxes.Empty());
}

TEST_F(NewFormDefaults, TabOrderNumbersSkipsAndRenumbers) {
  auto helper = Helper(KIND_EDIT);
  CBoxList& list = helper->Context().recordBoxes;
  const auto add = [&](uint16_t kind, uint16_t type, uint16_t area, uint16_t tab, uint16_t field = 0) {
    CBox* box = list.Append(helper->CreateBox(kind));
    box->m_kind = kind;
    box->m_type = type;
    box->m_area = area;
    box->m_tabOrder = tab;
    box->m_tabSkip = 0x01;  // decided afresh when the box has no number
    if (field) desInitFieldItem(box->AddContentItem(), field, 0);
    return box;
  };
  CBox* title = add(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD, 4, 1);
  CBox* gone = add(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD, 2, 2);
  gone->m_state |= BOXS_DELETED;
  CBox* text = add(BOXK_LITERAL, BOXT_FIELD, BOXA_RECORD, 0);
  CBox* button = add(BOXK_BUTTON, BOXT_FIELD, BOXA_RECORD, 0);
  CBox* picture = add(BOXK_PICTURE, BOXT_FIELD, BOXA_RECORD, 0);
  CBox* query = add(BOXK_FIELD, BOXT_QUERY, BOXA_RECORD, 0, 1);
  CBox* band = add(BOXK_FIELD, BOXT_FIELD, BOXA_HEADER, 0, 1);
  CBox* automatic = add(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD, 0, 4);
  CBox* notes = add(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD, 0, 2);
  CBox* input = add(BOXK_INPUT, BOXT_FIELD, BOXA_RECORD, 1);
  ASSERT_EQ(helper->AssignTabOrder(true), 9);
  const struct {
    const CBox* box;
    uint16_t tab;
    int skip;  // -1: kept as it was (numbered boxes)
  } cases[] = {
      {input, 1, 1},      {title, 2, 1},     {gone, 0, 1},      {text, 3, 1},     {button, 4, 0},
      {picture, 5, 1},    {query, 6, 0},     {band, 7, 1},      {automatic, 8, 1}, {notes, 9, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.box->m_tabOrder, c.tab) << c.tab;
    EXPECT_EQ(c.box->m_tabSkip & 0x01, c.skip) << c.tab;
  }
  // Without editing, a field the engine fills is not passed by.
  automatic->m_tabOrder = 0;
  helper->AssignTabOrder(false);
  EXPECT_EQ(automatic->m_tabSkip & 0x01, 0);
  EXPECT_EQ(automatic->m_tabOrder, 8);
}

TEST_F(NewFormDefaults, ReportFormsGetMarginBoxes) {
  const struct {
    uint32_t kind;
    uint16_t pageFlags;
    std::vector<int16_t> lefts;  // of the margin boxes, in list order
  } cases[] = {
      {KIND_PRINTING, 0x08, {375}},
      {KIND_PRINTING, 0x10, {500}},
      {KIND_REPORT, 0x08, {225, 375}},
      {KIND_REPORT, 0x10, {350, 500}},
  };
  for (const auto& c : cases) {
    app.appOptions->formDefaults.PageFlags = c.pageFlags;
    auto helper = Helper(c.kind);
    ASSERT_EQ(helper->NewForm(0), 0);
    // The output helpers add them to their basic forms (the report
    // printing helper, tests/output); here the helper is asked itself.
    ASSERT_EQ(helper->CreateDefaultMarginBoxes(), 0);
    const CBoxList& margin = helper->Context().marginBoxes;
    ASSERT_EQ(margin.Size(), c.lefts.size()) << c.kind;
    for (size_t i = 0; i < c.lefts.size(); ++i) {
      const CBox& box = *margin.At(i);
      EXPECT_EQ(box.m_left, c.lefts[i]) << c.kind << " " << i;
      EXPECT_EQ(box.m_area, BOXA_MARGIN);
      EXPECT_EQ(box.m_anchorMode, ANCHOR_FORM);
      EXPECT_EQ(box.m_flags & 0x40, 0x40);
    }
    const CBox& page = *margin.At(margin.Size() - 1);
    EXPECT_EQ(page.m_width, 100);
    ASSERT_EQ(page.m_items.size(), 1u);
    EXPECT_EQ(page.m_items.front().type, ITEM_VARIABLE);
    EXPECT_EQ(page.m_items.front().varKind, VAR_PAGE);
    if (c.kind == KIND_REPORT) {
      const CBox& title = *margin.At(0);
      EXPECT_EQ(title.m_width, 400);
      EXPECT_EQ(title.m_top, 30);
      EXPECT_EQ(title.m_items.front().text, "<Report Title Goes Here>");
    }
  }
}

}  // namespace
}  // namespace formtest
