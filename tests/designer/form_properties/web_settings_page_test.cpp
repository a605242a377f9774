// The HTML page of the field-box dialog on a real surface: the treatment
// rules, what Apply sends, the box treatment of edit forms, and the
// question before leaving a changed row.
#include <gtest/gtest.h>

#include <QComboBox>

#include "app/dialogs/dlg_item_helpers.h"
#include "designer/properties/web_settings_page.h"
#include "forms/box.h"
#include "forms/form_definition.h"
#include "forms/format_sequences.h"
#include "platform/framework/dialog_responder.h"
#include "tests/designer/properties/properties_fixture.h"

namespace websettingstest {
namespace {

// Drives the dialog's web page control by control on a surface built from the Books form, then
// compares the page with the flags and text stored in the box. Web turns the sheet to the page
// first, so the tests work on a page that is shown. A choice stays on the page until Apply (3101)
// sends it, or until Yes is answered when the row is left. Answers to message boxes are queued
// before the step that raises them.
class WebSettingsPage : public proptest::PropertiesTest {
 protected:
  CDesBoxWebSettingsPage& Web(CDesBoxPropertiesDlg& dlg) {
    CDesBoxWebSettingsPage& page = dlg.PropertiesSheet().WebPage();
    Turn(dlg, page);
    return page;
  }
  static int Checked(CWnd& page, int id) { return page.IsDlgButtonChecked(id); }
};

TEST_F(WebSettingsPage, ChangingTheTreatmentKeepsOnlyTheChecksTheNewOneOffers) {
  auto s = OpenSurface(Books());
  CDesBoxWebSettingsPage& page = Web(Open(*s, {Field(*s, 1)}));
  EXPECT_EQ(fwComboOf(&page, 1058)->currentIndex(), 0);
  EXPECT_FALSE(Enabled(page, 3875));
  platform::Choose(page, 1058, 2);  // URL
  EXPECT_TRUE(Enabled(page, 3875));
  EXPECT_FALSE(Enabled(page, 3980));
  platform::Press(page, 3875);
  platform::Press(page, 3877);
  EXPECT_TRUE(Enabled(page, 3980));
  platform::Choose(page, 1058, 4);  // HTML file reference keeps the alternate text
  EXPECT_EQ(Checked(page, 3875), 1);
  EXPECT_EQ(Checked(page, 3877), 0);
  platform::Choose(page, 1058, 3);  // E-mail link clears it
  EXPECT_EQ(Checked(page, 3875), 0);
  platform::Choose(page, 1058, 8);  // Image link
  platform::Press(page, 3876);
  // The move to treatment 4 cleared 3877, so it has to be pressed again here; the same holds after
  // treatment 7 below.
  platform::Press(page, 3877);
  platform::Choose(page, 1058, 7);  // Inline image keeps the file reference
  EXPECT_EQ(Checked(page, 3876), 1);
  EXPECT_EQ(Checked(page, 3877), 0);
  platform::Choose(page, 1058, 8);
  platform::Press(page, 3877);
  platform::Choose(page, 1058, 2);  // URL clears the file reference, keeps the new window
  EXPECT_EQ(Checked(page, 3876), 0);
  EXPECT_EQ(Checked(page, 3877), 1);
}

TEST_F(WebSettingsPage, ApplySendsTheTreatmentItsChecksAndTheAlternateText) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxWebSettingsPage& page = Web(dlg);
  platform::Choose(page, 1058, 2);
  platform::Press(page, 3875);
  platform::Press(page, 3877);
  boxes.answer(IDOK);
  platform::Press(dlg, 3101);
  // An empty alternate text draws this message but does not stop Apply: the next line finds the
  // treatment and its checks stored.
  EXPECT_EQ(Messages(), std::vector<std::string>{"The alternate link text box for HTML content item treatment was left empty."});
  EXPECT_EQ(title->m_items[0].webFlags, TREAT_URL | TREAT_ALT_TEXT | 0x2000);
  platform::Type(page, 3980, "Visit the page");
  platform::Press(dlg, 3101);
  EXPECT_EQ(title->m_items[0].fileAltText, "Visit the page");
  // Messages gives what came since its last call, so the earlier message does not count here.
  EXPECT_TRUE(Messages().empty());
  // Shown again as stored.
  s->ClearSelection();
  CDesBoxWebSettingsPage& again = Web(Open(*s, {title}));
  EXPECT_EQ(fwComboOf(&again, 1058)->currentIndex(), 2);
  EXPECT_EQ(again.GetDlgItemText(3980).toStdString(), "Visit the page");
}

TEST_F(WebSettingsPage, TheBoxTreatmentIsOfferedOnEditFormsOnly) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  s->m_formOptions &= static_cast<uint16_t>(~FORMO_EDIT);
  CDesBoxWebSettingsPage& page = Web(Open(*s, {title}));
  EXPECT_FALSE(Enabled(page, 1059));
  EXPECT_EQ(fwComboOf(&page, 1059)->currentIndex(), 0);

  s->m_formOptions |= FORMO_EDIT;
  // The form option changed behind the open page, which takes it up through Retarget.
  page.Retarget(false);
  EXPECT_TRUE(Enabled(page, 1059));
  platform::Choose(page, 1059, 1);  // Password
  EXPECT_FALSE(Enabled(page, 1058));
  EXPECT_FALSE(Enabled(page, 3107));
  platform::Press(*Shown(*s), 3101);
  // The mask covers 0x400, 0x80 and 0x40, so the first must be set and the other two clear.
  EXPECT_EQ(title->m_webFlags & 0x04C0, 0x400);
}

TEST_F(WebSettingsPage, LeavingAChangedRowAsksAndNoDropsTheChange) {
  FORMDEF def = Books();
  // The box needs a second content item, or there would be no other row to go to. Rows in 3107 and
  // entries in m_items share their indexes.
  def.recordBoxes[0].m_items.push_back(def.recordBoxes[1].m_items.front());
  auto s = OpenSurface(def);
  CBox* title = Field(*s, 1);
  CDesBoxWebSettingsPage& page = Web(Open(*s, {title}));
  platform::Choose(page, 1058, 1);
  boxes.answer(IDNO);
  platform::Choose(page, 3107, 1);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(title->m_items[0].webFlags, 0);
  // The page shows row 1 by now, so the refused choice did not travel along to it.
  EXPECT_EQ(fwComboOf(&page, 1058)->currentIndex(), 0);
  platform::Choose(page, 1058, 1);
  boxes.answer(IDYES);
  platform::Choose(page, 3107, 0);
  // Yes stores the row at once, without a press of Apply.
  EXPECT_EQ(title->m_items[1].webFlags, TREAT_RAW_HTML);
}

}  // namespace
}  // namespace websettingstest
