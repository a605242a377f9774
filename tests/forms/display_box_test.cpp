// The display box with fixed metrics (16-pixel fonts: lines of 18, labels of
// 16, 8 pixels a character) on the books textbase: its rectangles from label
// and lines, hiding, growth by lines and with its text, anchoring, names and
// defaults, the label output shortens, the internal error of CreateWindows,
// and the focus events and link clicks that real key and mouse events
// cause.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include "app/messages.h"
#include "engine/tagged.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_units.h"
#include "platform/framework/message_box.h"
#include "platform/framework/scroll_view.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

constexpr int kLine = 18;   // a 16-pixel font with 2 of leading
constexpr int kLabel = 16;

int32_t UnitsX(CFormWindowViewHelper& helper, int32_t units) {
  helper.UnitsToPixelsX(units);
  return units;
}

CDisplayBox* First(CFormWindowViewHelper& helper) {
  return dynamic_cast<CDisplayBox*>(helper.Context().recordBoxes.At(0));
}

// Records the addresses the desktop is asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

// A form window whose script host records what it runs.
class DisplayBox : public ScriptedViewTest {
 protected:
  // A form of two named boxes (Title A, Author B) with a script.
  std::unique_ptr<CPersistentViewHelper> TwoBoxes() {
    auto helper = ViewHelper();
    FORMDEF def = EmptyForm();
    BOXDEF a = FieldBoxDef(1, "Title");
    a.m_name = "A";
    BOXDEF b = FieldBoxDef(2, "By");
    b.m_name = "B";
    b.anchors = {0};
    def.recordBoxes = {a, b};
    def.form.script = "function A_onFocus() {}";
    Open(*helper, def);
    EXPECT_EQ(helper->ShowRecord(1, 0, false), 0);
    return helper;
  }
};

TEST_F(DisplayBox, RectanglesFollowTheLabelAndTheLines) {
  const struct {
    const char* name;
    uint16_t labelFlags;
    uint16_t labelWidth;
    bool tabular;
    // Expected: label width and contents left (-1: label right plus the
    // 10-unit gap), contents top, box height.
    int32_t label;
    int32_t contentsLeft;
    int32_t contentsTop;
    int32_t height;
  } cases[] = {
      {"above", LBL_ABOVE_LEFT, 0, false, 5 * 8, 0, kLabel, kLabel + kLine},
      {"left, as wide as its text", LBL_LEFT, 0, false, 5 * 8, -1, 0, kLine},
      {"left, the label width", LBL_LEFT | LBL_FIXED_WIDTH, 100, false, 96, 96, 0, kLine},
      {"left, the width less the gap", LBL_LEFT | LBL_WIDTH_LESS_GAP, 100, false, -1, -1, 0, kLine},
      {"above in a tabular row", LBL_ABOVE_LEFT, 0, true, 5 * 8, 0, 0, kLine},
  };
  for (const auto& c : cases) {
    auto helper = ViewHelper();
    FORMDEF def = EmptyForm();
    if (c.tabular) def.form.layoutKind = LAYOUT_TABULAR;
    BOXDEF box = FieldBoxDef(1, "Title");
    box.m_labelFlags = c.labelFlags;
    box.m_labelWidth = c.labelWidth;
    def.recordBoxes = {box};
    Open(*helper, def);
    ASSERT_EQ(helper->ShowRecord(1, 0, false), 0) << c.name;
    const CDisplayBox* shown = First(*helper);
    const int32_t gap = UnitsX(*helper, 10);
    const int32_t label = c.label >= 0 ? c.label : UnitsX(*helper, 90);
    const int32_t left = c.contentsLeft >= 0 ? c.contentsLeft : label + gap;
    EXPECT_EQ(shown->m_labelRect, (RECT{0, 0, label, kLabel})) << c.name;
    EXPECT_EQ(shown->m_contentsRect, (RECT{left, c.contentsTop, left + 288, c.contentsTop + kLine})) << c.name;
    EXPECT_EQ(shown->m_boxRect.Height(), c.height) << c.name;
    EXPECT_EQ(shown->m_boxRect.Width(), std::max(left + 288, label)) << c.name;
    // The box window and its contents stand where the rectangles say.
    EXPECT_EQ(shown->GetWidget()->geometry(),
              QRect(shown->m_boxRect.left, shown->m_boxRect.top, shown->m_boxRect.Width(), shown->m_boxRect.Height()));
    EXPECT_EQ(shown->Contents()->Widget()->geometry(), QRect(left, c.contentsTop, 288, kLine)) << c.name;
  }
}

TEST_F(DisplayBox, AnEmptyBoxHidesUnlessItHasLinesOrTakesPart) {
  const struct {
    const char* name;
    uint32_t windowKind;
    uint16_t field;      // 4 Notes: empty in record 1
    uint8_t minLines;
    uint16_t displayOptions;
    bool hidden;
  } cases[] = {
      {"empty", KIND_DISPLAY, 4, 0, 0, true},
      {"empty with a line", KIND_DISPLAY, 4, 1, 0, false},
      {"empty in an edit window", KIND_EDIT, 4, 0, 0, false},
      {"empty and display only", KIND_DISPLAY, 4, 0, DISP_NO_FORM_EVENTS, false},
      {"with text", KIND_DISPLAY, 1, 0, 0, false},
  };
  for (const auto& c : cases) {
    auto helper = ViewHelper(c.windowKind);
    helper->m_displayOptions = c.displayOptions;
    FORMDEF def = EmptyForm();
    BOXDEF box = FieldBoxDef(c.field, "Box");
    box.m_minLines = c.minLines;
    def.recordBoxes = {box};
    Open(*helper, def);
    helper->SetRecno(1);
    ASSERT_EQ(helper->LoadRecord(0), 0) << c.name;
    CDisplayBox* shown = First(*helper);
    shown->SetHidden(false);  // as FillBox shows a box with content
    shown->Refresh();
    EXPECT_EQ(shown->IsHidden(), c.hidden) << c.name;
    EXPECT_EQ(shown->GetWidget()->isVisibleTo(view->GetContentWidget()), !c.hidden) << c.name;
  }
}

TEST_F(DisplayBox, HeightByLinesKeepsToItsLimitsAndToItsLabel) {
  auto helper = ViewHelper();
  FORMDEF def = EmptyForm();
  BOXDEF box = FieldBoxDef(1, "Title");
  box.m_maxLines = 3;
  LOGFONT tall;
  tall.lfHeight = -40;
  def.form.fonts.push_back(tall);  // font 2
  BOXDEF left = FieldBoxDef(2, "By");
  left.m_labelFlags = LBL_LEFT;
  left.m_labelFont = 2;
  def.recordBoxes = {box, left};
  Open(*helper, def);
  ASSERT_EQ(helper->ShowRecord(1, 0, false), 0);
  CDisplayBox* title = First(*helper);
  EXPECT_EQ(title->SetHeightLines(10, 288), 3);
  EXPECT_EQ(title->m_contentsRect.Height(), 3 * kLine) << "at most the maximum lines";
  EXPECT_EQ(title->m_boxRect.Height(), kLabel + 3 * kLine);
  EXPECT_EQ(title->m_currentLines, 3u);
  EXPECT_EQ(title->SetHeightLines(3, 288), 4) << "unchanged";
  EXPECT_EQ(title->SetHeightLines(1, 288), 3);
  EXPECT_EQ(title->m_boxRect.Height(), kLabel + kLine);

  // A label 40 pixels high at the left: the box is never less tall.
  auto* author = dynamic_cast<CDisplayBox*>(helper->Context().recordBoxes.At(1));
  EXPECT_EQ(author->m_boxRect.Height(), 40);
  EXPECT_EQ(author->m_contentsRect.Height(), kLine);
  EXPECT_EQ(author->SetHeightLines(3, 288), 3);
  EXPECT_EQ(author->m_boxRect.Height(), 3 * kLine);
  author->SetHeightLines(1, 288);
  EXPECT_EQ(author->m_boxRect.Height(), 40);
  EXPECT_EQ(author->m_contentsRect.Height(), kLine) << "the contents take their own height";

  // Without a font use there is nothing to measure with.
  title->m_fontUse = kNoFontUse;
  EXPECT_EQ(title->SetHeightLines(2, 288), 2);
}


TEST_F(DisplayBox, WithoutAMaximumTheAutomaticLinesCapTheHeight) {
  InteractiveHelper helper;
  helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  helper.SetDocument(&doc);
  helper.AttachView(view, nullptr);
  FORMDEF def = EmptyForm();
  def.recordBoxes = {FieldBoxDef(1, "Title")};
  Open(helper, def);
  ASSERT_EQ(helper.ShowRecord(1, 0, false), 0);
  CDisplayBox* title = First(helper);
  // 6400 characters of 8 pixels in a width of 288 take 177 lines.
  EXPECT_EQ(title->AutomaticLines(), 6400u * 8 / 288);
  title->SetHeightLines(500, 288);
  EXPECT_EQ(title->m_currentLines, 177u);
}

TEST_F(DisplayBox, ABoxGrowsWithItsTextOnTheScreenButNeverShrinks) {
  auto helper = ViewHelper();
  FORMDEF def = EmptyForm();
  BOXDEF title = FieldBoxDef(1, "Title");
  BOXDEF author = FieldBoxDef(2, "By");
  author.anchors = {0};
  def.recordBoxes = {title, author};
  Open(*helper, def);
  ASSERT_EQ(helper->ShowRecord(1, 0, false), 0);
  CDisplayBox* box = First(*helper);
  const CBox* below = helper->Context().recordBoxes.At(1);
  CBoxContents* contents = box->Contents();
  ASSERT_EQ(box->m_contentsRect.Height(), kLine);

  contents->SetSelection(-1, -1);
  contents->ReplaceSelection("\nsecond\nthird", true);
  EXPECT_EQ(box->m_contentsRect.Height(), 3 * kLine) << "grown by its text";
  EXPECT_EQ(below->m_boxRect.top, box->m_boxRect.bottom) << "the form laid out again";
  contents->SetSelection(4, -1);
  contents->ReplaceSelection(QString(), true);
  EXPECT_EQ(box->m_contentsRect.Height(), 3 * kLine) << "not shrunk";

  // A box restored from a layout snapshot keeps its height.
  box->m_viewFlags |= BOXV_SNAPSHOT_RESTORED;
  contents->SetSelection(-1, -1);
  contents->ReplaceSelection("\n1\n2\n3\n4", true);
  EXPECT_EQ(box->m_contentsRect.Height(), 3 * kLine);
}

TEST_F(DisplayBox, AnchoredBoxesStayOnTheFormAndNeedTheirAnchor) {
  auto helper = Helper();
  helper->m_horizontalUnits = UNIT_INCH_100;
  helper->m_verticalUnits = UNIT_INCH_100;
  helper->MeasureForm();
  auto make = [&](int16_t left, int16_t top) {
    CBox* box = helper->Context().recordBoxes.Append(helper->CreateBox(BOXK_FIELD));
    box->m_left = left;
    box->m_top = top;
    box->m_width = 100;
    helper->ConvertGeometryToPixels(*box, false);
    box->m_boxRect = RECT{box->m_boxRect.left, box->m_boxRect.top, box->m_boxRect.left + 96, box->m_boxRect.top + 18};
    return box;
  };
  CBox* anchor = make(0, 20);
  anchor->m_anchorMode = ANCHOR_FORM;
  ASSERT_EQ(anchor->PositionByAnchor(), 0);
  CBox* right = make(-500, -100);
  right->m_anchorMode = ANCHOR_BOXES;
  right->SetAnchorList({anchor});
  ASSERT_EQ(right->PositionByAnchor(), 0);
  EXPECT_EQ(right->m_boxRect.top, 1) << "never above the form";
  EXPECT_EQ(right->m_boxRect.left, 0);
  EXPECT_EQ(right->m_boxRect.Width(), 96);

  CBox* lost = make(10, 10);
  lost->m_anchorMode = ANCHOR_BOXES;
  const RECT before = lost->m_boxRect;
  EXPECT_EQ(lost->PositionByAnchor(), -1);
  EXPECT_EQ(lost->m_boxRect, before);
}

TEST_F(DisplayBox, NamesKindPartAndDefaults) {
  auto helper = Helper();
  helper->m_horizontalUnits = UNIT_INCH_100;
  helper->m_verticalUnits = UNIT_INCH_100;
  auto box = helper->CreateBox(BOXK_FIELD);
  EXPECT_EQ(box->GetKindNameId(), 33173);
  const struct {
    uint16_t area;
    uint16_t id;
    int level;
  } areas[] = {{BOXA_RECORD, 20692, 0}, {BOXA_MARGIN, 20693, 0}, {BOXA_HEADER, 20688, 0}, {BOXA_FOOTER, 20689, 0},
               {64, 20699, 1},          {128, 20700, 1},          {256, 20699, 2},          {16384, 20699, 5},
               {32768, 20700, 5}};
  for (const auto& a : areas) {
    box->m_area = a.area;
    int level = 0;
    EXPECT_EQ(box->GetAreaNameId(&level), a.id) << a.area;
    EXPECT_EQ(level, a.level) << a.area;
  }

  // The kind part's size is what the writer writes.
  for (const std::string label : {"", "Title"}) {
    box->SetLabelText(label);
    CTagWriter with;
    box->m_kindPart = KINDPART_NONE;
    frmWriteBox(with, *box, {});
    box->m_kindPart = KINDPART_DISPLAY;
    CTagWriter without;
    frmWriteBox(without, *box, {});
    EXPECT_EQ(box->GetKindPartSize(), label.empty() ? 41u : 44u + label.size());
    EXPECT_EQ(without.Bytes().size() - with.Bytes().size(), box->GetKindPartSize()) << label;
  }

  // A box placed by default: at the top left, across the form's page.
  PAGESETUP& page = helper->Context().pageSetup;
  page.pageWidth = 850;
  page.leftMargin = 50;
  page.rightMargin = 50;
  box->m_anchorMode = ANCHOR_FLOAT;
  box->ApplyFormDefaults(0x2);
  EXPECT_EQ(box->m_left, 10);
  EXPECT_EQ(box->m_top, 10);
  EXPECT_EQ(box->m_maxLines, 3);
  EXPECT_EQ(box->m_width, 740);
  EXPECT_EQ(box->m_labelFont, 1);
  // In a tabular row: a narrow box at the row's top, fixed to the form.
  box->m_state |= BOXS_TABULAR_ROW;
  box->m_flags |= BOXF_SCROLL_BAR;
  box->ApplyFormDefaults(0x2);
  EXPECT_EQ(box->m_left, 5);
  EXPECT_EQ(box->m_width, 100);
  EXPECT_EQ(box->m_top, 0);
  EXPECT_EQ(box->m_anchorMode, ANCHOR_FORM);
  EXPECT_FALSE(box->m_flags & BOXF_SCROLL_BAR);
}

TEST_F(DisplayBox, OutputThatNarrowsABoxShortensTheLabelItDrawsNotTheStoredOne) {
  SaveForm("Cards", [] {
    FORMDEF def = EmptyForm();
    def.recordBoxes = {FieldBoxDef(1, "The Title Of The Book")};
    return frmWriteDefinition(def, 96);
  }());
  auto helper = Helper(KIND_PRINTING);
  CFixedMetricsDC printer(96, 96);
  helper->SetOutputDC(&printer);
  TBOBJINFO cards = PublicForm("Cards");
  ASSERT_EQ(helper->OpenForm(&cards, 0), 0);
  ASSERT_EQ(helper->ShowRecord(1, 0, false), 0);
  auto* box = First(*helper);
  ASSERT_TRUE(box->m_state & BOXS_LABEL_AREA);
  box->ComputeOutputRects();
  box->ResizeWidth(80 - box->m_contentsRect.Width());  // 80 pixels: 10 characters
  EXPECT_EQ(box->ShownLabel(), "The Title ");
  EXPECT_EQ(box->m_label, "The Title Of The Book");
  EXPECT_EQ(box->m_contentsRect.Width(), 80);
  // The definition written afterwards keeps the label whole.
  const FORMDEF written = frmParseDefinition(helper->WriteDefinition(), FORMREADOPTS());
  EXPECT_EQ(written.recordBoxes.at(0).m_label, "The Title Of The Book");
}

TEST_F(DisplayBox, ABoxWhoseRectanglesCannotBeWorkedOutReportsAnInternalError) {
  CDisplayBox box;  // no form window: nothing to measure with
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(box.CreateWindows(), -1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(), "Folivar internal error 0x7600, please inform Trellic.");
  EXPECT_EQ(box.GetWidget(), nullptr);
}


TEST_F(DisplayBox, FocusAndBlurRunTheBoxesProceduresOnClicksAndTab) {
  auto helper = TwoBoxes();
  CBox* a = helper->Context().recordBoxes.At(0);
  CBox* b = helper->Context().recordBoxes.At(1);
  view->GetWidget()->activateWindow();
  RecordingHost::calls.clear();
  // A click into B's text: the box asks to be activated once the click is
  // handled.
  QTest::mouseClick(b->Contents()->Widget(), Qt::LeftButton, {}, QPoint(3, 3));
  Pump();
  EXPECT_EQ(helper->CurrentBox(), b);
  // Tab moves on in tab order: B's blur, then A's focus.
  QTest::keyClick(b->Contents()->Widget(), Qt::Key_Tab);
  Pump();
  EXPECT_EQ(helper->CurrentBox(), a);
  EXPECT_EQ(Runs(), (std::vector<std::string>{"A_onBlur", "B_onFocus", "B_onBlur", "A_onFocus"}));
}

TEST_F(DisplayBox, AClickOnAnAddressOpensIt) {
  app.appOptions->AutoURLDetect = 1;
  testing_support::TextbaseFixture::Write(db, {{"Title", "Linked"}, {"Notes", "see http://example.org/page now"}});
  auto helper = ViewHelper();
  FORMDEF def = EmptyForm();
  def.recordBoxes = {FieldBoxDef(4, "Notes")};
  Open(*helper, def);
  ASSERT_EQ(helper->ShowRecord(4, 3, false), 0);
  CDisplayBox* box = First(*helper);
  ASSERT_TRUE(box->m_viewFlags & BOXV_DETECT_URLS);
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("http", &recorder, "open");
  QPoint at;
  ASSERT_TRUE(box->Contents()->GetCharPoint(8, at));  // inside the address
  QTest::mouseClick(box->Contents()->Widget(), Qt::LeftButton, {}, at + QPoint(2, 4));
  QDesktopServices::unsetUrlHandler("http");
  ASSERT_EQ(recorder.opened.size(), 1u);
  EXPECT_EQ(recorder.opened[0], QUrl("http://example.org/page"));
  // A click on plain text opens nothing.
  ASSERT_TRUE(box->Contents()->GetCharPoint(1, at));
  QTest::mouseClick(box->Contents()->Widget(), Qt::LeftButton, {}, at + QPoint(2, 4));
  EXPECT_EQ(recorder.opened.size(), 1u);
}

}  // namespace
}  // namespace formtest

#include "display_box_test.moc"
