// The accelerator keys in every window kind: with the program at a place
// (no textbase, or a built window kind active on the three-record
// textbase), each key of the place's tables is typed into the widget that
// has the focus there. A key whose command has an enabled menu item must
// post that command to the main frame, the road a menu item takes; the
// report window's own keys come first there, and every other key of the
// main table works as well. The test prints a table: a row per place, the
// keys typed, and those that did not post their command.
//
// The posted commands are taken off the road here (what each command then
// does is the command walk's to show), except that F2 and Ctrl+R are
// typed for real in the report window.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/framework/window_message_event.h"
#include "tests/app/command_walk_fixture.h"

namespace commandwalk {
namespace {

// Takes the commands posted to the main frame off the road, and keeps them.
class PostedCommands : public QObject {
 public:
  explicit PostedCommands(QWidget* frame) : m_frame(frame) { QCoreApplication::instance()->installEventFilter(this); }
  ~PostedCommands() override { QCoreApplication::instance()->removeEventFilter(this); }
  std::vector<UINT> commands;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (receiver != m_frame || event->type() != framework::WindowMessageEvent::EventType()) return false;
    const auto* posted = static_cast<framework::WindowMessageEvent*>(event);
    if (posted->message != WM_COMMAND) return false;
    commands.push_back(static_cast<UINT>(LOWORD(posted->wParam)));
    return true;
  }

 private:
  QWidget* m_frame;
};

class WindowAccelerators : public CommandWalk {
 protected:
  // The commands of the menu bar's items, and whether each is enabled
  // (updated as when its popup is about to show).
  std::map<UINT, bool> MenuItems() {
    std::map<UINT, bool> items;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      emit menu->aboutToShow();
      for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
          walk(submenu);
        } else if (const UINT id = framework::GetCommandId(action); id && !action->isSeparator()) {
          items[id] = items[id] || action->isEnabled();
        }
      }
      emit menu->aboutToHide();
    };
    for (QAction* action : Main()->GetMenuBar()->actions())
      if (QMenu* menu = action->menu()) walk(menu);
    return items;
  }

  // Where a user's key goes: the focused widget of the main window, else
  // the active window's view, else the main frame.
  QWidget* KeyTarget() {
    QWidget* top = Main()->GetWidget()->window();
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == top) return focus;
    if (CMDIChildWnd* child = Main()->MDIGetActive())
      if (CView* view = child->GetActiveView(); view && view->GetWidget()) return view->GetWidget();
    return Main()->GetWidget();
  }

  static void Type(QWidget* target, QKeyCombination key) {
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
  }
};

TEST_F(WindowAccelerators, EachKeyRunsItsCommandWhereItsMenuItemIsEnabled) {
  std::vector<UINT> places = BuiltKinds();
  ASSERT_NE(std::find(places.begin(), places.end(), KIND_REPORT), places.end());
  places.insert(places.begin(), kNoTextbase);
  std::string failed;
  size_t typed = 0;
  for (const UINT place : places) {
    ASSERT_TRUE(Enter(place)) << PlaceName(place);
    const std::map<UINT, bool> items = MenuItems();
    std::string row;
    for (const auto& [key, command] : Accelerators()) {
      const std::string name = QKeySequence(key).toString().toStdString();
      const auto item = items.find(command);
      // The window's own keys always count; a key of the main table where
      // its menu item is enabled.
      const bool own = CAcceleratorTable::Find(place) && CAcceleratorTable::Find(place)->CommandFor(key) == command;
      if (!own && (item == items.end() || !item->second)) continue;
      PostedCommands posted(Main()->GetWidget());
      Type(KeyTarget(), key);
      QCoreApplication::processEvents();
      ++typed;
      row += " " + name;
      if (posted.commands != std::vector<UINT>{command}) {
        row += "(!)";
        failed += PlaceName(place) + ": " + name + " posted" + (posted.commands.empty() ? " nothing" : "");
        for (UINT id : posted.commands) failed += " " + std::to_string(id);
        failed += " instead of " + std::to_string(command) + "\n";
      }
    }
    std::printf("  %-26s%s\n", PlaceName(place).c_str(), row.c_str());
  }
  EXPECT_GT(typed, 100u);
  EXPECT_EQ(failed, "");
}

TEST_F(WindowAccelerators, InTheReportWindowF2EditsTheRecordAndCtrlRMovesOn) {
  ASSERT_TRUE(Enter(KIND_REPORT));
  CFvarTNGDoc* doc = Current();
  ASSERT_NE(doc, nullptr);
  CFormWindowViewHelper* report = doc->FormHelperOfKind(KIND_REPORT);
  ASSERT_NE(report, nullptr);
  const int32_t before = report->GetRecno();
  Type(KeyTarget(), QKeyCombination(Qt::ControlModifier, Qt::Key_R));
  Pump();
  EXPECT_NE(report->GetRecno(), before) << "Ctrl+R: Next Record";
  ASSERT_EQ(doc->GetActiveView(), doc->FindViewOfKind(KIND_REPORT));
  Type(KeyTarget(), QKeyCombination(Qt::Key_F2));
  Pump();
  CView* edit = doc->FindViewOfKind(KIND_EDIT);
  ASSERT_NE(edit, nullptr) << "F2: Edit Record";
  EXPECT_EQ(doc->FormHelperOfKind(KIND_EDIT)->GetRecno(), report->GetRecno());
}

}  // namespace
}  // namespace commandwalk
