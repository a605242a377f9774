// The field-box dialog as the surface drives it: pending changes and the
// Apply button, several boxes, the shared page kept across kinds, closing
// with changes, and a value refused while applying.
#include <gtest/gtest.h>

#include <QPushButton>

#include "forms/box.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/property_sheet.h"
#include "tests/designer/properties/properties_fixture.h"

namespace proptest {
namespace {

using surfacetest::TestSurface;

class PropertyDialogProtocol : public PropertiesTest {};

QPushButton* Button(CWnd& dlg, int id) { return dlg.GetDlgItemWidget<QPushButton>(id); }

// Follows one edit through its whole life: typing makes both the dialog and the surface pending,
// and Apply writes the box and clears both again.
TEST_F(PropertyDialogProtocol, AnEditMakesApplyTheDefaultAndApplyingSendsIt) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  EXPECT_FALSE(Button(dlg, 3101)->isEnabled()) << "nothing pending";
  CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
  Turn(dlg, position);
  // Edit 3518 takes the width in inches while the box stores hundredths, so 3 arrives as 300.
  platform::Type(position, 3518, "3");
  EXPECT_TRUE(Button(dlg, 3101)->isEnabled());
  EXPECT_TRUE(Button(dlg, 3101)->isDefault());
  EXPECT_TRUE(s->HasPendingProperties()) << "the surface knows";

  platform::Press(dlg, 3101);
  EXPECT_EQ(title->m_width, 300);
  EXPECT_FALSE(Button(dlg, 3101)->isEnabled());
  EXPECT_FALSE(s->HasPendingProperties());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(PropertyDialogProtocol, SeveralBoxesShowTheirSharedValuesOnly) {
  FORMDEF def = Books();
  // Author becomes 300 wide while Title keeps 200. The width is then the value the two boxes do
  // not share, while their left edges are both 100.
  def.recordBoxes[1].m_width = 300;
  auto s = OpenSurface(def);
  CDesBoxPropertiesDlg& dlg = Open(*s, {Field(*s, 1), Field(*s, 2)});  // Title, then Author
  EXPECT_TRUE(dlg.GetWindowText().endsWith(" (multiple selection)")) << dlg.GetWindowText().toStdString();
  CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
  EXPECT_EQ(dlg.PropertiesSheet().GetActivePage(), &position) << "Contents gives way to Position";
  EXPECT_EQ(position.GetDlgItemText(3518), "") << "the widths differ";
  EXPECT_EQ(position.GetDlgItemText(3507), "1.00");
  EXPECT_FALSE(Enabled(position, 3511)) << "no common anchor box";

  // Setting one shared value must reach both boxes and leave the blank width alone: 1.5 inches
  // becomes a left edge of 150 on each, and the widths stay 200 and 300.
  platform::Type(position, 3515, "1.5");
  platform::Press(dlg, 3101);
  EXPECT_EQ(Field(*s, 1)->m_left, 150);
  EXPECT_EQ(Field(*s, 2)->m_left, 150);
  EXPECT_EQ(Field(*s, 1)->m_width, 200) << "an empty width is not sent";
  EXPECT_EQ(Field(*s, 2)->m_width, 300);
}

// A dialog of another kind that keeps the page it is asked to show.
class OtherKindDialog : public CDesignerDlg {
 public:
  // Apply and the two checks report success and the rest does little or nothing, so this dialog
  // never holds up a switch to another kind.
  int Apply() override { return 1; }
  void Reset() override {}
  bool ValidateActivePage() override { return true; }
  void Retarget(bool) override {}
  void SetPending(bool) override {}
  void Show(bool) override {}
  int CheckItemPending() override { return 1; }
  void PrepareApply() override {}
  int GetSharedPage() const override { return shared; }
  void ActivateSharedPage(int page) override { shared = page; }
  void SetSurface(CDesignUtilViewHelper*) override {}
  // The assignment records that the window exists and also yields the true that is returned.
  bool CreateDialogWindow() override { return window = true; }
  void DestroyDialogWindow() override { window = false; }
  bool HasWindow() const override { return window; }
  int shared = 0;
  bool window = false;
};

// Goes from a field box to a text box and back. The page in front has to travel through
// GetSharedPage and ActivateSharedPage, because the two kinds use different dialog objects.
TEST_F(PropertyDialogProtocol, TheSharedPageStaysInFrontAcrossKinds) {
  OtherKindDialog* other = nullptr;
  // The installed factory is kept so that kinds other than literal still get their real dialogs.
  // The lambda holds fields and other by reference. The surface is declared after them and so is
  // destroyed first.
  const PROPERTIESDIALOGFACTORY fields = desPropertiesDialogFactory();
  desSetPropertiesDialogFactory([&](const PROPERTYPAGES& pages) -> std::unique_ptr<CDesignerDlg> {
    if (pages.kind != SELKIND_LITERAL) return fields(pages);
    auto dialog = std::make_unique<OtherKindDialog>();
    // The unique_ptr is handed to the caller of the factory, and this raw pointer only lets the
    // test look at the dialog afterwards.
    other = dialog.get();
    return dialog;
  });
  FORMDEF def = Books();
  BOXDEF text = surfacetest::At(1, 700, 10);
  // At builds a field box, so the kind, the type and the item's type all have to change to make it
  // a text box.
  text.m_kind = BOXK_LITERAL;
  text.m_type = BOXT_LITERAL;
  text.m_items.front().type = ITEM_TEXT;
  text.m_items.front().text = "Note";
  def.recordBoxes.push_back(text);
  auto s = OpenSurface(def);
  CDesBoxPropertiesDlg& dlg = Open(*s, {Field(*s, 1)});
  Turn(dlg, dlg.PropertiesSheet().LabelsPage());
  EXPECT_EQ(dlg.GetSharedPage(), SHAREDPAGE_LABELS);

  s->ClearSelection();
  for (CBox* box : Live(*s))
    if (box->m_kind == BOXK_LITERAL) s->AddToSelection(box);
  ASSERT_EQ(s->RetargetPropertiesDialog(false), 1);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->shared, SHAREDPAGE_LABELS);
  // Acts as if the user had turned to Position while the text box was selected. The field-box
  // dialog was left on Labels, so finding Position in front later shows that the page was passed
  // back.
  other->shared = SHAREDPAGE_POSITION;

  s->ClearSelection();
  s->AddToSelection(Field(*s, 1));
  ASSERT_EQ(s->RetargetPropertiesDialog(false), 1);
  ASSERT_EQ(Shown(*s), &dlg) << "the field-box dialog is kept";
  EXPECT_EQ(dlg.PropertiesSheet().GetActivePage(), &dlg.PropertiesSheet().PositionPage());
}

TEST_F(PropertyDialogProtocol, ClosingWithChangesAsksWhetherToApplyThem) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  // The order of the answers matters. Yes stores 2.5 inches as 250, then No drops the typed 4, so
  // the same expected width of 250 holds after both rounds.
  for (const int answer : {IDYES, IDNO}) {
    CDesBoxPropertiesDlg& dlg = Open(*s, {title});
    CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
    Turn(dlg, position);
    platform::Type(position, 3518, answer == IDYES ? "2.5" : "4");
    // The answer is queued first, because the question comes up while the button press is being
    // handled.
    boxes.answer(answer);
    platform::Press(dlg, 3070);
    EXPECT_EQ(Messages(), std::vector<std::string>{"This dialog box has changes that you will lose if you do not apply "
                                                   "them now. Do you want to apply these changes?"});
    EXPECT_EQ(s->ShownPropertiesKind(), SELKIND_NONE) << answer;
    EXPECT_EQ(title->m_width, 250) << "Yes applies, No drops";
  }
}

// Two edits that are each valid when typed clash when applied: an indent of 1.5 inches fits the
// 2-inch box but not the 1-inch width typed after it.
TEST_F(PropertyDialogProtocol, ARefusedValueKeepsTheEditsAndTheSelection) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxFormatPage& paragraphs = dlg.PropertiesSheet().ParagraphsPage();
  Turn(dlg, paragraphs);
  platform::Type(paragraphs, 3584, "1.5");  // below the box's 2 inches
  CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
  Turn(dlg, position);
  platform::Type(position, 3518, "1");  // now the indent is wider than the box

  boxes.answer(IDOK);
  platform::Press(dlg, 3101);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The indentation must be smaller than the box width (1.00 inches)."});
  // Apply is not all or nothing. The width reaches the box as 100, then the indent is checked
  // against that new width and refused, so the dialog stays pending.
  EXPECT_EQ(title->m_width, 100) << "the page before it was sent";
  EXPECT_EQ(title->m_indent, 0);
  EXPECT_TRUE(s->HasPendingProperties());

  // Clicking another box while changes are pending brings up two message boxes in turn, so two
  // answers are queued in that order. As the second apply fails too, the selection must stay on
  // Title.
  boxes.answer(IDYES);  // apply them now? the same value is refused again
  boxes.answer(IDOK);
  Click(Field(*s, 2));
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{title});
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(paragraphs.GetDlgItemText(3584), "1.5") << "the typed indent is still there";
  EXPECT_EQ(s->ShownPropertiesKind(), SELKIND_FIELD);
}

}  // namespace
}  // namespace proptest
