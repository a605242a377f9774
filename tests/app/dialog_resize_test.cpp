// Every dialog the user can resize (those a CDialogSizer follows), made as
// the program makes it: dragged larger by 100 x 60 and by 400 x 300, and
// shrunk to its smallest, each of its buttons and fields stays wholly
// inside it and clear of every other, and the button in its lower right
// corner keeps to that corner.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/large_text_editor_dlg.h"
#include "automation/form_script_dlg.h"
#include "designer/properties/advanced_html_dlg.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/browse/edit_browser_dlg.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/browse/rich_text_edit_dlg.h"

namespace doctest {
namespace {

constexpr int kHelp = 3001;   // Help, last in the row of buttons
constexpr int kClose = 3070;  // the Rich Text Editor's Close

// What a user works in a dialog; the parts of one (a combo box's edit, a
// tab bar's scroll buttons) are its own business.
bool IsControl(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTabBar*>(widget);
}

std::string Name(const QWidget* control) {
  std::string name = control->metaObject()->className();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) name += " \"" + button->text().toStdString() + "\"";
  const QVariant id = control->property("ctrlId");
  if (id.isValid()) name += " " + std::to_string(id.toInt());
  return name;
}

// The controls shown, each with its rectangle in the dialog.
std::vector<std::pair<const QWidget*, QRect>> ShownControls(QWidget* dialog) {
  std::vector<std::pair<const QWidget*, QRect>> shown;
  for (const QWidget* widget : dialog->findChildren<QWidget*>()) {
    if (!IsControl(widget) || !widget->isVisibleTo(dialog)) continue;
    bool part = false;
    for (const QWidget* up = widget->parentWidget(); up && up != dialog; up = up->parentWidget())
      part = part || IsControl(up);
    if (!part) shown.emplace_back(widget, QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()));
  }
  return shown;
}

// What is out of the dialog or over another control; empty when all is in
// its place.
std::string Misplaced(QWidget* dialog) {
  std::string fault;
  const auto shown = ShownControls(dialog);
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto& [control, at] = shown[i];
    if (!dialog->rect().contains(at)) fault += " " + Name(control) + " not inside;";
    for (size_t j = i + 1; j < shown.size(); ++j)
      if (at.intersects(shown[j].second)) fault += " " + Name(control) + " over " + Name(shown[j].first) + ";";
  }
  return shown.empty() ? " no controls" : fault;
}

std::string Text(const QPoint& p) { return std::to_string(p.x()) + ", " + std::to_string(p.y()); }

class DialogResize : public DocumentTest {
 protected:
  // The dialog dragged to each size in turn: what is misplaced at each.
  // `corner` is the control that keeps to the lower right corner.
  std::string Drag(QWidget* dialog, int corner) {
    Pump();
    const QSize opened = dialog->size();
    QWidget* kept = framework::FindControl(dialog, corner);
    if (!kept) return " (no control " + std::to_string(corner) + ")";
    auto gap = [&] {
      return dialog->rect().bottomRight() - QRect(kept->mapTo(dialog, QPoint(0, 0)), kept->size()).bottomRight();
    };
    const QPoint openedGap = gap();
    const struct {
      const char* name;
      QSize size;
    } sizes[] = {
        {"100 x 60 larger", opened + QSize(100, 60)},
        {"400 x 300 larger", opened + QSize(400, 300)},
        {"smallest", QSize(1, 1)},  // the window keeps to its minimum
        {"as opened", opened},
    };
    std::string fault;
    for (const auto& each : sizes) {
      dialog->resize(each.size);
      Pump();
      std::string here = Misplaced(dialog);
      if (const QPoint now = gap(); now != openedGap)
        here += " " + Name(kept) + " " + Text(now) + " px from the corner, not " + Text(openedGap) + ";";
      if (!here.empty()) fault += std::string(" at ") + each.name + ":" + here;
    }
    return fault;
  }
  // A modal dialog dragged while it runs.
  template <class D>
  std::string DragModal(D& dialog, int corner) {
    std::string fault = " (did not open)";
    dialogs.then<D>([&](D& shown) {
      fault = Drag(shown.GetWidget(), corner);
      shown.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    return fault;
  }
  // A modeless dialog dragged while it is open.
  template <class D>
  std::string DragModeless(D& dialog, int corner) {
    if (!dialog.Create()) return " (did not open)";
    dialog.ShowWindow(SW_SHOW);
    const std::string fault = Drag(dialog.GetWidget(), corner);
    dialog.DestroyWindow();
    return fault;
  }

  platform::DialogResponder dialogs;
};

TEST_F(DialogResize, EveryResizableDialogKeepsItsControlsInsideAndApart) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  CDBCtx& db = *doc->GetDBCtx();
  const struct {
    const char* name;
    std::function<std::string()> drag;
  } kDialogs[] = {
      {"Enlarged Text Editor",
       [&] {
         QString text = "Dune";
         CLargeTextEditorDlg editor;
         editor.SetText(0, text, 0);
         return DragModal(editor, IDCANCEL);
       }},
      {"Form Script",
       [&] {
         CDesFormScriptDlg script;
         return DragModal(script, kHelp);
       }},
      {"Advanced HTML Options",
       [&] {
         CAdvanceHTMLOptionsDlg options;
         return DragModal(options, kHelp);
       }},
      {"Query Choices Browser",
       [&] {
         CQueryBrowserDlg browser(*doc, db);
         return DragModeless(browser, kHelp);
       }},
      {"Editing Choices Browser",
       [&] {
         CEditBrowserDlg browser(*doc, db);
         browser.SetMode(CHOICES_EDITING);
         return DragModeless(browser, kHelp);
       }},
      {"Validation Choices Browser",
       [&] {
         CEditBrowserDlg browser(*doc, db);
         browser.SetMode(CHOICES_MODAL);
         return DragModeless(browser, kHelp);
       }},
      {"Rich Text Editor",
       [&] {
         CRichTextEditDlg editor(*doc);
         return DragModeless(editor, kClose);
       }},
  };
  std::string failed;
  for (const auto& each : kDialogs) {
    const std::string fault = each.drag();
    if (!fault.empty()) failed += std::string(each.name) + ":" + fault + "\n";
  }
  EXPECT_EQ(failed, "");
  EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace
}  // namespace doctest
