// Box properties through the layout surface: the vocabulary of control ids
// set on the selection and compared across it, units exchanged through
// pixels, and the properties dialogs (a recording dialog in place of the
// property sheets') with their page index and pending changes.
#include <gtest/gtest.h>

#include <QComboBox>

#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_units.h"
#include "platform/framework/message_box.h"
#include "tests/forms/surface_fixture.h"

namespace surfacetest {
namespace {

// A dialog that keeps the contract by recording what the surface asks.
class RecordingDialog : public CDesignerDlg {
 public:
  explicit RecordingDialog(const PROPERTYPAGES& pages) : pages(pages) {}
  int Apply() override {
    ++applied;
    return applies;
  }
  void Reset() override { ++resets; }
  bool ValidateActivePage() override { return valid; }
  void Retarget(bool keepRow) override {
    ++retargets;
    keptRow = keepRow;
  }
  void SetPending(bool) override {}
  void Show(bool show) override { shown = show; }
  int CheckItemPending() override { return itemPending; }
  void PrepareApply() override { ++prepared; }
  int GetSharedPage() const override { return shared; }
  void ActivateSharedPage(int page) override { shared = page; }
  void SetSurface(CDesignUtilViewHelper* s) override { surface = s; }
  bool CreateDialogWindow() override { return window = true; }
  void DestroyDialogWindow() override { window = false; }
  bool HasWindow() const override { return window; }

  PROPERTYPAGES pages;
  CDesignUtilViewHelper* surface = nullptr;
  bool window = false;
  bool shown = false;
  bool valid = true;
  int applies = 1;  // what Apply answers
  int itemPending = 1;
  int applied = 0;
  int resets = 0;
  int retargets = 0;
  bool keptRow = false;
  int prepared = 0;
  int shared = 0;
};

class BoxProperties : public SurfaceTest {
 protected:
  BoxProperties() {
    desSetPropertiesDialogFactory([this](const PROPERTYPAGES& pages) {
      auto dialog = std::make_unique<RecordingDialog>(pages);
      made.push_back(dialog.get());
      return dialog;
    });
  }
  ~BoxProperties() override { desSetPropertiesDialogFactory(nullptr); }

  std::vector<RecordingDialog*> made;
};

FBOXITEM Item(uint16_t field, uint16_t treatment = 0) {
  FBOXITEM item;
  item.field = field;
  item.webFlags = treatment;
  return item;
}

// A with two items, B with one, C a text box.
FORMDEF TwoBoxes() {
  FORMDEF def = formtest::EmptyForm();
  BOXDEF a = At(1, 100, 10);
  a.m_items = {Item(1), Item(2)};
  BOXDEF b = At(3, 100, 10, 200, ANCHOR_FLOAT, {0});
  b.m_label = "Year";
  BOXDEF text = At(1, 400, 10);
  text.m_kind = BOXK_LITERAL;
  text.m_type = BOXT_LITERAL;
  text.m_items.front().type = ITEM_TEXT;
  text.m_items.front().text = "Note";
  def.recordBoxes = {a, b, text};
  return def;
}

PROPVALUE Text(const std::string& text) {
  PROPVALUE v;
  v.text = text;
  return v;
}

PROPVALUE Value(int32_t value) {
  PROPVALUE v;
  v.value = value;
  return v;
}

TEST_F(BoxProperties, ItemTextsGoToEveryItemOfSeveralBoxesOrToTheOneItemGiven) {
  auto s = OpenSurface(TwoBoxes());
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  s->AddToSelection(a);
  s->AddToSelection(b);
  ASSERT_EQ(s->SetProperty(3558, Text(", ")), 0);
  EXPECT_EQ(a->m_items[0].separator, ", ");
  EXPECT_EQ(a->m_items[1].separator, ", ");
  EXPECT_EQ(b->m_items[0].separator, ", ");
  EXPECT_EQ(s->IsPropertyUniform(3558), 1);

  s->ClearSelection();
  s->AddToSelection(a);
  s->SetProperty(3558, Text("; "), 1);
  EXPECT_EQ(a->m_items[0].separator, ", ");
  EXPECT_EQ(a->m_items[1].separator, "; ");
  EXPECT_EQ(s->IsPropertyUniform(3558), 0) << "the first characters differ";
  EXPECT_EQ(s->SetProperty(9999, Value(1)), -1) << "an id the surface does not know";
}

TEST_F(BoxProperties, OpenInNewWindowIsIndeterminateWhenTheBoxesDiffer) {
  FORMDEF def = TwoBoxes();
  def.recordBoxes[0].m_items = {Item(1, 0x0010 | 0x2000)};
  def.recordBoxes[1].m_items = {Item(3, 0x0010)};
  auto s = OpenSurface(def);
  s->AddToSelection(Box(*s, 0));
  s->AddToSelection(Box(*s, 1));
  EXPECT_EQ(s->IsPropertyUniform(3877), 0);
  Box(*s, 1)->m_items[0].webFlags |= 0x2000;
  EXPECT_EQ(s->IsPropertyUniform(3877), 1);
  Box(*s, 0)->m_items[0].webFlags = 0x0002;  // a treatment that opens no window: nothing to show
  EXPECT_EQ(s->IsPropertyUniform(3877), 0);
}

TEST_F(BoxProperties, ATreatmentDropsTheChoicesItNoLongerAllows) {
  const struct {
    uint16_t before;
    int32_t treatment;
    uint16_t after;
  } cases[] = {
      {0x0002 | 0x0004 | 0x0010 | 0x0020, 0x0010, 0x0010 | 0x0020},          // no link: no alternate text
      {0x0002 | 0x0004 | 0x0010 | 0x0020, 0x0002, 0x0002 | 0x0004},          // no image: no file://
      {0x0010 | 0x2000, 0x0002, 0x0002},                                     // no window to open
      {0x0010 | 0x2000 | 0x8000, 0x0080, 0x0080 | 0x2000 | 0x8000},          // kept bits stay
  };
  for (const auto& c : cases) {
    FORMDEF def = TwoBoxes();
    def.recordBoxes[1].m_items = {Item(3, c.before)};
    auto s = OpenSurface(def);
    s->AddToSelection(Box(*s, 1));
    s->SetProperty(1058, Value(c.treatment));
    EXPECT_EQ(Box(*s, 1)->m_items[0].webFlags, c.after) << std::hex << c.before << " as " << c.treatment;
  }
}

TEST_F(BoxProperties, LabellingSeveralBoxesGivesThoseWithoutOneTheirFieldNames) {
  auto s = OpenSurface(TwoBoxes());
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  s->AddToSelection(a);
  EXPECT_EQ(s->SetProperty(3553, Value(1)), 0);
  EXPECT_TRUE(a->m_flags & BOXF_SHOW_LABEL);
  EXPECT_EQ(a->m_label, "") << "one box: its label is left to the user";
  s->AddToSelection(b);
  s->SetProperty(3553, Value(1));
  EXPECT_EQ(a->m_label, "Title Author");
  EXPECT_EQ(b->m_label, "Year");
  EXPECT_EQ(s->IsPropertyUniform(3553), 1);
  s->SetProperty(3553, Value(0));
  EXPECT_FALSE(b->m_flags & BOXF_SHOW_LABEL);
  EXPECT_EQ(b->m_label, "");
}

TEST_F(BoxProperties, NewHorizontalUnitsKeepEveryBoxWhereItIsOnTheScreen) {
  FORMDEF def = TwoBoxes();
  def.form.horizontalGrid = 25;
  auto s = OpenSurface(def);
  std::vector<RECT> before;
  for (const CBox* box : Live(*s)) before.push_back(box->m_boxRect);
  int horizontal = 0;
  int vertical = 0;
  s->ExchangeUnits(horizontal, vertical, false);
  EXPECT_EQ(horizontal, 0);
  horizontal = UNIT_POINT - 1;
  s->ExchangeUnits(horizontal, vertical, true);
  EXPECT_EQ(s->m_horizontalUnits, UNIT_POINT);
  EXPECT_EQ(Box(*s, 0)->m_left, 72) << "an inch in points";
  EXPECT_EQ(Box(*s, 0)->m_width, 144);
  EXPECT_EQ(s->m_horizontalGrid, 18) << "the grid too, in the form designer";
  const std::vector<CBox*> boxes = Live(*s);
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->m_boxRect, before[i]) << "box " << i;
  EXPECT_TRUE(s->IsFormChanged());
}

TEST_F(BoxProperties, TheDialogFollowsTheSelectionAndKeepsItsSharedPage) {
  auto s = OpenSurface(TwoBoxes());
  Click(Box(*s, 0));
  ASSERT_EQ(s->ShowPropertiesForSelection(), 1);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->pages, (PROPERTYPAGES{SELKIND_FIELD, 2648, 2649, 2048, 0, 0, 0, 0, 0, 0, true}));
  EXPECT_EQ(made[0]->surface, s.get());
  EXPECT_EQ(made[0]->resets, 1) << "a dialog opens clean";
  made[0]->shared = SHAREDPAGE_LABELS;  // the user turned to Labels

  Click(Box(*s, 2));  // a text box: another kind of dialog
  EXPECT_EQ(s->ShownPropertiesKind(), SELKIND_LITERAL);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_FALSE(made[0]->window);
  EXPECT_EQ(made[1]->pages.dialog, 2656);
  EXPECT_EQ(made[1]->pages.html, 2657) << "the form designer's HTML page";
  EXPECT_EQ(made[1]->shared, SHAREDPAGE_LABELS) << "the shared page stays in front";
  EXPECT_GE(made[1]->retargets, 1);
  EXPECT_FALSE(made[1]->keptRow);

  Click(Box(*s, 0));
  EXPECT_EQ(made.size(), 2u) << "each kind's dialog is made once and kept";
  EXPECT_TRUE(made[0]->window);

  s->Justify(33043);  // Justify Right
  EXPECT_TRUE(made[0]->keptRow) << "justifying keeps the content row";

  s->ClearSelection();
  s->RetargetPropertiesDialog(false);
  EXPECT_EQ(s->ShownPropertiesKind(), SELKIND_NONE) << "no selection: no dialog";
}

TEST_F(BoxProperties, TextboxAndMenuScreenBoxesGetPositionAndFontPages) {
  auto s = OpenSurface(TwoBoxes());
  for (int kind : {SELKIND_TB_MENU, SELKIND_MENU_SCREEN}) {
    const PROPERTYPAGES p = s->PropertyPages(kind);
    EXPECT_EQ(p.position, 2673) << kind;
    EXPECT_EQ(p.font, 2711) << kind;
  }
}

TEST_F(BoxProperties, PendingChangesAreAppliedOrDroppedAsTheUserAnswers) {
  auto s = OpenSurface(TwoBoxes());
  Click(Box(*s, 0));
  ASSERT_EQ(s->ShowPropertiesForSelection(), 1);
  RecordingDialog* dialog = made[0];
  platform::MessageBoxResponder boxes;

  s->SetPendingProperties(true);
  const size_t snapshots = s->UndoCount();
  boxes.answer(IDYES);
  EXPECT_EQ(s->ApplyPendingProperties(false), 1);
  EXPECT_EQ(boxes.boxes().back().text.toStdString(),
            "This box has changes that you will lose if you do not apply them now. Do you want to apply these changes?");
  EXPECT_EQ(dialog->applied, 1);
  EXPECT_GE(dialog->prepared, 1);
  EXPECT_EQ(s->UndoCount(), snapshots + 1) << "applying is a step of its own";
  EXPECT_FALSE(s->HasPendingProperties());

  s->SetPendingProperties(true);
  boxes.answer(IDNO);
  const int resets = dialog->resets;
  EXPECT_EQ(s->ApplyPendingProperties(false), 1);
  EXPECT_EQ(dialog->applied, 1);
  EXPECT_EQ(dialog->resets, resets + 1) << "No drops the changes";

  // A page that refuses its value keeps the edits and the selection.
  s->SetPendingProperties(true);
  dialog->applies = 0;
  boxes.answer(IDYES);
  Click(Box(*s, 1));
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{Box(*s, 0)});
  EXPECT_TRUE(s->HasPendingProperties());
  boxes.answer(IDYES);
  EXPECT_EQ(s->ClosePropertiesDialog(), 0) << "closing does not drop them either";
  EXPECT_TRUE(dialog->window);

  // Typed content-item text the user keeps editing holds everything.
  dialog->applies = 1;
  dialog->itemPending = 2;
  const size_t asked = boxes.boxes().size();
  Click(Box(*s, 1));
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{Box(*s, 0)});
  EXPECT_EQ(boxes.boxes().size(), asked) << "nothing asked while item text is pending";
  dialog->itemPending = 1;
  boxes.answer(IDYES);
  Click(Box(*s, 1));
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{Box(*s, 1)});
}

TEST_F(BoxProperties, AnEqualFormulaKeepsItsCalculationAndThe256thIsRefused) {
  auto s = OpenSurface(TwoBoxes());
  int first = 0;
  int again = 0;
  ASSERT_EQ(s->AddCalculation("3 * 4", first, 1), 0);
  ASSERT_EQ(s->AddCalculation("3 * 4", again, 1), 0);
  EXPECT_EQ(again, first);
  auto& table = s->Context().calculations;
  int number = 0;
  while (table.size() < CFormObjCtx::kMaxCalculations)
    ASSERT_EQ(s->AddCalculation(std::to_string(table.size()) + " + 1", number, 1), 0);
  EXPECT_EQ(number, 255);
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(s->AddCalculation("1000 + 1", number, 1), -1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes().back().text.indexOf("255"), -1);
  EXPECT_EQ(table.size(), 255u);
}

TEST_F(BoxProperties, CalculationsAreParsedAndTheAnchorListHoldsTheBoxesToTheLeft) {
  auto s = OpenSurface(TwoBoxes());
  int number = 0;
  const size_t before = s->Context().calculations.size();
  ASSERT_EQ(s->AddCalculation("1 + 2", number, 1), 0);
  EXPECT_EQ(number, static_cast<int>(before + 1));
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(s->AddCalculation("1 +", number, 1), -1);
  EXPECT_EQ(boxes.boxes().size(), 1u) << "the engine's error is reported";
  EXPECT_EQ(s->Context().calculations.size(), before + 1);

  CBox* text = Box(*s, 2);  // right of A and B
  QComboBox combo;
  s->FillAnchorBoxCombo(combo, text, nullptr);
  ASSERT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.itemData(0).value<quintptr>(), reinterpret_cast<quintptr>(Box(*s, 0)));
  s->FillAnchorBoxCombo(combo, Box(*s, 0), nullptr);
  EXPECT_EQ(combo.count(), 0) << "nothing lies left of A";
}

TEST_F(BoxProperties, WithoutThePropertySheetsNoDialogOpens) {
  desSetPropertiesDialogFactory(nullptr);
  auto s = OpenSurface(TwoBoxes());
  Click(Box(*s, 0));
  EXPECT_EQ(s->OpenPropertiesDialog(SELKIND_FIELD), 0);
  EXPECT_EQ(s->ShownPropertiesKind(), SELKIND_NONE);
  EXPECT_EQ(s->RetargetPropertiesDialog(false), 1);
}

}  // namespace
}  // namespace surfacetest
