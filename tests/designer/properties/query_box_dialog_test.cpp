// The query-box and sets-box dialog on a query screen's surface.
#include <QListWidget>
#include <gtest/gtest.h>

#include "designer/properties/query_box_pages.h"
#include "forms/box.h"
#include "platform/framework/dialog_responder.h"
#include "tests/designer/properties/properties_fixture.h"

namespace {

using proptest::PropertiesTest;

class QueryBoxDialog : public PropertiesTest {
 protected:
  // A query screen of query boxes on Title (each with the flag word given)
  // and a sets box.
  std::unique_ptr<surfacetest::TestSurface> Screen(std::vector<uint16_t> flags, std::vector<uint16_t> fields = {1}) {
    // Stacks one query box per flag word, 60 units apart, so three words give tops of 10, 70 and
    // 130. The list of fields must not be empty, since its front is used to make each box.
    FORMDEF def = formtest::EmptyForm();
    int16_t top = 10;
    for (uint16_t word : flags) {
      BOXDEF box = surfacetest::At(fields.front(), 100, top);
      box.m_type = BOXT_QUERY;
      // At supplies an item of its own, which is dropped so that the box holds exactly the given
      // fields in the given order.
      box.m_items.clear();
      for (uint16_t field : fields) {
        FBOXITEM item;
        item.type = ITEM_FIELD;
        item.field = field;
        box.m_items.push_back(item);
      }
      box.m_webFlags = word;
      def.recordBoxes.push_back(box);
      top = static_cast<int16_t>(top + 60);
    }
    return OpenSurface(def, KIND_QUERY_DESIGNER);
  }
  std::vector<CBox*> Queries(surfacetest::TestSurface& s) {
    std::vector<CBox*> found;
    for (CBox* box : Live(s))
      if (box->m_type == BOXT_QUERY) found.push_back(box);
    return found;
  }
  // Returns null when the surface shows a dialog of another kind, so callers assert on the result
  // before using it.
  CDesQueryBoxPropertiesDlg* OpenOn(surfacetest::TestSurface& s, const std::vector<CBox*>& list) {
    s.ClearSelection();
    for (CBox* box : list) s.AddToSelection(box);
    EXPECT_EQ(s.ShowPropertiesForSelection(), 1);
    Pump();
    return dynamic_cast<CDesQueryBoxPropertiesDlg*>(s.CurrentPropertiesDialog());
  }
  // For query boxes only: the sets-box dialog has no such page, and BrowsePage is null there.
  CDesQueryBoxBrowsePage& Browse(CDesQueryBoxPropertiesDlg& dlg) {
    EXPECT_TRUE(dlg.KindSheet().SetActivePage(dlg.BrowsePage()));
    return *dlg.BrowsePage();
  }
};

// Each row gives a box's flag word and the state the page must derive from it. A kind or choice of
// -1 means that nothing is selected. In the rows 0x0200 goes with showing terms, 0x0100 with the
// restriction and 0x0400 with the second kind, while 0x1000, 0x2000, 0x0080 and 0x0040 settle the
// choice.
TEST_F(QueryBoxDialog, TheHtmlPageReadsTheFlagWord) {
  const struct {
    uint16_t flags;
    int treat, kind, choice, showTerms, restrict;
    const char* count;
  } cases[] = {
      {0, 0, -1, -1, 0, 0, ""},
      {0x0040 | 0x0200, 1, 0, 3, 1, 0, ""},  // the applet: no list entry, no restriction
      {0x1000, 1, 0, 0, 0, 0, ""},
      {0x1000 | 0x2000 | 0x0200, 1, 0, 1, 1, 0, ""},
      {0x0080 | 0x0100, 1, 0, 2, 0, 1, "250"},
      {0x0400, 1, 1, -1, 0, 0, ""},
  };
  for (const auto& c : cases) {
    auto s = Screen({c.flags});
    CBox* box = Queries(*s).front();
    // The count is set in each round, yet it may appear only where 0x0100 is on. The other rows
    // expect an empty edit although 250 is stored.
    box->m_dropListCount = 250;
    auto* dlg = OpenOn(*s, {box});
    ASSERT_NE(dlg, nullptr);
    CDesQueryBoxBrowsePage& page = Browse(*dlg);
    EXPECT_EQ(page.IsDlgButtonChecked(1264), c.treat) << c.flags;
    EXPECT_EQ(page.Kind(), c.kind) << c.flags;
    EXPECT_EQ(page.Choice(), c.choice) << c.flags;
    EXPECT_EQ(page.IsDlgButtonChecked(3688), c.showTerms) << c.flags;
    EXPECT_EQ(page.IsDlgButtonChecked(3687), c.restrict) << c.flags;
    EXPECT_EQ(page.GetDlgItemText(3686), c.count) << c.flags;
    if (c.choice == 3) {
      // Other changes leave the applet on.
      platform::Press(page, 3688);
      platform::Press(*dlg, 3101);
      // The word started with 0x0240 set. Pressing 3688 takes 0x0200 away, and 0x0040 has to
      // survive although the list has no entry for it.
      EXPECT_EQ(box->m_webFlags & 0x0240, 0x0040) << "the applet stays, show terms goes";
    }
    s->ClosePropertiesDialog();
  }
}

// Takes one box through the treatments in turn, applying after each, and checks that bits of the
// treatment before do not linger in the flag word.
TEST_F(QueryBoxDialog, TreatingABareBoxOffersTheBrowserButtonAndTheDropDownProposesAThousand) {
  auto s = Screen({0});
  CBox* box = Queries(*s).front();
  auto* dlg = OpenOn(*s, {box});
  ASSERT_NE(dlg, nullptr);
  CDesQueryBoxBrowsePage& page = Browse(*dlg);
  // The hint ends with the pointer to Help, whose own static stays hidden.
  EXPECT_EQ(page.GetDlgItemText(3292).toStdString(),
            "A drop-down list offers at most the restricted number of entries. Click Help for more information.");
  EXPECT_FALSE(page.GetDlgItem(3293)->GetWidget()->isVisible());
  EXPECT_FALSE(Enabled(page, 1260));
  platform::Press(page, 1264);
  EXPECT_EQ(page.Kind(), 0);
  EXPECT_EQ(page.Choice(), 0);
  EXPECT_EQ(page.IsDlgButtonChecked(1263), 1);
  EXPECT_FALSE(Enabled(page, 3687)) << "restricting is for the drop-down list";
  platform::Press(*dlg, 3101);
  // The mask covers both browser bits: 0x1000 is set and 0x2000 stays clear, which is list entry 0
  // and not entry 1.
  EXPECT_EQ(box->m_webFlags & 0x3000, 0x1000);
  // Entry 2 is the drop-down list. It swaps the options on offer: restricting becomes available
  // and showing terms does not.
  platform::Choose(page, 1260, 2);
  EXPECT_TRUE(Enabled(page, 3687));
  EXPECT_FALSE(Enabled(page, 3688));
  platform::Press(page, 3687);
  EXPECT_EQ(page.GetDlgItemText(3686), "1000");
  platform::Press(*dlg, 3101);
  // The proposed 1000 is not above the default, so applying it brings up no message.
  EXPECT_TRUE(Messages().empty());
  // The mask also holds 0x1000 and 0x0040, so this shows that the browser button is gone as well
  // as that the restricted list is set.
  EXPECT_EQ(box->m_webFlags & 0x11C0, 0x0080 | 0x0100);
  EXPECT_EQ(box->m_dropListCount, 1000);
  // Password: the treatment word says so.
  platform::Press(page, 3581);
  platform::Press(*dlg, 3101);
  // Only 0x0400 may remain of the masked bits. The drop-down list and its restriction go, and the
  // stored count falls back to 0.
  EXPECT_EQ(box->m_webFlags & 0x15C0, 0x0400);
  EXPECT_EQ(box->m_dropListCount, 0);
  // Treat off: nothing is left.
  platform::Press(page, 1264);
  platform::Press(*dlg, 3101);
  // 0x37C0 joins the seven bits this page was seen to read, from 0x0040 up to 0x2000, and all must
  // be clear.
  EXPECT_EQ(box->m_webFlags & 0x37C0, 0);
}

// Tries both ends of the range, the first value beyond each, and a text that is no number. A
// refusal must leave the stored 500 alone and the dialog pending.
TEST_F(QueryBoxDialog, CountsOutsideOneTo65000AreRefusedAndNothingIsWritten) {
  const struct {
    const char* typed;
    bool taken;
    const char* message;
  } cases[] = {
      {"1", true, nullptr},
      {"65000", true, nullptr},
      {"0", false, "Please enter an integer between 1 and 65000."},
      {"65001", false, "Please enter an integer between 1 and 65000."},
      {"abc", false, "Cannot recognize this input as a number."},
  };
  for (const auto& c : cases) {
    auto s = Screen({0x0080 | 0x0100});
    CBox* box = Queries(*s).front();
    box->m_dropListCount = 500;
    auto* dlg = OpenOn(*s, {box});
    ASSERT_NE(dlg, nullptr);
    CDesQueryBoxBrowsePage& page = Browse(*dlg);
    platform::Type(page, 3686, c.typed);
    // 65000 is accepted, but it is above 1000 and so brings up the notice about long lists, which
    // needs an answer too. Only the 1 passes without a message.
    if (!c.taken || std::string(c.typed) == "65000") boxes.answer(IDOK);
    platform::Press(*dlg, 3101);
    const std::vector<std::string> said = Messages();
    if (c.taken) {
      EXPECT_EQ(box->m_dropListCount, std::stoi(c.typed)) << c.typed;
      EXPECT_FALSE(dlg->IsPending()) << c.typed;
    } else {
      EXPECT_EQ(said, std::vector<std::string>{c.message}) << c.typed;
      EXPECT_EQ(box->m_dropListCount, 500) << c.typed;
      EXPECT_TRUE(dlg->IsPending()) << c.typed;
      if (std::string(c.typed) == "0") {
        // The refused text stays in the edit for the user to correct.
        EXPECT_EQ(page.GetDlgItemText(3686), "0");
      }
    }
    // A refused count leaves the dialog pending, so it is reset before it is closed.
    dlg->Reset();
    s->ClosePropertiesDialog();
  }
}

// Unlike a count out of range, these two cases only inform the user: after OK the value is written
// all the same.
TEST_F(QueryBoxDialog, ALongOrUnrestrictedDropDownListIsToldAboutButTaken) {
  auto s = Screen({0x0080 | 0x0100});
  CBox* box = Queries(*s).front();
  box->m_dropListCount = 10;
  auto* dlg = OpenOn(*s, {box});
  ASSERT_NE(dlg, nullptr);
  CDesQueryBoxBrowsePage& page = Browse(*dlg);
  platform::Type(page, 3686, "2000");
  boxes.answer(IDOK);
  platform::Press(*dlg, 3101);
  const std::vector<std::string> said = Messages();
  ASSERT_EQ(said.size(), 1u);
  // rfind from position 0 matches only at the start, so this compares the opening of the message
  // and ignores the rest.
  EXPECT_EQ(said[0].rfind("You have entered a value higher than the default value of 1000.", 0), 0u) << said[0];
  EXPECT_EQ(box->m_dropListCount, 2000);
  // This press takes the restriction off. Applying then clears 0x0100 and sets the stored count to
  // 0, after a message of its own.
  platform::Press(page, 3687);
  boxes.answer(IDOK);
  platform::Press(*dlg, 3101);
  const std::vector<std::string> told = Messages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("(for example, 1000)"), std::string::npos) << told[0];
  EXPECT_EQ(box->m_webFlags & 0x0100, 0);
  EXPECT_EQ(box->m_dropListCount, 0);
}

// With several boxes selected the dialog opens on Position, and the controls meant for a single
// box, the field list and the password button, are disabled. The browser choice still applies to
// both.
TEST_F(QueryBoxDialog, SeveralBoxesHaveNoPasswordAndOpenOnPosition) {
  auto s = Screen({0x1000, 0x1000});
  std::vector<CBox*> both = Queries(*s);
  auto* dlg = OpenOn(*s, both);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->GetSharedPage(), SHAREDPAGE_POSITION);
  EXPECT_FALSE(Enabled(*dlg->FieldsPage(), 3501));
  CDesQueryBoxBrowsePage& page = Browse(*dlg);
  EXPECT_TRUE(Enabled(page, 1263));
  EXPECT_FALSE(Enabled(page, 3581));
  platform::Choose(page, 1260, 1);
  platform::Press(*dlg, 3101);
  for (CBox* box : both) EXPECT_EQ(box->m_webFlags & 0x3000, 0x3000) << "the browser opened by a link, on both";

  // A sets box has no Fields or HTML page.
  const PROPERTYPAGES sets = s->PropertyPages(SELKIND_SETS);
  // The dialog is built straight from the pages the surface gives for the sets kind, without
  // selecting a box.
  CDesQueryBoxPropertiesDlg setsDlg(sets);
  EXPECT_EQ(setsDlg.FieldsPage(), nullptr);
  EXPECT_EQ(setsDlg.BrowsePage(), nullptr);
  EXPECT_EQ(setsDlg.KindSheet().GetPageCount(), 3);
}

// The buttons on this page change the box at once: the items are checked after each press without
// Apply.
TEST_F(QueryBoxDialog, TheFieldsPageAddsReplacesAndDeletes) {
  auto s = Screen({0}, {1, 2});
  CBox* box = Queries(*s).front();
  // The lock is set before the dialog opens, so that the first Add is what has to clear it.
  box->m_flags |= BOXF_LOCKED;
  auto* dlg = OpenOn(*s, {box});
  ASSERT_NE(dlg, nullptr);
  CDesQueryBoxFieldsPage& page = *dlg->FieldsPage();
  EXPECT_EQ(dlg->KindSheet().GetActivePage(), &page);
  auto* fields = page.GetDlgItemWidget<QListWidget>(3501);
  auto* contents = page.GetDlgItemWidget<QListWidget>(3107);
  ASSERT_TRUE(fields && contents);
  ASSERT_EQ(contents->count(), 2);
  // Year, then Add twice: the field after it follows.
  fields->setCurrentRow(2);
  const QString year = fields->item(2)->text();
  platform::Press(page, 3108);
  // The first Add moves the field list on from row 2 to row 3, so this press adds the next field
  // and not Year again.
  platform::Press(page, 3108);
  ASSERT_EQ(box->m_items.size(), 4u);
  EXPECT_EQ(box->m_items[2].field, 3);
  // The field number is in the low 16 bits of the row's user data.
  EXPECT_EQ(box->m_items[3].field, fields->item(3)->data(Qt::UserRole).toInt() & 0xFFFF);
  EXPECT_FALSE(box->m_flags & BOXF_LOCKED) << "a box changed here is no longer read-only";
  // Replace the first row with Year.
  contents->setCurrentRow(0);
  fields->setCurrentRow(2);
  // Replacing keeps the row's place and the number of items: field 3 takes the place of field 1,
  // and row 0 stays current.
  platform::Press(page, 3077);
  EXPECT_EQ(box->m_items[0].field, 3);
  EXPECT_EQ(contents->currentRow(), 0);
  EXPECT_EQ(contents->item(0)->text().toStdString().find(year.toStdString()) != std::string::npos, true);
  // Delete the last row: the new last is selected.
  contents->setCurrentRow(3);
  platform::Press(page, 3123);
  ASSERT_EQ(box->m_items.size(), 3u);
  EXPECT_EQ(contents->currentRow(), 2);
  // In a Qt list the current row and the selected row are separate states, so the selection is
  // checked as well.
  EXPECT_FALSE(contents->selectedItems().isEmpty());
}

}  // namespace
