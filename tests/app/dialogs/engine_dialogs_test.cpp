// Dialogs run by code: unknown codes, Insert Series with its checks in
// both modes, Choose Color with its sixteen colours, and the captions with
// a suffix.
#include "app/dialogs/colour_chooser_dlg.h"
#include "app/dialogs/engine_dialogs.h"
#include "app/dialogs/insert_series_dlg.h"
#include "tests/app/dialogs/dialogs_fixture.h"

namespace {

using testing_support::DialogsTest;

// A test queues a lambda in dialogs and then runs a dialog by its code; the queueing comes first
// because the run returns only once the dialog is closed. The lambda checks what the dialog shows,
// types and presses as a user would, and ends it with OK or Cancel. The test then looks at the
// returned number and at the record the dialog was given, which holds both the starting values and
// the answer. The caption test makes its dialog modeless instead, so it can change the title while
// the dialog is open. The en_US locale makes 3/5/2024 the fifth of March.
class EngineDialogs : public DialogsTest {
 protected:
  void SetUp() override { ctx().SetLocale("en_US"); }
  platform::DialogResponder dialogs;
};

TEST_F(EngineDialogs, UnknownOrUninstalledCodesAreNotRun) {
  DLGRUNDESC run;
  fwGetEngineDialogProc(run, 4118);
  EXPECT_EQ(run.templateId, 2028);
  EXPECT_EQ(run.helpId, 2028);
  // The same record is used again, so the unknown code must clear the 2028 left by the lookup
  // before it.
  fwGetEngineDialogProc(run, 1234);
  EXPECT_EQ(run.templateId, 0);
  EXPECT_EQ(fwRunEngineDialog(ctx(), nullptr, 1234, nullptr), -1);
  // The password prompt belongs to the administration, not built here.
  EXPECT_EQ(fwRunEngineDialog(ctx(), nullptr, DLGCODE_PASSWORD, nullptr), -1);
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(EngineDialogs, InsertSeriesChecksEachBoxInTurn) {
  // Both upper limits, 400 and 10000, are accepted and the next numbers refused. A date must take
  // up the whole text, so a good date with words after it fails. Each refused row has one bad box,
  // which ties its message to that box.
  const struct {
    bool dateMode;
    const char* first;
    const char* count;
    const char* increment;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {false, "A-1", "400", "10000", nullptr},
      {false, "", "5", "1", "You must fill in the 'First Entry' box."},
      {false, "A-1", "401", "1", "Number of Entries must be a number between 1 and 400."},
      {false, "A-1", "0", "1", "Number of Entries must be a number between 1 and 400."},
      {false, "A-1", "x", "1", "Number of Entries must be a number between 1 and 400."},
      {false, "A-1", "3", "10001", "Increment must be a number between 1 and 10000."},
      // Beyond 16 bits is no number at all, not 65537 taken as 1.
      {false, "A-1", "3", "65537", "Increment must be a number between 1 and 10000."},
      {true, "3/5/2024", "12", "2", nullptr},
      {true, "3/5/2024 and more", "12", "2", "Cannot recognize this input as a date."},
      {true, "someday", "12", "2", "Cannot recognize this input as a date."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.count + " " + c.increment);
    SERIESDESC series;
    series.dateMode = c.dateMode;
    // Date mode starts at days, so the weeks found after OK can only come from the button pressed.
    series.unit = c.dateMode ? SERIES_DAYS : SERIES_NUMBERS;
    // Box 3292 must show this 7, which proves it is filled from the record.
    series.increment = 7;
    // The message box comes up inside the press of OK, so its answer has to be waiting before the
    // dialog runs.
    if (c.message) boxes.answer(IDOK);
    dialogs.then<CInsertSeriesDlg>([&](CInsertSeriesDlg& dlg) {
      EXPECT_EQ(dlg.GetDlgItemText(3291), "1");
      EXPECT_EQ(dlg.GetDlgItemText(3292), "7");
      EXPECT_EQ(dlg.GetDlgItem(3664)->IsWindowEnabled(), c.dateMode);
      EXPECT_EQ(dlg.IsDlgButtonChecked(3664), c.dateMode ? 1 : 0);
      platform::Type(dlg, 3290, c.first);
      platform::Type(dlg, 3291, c.count);
      platform::Type(dlg, 3292, c.increment);
      if (c.dateMode) platform::Press(dlg, 3665);  // Weeks
      platform::Press(dlg, IDOK);
      // A refused OK leaves the dialog open and the record unfilled; the test needs Cancel to get
      // out.
      if (c.message) {
        EXPECT_EQ(LastBox(), c.message);
        EXPECT_TRUE(series.firstText.empty());
        platform::Press(dlg, IDCANCEL);
      }
    });
    const int result = fwRunEngineDialog(ctx(), nullptr, DLGCODE_INSERT_SERIES, &series);
    if (c.message) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(series.count, 0);
      continue;
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(series.count, atoi(c.count));
    EXPECT_EQ(series.increment, atoi(c.increment));
    // The mode decides which field holds the first entry: firstDate for dates, firstText
    // otherwise.
    if (c.dateMode) {
      EXPECT_EQ(series.unit, SERIES_WEEKS);
      EXPECT_EQ(series.firstDate, (VDATE{2024, 3, 5}));
    } else {
      EXPECT_EQ(series.firstText, c.first);
    }
  }
}

TEST_F(EngineDialogs, ChooseColorShowsTheIndexAndAnswersTheChoice) {
  // Button ids run from 3926 in the order of the indexes, so 3935 answers 9 and 3941 answers 15.
  // With nothing pressed the index comes back as it went in. COLORSTATE_NONE overrides index 3: no
  // button is checked and OK waits for a choice.
  const struct {
    uint32_t state;
    uint32_t index;
    uint8_t mode;
    const char* checked;  // the name of the button checked at first, or ""
    int press;            // a button pressed before OK, or 0
    uint16_t result;
    uint32_t answered;
  } cases[] = {
      {0, 6, COLORMODE_FOREGROUND, "Teal", 0, COLORCHOICE_CHOSEN, 6},
      {0, 7, COLORMODE_BACKGROUND, "Gray", 0, COLORCHOICE_CHOSEN, 7},
      {0, 0, COLORMODE_FOREGROUND, "Black", 3935, COLORCHOICE_CHOSEN, 9},
      {COLORSTATE_NONE, 3, COLORMODE_BACKGROUND, "", 3941, COLORCHOICE_CHOSEN, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checked);
    COLORCHOICE choice;
    choice.colourState = c.state;
    choice.colourIndex = c.index;
    choice.mode = c.mode;
    dialogs.then<CColourChooserDlg>([&](CColourChooserDlg& dlg) {
      EXPECT_EQ(dlg.GetWindowText(),
                c.mode == COLORMODE_FOREGROUND ? "Choose Foreground Color" : "Choose Background Color");
      // The names of all checked buttons are joined, so a second checked button would also fail
      // the comparison.
      QString checked;
      for (int id = 3926; id <= 3941; ++id) {
        if (dlg.IsDlgButtonChecked(id)) checked += dlg.GetDlgItemText(id);
      }
      EXPECT_EQ(checked, c.checked);
      EXPECT_EQ(dlg.GetDlgItem(IDOK)->IsWindowEnabled(), c.state != COLORSTATE_NONE);
      if (c.press) platform::Press(dlg, c.press);
      EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
      platform::Press(dlg, IDOK);
    });
    EXPECT_EQ(fwRunEngineDialog(ctx(), nullptr, c.mode == COLORMODE_FOREGROUND ? 4632 : 4633, &choice), IDOK);
    EXPECT_EQ(choice.result, c.result);
    EXPECT_EQ(choice.colourIndex, c.answered);
  }
  // Red is in the lowest byte: teal has green and blue at 0x80 and no red, and 0x0000FF is pure
  // red.
  EXPECT_EQ(fwChooserColour(6), 0x808000u);
  EXPECT_EQ(fwChooserColour(9), 0x0000FFu);
}

TEST_F(EngineDialogs, ChooseColorCancelledOrLeftEmptyChoosesNothing) {
  COLORCHOICE choice;
  choice.colourState = COLORSTATE_NONE;
  // Set to the opposite beforehand, so COLORCHOICE_NONE afterwards shows that the run wrote it.
  choice.result = COLORCHOICE_CHOSEN;
  dialogs.then<CColourChooserDlg>([](CColourChooserDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  EXPECT_EQ(fwRunEngineDialog(ctx(), nullptr, 4632, &choice), 0);
  EXPECT_EQ(choice.result, COLORCHOICE_NONE);
}

TEST_F(EngineDialogs, TitleSuffixFollowsTheFirstCaption) {
  SERIESDESC series;
  DLGRUNDESC run;
  // The record is filled by hand because the dialog is constructed directly here, not through
  // fwRunEngineDialog.
  run.templateId = 2028;
  run.data = &series;
  run.ctx = &ctx();
  CInsertSeriesDlg dlg(run, nullptr);
  ASSERT_TRUE(dlg.Create());  // modeless: OnInitDialog binds the run
  ASSERT_EQ(run.hWnd, &dlg);
  const QString field = "Title";
  fwSetDialogTitleSuffix(run, &field);
  EXPECT_EQ(dlg.GetWindowText(), "Insert Series: Title");
  run.titleSeparator = " - ";
  const QString other = "Notes";
  // The new suffix replaces the old one: it is joined to the first caption, not to "Insert Series:
  // Title".
  fwSetDialogTitleSuffix(run, &other);
  EXPECT_EQ(dlg.GetWindowText(), "Insert Series - Notes");
  // A null suffix brings back the bare caption.
  fwSetDialogTitleSuffix(run, nullptr);
  EXPECT_EQ(dlg.GetWindowText(), "Insert Series");
  dlg.DestroyWindow();
}

}  // namespace
