// Toolbars: the buttons each bar offers and shows, the layout kept across
// a restart, the Customize dialog with Reset, button sizes, the pictures,
// the palette bar's columns and the font-size box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/application.h"
#include "app/frames/customize_toolbar_dlg.h"
#include "app/frames/font_size_box.h"
#include "app/frames/main_frame.h"
#include "app/frames/palette_bar.h"
#include "app/frames/tng_toolbar.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/registry/registry_store.h"
#include "tests/app/app_environment.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A layout holds separators as plain command ids among the buttons. In saved text this id reads
// 33028, so the literal layout strings further down depend on its value.
constexpr UINT kSep = ID_TOOLBAR_SEPARATOR;

// Keeps the order and any repeats of the records, so the result can be matched element by element
// against an expected list.
std::vector<UINT> Commands(const std::vector<CTNGToolBar::Record>& records) {
  std::vector<UINT> commands;
  for (const auto& record : records) commands.push_back(record.command);
  return commands;
}

// Copies the defaults into a vector of their own, which tests can compare with GetLayout() or edit
// to build an expected layout.
std::vector<UINT> Defaults(UINT id) {
  const auto defaults = CTNGToolBar::GetDefaultButtons(id);
  return {defaults.begin(), defaults.end()};
}

// A running application with its main frame.
class RunningApp {
 public:
  // A constructor cannot use ASSERT, so the outcome goes into `ok`. Tests assert it before they
  // touch the frame or the bar. Declare the AppEnvironment first: locals are destroyed in reverse
  // order, so the application then shuts down while its environment still exists.
  RunningApp() {
    app.SetArguments({});
    ok = app.InitInstance();
  }
  // Also runs when an ASSERT ends a test early. The frame goes before ExitInstance, and the null
  // check covers a start that produced no frame.
  ~RunningApp() {
    if (CMainFrame* frame = app.GetMainFrame()) frame->DestroyWindow();
    app.ExitInstance();
  }
  CMainFrame* frame() { return app.GetMainFrame(); }
  // Dereferences the main frame unchecked, so it is valid only once `ok` has been asserted.
  CTNGToolBar& bar() { return app.GetMainFrame()->GetMainToolBar(); }

  CFvarTNGApp app;
  bool ok = false;
};

// A child frame of the main frame with its own toolbar of `id`.
struct ChildWithBar {
  explicit ChildWithBar(CMDIFrameWnd* main, UINT id) {
    frame = new CMDIChildWnd;
    // The && keeps CreateBar from running on a frame that failed to load; `created` is true only
    // when both steps worked.
    created = frame->LoadFrame(id, main) && bar.CreateBar(frame, id, true);
  }
  // This struct has no destructor to end the frame, so each test calls DestroyWindow on it, while
  // `bar` is still alive.
  CMDIChildWnd* frame;
  CTNGToolBar bar;
  bool created = false;
};

TEST(ToolbarButtons, EachBarOffersItsListInCatalogueOrder) {
  EXPECT_TRUE(CTNGToolBar::IsButtonAllowed(IDR_MAIN_TOOLBAR, 57664)) << "About: on no window's list";
  EXPECT_TRUE(CTNGToolBar::IsButtonAllowed(IDR_MAIN_TOOLBAR, 57600));
  EXPECT_FALSE(CTNGToolBar::IsButtonAllowed(IDR_MAIN_TOOLBAR, 32888));
  EXPECT_FALSE(CTNGToolBar::IsButtonAllowed(IDR_MAIN_TOOLBAR, 32919));
  // The same command, 57664, is allowed on the main toolbar above: the answer depends on the bar
  // as well as the button.
  EXPECT_FALSE(CTNGToolBar::IsButtonAllowed(130, 57664));
  EXPECT_TRUE(CTNGToolBar::IsButtonAllowed(156, kSep)) << "the separator always";
  // The main toolbar's count below rests on this figure: 245 less 138 excluded gives 107. A button
  // added to the catalogue changes both numbers unless it is excluded too.
  EXPECT_EQ(fwToolbarCatalogue().size(), 245u);

  testing_support::AppEnvironment env;
  RunningApp running;
  ASSERT_TRUE(running.ok);
  // 33084 is on the lists of 171 but not in the catalogue: never shown.
  const struct {
    UINT id;
    std::vector<UINT> available;
    // The default layout, in its own order rather than the catalogue's. Separators may repeat: bar
    // 171 has four, and the two side by side before 32915 are kept, not merged.
    std::vector<UINT> shown;
  } cases[] = {
      {138, {kSep, 57634, 32780, 32839, 32792, 32915, 32779, 57607, 32857}, {32792, kSep, 32915}},
      {171, {kSep, 32780, 33075, 32792, 32915, 33074, 32779, 33073, 57607, 33081},
       {33073, 33074, 33075, 33081, kSep, 32792, kSep, 57607, kSep, kSep, 32915}},
      {156, {kSep}, {}},  // no list
  };
  for (const auto& c : cases) {
    ChildWithBar child(running.frame(), c.id);
    ASSERT_TRUE(child.created);
    EXPECT_THAT(Commands(child.bar.GetAvailable()), ElementsAreArray(c.available)) << c.id;
    EXPECT_THAT(child.bar.GetLayout(), ElementsAreArray(c.shown)) << c.id;
    child.frame->DestroyWindow();
  }
  const auto& main = running.bar().GetAvailable();
  EXPECT_EQ(main.size(), 107u) << "the catalogue less the 138 commands of the exclusion list it holds";
  // The textbase-wide maintenance commands are the Manage Textbases menu's
  // only: Recover, Check, View Check Report, Copy, Rename, Delete.
  for (UINT command : {33056u, 32980u, 32846u, 32861u, 32772u, 32773u}) {
    EXPECT_FALSE(CTNGToolBar::IsButtonAllowed(IDR_MAIN_TOOLBAR, command)) << command;
    // Checks the live bar as well as the static rule above; a command that is not offered has no
    // record, and the lookup gives null.
    EXPECT_EQ(running.bar().FindRecord(command), nullptr) << command;
  }
  EXPECT_EQ(running.bar().GetLayout(), Defaults(IDR_MAIN_TOOLBAR));
  // The line before only shows that the bar follows its default table. The literal ids pin the
  // table itself, so an accidental edit there fails here.
  EXPECT_THAT(Defaults(IDR_MAIN_TOOLBAR), ElementsAre(57601, 57602, kSep, 32817, 32790, 32822, kSep, 32799, kSep,
                                                      32810, 32920, 57607, kSep, 57667, 57669));
  const CTNGToolBar::Record* open = running.bar().FindRecord(57601);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->toolTip, "Open Textbase");
  EXPECT_EQ(running.bar().FindRecord(32817)->picture, 4813u) << "small picture of Search > Query Screen";
}

// Three application runs share one environment, so each start reads what the run before it stored:
// customize, restart and reset, restart again. The inner blocks end a run before the next one
// begins.
TEST(Toolbar, CustomizedLayoutSurvivesARestartAndResetBringsBackTheDefaults) {
  testing_support::AppEnvironment env;
  // Built from the defaults so that it follows them: 15 entries lose 57601 at the front and gain
  // 57664 at the back. The dialog steps below must arrive at the same list.
  std::vector<UINT> customized = Defaults(IDR_MAIN_TOOLBAR);
  customized.erase(customized.begin());  // Open
  customized.push_back(57664);           // About, at the end
  {
    RunningApp running;
    ASSERT_TRUE(running.ok);
    platform::DialogResponder dialogs;
    // Queued before the command is sent, because the dialog opens and closes inside SendMessage
    // and the handler must be waiting by then.
    dialogs.then<CCustomizeToolbarDlg>([](CCustomizeToolbarDlg& dlg) {
      EXPECT_EQ(dlg.m_nIDHelp, CCustomizeToolbarDlg::kHelpMainToolbar);
      // Row 0 is 57601, the first default button, and Remove acts on the chosen row.
      platform::Choose(dlg, CCustomizeToolbarDlg::IDC_CURRENT, 0);
      platform::Press(dlg, CCustomizeToolbarDlg::IDC_REMOVE);
      auto* available = qobject_cast<QListWidget*>(framework::FindControl(dlg.GetWidget(), CCustomizeToolbarDlg::IDC_AVAILABLE));
      auto* current = qobject_cast<QListWidget*>(framework::FindControl(dlg.GetWidget(), CCustomizeToolbarDlg::IDC_CURRENT));
      EXPECT_EQ(available->item(0)->text(), "Separator");
      // What the main toolbar offers (the separator and the buttons not
      // shown, beside those shown), the Manage Textbases menu's own
      // commands left out.
      int shown = 0;
      // Separators are skipped because one stays on offer however many are in use. The defaults
      // hold 11 buttons; with Open removed 10 are shown, so the available list must have 97 rows,
      // its separator included.
      for (int i = 0; i < current->count(); ++i) shown += current->item(i)->data(Qt::UserRole).toUInt() != kSep;
      EXPECT_EQ(available->count() + shown, 107);
      for (int i = 0; i < available->count(); ++i) {
        const UINT offered = available->item(i)->data(Qt::UserRole).toUInt();
        for (UINT left : {33056u, 32980u, 32846u, 32861u, 32772u, 32773u}) EXPECT_NE(offered, left);
      }
      for (int i = 0; i < available->count(); ++i) {
        // Finds the row by the command stored with the item, so the test does not depend on where
        // the removed and offered buttons are listed.
        if (available->item(i)->data(Qt::UserRole).toUInt() == 57664) platform::Choose(dlg, CCustomizeToolbarDlg::IDC_AVAILABLE, i);
      }
      current->setCurrentRow(-1);  // nothing chosen: added at the end
      platform::Press(dlg, CCustomizeToolbarDlg::IDC_ADD);
      // Cancel only closes the dialog. The edits are not undone by it, as the layout check after
      // the command shows.
      platform::Press(dlg, IDCANCEL);
    });
    running.frame()->SendMessage(WM_COMMAND, ID_TOOLS_CUSTOMIZE_MAIN_TOOLBAR);
    // Nothing left in the queue proves that the command really opened the dialog; otherwise the
    // expectations inside the handler would be skipped silently.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(running.bar().GetLayout(), customized);
  }
  {
    RunningApp running;
    ASSERT_TRUE(running.ok);
    EXPECT_EQ(running.bar().GetLayout(), customized) << "kept as TB_128";

    platform::DialogResponder dialogs;
    dialogs.then<CCustomizeToolbarDlg>([](CCustomizeToolbarDlg& dlg) {
      platform::Choose(dlg, CCustomizeToolbarDlg::IDC_CURRENT, 2);
      // Row 2 of the customized layout is 32817, which moves above the separator at row 1. Reset
      // therefore has to discard a fresh change as well as the stored customization.
      platform::Press(dlg, CCustomizeToolbarDlg::IDC_MOVE_UP);
      platform::Press(dlg, CCustomizeToolbarDlg::IDC_RESET);
      platform::Press(dlg, IDCANCEL);
    });
    running.bar().Customize();
    EXPECT_EQ(running.bar().GetLayout(), Defaults(IDR_MAIN_TOOLBAR));
  }
  // A third start shows that Reset reached the registry and did not just change the bar on screen.
  RunningApp running;
  ASSERT_TRUE(running.ok);
  EXPECT_EQ(running.bar().GetLayout(), Defaults(IDR_MAIN_TOOLBAR));
  const auto saved = platform::RegistryStore::currentUser().readString(
      "Software\\Trellic\\Trellic Archivon\\ToolBars", "TB_128");
  // The stored form is decimal ids joined by commas, without one at the end.
  EXPECT_EQ(saved.value_or(""), "57601,57602,33028,32817,32790,32822,33028,32799,33028,32810,32920,57607,33028,57667,57669");
}

TEST(Toolbar, ASavedLayoutKeepsOnlyTheButtonsTheBarOffers) {
  testing_support::AppEnvironment env;
  // Written before the bar is created, since that is when it is read. Of the five entries, "x" is
  // no number and 32888 is not offered by bar 138, so both are dropped; the trailing comma adds
  // nothing. 57634 is kept although the default layout lacks it.
  platform::RegistryStore::currentUser().setValue("Software\\Trellic\\Trellic Archivon\\ToolBars", "TB_138",
                                                  std::string("32915,x,33028,32888,57634,"));
  RunningApp running;
  ASSERT_TRUE(running.ok);
  ChildWithBar child(running.frame(), 138);
  ASSERT_TRUE(child.created);
  EXPECT_THAT(child.bar.GetLayout(), ElementsAre(32915, kSep, 57634));
  child.frame->DestroyWindow();
}

TEST(Toolbar, LargeButtonsComeToBarsMadeAfterTheOptionChanged) {
  testing_support::AppEnvironment env;
  RunningApp running;
  ASSERT_TRUE(running.ok);
  // Set after the application has started, so the main toolbar already exists with small buttons
  // and only the child's bar is created under the new option.
  g_engineCtx->appOptions->LargeButtons = 1;
  ChildWithBar child(running.frame(), 130);
  ASSERT_TRUE(child.created);
  EXPECT_EQ(child.bar.GetToolBarCtrl()->iconSize(), QSize(32, 32));
  EXPECT_EQ(running.bar().GetToolBarCtrl()->iconSize(), QSize(16, 16)) << "the main toolbar keeps its size";
  const QWidget* button = child.bar.GetToolBarCtrl()->widgetForAction(child.bar.GetToolBarCtrl()->actions().at(0));
  // The button must leave at least 8 pixels around its 32-pixel picture.
  EXPECT_GE(button->minimumSize().width(), 40);
  EXPECT_EQ(child.bar.FindRecord(59652)->picture, 5205u) << "large picture of First Record";
  child.frame->DestroyWindow();
  // The option is reached through a global pointer, so it is put back while the application is
  // still running.
  g_engineCtx->appOptions->LargeButtons = 0;
}

TEST(ToolbarButtons, EveryCatalogueButtonHasAPicture) {
  for (const ToolbarButton& button : fwToolbarCatalogue()) {
    if (button.command == kSep) continue;
    const QIcon icon = fwToolbarIcon(button.command);
    // 16 and 32 are the two icon sizes the bars use, without and with large buttons.
    EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << button.command << " " << button.picture;
    EXPECT_FALSE(icon.pixmap(32, 32).isNull()) << button.command << " " << button.picture;
  }
}

TEST(PaletteBar, WrapsAfterEveryNthButton) {
  testing_support::AppEnvironment env;
  RunningApp running;
  ASSERT_TRUE(running.ok);
  CPaletteBar palette;
  ASSERT_TRUE(palette.Create(running.frame(), 59700));
  const UINT tools[] = {59662, 59663, 59664, 59665, 59666};
  // Five buttons leave the last row incomplete with two columns and with three, which is the case
  // the wrap checks rely on.
  ASSERT_TRUE(palette.SetButtons(tools, 5));
  EXPECT_EQ(palette.GetColumns(), 2);
  const auto wraps = [&palette] {
    std::vector<bool> wrapped;
    for (int i = 0; i < palette.GetCount(); ++i) wrapped.push_back(palette.IsWrapped(i));
    return wrapped;
  };
  // A button is marked when it ends a full row: with two columns these are indexes 1 and 3, with
  // three only index 2. Index 4 ends a partial row and stays unmarked.
  EXPECT_THAT(wraps(), ElementsAre(false, true, false, true, false));
  palette.SetColumns(3);
  EXPECT_THAT(wraps(), ElementsAre(false, false, true, false, false));
  // Changing the columns moves the row breaks only; the buttons keep their index and id.
  EXPECT_EQ(palette.GetItemID(4), 59666u);
  EXPECT_EQ(palette.GetButton(0)->toolTip(), "Line");
}

TEST(SizeComboBox, OffersTheSizesAndSelectsOnlyAnExactOne) {
  CSizeComboBox box;
  box.FillSizes();
  // Fatal on a mismatch, because the lines below read entry 15, the last of the 16.
  ASSERT_EQ(box.count(), 16);
  EXPECT_EQ(box.itemText(0), "8");
  EXPECT_EQ(box.itemText(15), "72");
  box.SelectSize(14);
  EXPECT_EQ(box.currentText(), "14");
  // A size without an entry leaves the earlier choice standing; it neither clears the box nor
  // moves to a neighbouring size.
  box.SelectSize(13);
  EXPECT_EQ(box.currentText(), "14") << "no entry reads 13";
}

}  // namespace
