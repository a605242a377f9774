// The Form Defaults dialog: reached from the Display page of Options, what
// it writes into the settings file, its unit conversions, label defaults,
// Reset and the checks of each page.
#include <gtest/gtest.h>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/prefs/user_preferences_dlg.h"
#include "designer/properties/form_defaults_dlg.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "tests/textbase/document_fixture.h"

namespace formdefaultstest {
namespace {

// Sent to the main window as WM_COMMAND, so the first test reaches the dialog by way of the
// Options command instead of building it directly.
constexpr UINT ID_TOOLS_OPTIONS = 32779;

// Letter in inches, labels off, no colours: every value known.
FORMDEFAULTS Inches() {
  FORMDEFAULTS d;
  d.UseDefaults = 1;
  // Unit 1 is inches and 2 is millimetres. Lengths are whole hundredths of the unit, so a
  // PageWidth of 850 is shown as 8.50 and a BoxWidth of 200 as 2.00.
  d.XUnits = d.YUnits = d.YQBEUnits = 1;
  d.BoxXOffset = 25;
  d.BoxYOffset = 10;
  d.BoxWidth = 200;
  d.BoxHeight = 20;
  d.BoxRecLabelWidth = 100;
  d.BoxRptLabelWidth = 150;
  d.BoxQBELabelWidth = 50;
  d.PageWidth = 850;
  d.PageLength = 1100;
  d.PageLeftMargin = 50;
  d.PageRightMargin = 75;
  d.PageTopMargin = d.PageBottomMargin = 50;
  d.PageFlags = 8;
  // Not a value the dialog edits. The odd number lets the unit test see that storing the dialog
  // leaves the undo settings as they were.
  d.UndoLevels = 7;
  return d;
}

// The dialog is installed after the base fixture is up and removed before it goes down, so the
// Display page can open it for the whole of a test body.
class FormDefaultsDialog : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    desInstallFormDefaultsDialog();
  }
  void TearDown() override {
    desRemoveFormDefaultsDialog();
    DocumentTest::TearDown();
  }

  // Runs the dialog on `record` with `step` answering it.
  int Run(FORMDEFAULTS& record, const std::function<void(CBasicFormSettings&)>& step) {
    // The answer is queued before DoModal, which does not return until the step has pressed a
    // button that closes the dialog. StoreSettings takes no argument: it writes back to the record
    // given to LoadSettings, so that record has to outlive the dialog. After Cancel it is not
    // called and the record stays as it was.
    dialogs.then<CBasicFormSettings>(step);
    CBasicFormSettings dlg;
    dlg.LoadSettings(record, LogFont());
    const int result = static_cast<int>(dlg.DoModal());
    if (result == IDOK) dlg.StoreSettings();
    EXPECT_EQ(dialogs.pending(), 0u);
    return result;
  }

  // Answers wait here in the order the dialogs are expected to open, each tied to a dialog class.
  // A pending count of zero afterwards shows that the queued steps did run.
  platform::DialogResponder dialogs;
};

TEST_F(FormDefaultsDialog, AChangeConfirmedThroughOptionsIsWrittenAndReadBackEqual) {
  dialogs.then<CUserPreferencesDlg>([](CUserPreferencesDlg& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_display));
    // The press opens the defaults dialog inside this step. The second queued answer runs that
    // dialog to its end before Options gets its own OK on the next line.
    platform::Press(sheet.m_display, 3378);
    platform::Press(sheet, IDOK);
  });
  dialogs.then<CBasicFormSettings>([](CBasicFormSettings& dlg) {
    CBasicFormSettingsSheet& sheet = dlg.m_sheet;
    platform::Type(sheet.m_general, 3518, "3.75");
    platform::Press(sheet.m_general, 3559);
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_pageSetup));
    platform::Choose(sheet.m_pageSetup, 1074, 1);
    platform::Press(dlg, IDOK);
  });
  // A copy, because the record in Options is changed in place by the command below; the later
  // `now` is a reference to that changed record.
  const FORMDEFAULTS before = Options().formDefaults;
  Main()->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS);
  ASSERT_EQ(dialogs.pending(), 0u);
  EXPECT_TRUE(Boxes().empty());
  const FORMDEFAULTS& now = Options().formDefaults;
  // Confirming a change clears UseDefaults: from then on the stored values count, not the built-in
  // ones.
  EXPECT_EQ(now.UseDefaults, 0);
  EXPECT_EQ(now.PageFlags, 16);
  EXPECT_EQ(now.PageWidth, before.PageLength) << "landscape turns the page";
  // Pressing 3559 toggles bit 0x10. The bit is compared with its earlier state, so the test holds
  // whichever way the default stands.
  EXPECT_NE(now.FormFlags & 0x10, before.FormFlags & 0x10);
  EXPECT_EQ(now.UndoLevels, before.UndoLevels);

  std::string file;
  std::string section;
  // The first call supplies the section name. The second replaces just the file, so the section
  // must be fetched first and kept.
  app.Context().GetSettingsFile(0, file, section);
  app.Context().GetSettingsFilePath(1, file);  // where Options wrote it
  // A separate options object starts without the values confirmed above, so a match with `now`
  // shows that they went through the settings file.
  CTrlAppOptions fresh(&app.Context());
  fresh.ReadFormSettings(file, section, nullptr);
  EXPECT_EQ(fresh.formDefaults.UseDefaults, 0);
  EXPECT_EQ(fresh.formDefaults, now);
}

TEST_F(FormDefaultsDialog, ResetShowsTheBuiltInDefaultsAndCancelLeavesTheRecord) {
  FORMDEFAULTS record = Inches();
  // 777 hundredths are shown as 7.77, a width unlike the built-in one, so that Reset has something
  // visible to replace.
  record.BoxWidth = 777;
  const FORMDEFAULTS kept = record;
  EXPECT_EQ(Run(record,
                [](CBasicFormSettings& dlg) {
                  EXPECT_EQ(dlg.m_sheet.m_general.GetDlgItemText(3518), "7.77");
                  platform::Press(dlg, 3);
                  EXPECT_NE(dlg.m_sheet.m_general.GetDlgItemText(3518), "7.77");
                  // Reset changes the dialog's working values at once, while the caller's record
                  // waits for StoreSettings. That is why Cancel can still keep 777.
                  EXPECT_NE(dlg.m_values.BoxWidth, 777);
                  platform::Press(dlg, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_EQ(record, kept);
}

TEST_F(FormDefaultsDialog, InchesToMillimetresConvertsEveryHorizontalValueAtOnce) {
  FORMDEFAULTS record = Inches();
  ASSERT_EQ(Run(record,
                [](CBasicFormSettings& dlg) {
                  CBasicFormSettingsSheet& sheet = dlg.m_sheet;
                  // Choosing the second unit converts the values right away, also those of the Set
                  // Up Page, which is read here without being activated. 200 hundredths of an inch
                  // times 2.54 is 508, shown as 50.80.
                  platform::Choose(sheet.m_general, 3538, 1);
                  EXPECT_EQ(sheet.m_general.GetDlgItemText(3518), "50.80");
                  EXPECT_EQ(sheet.m_general.GetDlgItemText(3184), "mm");
                  EXPECT_EQ(sheet.m_general.GetDlgItemText(3543), "0.20") << "the vertical axis stays";
                  EXPECT_EQ(sheet.m_pageSetup.GetDlgItemText(3567), "215.90");
                  EXPECT_EQ(sheet.m_pageSetup.GetDlgItemText(3568), "11.00");
                  platform::Press(dlg, IDOK);
                }),
            IDOK);
  EXPECT_EQ(record.XUnits, 2);
  EXPECT_EQ(record.YUnits, 1);
  // 25 times 2.54 is 63.5 and is stored as 64, so halves round up. The right margin does the same:
  // 75 gives 190.5 and is stored as 191.
  EXPECT_EQ(record.BoxXOffset, 64);
  EXPECT_EQ(record.BoxWidth, 508);
  EXPECT_EQ(record.BoxRecLabelWidth, 254);
  EXPECT_EQ(record.BoxRptLabelWidth, 381);
  EXPECT_EQ(record.BoxQBELabelWidth, 127);
  EXPECT_EQ(record.PageWidth, 2159);
  EXPECT_EQ(record.PageLeftMargin, 127);
  EXPECT_EQ(record.PageRightMargin, 191);
  EXPECT_EQ(record.PageLength, 1100);
  EXPECT_EQ(record.PageTopMargin, 50);
  EXPECT_EQ(record.UseDefaults, 0);
  EXPECT_EQ(record.UndoLevels, 7) << "the undo settings are not the dialog's";
}

TEST_F(FormDefaultsDialog, AVerticalUnitChangeConvertsOnlyTheVerticalValues) {
  FORMDEFAULTS record = Inches();
  // A value of the query screens, whose vertical unit is the separate YQBEUnits. It must come
  // through a change of YUnits as it is.
  record.BoxQBEYOffset = 30;
  ASSERT_EQ(Run(record,
                [](CBasicFormSettings& dlg) {
                  platform::Choose(dlg.m_sheet.m_general, 3539, 1);
                  EXPECT_EQ(dlg.m_sheet.m_pageSetup.GetDlgItemText(3568), "279.40");
                  EXPECT_EQ(dlg.m_sheet.m_pageSetup.GetDlgItemText(3567), "8.50");
                  platform::Press(dlg, IDOK);
                }),
            IDOK);
  EXPECT_EQ(record.YUnits, 2);
  // 10 times 2.54 is 25.4 and becomes 25, while the height of 20 gives 50.8 and becomes 51:
  // conversion goes to the nearest whole hundredth.
  EXPECT_EQ(record.BoxYOffset, 25);
  EXPECT_EQ(record.BoxHeight, 51);
  EXPECT_EQ(record.PageLength, 2794);
  EXPECT_EQ(record.PageTopMargin, 127);
  EXPECT_EQ(record.PageBottomMargin, 127);
  EXPECT_EQ(record.BoxWidth, 200);
  EXPECT_EQ(record.BoxQBEYOffset, 30) << "query screens keep their own unit";
  EXPECT_EQ(record.YQBEUnits, 1);
}

TEST_F(FormDefaultsDialog, ALabelTurnedOnTakesItsKindsPosition) {
  FORMDEFAULTS record = Inches();
  ASSERT_EQ(Run(record,
                [](CBasicFormSettings& dlg) {
                  CBasicFormSettingsSheet& sheet = dlg.m_sheet;
                  // The list type is spelled out so that the pages are handled as plain
                  // CPropertyPage pointers and one loop can turn on the label of each kind.
                  for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&sheet.m_record, &sheet.m_report, &sheet.m_query}) {
                    ASSERT_TRUE(sheet.SetActivePage(page));
                    EXPECT_FALSE(page->GetDlgItem(1078)->IsWindowEnabled());
                    platform::Press(*page, 1075);
                    EXPECT_TRUE(page->GetDlgItem(1078)->IsWindowEnabled());
                  }
                  EXPECT_EQ(sheet.m_report.GetDlgItemText(1078), "Left");
                  EXPECT_TRUE(sheet.m_report.GetDlgItem(3526)->IsWindowEnabled());
                  EXPECT_FALSE(sheet.m_report.GetDlgItem(3585)->IsWindowEnabled()) << "automatic justification";
                  EXPECT_EQ(sheet.m_record.GetDlgItemText(1078), "Top left");
                  // The word stands for no limit and is stored as 0, which is why BoxQBEMaxLines
                  // is expected to be 0 below.
                  platform::Type(sheet.m_query, 3517, "UNLIMITED");
                  platform::Press(dlg, IDOK);
                }),
            IDOK);
  // The first position differs by kind: record and query labels start at 1, shown as Top left, and
  // report labels at 8, shown as Left.
  EXPECT_EQ(record.BoxRecLabel, 1);
  EXPECT_EQ(record.BoxRptLabel, 8);
  EXPECT_EQ(record.BoxQBELabel, 1);
  EXPECT_EQ(record.BoxRptFlags & 0x4, 0x4);
  EXPECT_EQ(record.BoxQBEMaxLines, 0);
}

TEST_F(FormDefaultsDialog, TheColoursTakeTheWindowColourWhenTurnedOnAndAChosenOne) {
  FORMDEFAULTS record = Inches();
  // The colour and the choice are left in the record while its colour switch is off. Turning the
  // switch on must start from the window colour and the first choice, not from these leftovers.
  record.FormBkgColor = RGB(1, 2, 3);
  record.ApplyBkgOpt = 2;
  platform::CommonDialogResponder answers;
  answers.answer<CColorDialog>([](CColorDialog& dlg) {
    dlg.SetCurrentColor(RGB(10, 20, 30));
    return IDOK;
  });
  ASSERT_EQ(Run(record,
                [](CBasicFormSettings& dlg) {
                  CBasicFormColorsPage& colors = dlg.m_sheet.m_colors;
                  ASSERT_TRUE(dlg.m_sheet.SetActivePage(&colors));
                  for (int id : {3962, 1103, 1155, 1156}) EXPECT_FALSE(colors.GetDlgItem(id)->IsWindowEnabled()) << id;
                  platform::Press(colors, 1082);
                  EXPECT_NE(dlg.m_values.FormBkgColor, RGB(1, 2, 3)) << "the window colour";
                  EXPECT_TRUE(colors.IsDlgButtonChecked(1155)) << "the first choice";
                  EXPECT_TRUE(colors.GetDlgItem(3962)->IsWindowEnabled());
                  EXPECT_FALSE(colors.GetDlgItem(1103)->IsWindowEnabled());
                  // Opens the colour dialog, which the queued answer above closes with its own
                  // colour.
                  platform::Press(colors, 3962);
                  platform::Press(dlg, IDOK);
                }),
            IDOK);
  EXPECT_EQ(record.FormBkgColor, RGB(10, 20, 30));
  EXPECT_EQ(record.FormFlags & 0x2000, 0x2000);
  // The box colour has a switch of its own, which turning on the form colour must leave off.
  EXPECT_EQ(record.BoxFlags & 0x8, 0);
  EXPECT_EQ(record.ApplyBkgOpt, 1);
}

TEST_F(FormDefaultsDialog, EachPageRefusesWhatItCannotStore) {
  struct Case {
    int page;  // 0 General, 1 Record, 5 Set Up Page
    std::vector<std::pair<int, const char*>> typed;
    const char* message;
    int focus;
  };
  // The numbers sit at or just past a limit. In the last case the margins add up to 4.25 + 4.25 =
  // 8.50 inches, exactly the page width of 850, and that is already too much.
  const Case cases[] = {
      {0, {{3514, "25"}}, "The top position offset cannot exceed 24.00 inches.", 3514},
      {0, {{3518, "0.3"}}, "The box width cannot be less than 0.40 inches.", 3518},
      {1, {{3585, "0"}}, "The label width must be greater than zero.", 3585},
      {1, {{3517, "300"}}, "The maximum number of lines cannot exceed 255, use unlimited.", 3517},
      {5, {{3567, "23"}}, "Width cannot exceed 22.00 inches.", 3567},
      {5, {{3041, "4.25"}, {3042, "4.25"}}, "The left/right margins are too large for the page width.", 3041},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FORMDEFAULTS record = Inches();
    record.BoxRecFlags = 0x4;
    record.BoxRecLabel = 0x8 | 0x20;  // a left label justified left shows its width
    const FORMDEFAULTS kept = record;
    // The responder keeps the boxes of earlier cases, so this case looks for one more than were
    // there when it began.
    const size_t seen = boxes.boxes().size();
    boxes.answer(IDOK);
    EXPECT_EQ(Run(record,
                  [&](CBasicFormSettings& dlg) {
                    CPropertyPage* page = dlg.m_sheet.GetPage(c.page);
                    ASSERT_TRUE(dlg.m_sheet.SetActivePage(page));
                    for (const auto& [id, text] : c.typed) platform::Type(*page, id, text);
                    // A refused OK shows the message and leaves the dialog open with the focus on
                    // the field at fault. The step then has to cancel, or DoModal would not
                    // return.
                    platform::Press(dlg, IDOK);
                    ASSERT_EQ(boxes.boxes().size(), seen + 1);
                    EXPECT_EQ(boxes.boxes()[seen].text.toStdString(), c.message);
                    EXPECT_EQ(page->GetWidget()->focusWidget(), page->GetDlgItem(c.focus)->GetWidget());
                    platform::Press(dlg, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(record, kept);
  }
}

}  // namespace
}  // namespace formdefaultstest
