// Where the dialogs open: every dialog that the command walk brings up, on
// a 1,024 x 768 screen, with the main window where users keep it
// (maximised, and small in the screen's bottom right corner), must open
// with its frame, title bar included, within the screen's available area,
// however tall its contents are, and stay there with each page of its
// property sheets given the room it asks for. The test prints a table of
// the dialogs met, a row each, and names those that fail.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <cstdlib>
#include <map>

#include "admin/field_dialog.h"
#include "admin/field_types.h"
#include "admin/structure_edit_dlg.h"
#include "engine/import.h"
#include "exchange/ask_import_dlg.h"
#include "platform/framework/window_fit.h"
#include "tests/app/command_walk_fixture.h"
#include "tests/support/window_fit_check.h"

namespace commandwalk {
namespace {

// This program's windows open on a screen of a user's size (the test main
// reads it before Qt starts).
const bool kScreenNamed = [] { return setenv("QUILLON_TEST_SCREEN", "1024x768", 1) == 0; }();

struct Arrangement {
  const char* name;
  void (*apply)(QMainWindow* main);
};

const Arrangement kArrangements[] = {
    {"maximised", [](QMainWindow* main) { main->showMaximized(); }},
    {"small in a corner",
     [](QMainWindow* main) {
       main->showNormal();
       const QRect area = main->screen()->availableGeometry();
       main->setGeometry(area.right() - 420, area.bottom() - 300, 400, 280);
     }},
};

// One dialog as the walk met it: where it came from and, for each
// arrangement, what was wrong ("" when it fitted).
struct Row {
  std::string command;                           // the first command seen to open it, and where
  std::map<std::string, std::string> placement;  // arrangement -> fault, "" when whole on the screen
};

class DialogPlacement : public CommandWalk {};

// The pages of each property sheet of the dialog (the dialog itself, or
// one inside it), each chosen as a user chooses its tab: a tab not shown
// whole, a page with less room than it asks for (a page made later
// squeezed into the room of the first), or the dialog no longer wholly on
// the screen. Empty when every page fits.
std::string PagesFault(QWidget* dialog, platform::MessageBoxResponder& boxes) {
  std::string fault;
  for (QTabBar* bar : dialog->findChildren<QTabBar*>()) {
    // A tab widget's pages are its own controls, laid out by it.
    if (qobject_cast<QTabWidget*>(bar->parentWidget())) continue;
    auto* stack = bar->parentWidget()->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!stack || !bar->isVisibleTo(dialog)) continue;
    for (int i = 0; i < bar->count(); ++i)
      if (!bar->rect().contains(bar->tabRect(i))) fault += " tab \"" + bar->tabText(i).toStdString() + "\" not whole;";
    const int first = bar->currentIndex();
    for (int i = 0; i < bar->count(); ++i) {
      boxes.escape();  // for a page that says why it will not be left
      bar->setCurrentIndex(i);
      QCoreApplication::processEvents();
      QWidget* place = stack->currentWidget();
      QWidget* page = place ? place->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
      if (bar->currentIndex() != i || !page) continue;  // a page that would not be left keeps the sheet
      const QSize asked = page->sizeHint();
      if (page->width() < asked.width() || page->height() < asked.height())
        fault += " page \"" + bar->tabText(i).toStdString() + "\" " + std::to_string(page->width()) + " x " +
                 std::to_string(page->height()) + " of the " + std::to_string(asked.width()) + " x " +
                 std::to_string(asked.height()) + " it asks;";
      const std::string off = testing_support::WhereNotWhollyOnTheScreen(dialog);
      if (!off.empty()) fault += " on page \"" + bar->tabText(i).toStdString() + "\":" + off;
    }
    boxes.escape();
    bar->setCurrentIndex(first);
    QCoreApplication::processEvents();
  }
  return fault;
}

TEST_F(DialogPlacement, EveryDialogOpensWhollyOnA1024By768Screen) {
  ASSERT_TRUE(kScreenNamed);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(screen.size(), QSize(1024, 768)) << "the test main did not take QUILLON_TEST_SCREEN";
  const std::vector<UINT> kinds = [&] {
    std::vector<UINT> built = BuiltKinds();
    built.insert(built.begin(), kNoTextbase);
    return built;
  }();
  const testing_support::TestShard shard = testing_support::ThisTestShard();
  std::map<std::string, Row> rows;  // by the dialog's title
  UINT place = kNoTextbase;
  const Arrangement* arrangement = nullptr;
  arrange = [&] {
    if (Main() && Main()->GetMainWindow()) arrangement->apply(Main()->GetMainWindow());
  };
  seeDialog = [&](QWidget* dialog, UINT command) {
    Row& row = rows[dialog->windowTitle().toStdString()];
    if (row.command.empty()) row.command = std::to_string(command) + " " + PlaceName(place);
    std::string& fault = row.placement[arrangement->name];
    if (fault.empty()) fault = testing_support::WhereNotWhollyOnTheScreen(dialog) + PagesFault(dialog, boxes);
  };
  for (const Arrangement& each : kArrangements) {
    arrangement = &each;
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (!shard.Takes(i)) continue;
      place = kinds[i];
      ASSERT_TRUE(Enter(place)) << PlaceName(place);
      std::vector<UINT> dialogCommands;
      for (const auto& [id, offer] : Offered()) {
        const CommandRow* row = fwFindCommand(id);
        if (offer.Enabled() && row && row->work == CMD_DIALOG) dialogCommands.push_back(id);
      }
      for (UINT id : dialogCommands) {
        ASSERT_TRUE(Enter(place)) << PlaceName(place) << " before " << id;
        Press(id);
      }
    }
  }
  std::string failed;
  std::printf("  %-44s %-10s %-10s  first opened by\n", "dialog", kArrangements[0].name, "small");
  for (const auto& [title, row] : rows) {
    std::string cells;
    for (const Arrangement& each : kArrangements) {
      const auto found = row.placement.find(each.name);
      const std::string fault = found == row.placement.end() ? "-" : found->second;
      cells += fault.empty() ? "whole      " : fault == "-" ? "-          " : "OFF        ";
      if (!fault.empty() && fault != "-") failed += "\"" + title + "\" (" + each.name + "):" + fault + "\n";
    }
    std::printf("  %-44s %s %s\n", title.c_str(), cells.c_str(), row.command.c_str());
  }
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(failed, "");
}


// A desktop's panel takes a strip of a 1,024 x 768 screen: a dialog that
// needs the whole height is moved into a scroll area there.
constexpr int kDesktopPanel = 48;

// What of Edit Fields a user cannot see or reach as it opens: a frame too
// tall for the screen beside a desktop panel, its contents moved into a
// scroll area, a button or tab not wholly shown, or the sheet's first page
// over an empty band a third of its height or more. Empty when all is in
// view.
std::string EditFieldsFault(QWidget* dialog, const CPropertySheet& sheet) {
  std::string fault = testing_support::WhereNotWhollyOnTheScreen(dialog);
  const QRect frame = framework::FrameOf(dialog);
  const int room = dialog->screen()->availableGeometry().height() - kDesktopPanel;
  if (frame.height() > room)
    fault += " " + std::to_string(frame.height()) + " px tall, " + std::to_string(room) + " px beside a panel;";
  if (dialog->property("fwContentsScrolled").toBool()) fault += " its contents must be scrolled;";
  const QRect inside = dialog->rect();
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(dialog)) continue;
    const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
    if (!inside.contains(at) || button->height() < button->minimumSizeHint().height())
      fault += " button \"" + button->text().toStdString() + "\" not whole;";
  }
  if (QTabBar* bar = sheet.GetTabControl()) {
    for (int i = 0; i < bar->count(); ++i)
      if (!bar->rect().contains(bar->tabRect(i))) fault += " tab \"" + bar->tabText(i).toStdString() + "\" not whole;";
  }
  if (const CPropertyPage* page = sheet.GetActivePage(); page && page->GetWidget()) {
    const QWidget* shown = page->GetWidget();
    int bottom = 0;
    for (const QWidget* control : shown->findChildren<QWidget*>())
      if (control->parentWidget() == shown && control->isVisibleTo(shown)) bottom = std::max(bottom, control->geometry().bottom());
    const int band = shown->height() - bottom;
    if (3 * band >= shown->height())
      fault += " an empty band of " + std::to_string(band) + " px under the page's " + std::to_string(bottom) + ";";
  }
  return fault;
}

// Edit Fields, opened from Edit Textbase Structure (no command opens it by
// itself, so the walk above never meets it), with its field sheet: whole
// on the screen, nothing to scroll, every button and tab in view.
TEST_F(DialogPlacement, EditFieldsFitsA1024By768ScreenWithNothingToScroll) {
  ASSERT_TRUE(kScreenNamed);
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  for (const Arrangement& each : kArrangements) {
    SCOPED_TRACE(each.name);
    arrange = [this, &each] {
      if (Main() && Main()->GetMainWindow()) each.apply(Main()->GetMainWindow());
    };
    ASSERT_TRUE(Enter(KIND_DISPLAY));
    platform::DialogResponder dialogs;
    std::string fault = "(Edit Fields did not open)";
    QSize size;
    dialogs.then<CEditTextbaseStructureDlg>([](CEditTextbaseStructureDlg& structure) {
      platform::Press(structure, CEditTextbaseStructureDlg::IDC_EDIT_FIELDS);
      platform::Press(structure, IDCANCEL);
    });
    dialogs.then<CDefineTextbaseFieldDlg>([&](CDefineTextbaseFieldDlg& fields) {
      fault = EditFieldsFault(fields.GetWidget(), fields.Sheet());
      size = fields.GetWidget()->size();
      // The tallest third page, a computed number's, grows the dialog
      // within the screen. (What the title field's indexing loses is
      // said.)
      boxes.answer(IDOK);
      platform::Choose(fields.Sheet().typePage, CDefineFieldTypePage::IDC_TYPE, admFieldTypePosition(FT_COMP_NUMBER));
      QCoreApplication::processEvents();
      if (fields.Sheet().TypePageTemplate() != CFieldTypeCompNumbPage::IDD) fault += " (no computed number page)";
      fields.Sheet().SetActivePage(2);
      QCoreApplication::processEvents();
      const std::string computed = EditFieldsFault(fields.GetWidget(), fields.Sheet());
      if (!computed.empty()) fault += " with a computed number's page:" + computed;
      boxes.answer(IDYES);  // Cancel All throws the change away
      platform::Press(fields, IDCANCEL);
    });
    Main()->SendMessage(WM_COMMAND, 32832);  // Maintain > Edit Textbase Structure
    Pump();
    std::printf("  Edit Fields, %s: %d x %d%s\n", each.name, size.width(), size.height(), fault.c_str());
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(fault, "");
  }
}

// Import Options, which no command opens by itself (a file is chosen
// first), with the pages of a record import and of a document import:
// whole on the screen, every tab whole and every page with the room it
// asks.
TEST_F(DialogPlacement, ImportOptionsShowEveryTabAndPageWholeOnA1024By768Screen) {
  ASSERT_TRUE(kScreenNamed);
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  for (const Arrangement& each : kArrangements) {
    arrange = [this, &each] {
      if (Main() && Main()->GetMainWindow()) each.apply(Main()->GetMainWindow());
    };
    ASSERT_TRUE(Enter(KIND_DISPLAY));
    CFvarTNGDoc* doc = Current();
    ASSERT_NE(doc, nullptr);
    for (const int docflag : {0, 1}) {
      SCOPED_TRACE(std::string(each.name) + (docflag ? ", document import" : ", record import"));
      IMPDESC desc;
      desc.Init(*doc->GetDBCtx(), docflag, 1);
      CAskImportDlg options(desc, *doc->GetDBCtx());
      platform::DialogResponder dialogs;
      std::string fault = " (did not open)";
      dialogs.then<CAskImportDlg>([&](CAskImportDlg& shown) {
        fault = testing_support::WhereNotWhollyOnTheScreen(shown.GetWidget()) + PagesFault(shown.GetWidget(), boxes);
        platform::Press(shown, IDCANCEL);
      });
      options.DoModal();
      EXPECT_EQ(fault, "");
    }
  }
}

}  // namespace
}  // namespace commandwalk
