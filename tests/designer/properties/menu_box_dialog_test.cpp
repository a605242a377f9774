// The menu-screen box dialog on a menu screen's surface: its Contents and
// Icon pages write the box's menu line.
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <gtest/gtest.h>
#include <fstream>

#include "designer/properties/menu_box_pages.h"
#include "engine/menuline.h"
#include "forms/box.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "textbase/sets/ask_load_set_dlg.h"
#include "tests/designer/properties/properties_fixture.h"

namespace {

using proptest::PropertiesTest;

// Screen() builds a menu form with a single box, OpenOn() opens the dialog for it, and Choose()
// prepares the file that the next file dialog returns. The pages hold changes back until the
// dialog's button 3101 is pressed, so the tests read the box's menu line after that.
class MenuBoxDialog : public PropertiesTest {
 protected:
  // The description is the box's text item. No menu line is set here; the tests look for the one
  // that applying the dialog writes.
  std::unique_ptr<surfacetest::TestSurface> Screen(const char* description) {
    FORMDEF def = formtest::EmptyForm();
    BOXDEF box = surfacetest::At(1, 100, 10);
    box.m_type = BOXT_MENU_SCREEN;
    box.m_items.front().type = ITEM_TEXT;
    box.m_items.front().text = description;
    def.recordBoxes = {box};
    return OpenSurface(def, KIND_MENU_DESIGNER);
  }
  // Works on the first live box, the only one these forms have. The result is nullptr if another
  // kind of dialog came up.
  CDesMenuBoxPropertiesDlg* OpenOn(surfacetest::TestSurface& s) {
    s.ClearSelection();
    s.AddToSelection(Live(s).front());
    EXPECT_EQ(s.ShowPropertiesForSelection(), 1);
    Pump();
    return dynamic_cast<CDesMenuBoxPropertiesDlg*>(s.CurrentPropertiesDialog());
  }
  // This only queues an answer, so it must come before the button that opens the file dialog. The
  // path is captured by value because the lambda runs after this function has returned.
  void Choose(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& f) {
      f.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }

  platform::CommonDialogResponder files;
};

// Textbase boxes on a menu screen, aimed at "target": a textbase with the
// saved query "Cats" and two HTML applications; "bare" has neither.
class MenuBoxDialogTextbaseBox : public MenuBoxDialog {
 protected:
  // The base class goes first, since the textbases are created through the fixture's tb.
  void SetUp() override {
    MenuBoxDialog::SetUp();
    ASSERT_TRUE(tb.Create("target"));
    ASSERT_TRUE(tb.Create("bare"));
    {
      // The context lives only in this block, so this handle is gone before a test opens a dialog
      // on the same textbase.
      CDBCtx target;
      ASSERT_EQ(tb.Open(target, 0, "target"), ST_OK);
      TBOBJINFO cats;
      cats.name = "Cats";
      cats.flags = OBJF_PUBLIC;
      ASSERT_EQ(tbfSaveObject(*target.engPrimaryDBh(), OBJ_SET, cats, std::vector<uint8_t>{1, 2, 3}), 0);
    }
    // The applications are numbered from 0, as in the menu line: Search is appName1 and is stored
    // as argument 1. The stream is closed, and the file complete, when SetUp() returns.
    std::ofstream ini(tb.folder() + "target.ini");
    ini << "[FLVR_Apps]\nAppCnt=2\nappName0=&Catalog...\nappFSpec0=catalog.htm\nappName1=Search\nappFSpec1=search.htm\n";
  }
  // One textbase box whose line the caller shapes.
  std::unique_ptr<surfacetest::TestSurface> Screen(const std::function<void(MenuLineEx&)>& shape = {}) {
    FORMDEF def = formtest::EmptyForm();
    BOXDEF box = surfacetest::At(1, 100, 10);
    box.m_type = BOXT_TB_MENU;
    box.m_items.front().type = ITEM_TEXT;
    box.m_items.front().text = "Target";
    def.recordBoxes = {box};
    auto s = OpenSurface(def, KIND_MENU_DESIGNER);
    // The line is made on the live box once the surface is open, not in the FORMDEF. The caller's
    // shape runs last, so it can replace the target set here, as the test for "bare" does; an
    // empty function is skipped.
    MenuLineEx& line = Live(*s).front()->m_menuLine.Make();
    line.targetFile = "target";
    line.targetDir = tb.folder();
    if (shape) shape(line);
    return s;
  }
  // The box must have a menu line, which Screen() sees to. Call this again after applying instead
  // of keeping an older reference.
  const MenuLineEx& Line(surfacetest::TestSurface& s) { return *Live(s).front()->m_menuLine; }

  // Answers the choosers that the pages open. pending() tells whether a queued answer was left
  // unused, shown() which dialogs came up.
  platform::DialogResponder dialogs;
};

TEST_F(MenuBoxDialog, TheTargetNamesAnEmptyDescriptionAndAMenuScreenBoxHasNoInitialPages) {
  auto s = Screen("");
  CBox* box = Live(*s).front();
  auto* dlg = OpenOn(*s);
  ASSERT_NE(dlg, nullptr);
  // "Font, Color" is one page, which makes four.
  EXPECT_EQ(dlg->KindSheet().GetPageCount(), 4) << "Contents, Position, Font, Color, Icon";
  CDesSMBoxContentPage& contents = dlg->ContentsPage();
  EXPECT_EQ(contents.GetTemplateId(), 2698u);
  Choose(tb.folder() + "Reports.cbm");
  platform::Press(contents, 3283);
  // The description was empty, so it takes the target's name without the extension: Reports.cbm
  // gives "Reports".
  EXPECT_EQ(contents.GetDlgItemText(3522), "Reports");
  platform::Press(*dlg, 3101);
  EXPECT_FALSE(dlg->IsPending());
  ASSERT_TRUE(box->m_menuLine);
  EXPECT_EQ(box->m_menuLine->targetFile, "Reports");
  EXPECT_EQ(box->m_menuLine->targetDir, tb.folder());
  EXPECT_EQ(box->GetLiteralText(), "Reports");

  // A typed description stays when the target changes.
  platform::Type(contents, 3522, "Monthly reports");
  Choose(tb.folder() + "Other.CBM");
  platform::Press(contents, 3283);
  platform::Press(*dlg, 3101);
  EXPECT_EQ(box->GetLiteralText(), "Monthly reports");
  EXPECT_EQ(box->m_menuLine->targetFile, "Other.CBM") << "an extension in capitals is kept: case tells files apart";
}

TEST_F(MenuBoxDialog, IconsMustBeBitmapsNamedSo) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The name in capitals is accepted below, so the check of the extension does not depend on case.
  const std::string bitmap = tb.folder() + "ICON.BMP";
  ASSERT_TRUE(image.save(QString::fromStdString(bitmap), "BMP"));
  const std::string png = tb.folder() + "icon.png";
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  const std::string fake = tb.folder() + "fake.bmp";
  {
    // The block closes the file, so its text is on disk before the page tries to read it as a
    // bitmap.
    QFile file(QString::fromStdString(fake));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all\n");
  }
  auto s = Screen("Menu");
  CBox* box = Live(*s).front();
  auto* dlg = OpenOn(*s);
  ASSERT_NE(dlg, nullptr);
  CDesSMBoxIconPage& icon = dlg->IconPage();
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&icon));

  // The two refusals differ: this is a sound picture turned down for its extension alone, while
  // fake.bmp has the right extension and fails on its contents.
  Choose(png);
  boxes.answer(IDOK);
  platform::Press(icon, 3605);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid bitmap file " + png + " - '.BMP' extension required."});
  Choose(fake);
  boxes.answer(IDOK);
  platform::Press(icon, 3605);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid bitmap file " + fake + "."});
  // A refused file leaves nothing to apply.
  EXPECT_FALSE(dlg->IsPending());

  Choose(bitmap);
  platform::Press(icon, 3605);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(icon.IconPath(), bitmap);
  platform::Press(*dlg, 3101);
  ASSERT_TRUE(box->m_menuLine);
  // The page shows one full path, but the menu line keeps the name and the folder apart.
  EXPECT_EQ(box->m_menuLine->iconFile, "ICON.BMP");
  EXPECT_EQ(box->m_menuLine->iconDir, tb.folder());

  // Remove Icon: no icon at all.
  platform::Press(icon, 3602);
  platform::Press(*dlg, 3101);
  EXPECT_TRUE(box->m_menuLine->iconFile.empty());
  EXPECT_TRUE(box->m_menuLine->iconDir.empty());
}

TEST_F(MenuBoxDialogTextbaseBox, TheInitialActionIsWrittenIntoTheMenuLine) {
  // Each case acts on the page through choose; the other members are what the menu line must hold
  // after applying.
  struct Case {
    const char* what;
    std::function<void(CDesMenuBoxPropertiesDlg&, CDesSMBoxIniActPage&)> choose;
    // The argument depends on the action: a window is stored as its row plus 1, an application as
    // its row from 0. A saved query and no action leave the 3 that each case starts with.
    uint8_t action, argument;
    std::string query;
  };
  std::vector<Case> cases;
  // Rows 0 to 4 are stored as 1 to 5. The lambda copies window because it runs only after this
  // loop has ended.
  for (int window = 0; window < 5; ++window)
    cases.push_back({"window", [window](auto&, CDesSMBoxIniActPage& page) {
                       platform::Press(page, 3901);
                       platform::Choose(page, 3903, window);
                     },
                     MLACT_WINDOW, static_cast<uint8_t>(window + 1), ""});
  cases.push_back({"HTML application", [this](auto&, CDesSMBoxIniActPage& page) {
                     platform::Press(page, 3905);
                     // Queued before button 3906, which opens the chooser. It starts on the first
                     // application; choosing row 1 must change the file shown as well.
                     dialogs.then<CAskHTMLAppDlg>([](CAskHTMLAppDlg& d) {
                       EXPECT_EQ(d.GetDlgItemText(1172), "catalog.htm");
                       platform::Choose(d, 1173, 1);
                       EXPECT_EQ(d.GetDlgItemText(1172), "search.htm");
                       platform::Press(d, IDOK);
                     });
                     platform::Press(page, 3906);
                   },
                   MLACT_HTML_APP, 1, ""});
  cases.push_back({"saved query", [this](auto&, CDesSMBoxIniActPage& page) {
                     platform::Press(page, 3902);
                     dialogs.then<CAskLoadSetDlg>([](CAskLoadSetDlg& d) {
                       // Row 0 is "Cats", the only set saved in the target.
                       platform::Choose(d, 3079, 0);
                       platform::Press(d, IDOK);
                     });
                     platform::Press(page, 3904);
                   },
                   MLACT_QUERY, 3, "Cats"});
  cases.push_back({"none", [](auto&, CDesSMBoxIniActPage& page) { platform::Press(page, 3000); }, MLACT_NONE, 3, ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Start from a window action so that every case changes something.
    auto s = Screen([](MenuLineEx& line) {
      line.initialAction = MLACT_WINDOW;
      line.actionArgument = 3;
    });
    auto* dlg = OpenOn(*s);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->KindSheet().GetPageCount(), 6) << "Contents, Position, Font, Color, Icon, Initial Elements, Initial Action";
    // Only boxes for textbases have this page and the one for initial elements; the menu-screen
    // box above stops at four pages.
    CDesSMBoxIniActPage& page = *dlg->ActionPage();
    ASSERT_TRUE(dlg->KindSheet().SetActivePage(&page));
    // The stored argument 3 is shown as row 2.
    EXPECT_EQ(page.Window(), 2);
    c.choose(*dlg, page);
    // Nothing is left queued, so a case that expects a chooser really got one.
    EXPECT_EQ(dialogs.pending(), 0u);
    platform::Press(*dlg, 3101);
    EXPECT_FALSE(dlg->IsPending());
    EXPECT_EQ(Line(*s).initialAction, c.action);
    EXPECT_EQ(Line(*s).actionArgument, c.argument);
    EXPECT_EQ(Line(*s).queryName, c.query);
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(MenuBoxDialogTextbaseBox, AStoredApplicationPastTheListShowsTheFirstEntry) {
  auto s = Screen([](MenuLineEx& line) {
    line.initialAction = MLACT_HTML_APP;
    // The target has two applications, 0 and 1, so 7 points past the end.
    line.actionArgument = 7;
  });
  auto* dlg = OpenOn(*s);
  ASSERT_NE(dlg, nullptr);
  CDesSMBoxIniActPage& page = *dlg->ActionPage();
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&page));
  EXPECT_EQ(page.Radio(), 2);
  EXPECT_EQ(page.AppPosition(), 0);
  EXPECT_EQ(page.GetDlgItemText(1112), "Catalog") << "menu marks stripped";
}

TEST_F(MenuBoxDialogTextbaseBox, EmptyChoicesGoToTheChooserMarkedAndComeBackWithoutNames) {
  auto s = Screen([](MenuLineEx& line) {
    // Two of these have no name and differ only in their flags: empty stays as constructed, while
    // basic is set to OBJF_NONE. The chooser must tell them apart by that.
    TBOBJINFO named, empty, basic;
    named.name = "House";
    named.flags = OBJF_PUBLIC;
    basic.flags = OBJF_NONE;
    // Writes the packed form to the front of the slot for that element. The slot must be long
    // enough, since std::copy does not check.
    auto put = [&](size_t i, const TBOBJINFO& info) {
      const auto packed = info.Pack();
      std::copy(packed.begin(), packed.end(), line.initial[i].begin());
    };
    put(MLINIT_DISPLAY, named);
    put(MLINIT_EDIT, empty);
    put(MLINIT_REPORT, basic);
  });
  auto* dlg = OpenOn(*s);
  ASSERT_NE(dlg, nullptr);
  CDesSMBoxIniObjPage& page = *dlg->ElementsPage();
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&page));
  EXPECT_EQ(page.GetDlgItemText(3806), "House");
  // The lambda runs inside the press of 3896 below, while the locals it refers to are still alive.
  dialogs.then<CAskTBMenuForms>([&](CAskTBMenuForms& d) {
    // Taken by reference, so the changes made below are what the page reads when the chooser
    // closes with OK.
    FSELEDIT& sel = d.Selection();
    EXPECT_EQ(sel.targetName, "target");
    EXPECT_EQ(sel.targetFolder, tb.folder());
    EXPECT_EQ(sel.menuBoxInitial, 1);
    EXPECT_EQ(sel.entries[MLINIT_DISPLAY].info.flags & OBJF_EMPTY, 0);
    EXPECT_EQ(sel.entries[MLINIT_EDIT].info.flags & OBJF_EMPTY, OBJF_EMPTY) << "no name and no Basic element";
    EXPECT_EQ(sel.entries[MLINIT_REPORT].info.flags & OBJF_EMPTY, 0) << "a Basic element";
    // The display form becomes an empty choice, the report printing form
    // a named one; the query screen changes but is not marked chosen.
    sel.entries[MLINIT_DISPLAY].chosen = 1;
    // The name "House" is left in the entry and only the flag says that it is empty, so the page
    // has to drop the name itself.
    sel.entries[MLINIT_DISPLAY].info.flags |= OBJF_EMPTY;
    sel.entries[MLINIT_REPORT_PRINT].chosen = 1;
    sel.entries[MLINIT_REPORT_PRINT].info.name = "Wide";
    sel.entries[MLINIT_REPORT_PRINT].info.flags = OBJF_PUBLIC;
    sel.entries[MLINIT_QUERY_SCREEN].info.name = "Ignored";
    platform::Press(d, IDOK);
  });
  platform::Press(page, 3896);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(page.GetDlgItemText(3806), "");
  EXPECT_EQ(page.GetDlgItemText(3809), "Wide");
  platform::Press(*dlg, 3101);
  // The elements are read back from the menu line in their packed form, so this checks what is
  // stored and not just what the page shows.
  TBOBJINFO got;
  got.Unpack(Line(*s).initial[MLINIT_DISPLAY]);
  EXPECT_EQ(got.name, "");
  got.Unpack(Line(*s).initial[MLINIT_REPORT_PRINT]);
  EXPECT_EQ(got.name, "Wide");
  got.Unpack(Line(*s).initial[MLINIT_QUERY_SCREEN]);
  // Without its chosen mark the entry is passed over, although the chooser changed its name.
  EXPECT_EQ(got.name, "");
}

TEST_F(MenuBoxDialogTextbaseBox, ChoosingFromANewTargetAppliesItFirstOrStops) {
  const struct {
    // Serves only to name the case in a failure; the check itself compares the text.
    int question;
    int radio, button;  // radio 0: the Initial Elements page
    std::string text;
  } cases[] = {
      {16895, 0, 3896, "You cannot specify initial elements until other changes are  applied. Do you want to apply changes now?"},
      {16858, 3902, 3904, "You cannot specify a saved query until the change to the textbase selection is applied. Do you want to apply this change now?"},
      {16867, 3905, 3906, "You cannot specify an HTML application until the change to the textbase selection is applied. Do you want to apply this change now?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    // The responder outlives the loop and keeps counting, so each case measures from where the one
    // before it ended.
    const size_t shown = dialogs.shown().size();
    auto s = Screen();
    auto* dlg = OpenOn(*s);
    ASSERT_NE(dlg, nullptr);
    // The two pages are of different types, so one is cast to their common base to let the
    // conditional yield a single reference.
    CDesPropertyPage& page = c.radio ? static_cast<CDesPropertyPage&>(*dlg->ActionPage()) : *dlg->ElementsPage();
    if (c.radio) {
      ASSERT_TRUE(dlg->KindSheet().SetActivePage(&page));
      // The radio comes before the target changes, so that the button beside it is the one for
      // this choice.
      platform::Press(page, c.radio);
    }
    Choose(tb.folder() + "bare.cba");
    platform::Press(dlg->ContentsPage(), 3283);
    ASSERT_TRUE(dlg->KindSheet().SetActivePage(&page));

    // No: nothing is applied and nothing chosen.
    boxes.answer(IDNO);
    platform::Press(page, c.button);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.text});
    EXPECT_EQ(Line(*s).targetFile, "target");
    EXPECT_TRUE(dlg->IsPending());

    // Yes, but a page refuses: the choice is not made for the old target.
    platform::Type(*dlg->KindSheet().GetPage(1), 3514, "-0.1");
    // Two answers, used in order: Yes to the question about applying, then OK to the message of
    // the Position page that refuses the offset.
    boxes.answer(IDYES);
    boxes.answer(IDOK);
    platform::Press(page, c.button);
    EXPECT_EQ(Messages(), (std::vector<std::string>{c.text, "Box position offsets cannot be less than zero."}));
    EXPECT_TRUE(dlg->IsPending());
    // No chooser has opened, neither after the No nor after the failed apply.
    EXPECT_EQ(dialogs.shown().size(), shown);

    // The pages before the refusing one were applied: the new target is
    // stored, and nothing more is asked before choosing from it.
    EXPECT_EQ(Line(*s).targetFile, "bare");

    // Yes with a sound apply: the new target is stored, then chosen from.
    platform::Type(*dlg->KindSheet().GetPage(1), 3514, "0");
    // The stored target is "bare" by now, so going back to "target" is a change again and brings
    // the question up once more. It also has the query and the applications without which two of
    // the choosers would not open.
    Choose(tb.folder() + "target.cba");
    platform::Press(dlg->ContentsPage(), 3283);
    ASSERT_TRUE(dlg->KindSheet().SetActivePage(&page));
    boxes.answer(IDYES);
    // The chooser is cancelled, yet the new target stays stored: applying was finished before it
    // opened.
    dialogs.then([](CWnd& d) { platform::Press(d, IDCANCEL); });
    platform::Press(page, c.button);
    EXPECT_EQ(Line(*s).targetFile, "target");
    EXPECT_FALSE(dlg->IsPending());
    EXPECT_EQ(dialogs.shown().size(), shown + 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.text});
  }
}

TEST_F(MenuBoxDialogTextbaseBox, ATargetWithoutSavedQueriesOrApplicationsSaysSo) {
  // Replaces the default target after Screen() has set it; the folder stays the same.
  auto s = Screen([](MenuLineEx& line) { line.targetFile = "bare"; });
  auto* dlg = OpenOn(*s);
  ASSERT_NE(dlg, nullptr);
  CDesSMBoxIniActPage& page = *dlg->ActionPage();
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&page));
  platform::Press(page, 3902);
  boxes.answer(IDOK);
  platform::Press(page, 3904);
  platform::Press(page, 3905);
  boxes.answer(IDOK);
  platform::Press(page, 3906);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"There are currently no saved sets.", "There are currently no HTML applications."}));
  // The message takes the chooser's place, so no empty list is shown.
  EXPECT_TRUE(dialogs.shown().empty());
  platform::Press(*dlg, 3101);
  // The action follows the radio pressed last, even though no application could be chosen for it.
  EXPECT_EQ(Line(*s).initialAction, MLACT_HTML_APP);
  EXPECT_TRUE(Line(*s).queryName.empty());
}

}  // namespace
