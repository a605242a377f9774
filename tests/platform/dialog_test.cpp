// Dialogs made from templates: values through the controls and back, data
// exchange refusing bad input, control notifications, templates chosen at
// run time, the ways a dialog ends, and the control helpers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "platform/framework/control_notify.h"
#include "platform/framework/dialog.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/resource_strings.h"
#include "platform/framework/string_lookup.h"
#include "tests/platform/dialog_fixture.h"
#include "tests/support/window_fit_check.h"

namespace dlgtest {
namespace {

using platform::Choose;
using platform::DialogResponder;
using platform::MessageBoxResponder;
using platform::Press;
using platform::Type;

// Controls of template 9001 "Round Trip".
enum : int {
  kName = 1001,
  kCount = 1002,
  kRatio = 1003,
  kRemember = 1004,
  kDays = 1005,
  kWeeks = 1006,
  kMonths = 1007,
  kView = 1008,
  kFields = 1009,
  kUnitGroup = 1010,
  kColour = 1011,
};

class RoundTripDlg : public CDialog {
 public:
  RoundTripDlg() : CDialog(9001) {}

  QString name;
  int count = 0;
  double ratio = 0;
  int remember = 0;
  int unit = -1;
  int view = -1;
  int field = -1;
  QString colour;
  std::vector<std::string> events;  // notifications, in order

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kName, name);
    DDV_MaxChars(pDX, name, 20);
    DDX_Text(pDX, kCount, count);
    DDV_MinMaxInt(pDX, count, 0, 15);
    DDX_Text(pDX, kRatio, ratio);
    DDX_Check(pDX, kRemember, remember);
    DDX_Radio(pDX, kDays, unit);
    DDX_CBIndex(pDX, kView, view);
    DDX_LBIndex(pDX, kFields, field);
    DDX_CBString(pDX, kColour, colour);
  }
  void OnNameChange() { events.push_back("name changed"); }
  void OnRemember() { events.push_back("remember clicked"); }
  void OnUnit(UINT id) { events.push_back("unit " + std::to_string(id)); }
  void OnViewChosen() { events.push_back("view chosen"); }
  void OnFieldChosen() { events.push_back("field chosen"); }
  void OnFieldDoubleClick() { events.push_back("field double-clicked"); }
  void OnColourTyped() { events.push_back("colour typed"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoundTripDlg, CDialog)
  ON_EN_CHANGE(kName, &RoundTripDlg::OnNameChange)
  ON_BN_CLICKED(kRemember, &RoundTripDlg::OnRemember)
  ON_CONTROL_RANGE(BN_CLICKED, kDays, kMonths, &RoundTripDlg::OnUnit)
  ON_CBN_SELCHANGE(kView, &RoundTripDlg::OnViewChosen)
  ON_LBN_SELCHANGE(kFields, &RoundTripDlg::OnFieldChosen)
  ON_LBN_DBLCLK(kFields, &RoundTripDlg::OnFieldDoubleClick)
  ON_CBN_EDITCHANGE(kColour, &RoundTripDlg::OnColourTyped)
END_MESSAGE_MAP()

TEST_F(DialogTest, ValuesGoInAreEditedThroughTheControlsAndComeBack) {
  RoundTripDlg dlg;
  dlg.name = "Trellic";
  dlg.count = 4;
  dlg.ratio = 0.5;
  dlg.remember = 1;
  dlg.unit = 1;
  dlg.view = 1;
  dlg.field = 2;
  dlg.colour = "green";

  DialogResponder dialogs;
  dialogs.then<RoundTripDlg>([](RoundTripDlg& d) {
    // The members are shown.
    EXPECT_EQ(d.GetDlgItemText(kName), "Trellic");
    EXPECT_EQ(d.GetDlgItemText(kCount), "4");
    EXPECT_EQ(d.GetDlgItemText(kRatio), "0.5");
    EXPECT_EQ(d.IsDlgButtonChecked(kRemember), 1);
    EXPECT_EQ(d.IsDlgButtonChecked(kDays), 0);
    EXPECT_EQ(d.IsDlgButtonChecked(kWeeks), 1);
    EXPECT_EQ(d.GetDlgItemText(kView), "Edit");
    EXPECT_EQ(static_cast<QListWidget*>(d.GetDlgItem(kFields)->GetWidget())->currentRow(), 2);
    // An editable combo box shows the member's text and selects its row.
    EXPECT_EQ(d.GetDlgItemText(kColour), "green");
    EXPECT_EQ(static_cast<QComboBox*>(d.GetDlgItem(kColour)->GetWidget())->currentIndex(), 1);
    // The user changes them.
    Type(d, kName, "Quillon");
    Type(d, kCount, " 12 ");
    Type(d, kRatio, "2.25");
    Press(d, kRemember);
    Press(d, kMonths);
    Choose(d, kView, 2);
    Choose(d, kFields, 0);
    Type(d, kColour, "Blue");
    Press(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);

  EXPECT_EQ(dlg.name, "Quillon");
  EXPECT_EQ(dlg.count, 12);
  EXPECT_DOUBLE_EQ(dlg.ratio, 2.25);
  EXPECT_EQ(dlg.remember, 0);
  EXPECT_EQ(dlg.unit, 2);
  EXPECT_EQ(dlg.view, 2);
  EXPECT_EQ(dlg.field, 0);
  EXPECT_EQ(dlg.colour, "Blue");
  EXPECT_EQ(dialogs.shown(), std::vector<QString>{"Round Trip"});
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(dlg.GetWidget(), nullptr);  // the window is gone, the values stay
}

TEST_F(DialogTest, ARangeErrorKeepsTheDialogOpenWithTheMessageAndTheFocusOnTheControl) {
  RoundTripDlg dlg;
  MessageBoxResponder boxes;
  boxes.answer(IDOK);
  DialogResponder dialogs;
  dialogs.then<RoundTripDlg>([&boxes](RoundTripDlg& d) {
    Type(d, kName, "Changed");
    Type(d, kCount, "16");
    Type(d, kRatio, "3");
    Press(d, IDOK);

    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please enter an integer between 0 and 15.");
    EXPECT_EQ(boxes.boxes()[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.boxes()[0].owner, d.GetWidget());
    EXPECT_TRUE(d.GetWidget()->isVisible());
    auto* count = qobject_cast<QLineEdit*>(d.GetDlgItem(kCount)->GetWidget());
    EXPECT_EQ(d.GetWidget()->focusWidget(), count);
    EXPECT_EQ(count->selectedText(), "16");
    // Members up to the failing check took their values, those after not.
    EXPECT_EQ(d.name, "Changed");
    EXPECT_EQ(d.count, 16);
    EXPECT_DOUBLE_EQ(d.ratio, 0);

    Type(d, kCount, "15");
    Press(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.count, 15);
  EXPECT_DOUBLE_EQ(dlg.ratio, 3);
}

// A dialog whose exchange is the test's, for checking one control at a time.
class ExchangeDlg : public CDialog {
 public:
  ExchangeDlg() : CDialog(9001) {}
  std::function<void(CDataExchange*)> exchange;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    if (exchange) exchange(pDX);
  }
};

TEST_F(DialogTest, NumbersThatDoNotFitTheirMemberAreRefusedWithAClearMessage) {
  int asInt = 0;
  unsigned asUnsigned = 0;
  std::int16_t asShort = 0;
  std::uint16_t asWord = 0;
  double asDouble = 0;
  QString asText;
  struct Case {
    const char* typed;
    std::function<void(CDataExchange*)> exchange;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {"abc", [&](CDataExchange* p) { DDX_Text(p, kCount, asInt); }, "Please enter an integer."},
      {"", [&](CDataExchange* p) { DDX_Text(p, kCount, asInt); }, "Please enter an integer."},
      {"1.5", [&](CDataExchange* p) { DDX_Text(p, kCount, asInt); }, "Please enter an integer."},
      {"99999999999", [&](CDataExchange* p) { DDX_Text(p, kCount, asInt); },
       "Please enter an integer between -2147483648 and 2147483647."},
      {" +42 ", [&](CDataExchange* p) { DDX_Text(p, kCount, asInt); }, nullptr},
      {"-40000", [&](CDataExchange* p) { DDX_Text(p, kCount, asShort); },
       "Please enter an integer between -32768 and 32767."},
      {"70000", [&](CDataExchange* p) { DDX_Text(p, kCount, asWord); },
       "Please enter an integer between 0 and 65535."},
      {"65535", [&](CDataExchange* p) { DDX_Text(p, kCount, asWord); }, nullptr},
      {"-1", [&](CDataExchange* p) { DDX_Text(p, kCount, asUnsigned); }, "Please enter a positive integer."},
      {"-0", [&](CDataExchange* p) { DDX_Text(p, kCount, asUnsigned); }, nullptr},
      {"x", [&](CDataExchange* p) { DDX_Text(p, kCount, asDouble); }, "Please enter a number."},
      {"2.5",
       [&](CDataExchange* p) {
         DDX_Text(p, kCount, asDouble);
         DDV_MinMaxDouble(p, asDouble, 0, 1);
       },
       "Please enter a number between 0 and 1."},
      {"abcdefghijk",
       [&](CDataExchange* p) {
         DDX_Text(p, kCount, asText);
         DDV_MaxChars(p, asText, 10);
       },
       "Please enter no more than 10 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ExchangeDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.exchange = c.exchange;
    dlg.SetDlgItemText(kCount, c.typed);
    MessageBoxResponder boxes;
    if (c.message) boxes.answer(IDOK);
    EXPECT_EQ(dlg.UpdateData(true), c.message == nullptr);
    if (c.message) {
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, c.message);
      EXPECT_EQ(dlg.GetWidget()->focusWidget(), dlg.GetDlgItem(kCount)->GetWidget());
    }
  }
  EXPECT_EQ(asInt, 42);
  EXPECT_EQ(asWord, 65535);
  EXPECT_EQ(asUnsigned, 0u);
}

TEST_F(DialogTest, TheProgramsStringTableGivesTheMessagesWhereItHasThem) {
  framework::SetStringLookup([](UINT id) {
    return id == framework::IDS_PARSE_INT_RANGE ? QString("Eine Zahl von %1 bis %2, bitte.") : QString();
  });
  int value = 0;
  ExchangeDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.exchange = [&value](CDataExchange* p) {
    DDX_Text(p, kCount, value);
    DDV_MinMaxInt(p, value, 1, 9);
  };
  MessageBoxResponder boxes;
  boxes.answer(IDOK).answer(IDOK);
  for (const char* typed : {"10", "zehn"}) {
    dlg.SetDlgItemText(kCount, typed);
    EXPECT_FALSE(dlg.UpdateData(true));
  }
  framework::SetStringLookup({});
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Eine Zahl von 1 bis 9, bitte.");
  EXPECT_EQ(boxes.boxes()[1].text, "Please enter an integer.");  // none in the table: the framework's own
}

TEST_F(DialogTest, ControlsReportTheUsersActionsButNotCodesChanges) {
  RoundTripDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOW);
  QCoreApplication::processEvents();
  dlg.events.clear();  // showing the members reported the name's text

  auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(kFields)->GetWidget());
  auto* view = qobject_cast<QComboBox*>(dlg.GetDlgItem(kView)->GetWidget());
  list->setCurrentRow(1);  // code
  view->setCurrentIndex(1);
  dlg.SetDlgItemText(kName, "typed by code");
  dlg.CheckDlgButton(kRemember, 1);
  EXPECT_EQ(dlg.events, std::vector<std::string>{"name changed"});

  dlg.events.clear();
  const QPoint gamma = list->visualItemRect(list->item(2)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, gamma);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, gamma);
  Press(dlg, kDays);
  Choose(dlg, kView, 2);
  Type(dlg, kColour, "Blue");
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"field chosen", "field double-clicked", "unit 1005",
                                                  "view chosen", "colour typed"}));
  dlg.DestroyWindow();
}

// A list box that the program's own class takes over: it sees its selection
// changes first and keeps them from the dialog.
class OwnList : public CWnd {
 public:
  int changes = 0;

 protected:
  void OnSelChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnList, CWnd)
  ON_CONTROL_REFLECT(LBN_SELCHANGE, &OwnList::OnSelChange)
END_MESSAGE_MAP()

class SubclassingDlg : public RoundTripDlg {
 public:
  OwnList list;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    RoundTripDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kFields, list);
  }
};

TEST_F(DialogTest, ASubclassedControlTakesItsOwnNotifications) {
  SubclassingDlg dlg;
  ASSERT_TRUE(dlg.Create());
  ASSERT_EQ(dlg.GetDlgItem(kFields), &dlg.list);
  dlg.events.clear();
  Choose(dlg, kFields, 1);
  EXPECT_EQ(dlg.list.changes, 1);
  EXPECT_TRUE(dlg.events.empty());
  dlg.DestroyWindow();
}

// A dialog class that picks its template when it runs.
class AlternateDlg : public CDialog {
 public:
  static UINT s_template;
  AlternateDlg() : CDialog(s_template) {}
};
UINT AlternateDlg::s_template = 9001;

TEST_F(DialogTest, TheTemplateIsChosenAtRunTime) {
  DialogResponder dialogs;
  dialogs.then([](CWnd& d) { Press(d, IDOK); });
  AlternateDlg::s_template = 9002;
  AlternateDlg alternate;
  EXPECT_EQ(alternate.DoModal(), IDOK);
  EXPECT_EQ(dialogs.shown(), std::vector<QString>{"Alternate Layout"});
  EXPECT_EQ(alternate.m_nIDHelp, 9002u);

  // A template that does not exist: no window, nothing asked of the user.
  AlternateDlg::s_template = 9999;
  AlternateDlg missing;
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_EQ(dialogs.shown().size(), 1u);
}

// A dialog whose contents are taller than the screen (the offscreen screen
// is 800 x 600) opens whole on it, title bar included, with its contents in
// a scroll area: every control is still found by its id and OK still ends
// it.
class TallDlg : public CDialog {
 public:
  TallDlg() : CDialog(9002) {}

 protected:
  bool OnInitDialog() override {
    if (CWnd* note = GetDlgItem(1001)) note->GetWidget()->setMinimumSize(300, 1500);
    return CDialog::OnInitDialog();
  }
};

TEST_F(DialogTest, ADialogTallerThanTheScreenOpensWholeAndScrolls) {
  DialogResponder dialogs;
  dialogs.then([](CWnd& d) {
    QWidget* window = d.GetWidget();
    EXPECT_EQ(testing_support::WhereNotWhollyOnTheScreen(window), "");
    EXPECT_LE(window->height(), window->screen()->availableGeometry().height());
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isVisibleTo(window));
    ASSERT_NE(d.GetDlgItem(1001), nullptr);
    EXPECT_TRUE(scroll->widget()->isAncestorOf(d.GetDlgItem(1001)->GetWidget()));
    EXPECT_TRUE(d.GetDlgItem(1001)->GetWidget()->isVisibleTo(window));
    Press(d, IDOK);
  });
  TallDlg tall;
  EXPECT_EQ(tall.DoModal(), IDOK);
}

// Ends with the code of a button of its own.
class EndingDlg : public RoundTripDlg {
 protected:
  void OnRememberEnds() { EndDialog(7); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EndingDlg, RoundTripDlg)
  ON_BN_CLICKED(kRemember, &EndingDlg::OnRememberEnds)
END_MESSAGE_MAP()

TEST_F(DialogTest, WaysADialogEnds) {
  struct Case {
    const char* how;
    std::function<void(CWnd&)> step;
    INT_PTR result;
  };
  const Case cases[] = {
      {"Cancel", [](CWnd& d) { Press(d, IDCANCEL); }, IDCANCEL},
      {"Escape", [](CWnd& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Escape); }, IDCANCEL},
      {"close box", [](CWnd& d) { d.GetWidget()->close(); }, IDCANCEL},
      {"Enter in an edit presses OK",
       [](CWnd& d) { QTest::keyClick(d.GetDlgItem(kName)->GetWidget(), Qt::Key_Return); }, IDOK},
      {"a button of its own", [](CWnd& d) { Press(d, kRemember); }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EndingDlg dlg;
    DialogResponder dialogs;
    dialogs.then(c.step);
    EXPECT_EQ(dlg.DoModal(), c.result);
  }
}

TEST_F(DialogTest, SetDefIdNamesTheButtonEnterPresses) {
  EndingDlg dlg;
  DialogResponder dialogs;
  dialogs.then([](CWnd& w) {
    auto& d = static_cast<EndingDlg&>(w);
    EXPECT_EQ(d.GetDefID(), static_cast<UINT>(IDOK));
    d.SetDefID(kName);  // not a button: nothing changes
    EXPECT_EQ(d.GetDefID(), static_cast<UINT>(IDOK));
    d.SetDefID(IDCANCEL);
    EXPECT_EQ(d.GetDefID(), static_cast<UINT>(IDCANCEL));
    QTest::keyClick(d.GetDlgItem(kName)->GetWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetDefID(), 0u);  // no window
}

TEST(DialogResponderDeathTest, ADialogLeftOpenOrUnscriptedStopsTheTest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        HelpApp app;
        DialogResponder dialogs;
        RoundTripDlg dlg;
        dlg.DoModal();
      },
      "\"Round Trip\" came up with no scripted step");
  EXPECT_DEATH(
      {
        HelpApp app;
        DialogResponder dialogs;
        dialogs.then([](CWnd& d) { Type(d, kName, "typed, but nothing pressed"); });
        RoundTripDlg dlg;
        dlg.DoModal();
      },
      "\"Round Trip\" is still open after its scripted step");
}

// A status dialog: it ends by itself a moment after it comes up.
class SelfEndingDlg : public CDialog {
 public:
  SelfEndingDlg() : CDialog(9002) {}
  bool EndsByItself() const override { return true; }

 protected:
  bool OnInitDialog() override {
    SetTimer(1, 50);
    return CDialog::OnInitDialog();
  }
  void OnTimer(UINT_PTR) { EndDialog(IDOK); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfEndingDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// Whether a status dialog comes up hangs on how long its work takes: with
// no step meant for it, it is left to end by itself, and a step queued for
// another dialog waits for that one. Left to run, it is still in the
// record of dialogs shown, so that a test that says none comes up sees it.
TEST_F(DialogTest, ADialogThatEndsByItselfNeedsNoStepAndIsRecorded) {
  DialogResponder dialogs;
  SelfEndingDlg alone;
  EXPECT_EQ(alone.DoModal(), IDOK);
  EXPECT_EQ(dialogs.shown(), std::vector<QString>{"Alternate Layout"});
  dialogs.then<RoundTripDlg>([](RoundTripDlg& d) { Press(d, IDCANCEL); });
  SelfEndingDlg before;
  EXPECT_EQ(before.DoModal(), IDOK);
  EXPECT_EQ(dialogs.pending(), 1u);
  RoundTripDlg next;
  EXPECT_EQ(next.DoModal(), IDCANCEL);
  EXPECT_EQ(dialogs.shown(), (std::vector<QString>{"Alternate Layout", "Alternate Layout", "Round Trip"}));

  // A step meant for it is still its own.
  bool met = false;
  dialogs.then<SelfEndingDlg>([&](SelfEndingDlg& d) {
    met = true;
    Press(d, IDCANCEL);
  });
  SelfEndingDlg scripted;
  EXPECT_EQ(scripted.DoModal(), IDCANCEL);
  EXPECT_TRUE(met);
}

TEST_F(DialogTest, HelpButtonAsksTheApplicationForTheDialogsTopic) {
  DialogResponder dialogs;
  dialogs.then([](CWnd& d) {
    Press(d, ID_DIALOG_HELP);
    static_cast<CDialog&>(d).m_nIDHelp = 2403;
    Press(d, ID_DIALOG_HELP);
    Press(d, IDCANCEL);
  });
  RoundTripDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(app.topics, (std::vector<UINT>{9001, 2403}));
}

TEST_F(DialogTest, ControlsByIdAcrossGroupsAndTheirStates) {
  RoundTripDlg dlg;
  ASSERT_TRUE(dlg.Create());
  // A group box that became a window of its own still holds the dialog's
  // radio buttons.
  CWnd* group = dlg.GetDlgItem(kUnitGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetDlgCtrlID(), kUnitGroup);
  group->EnableWindow(false);
  ASSERT_NE(dlg.GetDlgItem(kDays), nullptr);
  EXPECT_FALSE(dlg.GetDlgItem(kDays)->IsWindowEnabled());
  EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);

  // Radio buttons keep the state they are given, as the original's did.
  dlg.CheckDlgButton(kDays, 1);
  dlg.CheckDlgButton(kMonths, 1);
  EXPECT_EQ(dlg.IsDlgButtonChecked(kDays), 1);
  EXPECT_EQ(dlg.IsDlgButtonChecked(kMonths), 1);
  dlg.CheckDlgButton(kDays, 0);
  EXPECT_EQ(dlg.IsDlgButtonChecked(kDays), 0);
  // A check box shows the third state.
  dlg.CheckDlgButton(kRemember, 2);
  EXPECT_EQ(dlg.IsDlgButtonChecked(kRemember), 2);
  EXPECT_EQ(qobject_cast<QCheckBox*>(dlg.GetDlgItem(kRemember)->GetWidget())->checkState(),
            Qt::PartiallyChecked);
  // A control's window text is what it shows.
  dlg.GetDlgItem(kRemember)->SetWindowText("Keep");
  EXPECT_EQ(dlg.GetDlgItemText(kRemember), "Keep");
  dlg.SetWindowText("Renamed");
  EXPECT_EQ(dlg.GetWidget()->windowTitle(), "Renamed");
  dlg.GetDlgItem(kRatio)->ShowWindow(SW_HIDE);
  EXPECT_TRUE(dlg.GetDlgItem(kRatio)->GetWidget()->isHidden());
  dlg.DestroyWindow();
}

TEST_F(DialogTest, AModelessDialogStaysUntilDestroyed) {
  RoundTripDlg dlg;
  dlg.count = 3;
  ASSERT_TRUE(dlg.Create());
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.GetDlgItemText(kCount), "3");
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.SetDlgItemText(kCount, "5");
  dlg.SendMessage(WM_COMMAND, IDOK);  // OK hides it; the owner destroys it
  EXPECT_EQ(dlg.count, 5);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_TRUE(dlg.DestroyWindow());
}

}  // namespace
}  // namespace dlgtest
