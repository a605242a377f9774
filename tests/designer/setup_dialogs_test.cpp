// The designers' set-up dialogs on a real surface over the books textbase:
// Tab Order (moving, skipping, resetting, numbering, a form of 1500
// boxes), the fields a new tabular form starts from (with the fields of a
// linked textbase), the label page set-up's checks and its turning of the
// page, and the page measures every set-up dialog reads.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "app/dialogs/dlg_item_helpers.h"
#include "designer/dimension_check.h"
#include "designer/init_tabular_form_dlg.h"
#include "designer/label_setup_dlg.h"
#include "designer/tab_order_dlg.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "platform/framework/string_lookup.h"
#include "tests/forms/surface_fixture.h"

namespace setupdialogs {
namespace {

using surfacetest::At;
using surfacetest::TestSurface;

// A control that isn't a list widget gives an empty vector, the same answer as a list without
// lines.
std::vector<std::string> Rows(CWnd& dlg, int id) {
  std::vector<std::string> rows;
  auto* list = dlg.GetDlgItemWidget<QListWidget>(id);
  for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

// Asks the selection first, because a Qt list can keep a current row while nothing is selected; -1
// stands for no selection or no list.
int Row(CWnd& dlg, int id) {
  auto* list = dlg.GetDlgItemWidget<QListWidget>(id);
  return list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
}

bool Enabled(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }
// focusWidget() names the child that holds the focus inside the dialog even when the window itself
// is not active, so the check doesn't depend on window activation.
bool Focused(CWnd& dlg, int id) { return dlg.GetWidget()->focusWidget() == dlg.GetDlgItem(id)->GetWidget(); }

// The texts of the string table, as the program shows them.
class DesignerSetupDialogs : public surfacetest::SurfaceTest {
 protected:
  // The lookup captures this fixture and reads the strings through its app, so it may be used only
  // while the fixture lives.
  DesignerSetupDialogs() {
    framework::SetStringLookup([this](UINT id) {
      std::string text;
      wuLoadString(app, text, static_cast<uint16_t>(id));
      return QString::fromStdString(text);
    });
  }
  // Takes the lookup away before the base class is torn down; otherwise a later string request
  // would call into a destroyed fixture.
  ~DesignerSetupDialogs() override { framework::SetStringLookup({}); }

  // Title, Author, Year and Notes, Tab visiting Author first.
  std::unique_ptr<TestSurface> FourBoxes() {
    // The numbers 2, 1, 3, 4 make the tab order differ from the list order, so a test can tell
    // whether the dialog sorted by number or just took the boxes as they lie.
    FORMDEF def = formtest::EmptyForm();
    def.recordBoxes = {At(1, 10, 10), At(2, 10, 60), At(3, 10, 110), At(4, 10, 160)};
    def.recordBoxes[0].m_tabOrder = 2;
    def.recordBoxes[1].m_tabOrder = 1;
    def.recordBoxes[2].m_tabOrder = 3;
    def.recordBoxes[3].m_tabOrder = 4;
    return OpenSurface(def);
  }
  // Pairs of tab number and skip bit, in the order of the box list and not of the numbers. Only
  // the lowest bit of m_tabSkip is compared; the mask drops the others.
  static std::vector<std::pair<uint16_t, int>> Order(TestSurface& s) {
    std::vector<std::pair<uint16_t, int>> order;
    for (CBox* box : Live(s)) order.emplace_back(box->m_tabOrder, box->m_tabSkip & 1);
    return order;
  }
};

// --- Tab Order ---------------------------------------------------------------------------

TEST_F(DesignerSetupDialogs, TabOrderMovesAndSkipsBoxesAndNumbersThemOnOK) {
  auto s = FourBoxes();
  platform::DialogResponder dialogs;
  // The dialog is modal, so its steps are queued here and run while desRunTabOrderDialog below is
  // waiting for it.
  dialogs.then<CTabOrderDlg>([](CTabOrderDlg& dlg) {
    EXPECT_EQ(Rows(dlg, 3566), (std::vector<std::string>{"\t<field=Author>", "\t<field=Title>", "\t<field=Year>", "\t<field=Notes>"}));
    EXPECT_EQ(Row(dlg, 3566), 0);
    EXPECT_FALSE(Enabled(dlg, 3178)) << "Up on the first entry";
    EXPECT_TRUE(Enabled(dlg, 3179));
    // Down takes the selected entry along with its selection: Author goes from row 0 to row 1, and
    // further presses go on moving the same entry.
    platform::Press(dlg, 3179);  // Author below Title
    EXPECT_EQ(Row(dlg, 3566), 1);
    platform::Press(dlg, 3564);  // and skipped
    EXPECT_EQ(dlg.IsDlgButtonChecked(3564), 1);
    // Two more moves take Author from row 1 to row 3, the last. The skip mark travels with the
    // entry and shows as the " (skip)" prefix.
    platform::Press(dlg, 3179);
    platform::Press(dlg, 3179);  // to the end: Down can do no more
    EXPECT_EQ(Rows(dlg, 3566), (std::vector<std::string>{"\t<field=Title>", "\t<field=Year>", "\t<field=Notes>", " (skip)\t<field=Author>"}));
    // The button just pressed is now disabled and can't keep the focus, so the dialog has to hand
    // it on.
    EXPECT_FALSE(Enabled(dlg, 3179));
    EXPECT_TRUE(Focused(dlg, 3178)) << "the focus goes to Up";
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(desRunTabOrderDialog(*s), IDOK);
  // List order: Title, Author, Year, Notes.
  EXPECT_EQ(Order(*s), (std::vector<std::pair<uint16_t, int>>{{1, 0}, {4, 1}, {2, 0}, {3, 0}}));
  EXPECT_TRUE(s->IsFormChanged());
}

TEST_F(DesignerSetupDialogs, TabOrderResetThenCancelChangesNothingAndResetThenOKTakesTheListOrder) {
  auto s = FourBoxes();
  // Box counts from zero, so 2 is the third box. The bit is set before the order is remembered,
  // which makes it part of what Cancel must preserve.
  Box(*s, 2)->m_tabSkip |= 1;  // Year skipped already
  const auto before = Order(*s);
  {
    platform::DialogResponder dialogs;
    dialogs.then<CTabOrderDlg>([](CTabOrderDlg& dlg) {
      // Reset sorts the entries back into the order of the box list, Title before Author, and
      // leaves the skip marks alone.
      platform::Press(dlg, 3046);
      EXPECT_EQ(Rows(dlg, 3566), (std::vector<std::string>{"\t<field=Title>", "\t<field=Author>", " (skip)\t<field=Year>", "\t<field=Notes>"}));
      platform::Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(desRunTabOrderDialog(*s), IDCANCEL);
  }
  EXPECT_EQ(Order(*s), before);
  EXPECT_FALSE(s->IsFormChanged());
  {
    // OK with nothing changed writes nothing either.
    platform::DialogResponder dialogs;
    dialogs.then<CTabOrderDlg>([](CTabOrderDlg& dlg) { platform::Press(dlg, IDOK); });
    // The function answers IDCANCEL although OK was pressed: IDOK is kept for a run that changed
    // something.
    EXPECT_EQ(desRunTabOrderDialog(*s), IDCANCEL);
    EXPECT_FALSE(s->IsFormChanged());
  }
  platform::DialogResponder dialogs;
  dialogs.then<CTabOrderDlg>([](CTabOrderDlg& dlg) {
    platform::Press(dlg, 3046);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(desRunTabOrderDialog(*s), IDOK);
  // The same reset, now confirmed: the numbers 2, 1, 3, 4 become 1, 2, 3, 4, and Year keeps its
  // skip bit.
  EXPECT_EQ(Order(*s), (std::vector<std::pair<uint16_t, int>>{{1, 0}, {2, 0}, {3, 1}, {4, 0}}));
}

TEST_F(DesignerSetupDialogs, TabOrderWithoutBoxesOffersNothingToMove) {
  auto s = OpenSurface(formtest::EmptyForm());
  platform::DialogResponder dialogs;
  dialogs.then<CTabOrderDlg>([](CTabOrderDlg& dlg) {
    EXPECT_TRUE(Rows(dlg, 3566).empty());
    // With no entry selected there is nothing to skip or move, so Skip, Up and Down are all
    // disabled.
    for (int id : {3564, 3178, 3179}) EXPECT_FALSE(Enabled(dlg, id)) << id;
    EXPECT_EQ(dlg.m_nIDHelp, 2069u);
    platform::Press(dlg, IDOK);
  });
  // OK on an empty list counts as no change and is reported as IDCANCEL.
  EXPECT_EQ(desRunTabOrderDialog(*s), IDCANCEL);
}

TEST_F(DesignerSetupDialogs, TabOrderTakesAFormOfFifteenHundredBoxes) {
  FORMDEF def = formtest::EmptyForm();
  for (int i = 0; i < 1500; ++i) {
    // The fields repeat in a cycle of four, since the textbase has far fewer fields than the form
    // has boxes. The last top is 10 + 20 x 1499 = 29990, still within int16_t.
    def.recordBoxes.push_back(At(static_cast<uint16_t>(1 + i % 4), 10, static_cast<int16_t>(10 + 20 * i)));
    // A stale number far beyond the boxes there are must not matter.
    def.recordBoxes.back().m_tabOrder = static_cast<uint16_t>(i == 0 ? 60000 : 1500 - i);
  }
  auto s = OpenSurface(def);
  platform::DialogResponder dialogs;
  dialogs.then<CTabOrderDlg>([](CTabOrderDlg& dlg) {
    EXPECT_EQ(dlg.Entries().size(), 1500u);
    // The first entry is box 1499. Moving it down one row trades it with box 1498, so on OK box
    // 1498 gets number 1 and box 1499 number 2.
    platform::Press(dlg, 3179);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(desRunTabOrderDialog(*s), IDOK);
  std::vector<uint16_t> numbers;
  for (CBox* box : Live(*s)) numbers.push_back(box->m_tabOrder);
  // The last box of the list came first and the first last; the second
  // last box was moved below the last.
  EXPECT_EQ(numbers[0], 1500);
  EXPECT_EQ(numbers[1499], 2);
  EXPECT_EQ(numbers[1498], 1);
  // Sorted, the numbers must read 1, 2, 3 up to 1500, which shows that none is missing or given
  // twice. The assertion stops at the first mismatch instead of reporting each later one.
  std::sort(numbers.begin(), numbers.end());
  for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], i + 1);
}

// --- The fields of a new tabular form ----------------------------------------------------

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

// The Link field refers to the other textbase by the name "parts", so it must match the name under
// which SetUp creates kParts.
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
name=Supplier
type=9
index=0x1b
link-textbase=parts
link-folder=
link-field=1
)";

// A textbase with a Rich Text field and a Link field to a second one.
class DesignerSetupDialogsWithLinks : public DesignerSetupDialogs {
 protected:
  // Replaces the textbase the fixture has open: the set is released, the old textbase closed, and
  // "design" opened into the same db for the surfaces to use. "parts" is created as well, since
  // the chooser lists its fields through the link.
  void SetUp() override {
    doc.set.reset();
    dbCloseTextbase(db);
    ASSERT_TRUE(tb.Create("parts", kParts));
    ASSERT_TRUE(tb.Create("design", kDesign));
    ASSERT_EQ(tb.Open(db, 0, "design", {}, &app), ST_OK);
  }
};

TEST_F(DesignerSetupDialogsWithLinks, TheTabularChooserEnablesAndFocusesAsFieldsAreChosen) {
  FORMDEF def = formtest::EmptyForm();
  def.form.layoutKind = LAYOUT_TABULAR;
  auto s = OpenSurface(def);
  using Lines = std::vector<std::string>;
  // Held by pointer so that it can be destroyed before the second responder at the end of the test
  // is made.
  auto dialogs = std::make_unique<platform::DialogResponder>();
  dialogs->then<CDesInitTabularFormDlg>([](CDesInitTabularFormDlg& dlg) {
    // One digit for each button, in the order ">", "<", give all back, Up, Down; "10000" means
    // that only ">" can be pressed.
    auto buttons = [&dlg] {
      std::string on;
      for (int id : {3121, 3123, 3168, 3178, 3179}) on += Enabled(dlg, id) ? '1' : '0';
      return on;
    };
    // The fields of the linked textbase follow the form's own, written as field@link. The Link
    // field Supplier is offered itself, too.
    EXPECT_EQ(Rows(dlg, 3050), (Lines{"Title", "Body", "Supplier", "Code@Supplier", "Photo@Supplier", "Story@Supplier"}));
    EXPECT_EQ(Row(dlg, 3050), 0);
    EXPECT_EQ(buttons(), "10000");
    platform::Press(dlg, 3121);
    EXPECT_EQ(Rows(dlg, 3580), (Lines{"Title"}));
    EXPECT_EQ(Rows(dlg, 3050), (Lines{"Body", "Supplier", "Code@Supplier", "Photo@Supplier", "Story@Supplier"}));
    EXPECT_EQ(Row(dlg, 3050), 0);
    EXPECT_EQ(buttons(), "11100") << "one chosen field does not move";
    // After the chosen line selected; the available selection stays on its
    // row, lowered to the last.
    platform::Choose(dlg, 3050, 4);
    platform::Press(dlg, 3121);
    EXPECT_EQ(Rows(dlg, 3580), (Lines{"Title", "Story@Supplier"}));
    EXPECT_EQ(Row(dlg, 3580), 1);
    EXPECT_EQ(Row(dlg, 3050), 3);
    // The new line is the second of two, so Up is enabled and Down is not; after the move up it is
    // the other way round.
    EXPECT_EQ(buttons(), "11110");
    platform::Press(dlg, 3178);
    EXPECT_EQ(Rows(dlg, 3580), (Lines{"Story@Supplier", "Title"}));
    EXPECT_EQ(buttons(), "11101");
    // Given back: selected again among the available fields.
    platform::Choose(dlg, 3580, 1);
    platform::Press(dlg, 3123);
    EXPECT_EQ(Rows(dlg, 3580), (Lines{"Story@Supplier"}));
    EXPECT_EQ(Row(dlg, 3580), 0);
    EXPECT_EQ(Row(dlg, 3050), 0);
    EXPECT_EQ(Rows(dlg, 3050)[0], "Title");
    // Gives back all chosen fields at once. The buttons for the chosen list are disabled with it,
    // so the focus goes to ">".
    platform::Press(dlg, 3168);
    EXPECT_TRUE(Rows(dlg, 3580).empty());
    EXPECT_EQ(buttons(), "10000");
    EXPECT_TRUE(Focused(dlg, 3121));
    // Every field chosen: the focus moves to "<".
    for (int i = 0; i < 6; ++i) platform::Press(dlg, 3121);
    EXPECT_TRUE(Rows(dlg, 3050).empty());
    EXPECT_EQ(buttons(), "01110") << "the one added last is the last line";
    EXPECT_TRUE(Focused(dlg, 3123));
    // The last one given back: the focus moves to ">".
    for (int i = 0; i < 6; ++i) platform::Press(dlg, 3123);
    EXPECT_TRUE(Focused(dlg, 3121));
    // Title, Body and a linked field as the columns.
    platform::Press(dlg, 3121);
    platform::Press(dlg, 3121);
    // With Title and Body taken, the available fields start with Supplier, so row 1 is
    // Code@Supplier.
    platform::Choose(dlg, 3050, 1);
    platform::Press(dlg, 3121);
    EXPECT_EQ(Rows(dlg, 3580), (Lines{"Title", "Body", "Code@Supplier"}));
    platform::Press(dlg, IDOK);
  });
  // The result is the number of columns made; a cancelled dialog gives -1, as checked below.
  EXPECT_EQ(desChooseInitialTabularFields(*s), 3);
  dialogs.reset();
  const std::vector<CBox*> columns = Live(*s);
  ASSERT_EQ(columns.size(), 3u);
  // For a linked column, field counts in the linked textbase and link is the number of the Link
  // field in the form's own: Code@Supplier is field 1 through Link field 3. A link of 0 marks an
  // own field.
  const struct {
    uint16_t kind;
    uint16_t field;
    uint16_t link;
  } expected[] = {{BOXK_FIELD, 1, 0}, {BOXK_RICH_TEXT, 2, 0}, {BOXK_FIELD, 1, 3}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(columns[i]->m_kind, expected[i].kind) << i;
    // Asserted, not expected, because the next lines read the first item.
    ASSERT_EQ(columns[i]->m_items.size(), 1u) << i;
    EXPECT_EQ(columns[i]->m_items[0].field, expected[i].field) << i;
    EXPECT_EQ(columns[i]->m_items[0].linkField, expected[i].link) << i;
    EXPECT_EQ(columns[i]->m_lineBreakFlags, LBRK_NEWLINES_I) << i;
    EXPECT_EQ(columns[i]->m_tabOrder, i + 1) << i;
  }
  // Side by side in the row, each after the one before.
  EXPECT_EQ(columns[0]->m_anchorMode, ANCHOR_FORM);
  EXPECT_EQ(columns[1]->Anchors(), std::vector<CBox*>{columns[0]});
  EXPECT_EQ(columns[2]->Anchors(), std::vector<CBox*>{columns[1]});
  // The left edge equals the neighbour's right edge: the columns touch, with no gap between them.
  EXPECT_EQ(columns[1]->m_boxRect.left, columns[0]->m_boxRect.right);
  EXPECT_EQ(columns[0]->m_boxRect.top, columns[2]->m_boxRect.top);
  EXPECT_TRUE(s->IsFormChanged());
  EXPECT_EQ(s->CurrentBox(), columns[0]);

  // Cancel makes nothing.
  platform::DialogResponder again;
  again.then<CDesInitTabularFormDlg>([](CDesInitTabularFormDlg& dlg) {
    platform::Press(dlg, 3121);
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(desChooseInitialTabularFields(*s), -1);
  // The three columns are those of the first run; the cancelled one neither added to them nor
  // replaced them.
  EXPECT_EQ(Live(*s).size(), 3u);
}

// --- The label page set-up ------------------------------------------------------------------

// An 8.5 x 11 inch page, margins of half an inch, labels of 1 x 2.63 inches.
LABELSETUP Letter() {
  // The measures are in hundredths of an inch: 850 is shown as 8.50, and the left margin of 19 is
  // 0.19. The labels fit the page: 19 + 3 x 263 = 808 across and 50 + 10 x 100 = 1050 down.
  LABELSETUP setup;
  setup.pageWidth = 850;
  setup.pageHeight = 1100;
  setup.leftMargin = 19;
  setup.topMargin = 50;
  setup.labelWidth = 263;
  setup.labelHeight = 100;
  setup.orientation = 0;
  setup.across = 3;
  setup.down = 10;
  return setup;
}

TEST_F(DesignerSetupDialogs, LabelSetUpChecksEachValueInTurn) {
  // Each case spoils one value of an otherwise good set-up, so the message can come from that
  // value alone. Several sit on a limit: 22 inches is accepted and 22.01 refused, and a margin or
  // label as large as the page (8.5 or 11) is already too large.
  struct Case {
    int control;
    const char* typed;
    const char* message;  // none: accepted
  } cases[] = {
      {3733, "0", "Please enter an integer between 1 and 20."},
      {3733, "21", "Please enter an integer between 1 and 20."},
      {3734, "51", "Please enter an integer between 1 and 50."},
      {3567, "wide", "Cannot recognize this input as a number."},
      {3568, "-1", "This number cannot be less than zero."},
      {3567, "22.01", "Width cannot exceed 22.00 inches."},
      {3568, "23", "Height cannot exceed 22.00 inches."},
      {3567, "0", "Page Width must be a number greater than zero."},
      {3568, "0", "Page Height must be a number greater than zero."},
      {3041, "8.5", "The left margin is too large for the page width."},
      {3040, "11", "The top margin is too large for the page height."},
      {1124, "0", "Label Width must be a number greater than zero and less than the page width."},
      {1124, "8.5", "Label Width must be a number greater than zero and less than the page width."},
      {1125, "11", "Label Height must be a number greater than zero and less than the page height."},
      {3567, "22", nullptr},
  };
  auto s = OpenSurface(formtest::EmptyForm());
  for (const Case& c : cases) {
    platform::DialogResponder dialogs;
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    dialogs.then<CDesLabelSetupDlg>([&c](CDesLabelSetupDlg& dlg) {
      EXPECT_EQ(dlg.GetDlgItemText(3567).toStdString(), "8.50");
      EXPECT_EQ(dlg.GetDlgItemText(3186).toStdString(), "inches");
      platform::Type(dlg, c.control, c.typed);
      platform::Press(dlg, IDOK);
      // A refused value keeps the dialog open with the focus on the control at fault, so the step
      // must cancel to let DoModal return. An accepted one has already ended it.
      if (c.message) {
        EXPECT_TRUE(Focused(dlg, c.control)) << c.typed;
        platform::Press(dlg, IDCANCEL);
      }
    });
    CDesLabelSetupDlg dlg;
    // The units come from the surface and must be set before DoModal, as must m_setup, because the
    // dialog fills its controls from both.
    dlg.SetUnits(*s);
    dlg.m_setup = Letter();
    const INT_PTR result = dlg.DoModal();
    if (!c.message) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.boxes().empty());
      // The typed 22 inches come back as 2200 hundredths.
      EXPECT_EQ(dlg.m_setup.pageWidth, 2200);
      continue;
    }
    EXPECT_EQ(result, IDCANCEL) << c.typed;
    // One box only: the checks stop at the first value they refuse.
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.typed;
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(), c.message);
    EXPECT_EQ(dlg.m_setup.pageWidth, 850) << "Cancel gives nothing back";
  }
}

TEST_F(DesignerSetupDialogs, LabelsBeyondThePageAreSaidAndStillTaken) {
  auto s = OpenSurface(formtest::EmptyForm());
  // Ten labels end at 50 + 10 x 100 = 1050, within the page height of 1100; eleven end at 1150 and
  // bring the warning.
  for (const auto& [down, warned] : std::vector<std::pair<const char*, bool>>{{"10", false}, {"11", true}}) {
    platform::DialogResponder dialogs;
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    // The init-capture copies the pointer under its own name, since C++ before C++20 doesn't let a
    // lambda capture a structured binding directly.
    dialogs.then<CDesLabelSetupDlg>([down = down](CDesLabelSetupDlg& dlg) {
      platform::Type(dlg, 3734, down);
      platform::Type(dlg, 1125, "1.00");
      platform::Type(dlg, 3040, "0.50");
      platform::Press(dlg, IDOK);
    });
    CDesLabelSetupDlg dlg;
    dlg.SetUnits(*s);
    dlg.m_setup = Letter();
    // Both runs end with IDOK: labels that don't fit are a warning, and the count of 11 is stored
    // all the same.
    EXPECT_EQ(dlg.DoModal(), IDOK) << down;
    EXPECT_EQ(dlg.m_setup.down, std::atoi(down));
    ASSERT_EQ(boxes.boxes().size(), warned ? 1u : 0u) << down;
    if (warned) {
      EXPECT_EQ(boxes.boxes()[0].text.toStdString(),
                "Labels with dimensions as specified exceed the printable area of the page.");
      // The flags also hold the buttons, so the mask picks out the icon: information here, where a
      // refused measure shows the error icon.
      EXPECT_EQ(boxes.boxes()[0].flags & MB_ICONMASK, MB_ICONINFORMATION);
    }
  }
}

TEST_F(DesignerSetupDialogs, TurningTheLabelPageSwapsItsWidthAndHeight) {
  auto s = OpenSurface(formtest::EmptyForm());
  platform::DialogResponder dialogs;
  platform::MessageBoxResponder boxes;
  // Two answers are queued for the two boxes to come, the refused margin and the warning on OK.
  boxes.answer(IDOK).answer(IDOK);
  dialogs.then<CDesLabelSetupDlg>([](CDesLabelSetupDlg& dlg) {
    // A value that is no number keeps the page as it stands.
    platform::Type(dlg, 3041, "x");
    // Turning the page reads the typed values first. The "x" in the left margin makes that fail,
    // so a message appears, the combo box returns to entry 0 and the width stays 8.50.
    platform::Choose(dlg, 1074, 1);
    EXPECT_EQ(dlg.GetDlgItemText(3567).toStdString(), "8.50");
    EXPECT_EQ(fwComboOf(&dlg, 1074)->currentIndex(), 0);
    platform::Type(dlg, 3041, "0.19");
    // With the margin readable again the turn succeeds, and width and height trade places in the
    // controls at once, before OK.
    platform::Choose(dlg, 1074, 1);
    EXPECT_EQ(dlg.GetDlgItemText(3567).toStdString(), "11.00");
    EXPECT_EQ(dlg.GetDlgItemText(3568).toStdString(), "8.50");
    platform::Press(dlg, IDOK);
  });
  CDesLabelSetupDlg dlg;
  dlg.SetUnits(*s);
  dlg.m_setup = Letter();
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_setup.orientation, 1);
  EXPECT_EQ(dlg.m_setup.pageWidth, 1100);
  EXPECT_EQ(dlg.m_setup.pageHeight, 850);
  // The refused number, then ten labels down no longer fit the turned page.
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(), "Cannot recognize this input as a number.");
  EXPECT_EQ(boxes.boxes()[1].text.toStdString(),
            "Labels with dimensions as specified exceed the printable area of the page.");
}

// --- Page measures -------------------------------------------------------------------------

TEST_F(DesignerSetupDialogs, APageOfMoreThanTwentyTwoInchesIsRefusedInItsUnit) {
  // The stored value depends on the unit: hundredths of an inch for 1 (22 gives 2200) and tenths
  // of a millimetre for 2 (558.8 gives 5588). The limit is the same length in each unit: 22 inches
  // are 558.8 mm or 22 x 72 = 1584 points.
  struct Case {
    int control;
    uint8_t unit;
    const char* typed;
    int32_t value;         // -1: refused
    const char* message;
  } cases[] = {
      {3567, 1, "22", 2200, nullptr},
      {3567, 1, "23", -1, "Width cannot exceed 22.00 inches."},
      {3567, 2, "558.8", 5588, nullptr},
      {3567, 2, "560", -1, "Width cannot exceed 558.80 mm."},
      {3568, 2, "600", -1, "Height cannot exceed 558.80 mm."},
      {3568, 3, "1585", -1, "Height cannot exceed 1584.00 points."},
      {3041, 1, "40", 4000, nullptr},  // a margin has no limit of its own
      {3041, 1, "-0.5", -1, "This number cannot be less than zero."},
      {3040, 2, "abc", -1, "Cannot recognize this input as a number."},
  };
  for (const Case& c : cases) {
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    // Starts at the mark for "refused", so a refusal is expected to leave the caller's variable as
    // it was.
    int32_t value = -1;
    // The control number selects the check: 3567 and 3568 are held to the page limit and named
    // Width and Height in the message, while the margins 3041 and 3040 must only be numbers not
    // below zero.
    const int ok = desValidateDimension(app, c.control, c.typed, value, c.unit, 96, 19);
    EXPECT_EQ(ok, c.value >= 0 ? 1 : 0) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
    if (c.message) {
      ASSERT_EQ(boxes.boxes().size(), 1u) << c.typed;
      EXPECT_EQ(boxes.boxes()[0].text.toStdString(), c.message);
      EXPECT_EQ(boxes.boxes()[0].flags & MB_ICONMASK, MB_ICONERROR);
    } else {
      EXPECT_TRUE(boxes.boxes().empty()) << c.typed;
    }
  }
}

}  // namespace
}  // namespace setupdialogs
