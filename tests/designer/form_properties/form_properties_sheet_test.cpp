// The form properties sheet on a real surface over the books textbase:
// what each page accepts and refuses, what it shows, and what each kind of
// design stores, down to the shared bytes of the HTML options.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>

#include "app/dialogs/dlg_item_helpers.h"
#include "designer/properties/advanced_html_dlg.h"
#include "designer/properties/form_properties_dlg.h"
#include "engine/strings.h"
#include "forms/form_definition.h"
#include "forms/form_obj_ctx.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "platform/framework/string_lookup.h"
#include "tests/forms/surface_fixture.h"

namespace formpropstest {
namespace {

using Step = std::function<void(CDesFormPropertiesDlg&)>;

class FormPropertiesSheet : public surfacetest::SurfaceTest {
 protected:
  FormPropertiesSheet() {
    // The lookup captures this fixture and reads `app` when it is called, so the destructor
    // replaces it with an empty one before the fixture is gone.
    framework::SetStringLookup([this](UINT id) {
      std::string text;
      wuLoadString(app, text, static_cast<uint16_t>(id));
      return QString::fromStdString(text);
    });
  }
  ~FormPropertiesSheet() override { framework::SetStringLookup({}); }

  void SetUp() override {
    surfacetest::SurfaceTest::SetUp();
    // The sheets work on an empty form with known units. The page of 1100 hundredths is the 11.00
    // inches that the record spacing test runs up against.
    s = OpenSurface(formtest::EmptyForm());
    s->m_horizontalUnits = s->m_verticalUnits = 1;  // hundredths of an inch
    s->Context().pageSetup.pageHeight = 1100;
  }

  // Runs the sheet of a kind over the surface; after OK with a change it
  // is stored as the designers store it. The sheet's answer.
  INT_PTR Run(int kind, const Step& step, bool* changed = nullptr) {
    platform::DialogResponder dialogs;
    // The step for the sheet is queued first and those for dialogs opened from it after, which
    // matches the order in which they appear.
    dialogs.then<CDesFormPropertiesDlg>(step);
    // Dialogs the sheet opens come next.
    if (inner) inner(dialogs);
    // The extra answers serve one run. Clearing them keeps a later Run in the same test from
    // queuing them again.
    inner = nullptr;
    CDesFormPropertiesDlg sheet(33161);
    sheet.LoadFromForm(*s, kind);
    const INT_PTR result = sheet.DoModal();
    // Reported after Cancel as well, so a test can tell a sheet that was changed and discarded
    // from one that was not touched.
    if (changed) *changed = sheet.m_changed;
    // DoModal alone leaves the form as it is. Values reach the surface through ApplyToForm, and
    // just when OK was pressed on a changed sheet.
    if (result == IDOK && sheet.m_changed) sheet.ApplyToForm();
    return result;
  }
  static CWWWInfoHTMLPage& Html(CDesFormPropertiesDlg& sheet) {
    // The page is activated before a test types into it, so the tests work on the page as a user
    // would see it.
    EXPECT_TRUE(sheet.SetActivePage(&sheet.HtmlPage()));
    return sheet.HtmlPage();
  }
  std::vector<std::string> Messages() {
    // Returns the texts raised since the previous call and moves `seen` forward, so one test can
    // check several runs one after another without seeing old messages again.
    std::vector<std::string> texts;
    for (size_t i = seen; i < boxes.boxes().size(); ++i) texts.push_back(boxes.boxes()[i].text.toStdString());
    seen = boxes.boxes().size();
    return texts;
  }
  HTMLOPTIONS& Options() { return s->Context().htmlOptions; }

  std::unique_ptr<surfacetest::TestSurface> s;
  // Set by a test just before Run to answer dialogs that the sheet itself opens; Run empties it
  // again.
  std::function<void(platform::DialogResponder&)> inner;
  platform::MessageBoxResponder boxes;
  size_t seen = 0;
};

// A value typed into a control of the HTML page, then OK: the message it
// gives (none when taken; the sheet is then cancelled with Yes to 16832).
struct Typed {
  const char* text;
  int stored;           // -1: refused
  const char* message;
};

TEST_F(FormPropertiesSheet, RecordsPerPageTakeUnlimitedAndOneToFiveHundred) {
  // Reading stops at the first character that is not a digit, so 12abc is taken as 12, while abc
  // has no number at all and is refused. Unlimited is stored as 0, but a typed 0 is an error.
  const Typed cases[] = {
      {"UNLIMITED", 0, nullptr},
      {"500", 500, nullptr},
      {"12abc", 12, nullptr},
      {"501", -1, "The number of records per page cannot exceed 500, use unlimited."},
      {"0", -1, "The number of records must be greater than zero."},
      {"-3", -1, "The number of records must be greater than zero."},
      {"abc", -1, "Cannot recognize this input as a number."},
  };
  for (const Typed& c : cases) {
    Options().SetRecordLimit(20);
    // The first answer closes the message of a refused value and the second confirms discarding
    // the sheet. An accepted value raises no box and uses neither.
    boxes.answer(IDOK).answer(IDYES);
    const INT_PTR result = Run(FORMPROPS_QUERY, [&c](CDesFormPropertiesDlg& sheet) {
      CWWWInfoHTMLPage& page = Html(sheet);
      EXPECT_EQ(page.GetDlgItemText(3578).toStdString(), "20");
      platform::Type(page, 3578, c.text);
      platform::Press(sheet, IDOK);
      // After a refusal the sheet is still open, so it must be cancelled for Run to return. The
      // limit set before the run then has to be unchanged.
      if (c.message) platform::Press(sheet, IDCANCEL);
    });
    const std::vector<std::string> said = Messages();
    if (c.stored >= 0) {
      EXPECT_EQ(result, IDOK) << c.text;
      EXPECT_TRUE(said.empty()) << c.text;
      EXPECT_EQ(Options().RecordLimit(), c.stored) << c.text;
    } else {
      EXPECT_EQ(result, IDCANCEL) << c.text;
      ASSERT_EQ(said.size(), 2u) << c.text;
      EXPECT_EQ(said[0], c.message);
      EXPECT_EQ(said[1], "Please confirm discarding the changes you made in this dialog box.");
      EXPECT_EQ(Options().RecordLimit(), 20) << c.text;
    }
  }
}

TEST_F(FormPropertiesSheet, SeparatorSizesTakeTheWordDefaultAndOneToTheSixteenBitLimit) {
  // The stored size has sixteen bits: 65535 is the largest value, and 70000 is refused as
  // unreadable, not as too large. The word default is taken in either case and stored as 0, though
  // a typed 0 is refused.
  const Typed cases[] = {
      {"Default", 0, nullptr},
      {"65535", 65535, nullptr},
      {"0", -1, "The record separator height and width must be at least 1 pixel."},
      {"70000", -1, "Cannot recognize this input as a number."},
  };
  for (const Typed& c : cases) {
    Options().SetBorderWidth(7);
    // With the separator off its height field is disabled. The press on 3628 below turns the
    // separator on, which opens the field for typing.
    Options().SetUseRecordSeparator(0);
    boxes.answer(IDOK).answer(IDYES);
    Run(FORMPROPS_FORM, [&c](CDesFormPropertiesDlg& sheet) {
      CWWWInfoHTMLPage& page = Html(sheet);
      EXPECT_EQ(page.GetDlgItemText(3638).toStdString(), "default");
      EXPECT_FALSE(page.GetDlgItem(3629)->IsWindowEnabled());
      platform::Press(page, 3628);
      EXPECT_TRUE(page.GetDlgItem(3629)->IsWindowEnabled());
      platform::Type(page, 3629, c.text);
      platform::Press(sheet, IDOK);
      if (c.message) platform::Press(sheet, IDCANCEL);
    });
    const std::vector<std::string> said = Messages();
    if (c.stored >= 0) {
      EXPECT_TRUE(said.empty()) << c.text;
      EXPECT_EQ(Options().BorderWidth(), c.stored) << c.text;
      EXPECT_EQ(Options().UseRecordSeparator(), 1);
    } else {
      ASSERT_FALSE(said.empty()) << c.text;
      EXPECT_EQ(said[0], c.message);
      // The 7 set before the run shows that a refused size does not reach the options, even though
      // the separator was switched on in the same sheet.
      EXPECT_EQ(Options().BorderWidth(), 7) << c.text;
    }
  }
  // A stored 0 is shown as the word.
  Options().SetBorderWidth(0);
  Run(FORMPROPS_FORM, [](CDesFormPropertiesDlg& sheet) {
    EXPECT_EQ(Html(sheet).GetDlgItemText(3629).toStdString(), "default");
    platform::Press(sheet, IDCANCEL);
  });
}

TEST_F(FormPropertiesSheet, RecordSpacingStaysShorterThanThePageAndFollowsTheVerticalUnit) {
  s->m_recordSpacing = 100;
  boxes.answer(IDOK);
  Run(FORMPROPS_FORM, [](CDesFormPropertiesDlg& sheet) {
    CFormOptGeneralPage& page = sheet.GeneralPage();
    EXPECT_EQ(page.GetDlgItemText(3575).toStdString(), "1.00");
    EXPECT_EQ(page.GetDlgItemText(3182).toStdString(), "inches");
    // 11 inches is 1100, equal to the page height, and is refused because the spacing must be
    // strictly smaller. 10.99 is stored as 1099, the largest value that fits.
    platform::Type(page, 3575, "11");
    platform::Press(sheet, IDOK);
    // The refusal left the sheet open, so the same run goes on and ends with a value that is
    // taken.
    platform::Type(page, 3575, "10.99");
    platform::Press(sheet, IDOK);
  });
  EXPECT_EQ(Messages(), std::vector<std::string>{"The distance between records must be less than the length of the page (11.00 inches)."});
  EXPECT_EQ(s->m_recordSpacing, 1099);

  s->m_recordSpacing = 100;
  Run(FORMPROPS_FORM, [](CDesFormPropertiesDlg& sheet) {
    CFormOptGeneralPage& page = sheet.GeneralPage();
    // The other unit converts the spacing shown: 100 hundredths of an inch times 2.54 is 254,
    // displayed as 25.40 mm. The converted number and the new unit are stored together, so the
    // distance stays the same.
    platform::Choose(page, 3539, 1);
    EXPECT_EQ(page.GetDlgItemText(3575).toStdString(), "25.40");
    EXPECT_EQ(page.GetDlgItemText(3182).toStdString(), "mm");
    platform::Press(sheet, IDOK);
  });
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(s->m_verticalUnits, 2);
  EXPECT_EQ(s->m_recordSpacing, 254);
}

TEST_F(FormPropertiesSheet, AnEmptyImageNameIsSaidAndStoredAndANavigationNeverSetIsTopOfPage) {
  Options().SetWebFlags(0);
  // An old name with its switch off. Once the switch is on and the field is confirmed blank, the
  // blank name must replace it.
  Options().backgroundImage = "old.gif";
  // 0 means that no choice was stored. The list shows its first entry for it, and OK stores 1, the
  // number of that entry counted from one.
  Options().SetNavigationButtons(0);
  boxes.answer(IDOK);
  ASSERT_EQ(Run(FORMPROPS_QUERY, [](CDesFormPropertiesDlg& sheet) {
              CWWWInfoHTMLPage& page = Html(sheet);
              EXPECT_FALSE(page.GetDlgItem(3963)->IsWindowEnabled());
              EXPECT_EQ(fwComboOf(&page, 1083)->currentIndex(), 0);
              platform::Press(page, 3961);
              EXPECT_TRUE(page.GetDlgItem(3963)->IsWindowEnabled());
              platform::Press(page, 1094);  // no form list on the edit page
              platform::Press(sheet, IDOK);
            }),
            IDOK);
  const std::vector<std::string> said = Messages();
  ASSERT_EQ(said.size(), 1u);
  // This message only informs: OK still closes the sheet and the blank name is stored, unlike the
  // refusals in the tests above.
  EXPECT_EQ(said[0], "The background image file name was left blank.");
  EXPECT_EQ(boxes.boxes().back().flags & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_EQ(Options().WebFlags() & HTMLW_I, HTMLW_I);
  EXPECT_EQ(Options().backgroundImage, "");
  EXPECT_EQ(Options().NavigationButtons(), 1);
  EXPECT_EQ(s->Context().webSettings.ListFlags(), WEBLIST_NO_EDIT);

  boxes.answer(IDOK);  // the name is still blank
  Run(FORMPROPS_QUERY, [](CDesFormPropertiesDlg& sheet) {
    platform::Press(Html(sheet), 1094);
    platform::Press(sheet, IDOK);
  });
  // The second press on 1094 allows the form list on the edit page again, so the flag set by the
  // first run is cleared.
  EXPECT_EQ(s->Context().webSettings.ListFlags(), 0);
}

TEST_F(FormPropertiesSheet, TheTabularBorderShowsAtMostTwentyAndItsPageUntouchedAsksNothing) {
  // Larger than the page can show. The field reads 20, but showing the cut value must not count as
  // a change, or Cancel would ask.
  Options().SetBorderWidth(25);
  // Starts as true so that the false expected below has to come from the sheet.
  bool changed = true;
  EXPECT_EQ(Run(FORMPROPS_TABULAR, [](CDesFormPropertiesDlg& sheet) {
              CWWWInfoHTMLPage& page = Html(sheet);
              EXPECT_EQ(page.GetDlgItemText(3579).toStdString(), "20");
              EXPECT_EQ(page.GetDlgItemWidget<QSpinBox>(1050)->maximum(), 20);
              // Leaving the page and coming back makes it read and refill its fields; that round
              // trip must not mark the sheet as changed either.
              EXPECT_TRUE(sheet.SetActivePage(&sheet.LogosPage()));
              EXPECT_TRUE(sheet.SetActivePage(&sheet.HtmlPage()));
              platform::Press(sheet, IDCANCEL);
            }, &changed),
            IDCANCEL);
  EXPECT_FALSE(changed);
  EXPECT_TRUE(Messages().empty());

  boxes.answer(IDOK);
  EXPECT_EQ(Run(FORMPROPS_TABULAR, [](CDesFormPropertiesDlg& sheet) {
              CWWWInfoHTMLPage& page = Html(sheet);
              // 21 is one past the limit and leaves the sheet open after the message. The 12 typed
              // next is stored as the border.
              platform::Type(page, 3579, "21");
              platform::Press(sheet, IDOK);
              platform::Type(page, 3579, "12");
              platform::Press(sheet, IDOK);
            }),
            IDOK);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter an integer between 0 and 20."});
  EXPECT_EQ(Options().BorderWidth(), 12);
}

TEST_F(FormPropertiesSheet, CancelAsksWhenChangedExceptOnTheLogosPage) {
  // The first Cancel is answered with No and must keep the sheet on screen; the second, answered
  // with Yes, closes it.
  boxes.answer(IDNO).answer(IDYES);
  bool changed = false;
  EXPECT_EQ(Run(FORMPROPS_FORM, [](CDesFormPropertiesDlg& sheet) {
              platform::Press(sheet.GeneralPage(), 3559);
              platform::Press(sheet, IDCANCEL);  // No: the sheet stays
              EXPECT_TRUE(sheet.GetWidget()->isVisible());
              platform::Press(sheet, IDCANCEL);
            }, &changed),
            IDCANCEL);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Messages().size(), 2u);
  // The press on 3559 marked the sheet as changed, but after Cancel nothing is applied and the
  // form keeps its highlighting off.
  EXPECT_FALSE(s->m_formOptions & FORMO_HIGHLIGHT);

  EXPECT_EQ(Run(FORMPROPS_FORM, [](CDesFormPropertiesDlg& sheet) {
              EXPECT_TRUE(sheet.SetActivePage(&sheet.LogosPage()));
              // Typing on the Logos page does not lead to a question on Cancel. The typed name is
              // dropped without a word, and leadLogo stays empty.
              platform::Type(sheet.LogosPage(), 3626, "lead.png");
              platform::Press(sheet, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Options().leadLogo, "");
}

// Each kind writes only its own reading of the bytes the kinds share.
TEST_F(FormPropertiesSheet, EachKindStoresOnlyItsOwnFields) {
  struct Case {
    int kind;
    std::vector<size_t> written;  // bytes 9 to 14 the kind may change
  } cases[] = {
      {FORMPROPS_QUERY, {9, 10, 11, 13}},
      {FORMPROPS_MENU, {9, 10, 11}},
      {FORMPROPS_TABULAR, {9, 10}},
      {FORMPROPS_FORM, {9, 10, 11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    // A filler of 3 in the shared bytes makes a write by the wrong kind visible as a changed byte.
    for (size_t i = 9; i <= 14; ++i) Options().bytes[i] = 0x03;
    const HTMLOPTIONS before = Options();
    Run(c.kind, [](CDesFormPropertiesDlg& sheet) {
      CWWWInfoHTMLPage& page = Html(sheet);
      // The HTML page has different controls for different kinds. A control that is missing gives
      // null here, so the same step fits them all.
      if (page.GetDlgItem(3578)) platform::Type(page, 3578, "7");
      if (page.GetDlgItem(1083)) platform::Choose(page, 1083, 1);
      if (page.GetDlgItem(3579)) platform::Type(page, 3579, "4");
      if (page.GetDlgItem(3628)) {
        platform::Type(page, 3629, "5");
        platform::Type(page, 3638, "6");
        platform::Choose(page, 1053, 2);
        // The separator starts out on, from the filler 3, so both sizes are typed before this
        // click switches it off.
        platform::Press(page, 3628);
      }
      platform::Press(sheet, IDOK);
    });
    // This loop guards the bytes a kind has no business with. What the kind does write is checked
    // by value further down.
    for (size_t i = 9; i <= 14; ++i) {
      const bool written = std::find(c.written.begin(), c.written.end(), i) != c.written.end();
      if (!written) {
        EXPECT_EQ(Options().bytes[i], before.bytes[i]) << "kind " << c.kind << " byte " << i;
      }
    }
    if (c.kind == FORMPROPS_QUERY || c.kind == FORMPROPS_MENU) {
      // The list entries count from zero and the stored navigation from one, so choosing entry 1
      // stores 2.
      EXPECT_EQ(Options().NavigationButtons(), 2);
      EXPECT_EQ(Options().RecordLimit(), 7);
    }
    if (c.kind == FORMPROPS_QUERY) {
      EXPECT_EQ(Options().PasswordByte(), 0x03);
    }
    if (c.kind == FORMPROPS_TABULAR) {
      EXPECT_EQ(Options().BorderWidth(), 4);
    }
    if (c.kind == FORMPROPS_FORM) {
      EXPECT_EQ(Options().BorderWidth(), 5);
      EXPECT_EQ(Options().RuleWidth(), 6);
      EXPECT_EQ(Options().RuleAlignment(), 2);
      EXPECT_EQ(Options().UseRecordSeparator(), 0);  // it was on (3): the click turned it off
    }
  }
}

TEST_F(FormPropertiesSheet, GeneralPagesStoreSwitchesUnitsAndTheBackground) {
  // A switch that the step does not press. It has to be still set after the others are added to
  // it.
  s->m_formOptions = FORMO_SHOW_PARAG;
  Run(FORMPROPS_FORM, [](CDesFormPropertiesDlg& sheet) {
    CFormOptGeneralPage& page = sheet.GeneralPage();
    EXPECT_FALSE(page.GetDlgItem(3962)->IsWindowEnabled());
    platform::Press(page, 3559);
    platform::Press(page, 3581);
    platform::Press(page, 1082);
    EXPECT_TRUE(page.GetDlgItem(3962)->IsWindowEnabled());
    page.m_color = RGB(10, 20, 30);  // as the colour dialog would give it
    // Entry 2 of the unit list is stored as unit 3, since the units are numbered from one.
    platform::Choose(page, 3538, 2);
    platform::Press(sheet, IDOK);
  });
  EXPECT_EQ(s->m_formOptions, FORMO_SHOW_PARAG | FORMO_HIGHLIGHT | FORMO_XLATE_UNDERBAR | FORMO_BACKGROUND);
  EXPECT_EQ(s->m_backgroundColor, RGB(10, 20, 30));
  EXPECT_EQ(s->m_horizontalUnits, 3);
  EXPECT_TRUE(s->m_helperFlags & HELPER_FORM_CHANGED);

  // The second run goes on from what the first one stored: 3526 adds the edit switch and the press
  // on 1082 takes the background away again.
  Run(FORMPROPS_QUERY, [](CDesFormPropertiesDlg& sheet) {
    platform::Press(sheet.GeneralPage(), 3526);
    platform::Press(sheet.GeneralPage(), 1082);
    platform::Press(sheet, IDOK);
  });
  EXPECT_EQ(s->m_formOptions, FORMO_SHOW_PARAG | FORMO_HIGHLIGHT | FORMO_XLATE_UNDERBAR | FORMO_EDIT);
}

// --- Advanced HTML Options ------------------------------------------------------------------

class AdvancedHtmlOptions : public FormPropertiesSheet {};

TEST_F(AdvancedHtmlOptions, TypingChecksTheRowLongIncludesAreCutAndEntryZeroSurvives) {
  // Entry zero has no row in the dialog. Its text and number are set here so that the end of the
  // test can see that storing the rows leaves them alone.
  s->Context().includeTexts[0] = "entry zero";
  s->Context().includeNumbers[0] = 9;
  // 1500 characters are more than a row holds. The field shows the first 1024, and after OK the
  // stored text is cut to that length too.
  s->Context().includeTexts[5] = std::string(1500, 'x');
  s->Context().includeNumbers[5] = 1;
  inner = [](platform::DialogResponder& dialogs) {
    dialogs.then<CAdvanceHTMLOptionsDlg>([](CAdvanceHTMLOptionsDlg& dlg) {
      EXPECT_TRUE(dlg.Sheet().SetActivePage(&dlg.IncludePage()));
      CAdvancedHTMLIncludePage& includes = dlg.IncludePage();
      EXPECT_EQ(includes.GetDlgItemText(1257).size(), 1024);
      EXPECT_FALSE(includes.IsDlgButtonChecked(1252));
      // Text fields and check boxes alternate: row 3 has its text in 1253 and its check box in
      // 1252, and row 5 has its text in 1257.
      platform::Type(includes, 1253, "<p>row three</p>");
      EXPECT_TRUE(includes.IsDlgButtonChecked(1252));
      // Emptying the text does not clear the check box again: typing can switch a row on, but not
      // off.
      platform::Type(includes, 1253, "");
      EXPECT_TRUE(includes.IsDlgButtonChecked(1252));
      platform::Type(includes, 1253, "<p>3</p>");
      EXPECT_TRUE(dlg.Sheet().SetActivePage(&dlg.HeadPage()));
      platform::Type(dlg.HeadPage(), 1194, "<meta name=\"x\">");
      platform::Press(dlg, IDOK);
    });
  };
  Run(FORMPROPS_FORM, [](CDesFormPropertiesDlg& sheet) {
    // The press runs the advanced dialog to its end, so its OK has already marked the sheet as
    // changed when the next line looks.
    platform::Press(Html(sheet), 1193);
    EXPECT_TRUE(sheet.m_changed);
    platform::Press(sheet, IDOK);
  });
  const CFormObjCtx& context = s->Context();
  EXPECT_EQ(context.headText, "<meta name=\"x\">");
  EXPECT_EQ(context.includeTexts[3], "<p>3</p>");
  // Typing alone switched the row on, and that is stored as number 1 beside its text.
  EXPECT_EQ(context.includeNumbers[3], 1);
  EXPECT_EQ(context.includeTexts[5], std::string(1024, 'x'));
  EXPECT_EQ(context.includeTexts[0], "entry zero");
  EXPECT_EQ(context.includeNumbers[0], 9);
}

TEST_F(AdvancedHtmlOptions, OKWithoutChangeLeavesTheSheetAndCancelWithChangesAsks) {
  boxes.answer(IDNO).answer(IDYES);
  bool changed = true;
  inner = [](platform::DialogResponder& dialogs) {
    // The two answers belong to the two presses on 1193 below: first an OK without a change, then
    // a change that is cancelled.
    dialogs.then<CAdvanceHTMLOptionsDlg>([](CAdvanceHTMLOptionsDlg& dlg) { platform::Press(dlg, IDOK); });
    dialogs.then<CAdvanceHTMLOptionsDlg>([](CAdvanceHTMLOptionsDlg& dlg) {
      platform::Type(dlg.HeadPage(), 1194, "<base>");
      platform::Press(dlg, IDCANCEL);  // No: it stays
      EXPECT_TRUE(dlg.GetWidget()->isVisible());
      platform::Press(dlg, IDCANCEL);
    });
  };
  Run(FORMPROPS_TABULAR, [](CDesFormPropertiesDlg& sheet) {
    CWWWInfoHTMLPage& page = Html(sheet);
    platform::Press(page, 1193);
    // An OK in the advanced dialog without a change must not mark the sheet, or cancelling the
    // sheet at the end would ask as well.
    EXPECT_FALSE(sheet.m_changed);
    platform::Press(page, 1193);
    EXPECT_FALSE(sheet.m_changed);
    platform::Press(sheet, IDCANCEL);
  }, &changed);
  EXPECT_FALSE(changed);
  // Both messages come from the advanced dialog, one for each Cancel pressed in it. The sheet
  // itself closes without asking.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Please confirm discarding the changes you made in this dialog box.",
                                                  "Please confirm discarding the changes you made in this dialog box."}));
  EXPECT_EQ(s->Context().headText, "");
}

}  // namespace
}  // namespace formpropstest
