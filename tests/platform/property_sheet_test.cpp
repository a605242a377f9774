// Property sheets: pages made when first shown, pages that refuse to be
// left, OK refused while a page fails its check, help per page, and a sheet
// embedded in a dialog over a placeholder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>

#include <string>
#include <vector>

#include "platform/framework/dialog_responder.h"
#include "platform/framework/dialog_template.h"
#include "platform/framework/property_sheet.h"
#include "platform/framework/window_fit.h"
#include "tests/platform/dialog_fixture.h"

namespace dlgtest {
namespace {

using platform::DialogResponder;
using platform::MessageBoxResponder;
using platform::Press;
using platform::Type;

std::vector<std::string> g_log;

// A page that writes what the sheet asks of it into g_log.
class LoggingPage : public CPropertyPage {
 public:
  LoggingPage(UINT idTemplate, std::string name) : CPropertyPage(idTemplate), m_name(std::move(name)) {}

  bool OnSetActive() override {
    g_log.push_back(m_name + " active");
    return CPropertyPage::OnSetActive();
  }
  bool OnKillActive() override {
    const bool left = CPropertyPage::OnKillActive();
    g_log.push_back(m_name + (left ? " left" : " refused to leave"));
    return left;
  }
  void OnOK() override { g_log.push_back(m_name + " ok"); }
  void OnCancel() override { g_log.push_back(m_name + " cancel"); }

 protected:
  bool OnInitDialog() override {
    g_log.push_back(m_name + " made");
    return CPropertyPage::OnInitDialog();
  }

 private:
  std::string m_name;
};

class GeneralPage : public LoggingPage {
 public:
  GeneralPage() : LoggingPage(9101, "general") {}
  int recentCount = 4;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 1000, recentCount);
    DDV_MinMaxInt(pDX, recentCount, 0, 15);
  }
};

class SearchPage : public LoggingPage {
 public:
  SearchPage() : LoggingPage(9102, "search") {}
  int undoLevels = 4;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 3399, undoLevels);
    DDV_MinMaxInt(pDX, undoLevels, 0, 50);
  }
};

// Refuses OK without a mail server, whichever page is shown then.
class MailPage : public LoggingPage {
 public:
  MailPage() : LoggingPage(9103, "mail") {}
  QString server;

  bool OnApply() override {
    if (server.trimmed().isEmpty()) {
      AfxMessageBox("A mail server is needed.", MB_ICONERROR);
      return false;
    }
    return LoggingPage::OnApply();
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1165, server); }
};

class PropertySheetTest : public DialogTest {
 protected:
  void SetUp() override {
    g_log.clear();
    sheet.AddPage(&general);
    sheet.AddPage(&search);
    sheet.AddPage(&mail);
  }
  // The user clicks a tab.
  static void ClickTab(CPropertySheet& s, int index) { s.GetTabControl()->setCurrentIndex(index); }

  GeneralPage general;
  SearchPage search;
  MailPage mail;
  CPropertySheet sheet{"Options"};
};

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndAPageThatRefusesKeepsTheSheet) {
  MessageBoxResponder boxes;
  boxes.answer(IDOK);
  DialogResponder dialogs;
  dialogs.then<CPropertySheet>([&](CPropertySheet& s) {
    EXPECT_EQ(s.GetWindowText(), "Options");
    EXPECT_NE(general.GetWidget(), nullptr);
    EXPECT_EQ(search.GetWidget(), nullptr);
    EXPECT_EQ(mail.GetWidget(), nullptr);
    EXPECT_EQ(s.GetTabControl()->tabText(2), "E-mail");

    Type(general, 1000, "16");
    ClickTab(s, 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please enter an integer between 0 and 15.");
    EXPECT_EQ(s.GetActiveIndex(), 0);
    EXPECT_EQ(s.GetTabControl()->currentIndex(), 0);
    EXPECT_EQ(search.GetWidget(), nullptr);
    EXPECT_EQ(s.GetWidget()->focusWidget(), general.GetDlgItem(1000)->GetWidget());

    Type(general, 1000, "9");
    ClickTab(s, 1);
    EXPECT_EQ(s.GetActiveIndex(), 1);
    EXPECT_EQ(s.GetActivePage(), &search);
    EXPECT_TRUE(s.SetActivePage(0));  // shown again: members shown again
    EXPECT_EQ(general.GetDlgItemText(1000), "9");
    Press(s, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(general.recentCount, 9);
  EXPECT_EQ(g_log, (std::vector<std::string>{
                       "general made", "general active", "general refused to leave", "general left",
                       "search made", "search active", "search left", "general active", "general left",
                       "general ok", "search ok"}));
}

TEST_F(PropertySheetTest, OkIsRefusedWhileAPageFailsItsCheckAndThatPageIsShown) {
  MessageBoxResponder boxes;
  boxes.answer(IDOK).answer(IDOK);
  DialogResponder dialogs;
  dialogs.then<CPropertySheet>([&](CPropertySheet& s) {
    EXPECT_TRUE(s.SetActivePage(&mail));  // seen, left empty
    EXPECT_TRUE(s.SetActivePage(0));
    Type(general, 1000, "99");
    Press(s, IDOK);  // the active page's own check
    EXPECT_EQ(boxes.boxes().back().text, "Please enter an integer between 0 and 15.");
    EXPECT_EQ(s.GetActiveIndex(), 0);

    Type(general, 1000, "2");
    Press(s, IDOK);  // a page not shown fails: it is shown
    EXPECT_EQ(boxes.boxes().back().text, "A mail server is needed.");
    EXPECT_EQ(s.GetActiveIndex(), 2);
    EXPECT_EQ(s.GetTabControl()->currentIndex(), 2);
    EXPECT_TRUE(s.GetWidget()->isVisible());

    Type(mail, 1165, "smtp.example.org");
    Press(s, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(general.recentCount, 2);
  EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST_F(PropertySheetTest, HelpAsksForTheActivePagesTopicAndCancelTellsTheMadePages) {
  general.m_nIDHelp = 2403;
  DialogResponder dialogs;
  dialogs.then<CPropertySheet>([](CPropertySheet& s) {
    Press(s, ID_DIALOG_HELP);
    s.SetActivePage(1);
    Press(s, ID_DIALOG_HELP);
    Press(s, IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(app.topics, (std::vector<UINT>{2403, 9102}));
  EXPECT_EQ(g_log.back(), "search cancel");
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "general cancel"), g_log.end());
  EXPECT_EQ(std::find(g_log.begin(), g_log.end(), "mail cancel"), g_log.end());
}

TEST_F(PropertySheetTest, TheSheetOpensOnTheChosenPageAndCanRunAgain) {
  sheet.SetActivePage(2);
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  DialogResponder dialogs;
  dialogs.then<CPropertySheet>([this](CPropertySheet& s) {
    EXPECT_EQ(s.GetActivePage(), &mail);
    EXPECT_EQ(general.GetWidget(), nullptr);
    Type(mail, 1165, "mail");
    Press(s, IDOK);
  });
  dialogs.then<CPropertySheet>([](CPropertySheet& s) { Press(s, IDCANCEL); });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  g_log.clear();
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(g_log.front(), "mail made");  // made anew for the second run
}

// A page made only when chosen still has its room from the start: the
// sheet opens as wide and as tall as its largest page wants, so that page
// is not squeezed into the first page's room when it is chosen.
TEST_F(PropertySheetTest, TheSheetOpensAsLargeAsItsLargestPageWants) {
  LoggingPage html(9104, "html");
  sheet.AddPage(&html);
  QSize wanted;  // what the large page asks for, measured alone (inside a window, as a page is)
  {
    QWidget window;
    auto* alone = new QWidget(&window);
    ASSERT_TRUE(framework::LoadDialogTemplate(9104, alone));
    wanted = alone->sizeHint();
  }
  DialogResponder dialogs;
  dialogs.then<CPropertySheet>([&](CPropertySheet& s) {
    ASSERT_EQ(html.GetWidget(), nullptr) << "not made before it is chosen";
    const QSize opened = s.GetWidget()->size();
    ClickTab(s, 3);
    QCoreApplication::processEvents();
    ASSERT_NE(html.GetWidget(), nullptr);
    const QSize room = html.GetWidget()->size();
    EXPECT_GE(room.width(), wanted.width());
    EXPECT_GE(room.height(), wanted.height());
    EXPECT_EQ(s.GetWidget()->size(), opened) << "the sheet had the room already";
    Press(s, IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// A control that asks for a given height, as a long list does.
class Asking : public QWidget {
 public:
  explicit Asking(int height) : m_height(height) {}
  QSize sizeHint() const override { return {100, m_height}; }

 private:
  int m_height;
};

// A page that, once made, asks for more height than its template does.
class TallPage : public LoggingPage {
 public:
  TallPage(UINT idTemplate, int height) : LoggingPage(idTemplate, "tall"), m_height(height) {}

 protected:
  bool OnInitDialog() override {
    const bool made = LoggingPage::OnInitDialog();
    if (QLayout* layout = GetWidget()->layout()) layout->addWidget(new Asking(m_height));
    return made;
  }

 private:
  int m_height;
};

// Qt sizes a window it opens at most two thirds of the screen (400 px of
// the offscreen 600): a sheet whose page asks more opens with that room
// all the same, a page made later that asks more still gets it, the window
// growing within the screen, and a window the user made smaller stays so
// while nothing asks more.
TEST_F(PropertySheetTest, TheSheetTakesTheRoomItsPagesAskWithinTheScreen) {
  TallPage first(9101, 420);
  TallPage later(9102, 450);
  CPropertySheet tall("Tall");
  tall.AddPage(&first);
  tall.AddPage(&later);
  auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); };
  auto roomy = [](CPropertyPage& page) {
    QWidget* shown = page.GetWidget();
    return shown && shown->height() >= shown->sizeHint().height() && shown->width() >= shown->sizeHint().width();
  };
  DialogResponder dialogs;
  dialogs.then<CPropertySheet>([&](CPropertySheet& s) {
    QWidget* window = s.GetWidget();
    settle();
    EXPECT_TRUE(roomy(first)) << "as opened";
    ClickTab(s, 1);
    settle();
    EXPECT_TRUE(roomy(later)) << "made later";
    EXPECT_TRUE(window->screen()->availableGeometry().contains(framework::FrameOf(window)));
    window->resize(window->width(), window->minimumHeight());
    const QSize left = window->size();
    ClickTab(s, 0);
    settle();
    EXPECT_EQ(window->size(), left) << "made smaller by the user";
    Press(s, IDCANCEL);
  });
  EXPECT_EQ(tall.DoModal(), IDCANCEL);
}

// However small the user makes it, the sheet shows each of its tabs whole.
TEST_F(PropertySheetTest, EveryTabShowsWholeAtTheSmallestSize) {
  LoggingPage html(9104, "html");
  LoggingPage records(9105, "records");  // a caption longer than its page is wide
  sheet.AddPage(&html);
  sheet.AddPage(&records);
  DialogResponder dialogs;
  dialogs.then<CPropertySheet>([&](CPropertySheet& s) {
    QTabBar* bar = s.GetTabControl();
    s.GetWidget()->resize(1, 1);
    QCoreApplication::processEvents();
    for (int i = 0; i < bar->count(); ++i)
      EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    Press(s, IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// A dialog with a sheet in place of its placeholder control 1003; its OK
// checks the sheet's active page.
class FieldDlg : public CDialog {
 public:
  FieldDlg() : CDialog(9003) {
    sheet.AddPage(&general);
    sheet.AddPage(&search);
  }
  GeneralPage general;
  SearchPage search;
  CPropertySheet sheet;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    return sheet.Create(this) && framework::PlaceOverDlgItem(this, &sheet, 1003);
  }
  void OnOK() override {
    if (sheet.GetActivePage()->UpdateData(true)) CDialog::OnOK();
  }
};

TEST_F(PropertySheetTest, ASheetEmbeddedInADialogTakesThePlaceholdersPlace) {
  MessageBoxResponder boxes;
  boxes.answer(IDOK);
  FieldDlg dlg;
  DialogResponder dialogs;
  dialogs.then<FieldDlg>([&boxes](FieldDlg& d) {
    QWidget* placeholder = d.GetDlgItem(1003)->GetWidget();
    QWidget* sheetWidget = d.sheet.GetWidget();
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_EQ(sheetWidget->parentWidget(), d.GetWidget());
    EXPECT_EQ(d.GetWidget()->layout()->indexOf(sheetWidget), 1);
    EXPECT_EQ(d.sheet.GetDlgItem(IDOK), nullptr);  // no buttons of its own
    // The page's controls are the page's, not the dialog's.
    EXPECT_EQ(d.GetDlgItem(1000), nullptr);
    EXPECT_NE(d.general.GetDlgItem(1000), nullptr);

    Type(d.general, 1000, "30");
    Press(d, IDOK);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(d.GetWidget()->isVisible());
    Type(d.general, 1000, "3");
    EXPECT_TRUE(d.sheet.SetActivePage(1));
    Type(d.search, 3399, "12");
    Press(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.general.recentCount, 3);
  EXPECT_EQ(dlg.search.undoLevels, 12);
}


// Counts the tabs the user chose.
class ClickSheet : public CPropertySheet {
 public:
  using CPropertySheet::CPropertySheet;
  std::vector<int> clicked;

 protected:
  void OnTabClicked(int index) override { clicked.push_back(index); }
};

TEST_F(PropertySheetTest, RemovePageTakesTheTabAndWindowAndKeepsAnActivePage) {
  GeneralPage g;
  SearchPage s;
  MailPage m;
  ClickSheet sh{"Options"};
  sh.AddPage(&g);
  sh.AddPage(&s);
  sh.AddPage(&m);
  DialogResponder dialogs;
  dialogs.then([&](CWnd&) {
    ClickTab(sh, 2);
    EXPECT_EQ(sh.clicked, (std::vector<int>{2}));
    EXPECT_TRUE(sh.SetActivePage(1));  // by code: no notice
    EXPECT_EQ(sh.clicked.size(), 1u);
    // A page other than the active one: the active page stays, its index
    // follows.
    sh.RemovePage(&g);
    EXPECT_EQ(sh.GetPageCount(), 2);
    EXPECT_EQ(sh.GetTabControl()->count(), 2);
    EXPECT_EQ(sh.GetActivePage(), &s);
    EXPECT_EQ(sh.GetTabControl()->currentIndex(), 0);
    EXPECT_EQ(g.GetWidget(), nullptr);
    EXPECT_EQ(sh.GetPageIndex(&g), -1);
    // The active page: the next one takes its place and is shown.
    sh.RemovePage(0);
    EXPECT_EQ(sh.GetActivePage(), &m);
    EXPECT_EQ(s.GetWidget(), nullptr);
    ASSERT_NE(m.GetWidget(), nullptr);
    EXPECT_TRUE(m.GetWidget()->isVisibleTo(sh.GetWidget()));
    // A removed page comes back as a new one, made again when shown.
    sh.AddPage(&g);
    EXPECT_TRUE(sh.SetActivePage(&g));
    ASSERT_NE(g.GetWidget(), nullptr);
    EXPECT_EQ(sh.GetTabControl()->currentIndex(), 1);
    // The last page removed: the one before it is active.
    sh.RemovePage(1);
    EXPECT_EQ(sh.GetActivePage(), &m);
    sh.RemovePage(7);  // no page: nothing
    EXPECT_EQ(sh.GetPageCount(), 1);
    Press(sh, IDCANCEL);
  });
  EXPECT_EQ(sh.DoModal(), IDCANCEL);
  int made = 0;
  for (const std::string& line : g_log) made += line == "general made";
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace dlgtest
