// Set Up Page and Headers and Footers: their checks and controls on a real
// surface over the books textbase, and what the running form designer
// stores from their answers.
#include <gtest/gtest.h>

#include "designer/properties/advanced_html_dlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>

#include "app/dialogs/dlg_item_helpers.h"
#include "designer/properties/advanced_html_dlg.h"
#include "designer/properties/form_properties_dlg.h"
#include "designer/properties/page_setup_dlg.h"
#include "designer/query_design_view.h"
#include "forms/form_definition.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/box_list.h"
#include "engine/strings.h"
#include "forms/form_obj_ctx.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "tests/designer/designer_fixture.h"
#include "tests/forms/surface_fixture.h"

namespace pagesetuptest {
namespace {

using surfacetest::At;

// The control must exist on the dialog, because the pointer from GetDlgItem is used without a null
// check.
bool Enabled(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }
// Asks the dialog's own widget for its focus child, which Qt remembers even while the window is
// not the active one, so the answer does not depend on the desktop handing over activation.
bool Focused(CWnd& dlg, int id) { return dlg.GetWidget()->focusWidget() == dlg.GetDlgItem(id)->GetWidget(); }

// Collects the record boxes that still count: deleted ones stay in the list and are skipped. The
// pointers are borrowed from the list, so they hold only as long as it keeps its boxes.
std::vector<CBox*> Records(CFormWindowViewHelper& helper) {
  std::vector<CBox*> boxes;
  for (const auto& box : helper.GetBoxList(BOXLIST_RECORD)->Boxes())
    if (!box->IsDeleted()) boxes.push_back(box.get());
  return boxes;
}

// Letter, portrait, half-inch margins, starting at page 1.
DESPAGESETUP Letter() {
  // Sizes are in hundredths of an inch: 850 shows as 8.50 in the dialog, and a margin of 50 is
  // half an inch.
  DESPAGESETUP setup;
  setup.page.pageWidth = 850;
  setup.page.pageHeight = 1100;
  setup.page.leftMargin = setup.page.rightMargin = setup.page.topMargin = setup.page.bottomMargin = 50;
  setup.page.firstPage = 1;
  return setup;
}

// Surface fixture that has the page dialogs and a string lookup installed for the length of each
// test; the destructor takes both down again.
class PageSetupDialogs : public surfacetest::SurfaceTest {
 protected:
  PageSetupDialogs() {
    desInstallPageDialogs();
    // The lookup captures this fixture, so it must not outlive it. IDs are narrowed to 16 bits for
    // wuLoadString.
    framework::SetStringLookup([this](UINT id) {
      std::string text;
      wuLoadString(app, text, static_cast<uint16_t>(id));
      return QString::fromStdString(text);
    });
  }
  ~PageSetupDialogs() override {
    // Replaces the lookup with an empty one first, since the installed one still points at this
    // object.
    framework::SetStringLookup({});
    desRemovePageDialogs();
  }

  // Headers and Footers over the boxes selected, answered by `step`.
  int RunBands(surfacetest::TestSurface& s, const std::function<void(CDesSetHeaderFooterDlg&)>& step,
               uint16_t* area = nullptr) {
    // The step is queued before DoModal and runs while the dialog is open, so it has to end by
    // pressing something that closes the dialog.
    platform::DialogResponder dialogs;
    dialogs.then<CDesSetHeaderFooterDlg>(step);
    CDesSetHeaderFooterDlg dlg;
    dlg.SetViewHelper(&s);
    const int result = static_cast<int>(dlg.DoModal());
    // Filled on Cancel as well as on OK; the caller decides whether the value means anything.
    if (area) *area = dlg.m_area;
    // After OK the caller learns which button was used (insert, change to band, change to record);
    // otherwise it gets the plain dialog result, such as IDCANCEL.
    return result == IDOK ? dlg.m_button : result;
  }
  // Zero-based row of the band list: 0 is the report header, 1 and 2 the sort header and footer, 3
  // the last band.
  static int Entry(CWnd& dlg) { return dlg.GetDlgItemWidget<QListWidget>(3576)->currentRow(); }
  // Zero-based too, so sort level 3 reads as 2.
  static int Level(CWnd& dlg) { return fwComboOf(&dlg, 3509)->currentIndex(); }
};

// --- Set Up Page ----------------------------------------------------------------------------

TEST_F(PageSetupDialogs, TurningThePageSwapsItsSidesAndABreakPerRecordTakesTheOtherBreaks) {
  auto s = OpenSurface(formtest::EmptyForm());
  platform::DialogResponder dialogs;
  platform::MessageBoxResponder boxes;
  // Choosing landscape must exchange the two sizes, so 8.50 by 11.00 becomes 11.00 by 8.50. The
  // second choice guards against a swap on every selection, which would turn the page back.
  dialogs.then<CDesPageSetupDlg>([](CDesPageSetupDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(3186).toStdString(), "inches");
    EXPECT_TRUE(Enabled(dlg, 3573));
    platform::Choose(dlg, 1074, 1);
    EXPECT_EQ(dlg.GetDlgItemText(3567).toStdString(), "11.00");
    EXPECT_EQ(dlg.GetDlgItemText(3568).toStdString(), "8.50");
    platform::Choose(dlg, 1074, 1);  // the same orientation again changes nothing
    EXPECT_EQ(dlg.GetDlgItemText(3567).toStdString(), "11.00");
    // Sets one of the other breaks first, so that pressing 3572 has something to clear. Afterwards
    // 3573 and 3574 are both disabled.
    platform::Press(dlg, 3574);
    platform::Press(dlg, 3572);
    EXPECT_FALSE(dlg.IsDlgButtonChecked(3574));
    EXPECT_FALSE(Enabled(dlg, 3573));
    EXPECT_FALSE(Enabled(dlg, 3574));
    platform::Type(dlg, 1122, "7");
    platform::Press(dlg, IDOK);
  });
  CDesPageSetupDlg dlg;
  dlg.SetUnits(*s);
  dlg.m_setup = Letter();
  // Starts with this break on, so the false expected after OK shows that the break per record
  // removed it.
  dlg.m_setup.breakIfRecordDoesNotFit = true;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(dlg.m_setup.landscape);
  // The swapped sizes come back in hundredths of an inch, as they went in.
  EXPECT_EQ(dlg.m_setup.page.pageWidth, 1100);
  EXPECT_EQ(dlg.m_setup.page.pageHeight, 850);
  EXPECT_EQ(dlg.m_setup.page.firstPage, 7);
  EXPECT_TRUE(dlg.m_setup.breakAfterEachRecord);
  EXPECT_FALSE(dlg.m_setup.breakIfRecordDoesNotFit);
  EXPECT_FALSE(dlg.m_setup.breakBeforeSortLevel1);
}

// Each case types its values into a fresh Letter setup and presses OK. The table covers both sides
// of the limits: margins of 4.25 and 4.25 add up to the full 8.50 width and are refused, while
// 4.24 and 4.25 leave 0.01 inch and pass. With width and height both zero, the width is reported,
// as it is checked first.
TEST_F(PageSetupDialogs, OKChecksEachValueInTurnAndKeepsTheFocusOnTheFirstFailure) {
  struct Case {
    // Control ID and text, typed in this order before OK.
    std::vector<std::pair<int, const char*>> typed;
    const char* message;  // none: accepted
    // Control that must hold the focus after the message; unused for the accepted case.
    int focus;
  } cases[] = {
      {{{1122, "0"}}, "Please enter an integer between 1 and 32767.", 1122},
      {{{1122, "32768"}}, "Please enter an integer between 1 and 32767.", 1122},
      {{{3043, "x"}}, "Cannot recognize this input as a number.", 3043},
      {{{3567, "23"}}, "Width cannot exceed 22.00 inches.", 3567},
      {{{3567, "0"}, {3568, "0"}}, "Page Width must be a number greater than zero.", 3567},
      {{{3568, "0"}}, "Page Height must be a number greater than zero.", 3568},
      {{{3041, "4.25"}, {3042, "4.25"}}, "The left/right margins are too large for the page width.", 3041},
      {{{3040, "6"}, {3043, "5"}}, "The top/bottom margins are too large for the page height.", 3040},
      {{{3041, "4.24"}, {3042, "4.25"}, {3040, "5.99"}, {3043, "5"}}, nullptr, 0},
  };
  auto s = OpenSurface(formtest::EmptyForm());
  for (const Case& c : cases) {
    // New responders for each case, so the count of message boxes below belongs to this case
    // alone.
    platform::DialogResponder dialogs;
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    dialogs.then<CDesPageSetupDlg>([&c](CDesPageSetupDlg& dlg) {
      for (const auto& [id, text] : c.typed) platform::Type(dlg, id, text);
      platform::Press(dlg, IDOK);
      // A refused OK leaves the dialog open, so the step must cancel it or DoModal would not
      // return.
      if (c.message) {
        EXPECT_TRUE(Focused(dlg, c.focus)) << c.message;
        platform::Press(dlg, IDCANCEL);
      }
    });
    CDesPageSetupDlg dlg;
    dlg.SetUnits(*s);
    dlg.m_setup = Letter();
    const INT_PTR result = dlg.DoModal();
    if (!c.message) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.boxes().empty());
      // The typed 4.24 and 5.99 must arrive as exactly 424 and 599 hundredths.
      EXPECT_EQ(dlg.m_setup.page.leftMargin, 424);
      EXPECT_EQ(dlg.m_setup.page.topMargin, 599);
      continue;
    }
    EXPECT_EQ(result, IDCANCEL) << c.message;
    // Exactly one message: checking stops at the first failure, even when two values are wrong.
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.message;
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(), c.message);
    // Matters most in the cases that typed a new width, such as 23: the caller's setup must still
    // hold 850.
    EXPECT_EQ(dlg.m_setup.page.pageWidth, 850) << "Cancel gives nothing back";
  }
}

// --- Headers and Footers --------------------------------------------------------------------

TEST_F(PageSetupDialogs, HeadersAndFootersPreselectsTheSelectionsBandAndAnswersTheAreaOfTheChoice) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 10, 10), At(2, 10, 60), At(3, 10, 110)};
  auto s = OpenSurface(def);
  std::vector<CBox*> live = Live(*s);
  ASSERT_EQ(live.size(), 3u);
  // 2048 is the code AreaCode gives for entry 2 at level index 2.
  live[0]->m_area = live[1]->m_area = 2048;  // two footers of sort level 3

  // Nothing selected: Report Header, Level 1, the level offered only for sort rows.
  uint16_t area = 0;
  EXPECT_EQ(RunBands(*s, [](CDesSetHeaderFooterDlg& dlg) {
              ASSERT_EQ(dlg.GetDlgItemWidget<QListWidget>(3576)->count(), 4);
              EXPECT_EQ(dlg.GetDlgItemWidget<QListWidget>(3576)->item(2)->text().toStdString(), "Sort Footer");
              EXPECT_EQ(Entry(dlg), 0);
              EXPECT_FALSE(Enabled(dlg, 3509));
              fwListBoxSelect(dlg.GetDlgItem(3576), 1);
              EXPECT_TRUE(Enabled(dlg, 3509));
              // Index 4 is the fifth level; with entry 1, the sort header, that gives area 16384.
              platform::Choose(dlg, 3509, 4);
              platform::Press(dlg, 3121);
            }, &area),
            HDRFTR_INSERT);
  EXPECT_EQ(area, 16384);

  // Both selected boxes share one area, so the dialog can open on their band: entry 2, level index
  // 2.
  s->AddToSelection(live[0]);
  s->AddToSelection(live[1]);
  EXPECT_EQ(RunBands(*s, [](CDesSetHeaderFooterDlg& dlg) {
              EXPECT_EQ(Entry(dlg), 2);
              EXPECT_EQ(Level(dlg), 2);
              EXPECT_TRUE(Enabled(dlg, 3504));
              platform::Press(dlg, 3505);
            }, &area),
            HDRFTR_CHANGE_TO_RECORD);
  // Changing to record boxes still reports the band that was chosen in the list; the button code
  // tells the caller what to do.
  EXPECT_EQ(area, 2048);

  // A footer and a record box: no one band, so the first entry.
  s->AddToSelection(live[2]);
  // The selection has grown to three boxes. Their areas differ, so both entry and level fall back
  // to index 0, and entry 3 then answers 32 whatever the level.
  EXPECT_EQ(RunBands(*s, [](CDesSetHeaderFooterDlg& dlg) {
              EXPECT_EQ(Entry(dlg), 0);
              EXPECT_EQ(Level(dlg), 0);
              fwListBoxSelect(dlg.GetDlgItem(3576), 3);
              platform::Press(dlg, 3504);
            }, &area),
            HDRFTR_CHANGE_TO_BAND);
  EXPECT_EQ(area, 32);

  // A rich-text box turns into no band and no record box.
  live[2]->m_type = BOXT_RICH_TEXT;
  // One rich-text box among the three selected is enough to disable both changes, while inserting
  // a new band stays possible.
  EXPECT_EQ(RunBands(*s, [](CDesSetHeaderFooterDlg& dlg) {
              EXPECT_FALSE(Enabled(dlg, 3504));
              EXPECT_FALSE(Enabled(dlg, 3505));
              EXPECT_TRUE(Enabled(dlg, 3121));
              platform::Press(dlg, IDCANCEL);
            }),
            IDCANCEL);
}

// Entries 0 and 3 ignore the level. For the sort bands each level multiplies the code by four, and
// a footer is twice its header: level index 2 gives 64 * 16 = 1024 and 2048. The last footer,
// 32768, fits only an unsigned 16-bit value.
TEST_F(PageSetupDialogs, TheAreaCodesOfEveryBandAndLevel) {
  const uint16_t headers[] = {64, 256, 1024, 4096, 16384};
  const uint16_t footers[] = {128, 512, 2048, 8192, 32768};
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(CDesSetHeaderFooterDlg::AreaCode(0, level), 16);
    EXPECT_EQ(CDesSetHeaderFooterDlg::AreaCode(1, level), headers[level]);
    EXPECT_EQ(CDesSetHeaderFooterDlg::AreaCode(2, level), footers[level]);
    EXPECT_EQ(CDesSetHeaderFooterDlg::AreaCode(3, level), 32);
  }
}

// --- In the form designer -------------------------------------------------------------------

class PageSetupDialogsInDesigner : public designertest::DesignerTest {};

// Runs both dialogs from the designer's commands and checks the stored form rather than the
// dialogs' own members.
TEST_F(PageSetupDialogsInDesigner, SetUpPageAndABandAreStoredWithTheForm) {
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  // Cleared so that the flag found later can only come from the page setup. The cast is there
  // because ~ widens to int.
  h.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  dialogs.then<CDesPageSetupDlg>([](CDesPageSetupDlg& dlg) {
    platform::Choose(dlg, 1074, 1);
    platform::Press(dlg, 3573);
    platform::Press(dlg, 3574);
    platform::Type(dlg, 1122, "3");
    platform::Press(dlg, IDOK);
  });
  // A copy, not a reference: the width stored afterwards is compared with the height from before
  // the swap.
  const PAGESETUP before = h.Context().pageSetup;
  Press(32935);
  Pump();
  const PAGESETUP& page = h.Context().pageSetup;
  EXPECT_EQ(page.flags & (PAGE_LANDSCAPE | 0x08), PAGE_LANDSCAPE);
  // Of the three break bits exactly the two pressed may be set.
  EXPECT_EQ(page.flags & (PAGE_BREAK_REC | PAGE_NEW_AT_REC | PAGE_NEW_AT_SORT), PAGE_BREAK_REC | PAGE_NEW_AT_SORT);
  EXPECT_EQ(page.pageWidth, before.pageHeight);
  EXPECT_EQ(page.firstPage, 3);
  EXPECT_TRUE(h.m_helperFlags & HELPER_FORM_CHANGED);

  const size_t boxes = Records(h).size();
  // Entry 2 at level index 1 is the footer of sort level 2, area 512, which the new box must
  // carry.
  dialogs.then<CDesSetHeaderFooterDlg>([](CDesSetHeaderFooterDlg& dlg) {
    fwListBoxSelect(dlg.GetDlgItem(3576), 2);
    platform::Choose(dlg, 3509, 1);
    platform::Press(dlg, 3121);
  });
  Press(32934);
  Pump();
  std::vector<CBox*> after = Records(h);
  EXPECT_EQ(dialogs.pending(), 0u);
  // Insertion adds one box and leaves the others, so the count taken beforehand grows by exactly
  // one.
  ASSERT_EQ(after.size(), boxes + 1);
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [](CBox* b) { return b->m_area == 512; }), 1);
  EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace
}  // namespace pagesetuptest

namespace formpropsindesigner {
namespace {

class FormPropertiesSheetInDesigners : public designertest::DesignerTest {
 protected:
  void TearDown() override {
    // A test may end with no document or a closed one, and not every document has a query
    // designer, so each is checked before the flag is cleared. This comes ahead of the base
    // TearDown, while the view can still be reached.
    if (doc && Alive(doc))
      if (auto* view = dynamic_cast<CQBEDesignView*>(doc->FindViewOfKind(KIND_QUERY_DESIGNER)))
        view->DesignHelper().m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
    designertest::DesignerTest::TearDown();
  }
};

TEST_F(FormPropertiesSheetInDesigners, FormPropertiesStoresOnlyAChangeAndScreenPropertiesServesQueryScreens) {
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  // Starts from an unchanged form; otherwise the first OK could not show that it stores nothing.
  h.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    EXPECT_EQ(sheet.GetWindowText().toStdString(), "Form Properties");
    EXPECT_EQ(sheet.GetPageCount(), 3);
    platform::Press(sheet, IDOK);
  });
  Press(32944);
  EXPECT_FALSE(h.m_helperFlags & HELPER_FORM_CHANGED) << "OK without a change stores nothing";

  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    platform::Press(sheet.GeneralPage(), 3581);
    platform::Press(sheet, IDOK);
  });
  Press(32944);
  EXPECT_TRUE(h.m_formOptions & FORMO_XLATE_UNDERBAR);
  EXPECT_TRUE(h.m_helperFlags & HELPER_FORM_CHANGED);
  // Cleared again before the test leaves the form designer for the query designer.
  h.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);

  // Queued before the command below, which brings up this dialog on the way to the query designer.
  dialogs.then<CAskLoadObject>([](CAskLoadObject& d) {
    platform::Choose(d, 3029, 1);
    platform::Press(d, IDOK);
  });
  doc->ActivateView(KIND_DISPLAY);
  Press(32824);
  Pump();
  auto* query = dynamic_cast<CQBEDesignView*>(doc->FindViewOfKind(KIND_QUERY_DESIGNER));
  ASSERT_NE(query, nullptr);
  CQBEDesignViewHelper& q = query->DesignHelper();
  q.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  EXPECT_TRUE(EnabledByOwnRule(query, 33029));
  // The control toggles, so the test remembers the starting state and expects its opposite instead
  // of a fixed value.
  const bool buttons = (q.m_formOptions & FORMO_EDIT) != 0;
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    EXPECT_EQ(sheet.GetWindowText().toStdString(), "Screen Properties");
    platform::Press(sheet.GeneralPage(), 3526);
    EXPECT_TRUE(sheet.SetActivePage(&sheet.HtmlPage()));
    platform::Press(sheet.HtmlPage(), 1095);
    platform::Press(sheet, IDOK);
  });
  Press(33029);
  EXPECT_EQ((q.m_formOptions & FORMO_EDIT) != 0, !buttons);
  // The one press on 3526 must reach two places: the form options and the display options have to
  // agree.
  EXPECT_EQ((q.m_displayOptions & DISP_QUERY_BUTTONS) != 0, !buttons);
  EXPECT_EQ(q.Context().htmlOptions.UseRecordSeparator(), 1);
  EXPECT_TRUE(q.m_helperFlags & HELPER_FORM_CHANGED);
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(FormPropertiesSheetInDesigners, AdvancedHtmlOptionsOpenAgainAsLargeAsTheyWereLeft) {
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  QSize left;
  // The sheet's step presses 1193 twice, and each press opens the advanced options inside it. The
  // two steps queued below answer those openings in order.
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    EXPECT_TRUE(sheet.SetActivePage(&sheet.HtmlPage()));
    platform::Press(sheet.HtmlPage(), 1193);
    platform::Press(sheet.HtmlPage(), 1193);
    platform::Press(sheet, IDCANCEL);
  });
  dialogs.then<CAdvanceHTMLOptionsDlg>([&left](CAdvanceHTMLOptionsDlg& dlg) {
    QWidget* widget = dlg.GetWidget();
    // Grows the dialog by 120 by 90 so that the remembered size cannot be mistaken for the size it
    // first opened with.
    left = widget->size() + QSize(120, 90);
    widget->resize(left);
    // The layouts place what they hold once their requests are served.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The sheet takes the room, OK keeps to the lower right corner.
    EXPECT_GE(dlg.Sheet().GetWidget()->height(), widget->height() / 2);
    QWidget* ok = dlg.GetDlgItem(IDOK)->GetWidget();
    // The button's position is mapped into the dialog's coordinates, so it can be compared with
    // the dialog's height: its top must lie in the lowest quarter.
    EXPECT_GT(ok->mapTo(widget, QPoint(0, 0)).y(), widget->height() * 3 / 4);
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CAdvanceHTMLOptionsDlg>([&left](CAdvanceHTMLOptionsDlg& dlg) {
    // Reads the size the first step stored, so this step must run second.
    EXPECT_EQ(dlg.GetWidget()->size(), left);
    platform::Press(dlg, IDOK);
  });
  Press(32944);
  EXPECT_EQ(dialogs.pending(), 0u);
  // A default QSize is empty, so this confirms that the first step ran and recorded a size.
  EXPECT_FALSE(left.isEmpty());
}

}  // namespace
}  // namespace formpropsindesigner
