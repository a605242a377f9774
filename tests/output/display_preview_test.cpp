// The designer's record preview on the books catalogue, given a layout
// surface that holds a definition never saved: margin boxes hidden, the
// record moves and their ends, and a record another user deleted.
#include <gtest/gtest.h>

#include "app/window_kind_ids.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/surface/design_util_view_helper.h"
#include "output/display_prev_view.h"
#include "tests/forms/window_fixture.h"
#include "tests/output/report_fixture.h"

namespace outtest {
namespace {

// SetUp leaves a designer holding an unsaved form and an open preview window, and a test joins the
// two by calling PreviewDesignedForm before it looks at a record.
class DisplayPreview : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    OpenCatalogue();
    ASSERT_NE(doc, nullptr);
    Find();
    // The designer's surface holds a form with a record box and a margin
    // box, as it is being designed.
    designer = std::make_unique<CDesignUtilViewHelper>(KIND_FORM_DESIGNER);
    designer->SetDocument(doc);
    FORMDEF def = FieldsForm({{1, "Title"}});
    BOXDEF margin = formtest::FieldBoxDef(1, "Page");
    margin.m_area = BOXA_MARGIN;
    margin.m_anchorMode = ANCHOR_FORM;
    def.marginBoxes.push_back(margin);
    // The form is written to bytes and parsed back into the designer, so the preview has to take
    // it from that surface; no saved form matches it.
    const std::vector<uint8_t> bytes = frmWriteDefinition(def, 96);
    designer->ParseDefinition(bytes, doc->GetDBCtx()->engPrimaryDBh());
    // The cast gives null both for a missing window and for one of another class, so one assertion
    // covers the two.
    preview = dynamic_cast<CDisplayPrevView*>(doc->ShowWindowOfKind(KIND_PREVIEW));
    ASSERT_NE(preview, nullptr);
    Pump();
  }
  // The designer was handed doc, so it goes before the base fixture is torn down; left to the
  // member's destructor it would outlive that step.
  void TearDown() override {
    designer.reset();
    OutputTest::TearDown();
  }
  // The command is sent to the main window, so the preview is made the active view first to
  // receive it.
  void Press(UINT id) {
    doc->ActivateView(KIND_PREVIEW);
    Main()->SendMessage(WM_COMMAND, id);
    Pump();
  }
  std::string Title() {
    const CBoxList& list = preview->Helper().Context().recordBoxes;
    return list.Size() && list.At(0)->Contents() ? list.At(0)->Contents()->Text().toStdString() : "<none>";
  }

  std::unique_ptr<CDesignUtilViewHelper> designer;
  CDisplayPrevView* preview = nullptr;
};

TEST_F(DisplayPreview, ShowsTheCurrentRecordThroughTheDesignedFormWithoutItsMarginBoxes) {
  ASSERT_EQ(preview->PreviewDesignedForm(*designer), 0);
  CPersistentViewHelper& helper = preview->Helper();
  ASSERT_EQ(helper.Context().marginBoxes.Size(), 1u);
  EXPECT_TRUE(helper.Context().marginBoxes.At(0)->IsHidden());
  EXPECT_EQ(helper.GetRecno(), 1) << "no current record: the first";
  EXPECT_EQ(Title(), "Black cats");
}

TEST_F(DisplayPreview, NextRecordOnTheLastSaysSoAndChangesNothing) {
  ASSERT_EQ(preview->PreviewDesignedForm(*designer), 0);
  // From record 1 this lands on record 3, the end of the set, which the next command then tries to
  // pass.
  Press(59653);
  EXPECT_EQ(preview->Helper().GetRecno(), 3);
  EXPECT_EQ(Title(), "Dogs");
  // The answer is queued beforehand because the message comes up while the command is still
  // running.
  boxes.answer(IDOK);
  Press(59654);
  EXPECT_EQ(NewBoxes(), (std::vector<std::string>{"Already at last record."}));
  EXPECT_EQ(preview->Helper().GetRecno(), 3);
  EXPECT_EQ(Title(), "Dogs");
  Press(59655);
  EXPECT_EQ(Title(), "White cats");
}

TEST_F(DisplayPreview, ARecordAnotherUserDeletedLeavesTheSet) {
  ASSERT_EQ(preview->PreviewDesignedForm(*designer), 0);
  // The preview stands on record 1 of {1, 2, 3}. The move reaches for 2, finds it gone and drops
  // it from the set, so 3 takes the second place and is shown.
  ASSERT_EQ(Other().DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
  boxes.answer(IDOK);
  Press(59654);
  EXPECT_EQ(NewBoxes(), (std::vector<std::string>{"Record has been deleted."}));
  EXPECT_EQ(Set(), (Recnos{1, 3}));
  EXPECT_EQ(preview->Helper().GetRecno(), 3) << "the record now in its place";
  EXPECT_EQ(Title(), "Dogs");
}

TEST_F(DisplayPreview, ClosePreviewClosesTheWindow) {
  ASSERT_EQ(preview->PreviewDesignedForm(*designer), 0);
  Press(32971);
  EXPECT_EQ(doc->FindViewOfKind(KIND_PREVIEW), nullptr);
}

}  // namespace
}  // namespace outtest
