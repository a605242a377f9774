// The command walk's fixture: the program put at a place (no textbase, or
// a window kind active on the three-record textbase), what its menus,
// toolbars and accelerators offer there, and one command pressed through
// the command route with its dialogs and message boxes cancelled and what
// it did recorded. The command walk and the dialog placement walk use it.
#pragma once

#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <map>
#include <set>
#include <functional>
#include <sstream>
#include "app/application.h"
#include "app/command_table.h"
#include "app/frames/accelerators.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/frames/menu_resources.h"
#include "app/frames/tng_toolbar.h"
#include "app/help/context_help_mode.h"
#include "app/help/help_topic_window.h"
#include "app/window_kinds.h"
#include "designer/form_design_view.h"
#include "designer/menu_design_view.h"
#include "designer/query_design_view.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_view_helper.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/print_dialog.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/recset.h"
#include "textbase/placeholder_view.h"
#include "tests/support/test_shard.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/textbase_doc.h"
#include "textbase/ask_load_object_dlg.h"
#include "textbase/menus/ask_tbm_file_dlg.h"

namespace commandwalk {

// Takes the addresses the program opens in the desktop's browser.
class BrowserStandIn : public QObject {
  Q_OBJECT
 public:
  int opened = 0;
 public slots:
  void open(const QUrl&) { ++opened; }
};

constexpr UINT kNoTextbase = 0;  // the place with no textbase open

// What one press did, as the walk saw it.
struct Observed {
  bool dialog = false;   // a modal, modeless or common dialog came up
  bool window = false;   // a window came up (a textbase window, help, the browser)
  bool closed = false;   // a window, the textbase or the program went
  bool state = false;    // what the windows show or keep changed
  bool message = false;  // a message box or a beep
  std::string Text() const {
    std::string text;
    for (auto [on, name] : {std::pair{dialog, "dialog"}, {window, "window"}, {closed, "closed"},
                            {state, "state"}, {message, "message"}}) {
      if (on) text += std::string(text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "nothing" : text;
  }
  // Whether it did the work the table gives it; a message that says why
  // it could not (nothing to move to, nothing saved) is doing something too.
  bool Did(CommandWork work) const {
    if (message) return true;
    switch (work) {
      case CMD_DIALOG: return dialog;
      // A window command pressed in the window it opens shows anew there.
      case CMD_WINDOW: return window || state;
      case CMD_STATE: return state;
      case CMD_CLOSE: return closed;
      case CMD_MESSAGE: return message;
      case CMD_SAVE: return state || dialog;
      case CMD_UNBUILT: return false;
    }
    return false;
  }
};

inline const char* WorkName(CommandWork work) {
  switch (work) {
    case CMD_UNBUILT: return "unbuilt";
    case CMD_DIALOG: return "dialog";
    case CMD_WINDOW: return "window";
    case CMD_STATE: return "state";
    case CMD_CLOSE: return "closed";
    case CMD_MESSAGE: return "message";
    case CMD_SAVE: return "save";
  }
  return "?";
}

// Where a command is offered, and whether it is enabled there.
struct Offer {
  std::map<std::string, bool> places;  // "menu &File", "toolbar 128", "accelerator Ctrl+O" -> enabled
  bool checked = false;                // a menu item that shows a check mark
  bool Enabled() const {
    for (const auto& [where, enabled] : places)
      if (enabled) return true;
    return false;
  }
  bool Agree() const {
    for (const auto& [where, enabled] : places)
      if (enabled != places.begin()->second) return false;
    return true;
  }
  std::string Text() const {
    std::string text;
    for (const auto& [where, enabled] : places) text += where + (enabled ? " on; " : " off; ");
    return text;
  }
};

inline std::string Rect(const QRect& r) {
  std::ostringstream s;
  s << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
  return s.str();
}

class CommandWalk : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    Options().AutoReportOpt = 2;  // search results in the display window
    Options().PrintUsing = 1;     // print and preview with the report printing form, without asking
    QDesktopServices::setUrlHandler("https", &browser, "open");
    QDesktopServices::setUrlHandler("http", &browser, "open");
  }

  void TearDown() override {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    LeaveModes();
    DocumentTest::TearDown();
  }

  // Ends what a command may have left on: the help pointer, the help window,
  // the Find and Replace dialogs.
  void LeaveModes() {
    if (fwInContextHelp()) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(Main() ? Main()->GetWidget() : QApplication::activeWindow(), &escape);
    }
    CHelpTopicWindow::Close();
    if (CMainFrame* main = Main()) {
      main->CloseFindReplace();
      main->CloseFindReplace2();
    }
    Pump();
  }

  // Puts the program at a place from a fresh start: no textbase, or the
  // textbase open on its three records with a window of `kind` active.
  bool Enter(UINT kind) {
    if (!EnterPlace(kind)) return false;
    if (arrange) arrange();
    Pump();
    return true;
  }

  bool EnterPlace(UINT kind) {
    LeaveModes();
    // A copy shows as a change of the clipboard only from an empty one.
    QApplication::clipboard()->clear();
    if (CFvarTNGDoc* doc = Current()) {
      // What the last press changed in an editing window is dropped: the
      // close asks nothing.
      for (UINT editing : {KIND_EDIT_SECONDARY, KIND_EDIT, KIND_RECORD_SKELETON})
        if (CFormWindowViewHelper* helper = doc->FormHelperOfKind(editing)) helper->DiscardRecordChanges();
      // What it changed in the form designer's form is dropped too.
      for (UINT designerKind : {KIND_FORM_DESIGNER, KIND_QUERY_DESIGNER, KIND_MENU_DESIGNER})
        if (CFormWindowViewHelper* designer = doc->FormHelperOfKind(designerKind))
          designer->m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
      doc->OnFileClose();
    }
    Pump();
    if (kind == kNoTextbase) return Current() == nullptr;
    // The first window is another than the one walked, so that bringing
    // the textbase forward again shows a change.
    Options().InitialWindow = kind == KIND_QUERY_SCREEN ? 2 : 0;
    CFvarTNGDoc* doc = Open();
    if (!doc) return false;
    doc->OnFindAllRecords();
    Pump();
    // The record windows start on the middle record, where every move goes
    // somewhere.
    if (doc->CanMoveRecord(MOVE_NEXT)) doc->MoveRecord(MOVE_NEXT);
    Pump();
    // The saved queries window lists a saved set, and another one is saved
    // once it is open, which its Refresh brings into the list.
    if (kind == KIND_SAVED_QUERIES && !SaveCurrentSet(*doc, "Walk")) return false;
    CView* view = kind == KIND_FORM_DESIGNER    ? StartFormDesigner(*doc)
                  : kind == KIND_QUERY_DESIGNER ? StartQueryDesigner(*doc)
                  : kind == KIND_MENU_DESIGNER  ? StartMenuDesigner(*doc)
                                                : doc->ShowWindowOfKind(kind);
    Pump();
    if (!view || doc->ActivateView(kind) != 1) return false;
    Pump();
    if (kind == KIND_SAVED_QUERIES && !SaveCurrentSet(*doc, "Walk " + std::to_string(++savedSets))) return false;
    // The image windows show no record until Show Record Images (or the
    // window they open from) gives them one: they are not moved before.
    const bool imageWindow = kind == KIND_IMAGES || kind == KIND_THUMBNAILS || kind == KIND_IMAGE_ANNOTATION;
    if (doc->FormHelperOfKind(kind) && !imageWindow && doc->GetActiveRecordView() == nullptr &&
        doc->CanMoveRecord(MOVE_NEXT))
      doc->MoveRecord(MOVE_NEXT);
    Pump();
    app.OnIdle(0);
    // The report is formatted, and it too starts on the middle record.
    if (kind == KIND_REPORT) {
      while (app.OnIdle(1)) {
      }
      doc->MoveRecord(MOVE_NEXT);
      Pump();
    }
    // The record windows' middle record changes behind their backs once
    // they show it, which their Refresh brings in.
    if ((kind == KIND_DISPLAY || kind == KIND_REPORT) && !ChangeMiddleRecord()) return false;
    // The information window counts the records: another session adds one.
    if (kind == KIND_TEXTBASE_INFO && !AddRecord()) return false;
    return true;
  }

  // The form designer starts as Design Form starts it, on a new Basic form
  // to which a box of every other kind is added, so that each Add and
  // Select All command has boxes of its kind.
  CView* StartFormDesigner(CFvarTNGDoc& doc) {
    {
      platform::DialogResponder open;
      open.then<CAskLoadObject>([](CAskLoadObject& d) {
        platform::Choose(d, 3029, 1);
        platform::Press(d, IDOK);
      });
      if (doc.StartDesigner(KIND_FORM_DESIGNER) != 0) return nullptr;
      Pump();
    }
    auto* view = dynamic_cast<CFormDesignView*>(doc.FindViewOfKind(KIND_FORM_DESIGNER));
    if (!view) return nullptr;
    for (uint16_t kind : {BOXK_LITERAL, BOXK_PICTURE, BOXK_BUTTON, BOXK_INPUT}) view->DesignHelper().AddDesignBox(kind);
    // The first box is the one selected, as when the form was opened.
    CFormDesignViewHelper& helper = view->DesignHelper();
    helper.ClearSelection();
    helper.AddToSelection(helper.Context().recordBoxes.At(0));
    view->DesignHelper().m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
    return view;
  }

  // The query-screen designer starts as Design Query Screen starts it, on
  // a new Basic screen with a text box added.
  CView* StartQueryDesigner(CFvarTNGDoc& doc) {
    {
      platform::DialogResponder open;
      open.then<CAskLoadObject>([](CAskLoadObject& d) {
        platform::Choose(d, 3029, 1);
        platform::Press(d, IDOK);
      });
      if (doc.StartDesigner(KIND_QUERY_DESIGNER) != 0) return nullptr;
      Pump();
    }
    auto* view = dynamic_cast<CQBEDesignView*>(doc.FindViewOfKind(KIND_QUERY_DESIGNER));
    if (!view) return nullptr;
    CQBEDesignViewHelper& helper = view->DesignHelper();
    helper.AddDesignBox(BOXK_LITERAL);
    helper.ClearSelection();
    helper.AddToSelection(helper.Context().recordBoxes.At(0));
    helper.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
    return view;
  }

  // The menu-screen designer starts as Design starts it, on a new menu
  // screen file with two textbase boxes (the first selected) and a box of
  // every other kind; the textbase boxes name no textbase, so that Save
  // says so instead of writing.
  CView* StartMenuDesigner(CFvarTNGDoc& doc) {
    {
      platform::DialogResponder open;
      platform::CommonDialogResponder file;
      open.then<CAskTBMFile>([](CAskTBMFile& d) {
        platform::Press(d, 1143);
        platform::Press(d, IDOK);
      });
      file.answer<CFileDialog>([this](CFileDialog& d) {
        d.SetChosenFiles({QString::fromStdString(tb.folder() + "walk.cbm")});
        return IDOK;
      });
      if (doc.StartDesigner(KIND_MENU_DESIGNER) != 0) return nullptr;
      Pump();
    }
    auto* view = dynamic_cast<CSearchMenuDesignView*>(doc.FindViewOfKind(KIND_MENU_DESIGNER));
    if (!view) return nullptr;
    CMenuDesignViewHelper& helper = view->DesignHelper();
    for (uint16_t kind : std::initializer_list<uint16_t>{BOXK_FIELD, BOXK_FIELD, kAddMenuScreenBox, BOXK_LITERAL,
                                                         BOXK_PICTURE, BOXK_BUTTON, BOXK_INPUT})
      helper.AddDesignBox(kind);
    helper.ClearSelection();
    helper.AddToSelection(helper.Context().recordBoxes.At(0));
    helper.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
    return view;
  }

  // Another session writes the middle record's title.
  bool ChangeMiddleRecord() {
    CDBCtx other;
    if (tb.Open(other) != ST_OK) return false;
    const int32_t written =
        testing_support::TextbaseFixture::Write(other, {{"Title", "Walk " + std::to_string(++changes)}}, 2);
    dbCloseTextbase(other);
    return written == 2;
  }

  // Another session adds a record.
  bool AddRecord() {
    CDBCtx other;
    if (tb.Open(other) != ST_OK) return false;
    const int32_t written = testing_support::TextbaseFixture::Write(other, {{"Title", "Walk added"}});
    dbCloseTextbase(other);
    return written > 0;
  }

  // Saves the document's current set under the name.
  static bool SaveCurrentSet(CFvarTNGDoc& doc, const std::string& name) {
    CDBHeader* header = doc.GetDBCtx()->engPrimaryDBh();
    const CTBRSet* set = doc.GetCurrentSet();
    if (!header || !set || !set->getRecSet()) return false;
    TBOBJINFO info;
    info.name = name;
    info.flags = OBJF_PRIVATE;
    std::vector<uint8_t> data;
    if (set->EncodeSet(header->Database().GetObjFile(info.flags), data) != ST_OK) return false;
    info.recordCount = static_cast<uint32_t>(set->getRecSet()->getSetCount());
    return tbfSaveObject(*header, OBJ_SET, info, data) == 0;
  }

  // The window kinds whose views are built: each is opened once to see.
  std::vector<UINT> BuiltKinds() {
    std::vector<UINT> kinds;
    for (const WindowKindRow& row : fwWindowKinds()) {
      if (row.kind == KIND_MAIN || !row.view || (row.flags & KINDF_INVISIBLE) || row.menuBar == 0) continue;
      if (!Enter(row.kind)) continue;
      CView* view = Current()->FindViewOfKind(row.kind);
      if (view && !dynamic_cast<CPlaceholderView*>(view)) kinds.push_back(row.kind);
    }
    return kinds;
  }

  // What the menus, toolbars and accelerators of the place offer.
  std::map<UINT, Offer> Offered() {
    std::map<UINT, Offer> offered;
    CMainFrame* main = Main();
    // Menus: each popup is updated as when it is about to show.
    std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* menu, const std::string& path) {
      emit menu->aboutToShow();
      for (QAction* action : menu->actions()) {
        const std::string text = path + " > " + action->text().toStdString();
        if (QMenu* submenu = action->menu()) {
          walk(submenu, text);
        } else if (const UINT id = framework::GetCommandId(action); id && !action->isSeparator()) {
          offered[id].places["menu" + text] = action->isEnabled();
          offered[id].checked = offered[id].checked || action->isChecked();
        }
      }
      emit menu->aboutToHide();
    };
    for (QAction* action : main->GetMenuBar()->actions())
      if (QMenu* menu = action->menu()) walk(menu, "");
    // Toolbars: updated at idle.
    app.OnIdle(0);
    QMdiSubWindow* activeSub = main->GetMdiArea() ? main->GetMdiArea()->activeSubWindow() : nullptr;
    for (QToolBar* bar : main->GetMainWindow()->findChildren<QToolBar*>()) {
      if (!bar->isVisible()) continue;
      // A window's own toolbar works for that window: only the active one's
      // counts here.
      QWidget* owner = bar->parentWidget();
      while (owner && !qobject_cast<QMdiSubWindow*>(owner)) owner = owner->parentWidget();
      if (owner && owner != activeSub) continue;
      for (QAction* action : bar->actions()) {
        const UINT id = framework::GetCommandId(action);
        if (!id || action->isSeparator() || !action->isVisible()) continue;
        offered[id].places["toolbar " + bar->windowTitle().toStdString() + " " + std::to_string(id)] =
            action->isEnabled();
      }
    }
    // Accelerators: the keys of the window's own table, then those of the
    // main table, each as the frame checks its command before carrying it
    // out.
    for (const auto& [key, command] : Accelerators()) {
      CCmdUI state;
      state.m_nID = command;
      state.DoUpdate(main, true);
      offered[command].places["accelerator " + QKeySequence(key).toString().toStdString()] = state.m_bEnabled;
    }
    return offered;
  }

  // The keys of the place and the commands they post: the active window's
  // table first, then every key of the main table it does not hold.
  std::vector<std::pair<QKeyCombination, UINT>> Accelerators() {
    const auto* active = dynamic_cast<CChildFrame*>(Main()->MDIGetActive());
    std::vector<std::pair<QKeyCombination, UINT>> keys;
    for (const UINT id : {active ? active->GetWindowKind() : 0u, IDR_ACCEL_MAIN}) {
      const CAcceleratorTable* table = id ? CAcceleratorTable::Find(id) : nullptr;
      if (!table) continue;
      for (const CAcceleratorTable::Entry& entry : table->Entries()) {
        const bool taken = std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return k.first == entry.key; });
        if (!taken) keys.emplace_back(entry.key, entry.command);
      }
    }
    return keys;
  }

  // Everything a command may change that the windows show or keep.
  std::string Fingerprint() {
    std::ostringstream s;
    CMainFrame* main = Main();
    if (!main || !main->GetMainWindow()) return "no main window";
    QMainWindow* window = main->GetMainWindow();
    s << "title " << window->windowTitle().toStdString() << "; main " << Rect(window->geometry()) << ' '
      << window->windowState() << "; bar " << main->GetMenuBarId() << "; status " << main->GetStatusMode() << '\n';
    for (QToolBar* bar : window->findChildren<QToolBar*>())
      s << "toolbar " << bar->windowTitle().toStdString() << ' ' << bar->isVisible() << '\n';
    for (QStatusBar* bar : window->findChildren<QStatusBar*>()) {
      s << "status bar " << bar->isVisible();
      for (QLabel* pane : bar->findChildren<QLabel*>()) s << " [" << pane->text().toStdString() << ']';
      s << '\n';
    }
    if (QMdiArea* area = main->GetMdiArea()) {
      for (QMdiSubWindow* sub : area->subWindowList()) {
        s << "window " << sub->windowTitle().toStdString() << ' ' << sub->isVisible() << ' ' << sub->windowState()
          << ' ' << Rect(sub->geometry()) << (sub == area->activeSubWindow() ? " active" : "") << '\n';
      }
    }
    std::function<void(QMenu*)> checks = [&](QMenu* menu) {
      for (QAction* action : menu->actions()) {
        if (action->menu()) checks(action->menu());
        else if (action->isChecked()) s << "checked " << framework::GetCommandId(action) << '\n';
        // An item that names what it would do next (Show or Hide
        // Annotations) changes its text.
        // So do the form designer's View Records, Show Margin Area and
        // Work in Margin Area.
        if (const UINT id = action->menu() ? 0 : framework::GetCommandId(action);
            id == 32873 || id == 32930 || id == 32936 || id == 32937)
          s << "item " << id << ' ' << action->text().toStdString() << '\n';
      }
    };
    for (QAction* action : main->GetMenuBar()->actions())
      if (action->menu()) checks(action->menu());
    if (CFvarTNGDoc* doc = Current()) {
      s << "textbase " << doc->GetPathName().toStdString() << ' ' << doc->TestState(COND_TEXTBASE_OPEN) << '\n';
      for (CView* view : doc->GetViews()) {
        const UINT kind = CFvarTNGDoc::WindowKindOf(view);
        if (CFormWindowViewHelper* helper = doc->FormHelperOfKind(kind))
          s << "record of " << kind << ' ' << helper->GetRecno() << '\n';
        // A layout surface shows its selected boxes with handles.
        if (auto* surface = dynamic_cast<CDesignUtilViewHelper*>(doc->FormHelperOfKind(kind))) {
          s << "selected in " << kind << ':';
          for (const CBox* box : surface->Selection()) s << ' ' << box->m_name << '/' << box->m_kind;
          s << '\n';
        }
      }
    }
    // What the windows' boxes, edits and lists hold.
    if (QMdiArea* area = main->GetMdiArea()) {
      for (QMdiSubWindow* sub : area->subWindowList()) {
        s << "texts of " << sub->windowTitle().toStdString() << ':';
        for (QTextEdit* edit : sub->findChildren<QTextEdit*>())
          if (edit->isVisible()) s << " [" << edit->toPlainText().toStdString() << ']';
        for (QPlainTextEdit* edit : sub->findChildren<QPlainTextEdit*>())
          s << " [" << edit->toPlainText().toStdString() << ']';
        // Boxes show their texts in controls of their own, and keep a
        // selection.
        for (QWidget* widget : sub->findChildren<QWidget*>()) {
          CBox* box = dynamic_cast<CBox*>(CWnd::FromWidget(widget));
          if (!box || !widget->isVisible()) continue;
          int start = 0;
          int end = 0;
          box->GetSel(start, end);
          s << " {" << (box->Contents() ? box->Contents()->Text().toStdString() : std::string()) << '|' << start
            << ',' << end << '}';
        }
        for (QListWidget* list : sub->findChildren<QListWidget*>())
          for (int row = 0; row < list->count(); ++row) s << " <" << list->item(row)->text().toStdString() << '>';
        // Where the window's views are scrolled to.
        for (QAbstractScrollArea* area : sub->findChildren<QAbstractScrollArea*>())
          if (area->isVisible()) s << " @" << area->horizontalScrollBar()->value() << ',' << area->verticalScrollBar()->value();
        s << '\n';
      }
    }
    s << "clipboard " << QApplication::clipboard()->text().toStdString() << '\n';
    // Boxes copied in a designer go to the clipboard in a format of their own.
    if (const QMimeData* data = QApplication::clipboard()->mimeData())
      s << "clipboard formats " << data->formats().join(',').toStdString() << '\n';
    s << "help pointer " << fwInContextHelp() << '\n';
    if (CHelpTopicWindow* help = CHelpTopicWindow::Get(false))
      s << "help " << help->CurrentPage().toString().toStdString() << '\n';
    return s.str();
  }

  // Presses a command through the command route, as a menu item or an
  // accelerator does, with every dialog and message box cancelled.
  Observed Press(UINT id) {
    Observed seen;
    const std::string before = Fingerprint();
    std::set<QWidget*> shownBefore;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible()) shownBefore.insert(widget);
    std::set<QMdiSubWindow*> framesBefore;
    QMdiSubWindow* activeBefore = nullptr;
    if (QMdiArea* area = Main()->GetMdiArea()) {
      for (QMdiSubWindow* sub : area->subWindowList()) framesBefore.insert(sub);
      activeBefore = area->activeSubWindow();
    }
    QPointer<QWidget> mainWidget = Main()->GetWidget();
    CFvarTNGDoc* docBefore = Current();
    const int browsed = browser.opened;

    platform::DialogResponder dialogs;
    platform::CommonDialogResponder commonDialogs;
    const size_t boxesBefore = boxes.boxes().size() + boxes.beeps().size();
    for (int i = 0; i < 4; ++i) {
      dialogs.then<CWnd>([this, id](CWnd& dialog) {
        if (seeDialog && dialog.GetWidget()) seeDialog(dialog.GetWidget(), id);
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
      });
      commonDialogs.cancel();
      boxes.escape();
    }
    Main()->SendMessage(WM_COMMAND, id);
    Pump();

    seen.dialog = !dialogs.shown().empty() || !commonDialogs.shown().empty();
    seen.message = boxes.boxes().size() + boxes.beeps().size() != boxesBefore;
    seen.window = browser.opened != browsed;
    if (!mainWidget || !Main()) {
      seen.closed = true;
      return seen;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible() || shownBefore.count(widget)) continue;
      if (seeDialog && qobject_cast<QDialog*>(widget)) seeDialog(widget, id);
      (qobject_cast<QDialog*>(widget) ? seen.dialog : seen.window) = true;
    }
    std::set<QMdiSubWindow*> framesAfter;
    if (QMdiArea* area = Main()->GetMdiArea()) {
      for (QMdiSubWindow* sub : area->subWindowList()) framesAfter.insert(sub);
      // Another window brought forward counts as one that came up.
      if (area->activeSubWindow() && area->activeSubWindow() != activeBefore) seen.window = true;
    }
    for (QMdiSubWindow* sub : framesAfter)
      if (!framesBefore.count(sub)) seen.window = true;
    for (QMdiSubWindow* sub : framesBefore)
      if (!framesAfter.count(sub)) seen.closed = true;
    if (docBefore && Current() != docBefore) seen.closed = true;
    seen.state = Fingerprint() != before;
    return seen;
  }

  // The place's name in failure messages.
  static std::string PlaceName(UINT kind) {
    return kind == kNoTextbase ? "with no textbase open" : "in window kind " + std::to_string(kind);
  }

  // Walks one place: what it offers, then each enabled command pressed from
  // a fresh start. Exit ends the program, so it is pressed last, and only
  // with `exit`. A place walked in `parts` parts presses here only every
  // `parts`-th of its commands from the `part`-th (from 0); what it offers
  // is checked in its first part.
  void WalkPlace(UINT kind, bool exit, size_t part = 0, size_t parts = 1) {
    ASSERT_TRUE(Enter(kind)) << PlaceName(kind);
    const std::map<UINT, Offer> offered = Offered();
    const bool check = part == 0;
    std::vector<UINT> enabled;
    for (const auto& [id, offer] : offered) {
      if (check) {
        EXPECT_TRUE(offer.Agree()) << "command " << id << " " << PlaceName(kind) << ": " << offer.Text();
        EXPECT_NE(fwFindCommand(id), nullptr) << "command " << id << " has no row in the command table";
        if (offer.Enabled()) {
          EXPECT_TRUE(fwCommandBuilt(id)) << "unbuilt command " << id << " offered " << PlaceName(kind);
        }
      }
      if (!offer.Enabled()) continue;
      // The Window list's checked entry is the active window itself.
      if (offer.checked && id >= AFX_IDM_FIRST_MDICHILD) continue;
      if (id != ID_APP_EXIT) enabled.push_back(id);
    }
    if (exit && offered.count(ID_APP_EXIT) && offered.at(ID_APP_EXIT).Enabled()) enabled.push_back(ID_APP_EXIT);
    for (size_t i = 0; i < enabled.size(); ++i) {
      if (i % parts != part) continue;
      const UINT id = enabled[i];
      const CommandRow* row = fwFindCommand(id);
      if (!row) continue;
      ASSERT_TRUE(Enter(kind)) << PlaceName(kind) << " before " << id;
      const Observed seen = Press(id);
      walked.push_back(std::to_string(id) + " " + PlaceName(kind) + ": " + seen.Text());
      // Display Record's rule offers it in the display window itself, where
      // the record it would show is shown already.
      if (id == 32811 && kind == 130) continue;
      // The log, information and exception file windows preview their text in the print
      // preview dialog: a text has no record pages for the preview window.
      if (id == 57609 && (kind == 138 || kind == 139 || kind == 146) && seen.dialog) continue;
      // The designers' Refresh loads what their boxes show again: their
      // content descriptions, which no record changes, unless the form
      // designer's View Records is on.
      if (id == 32857 && (kind == KIND_FORM_DESIGNER || kind == KIND_QUERY_DESIGNER || kind == KIND_MENU_DESIGNER))
        continue;
      // The web windows always offer the browser's Back, Forward, Stop and
      // Reload, which on a blank page with no history have nothing to do;
      // Catalog Current Web Page asks the window's script control, which
      // nothing ever loads.
      if ((kind == 170 || kind == 171) && ((id >= 33073 && id <= 33075) || id == 33081 || id == 33084)) continue;
      EXPECT_TRUE(seen.Did(row->work)) << "command " << id << " " << PlaceName(kind) << " should have given a "
                                       << WorkName(row->work) << " but did " << seen.Text() << "\n  offered: "
                                       << offered.at(id).Text();
    }
  }

  BrowserStandIn browser;
  // Called once a place is entered, before anything is pressed there (the
  // main window put where a user has it).
  std::function<void()> arrange;
  // Called with each dialog a press brings up, while it is up, and the
  // command pressed.
  std::function<void(QWidget* dialog, UINT command)> seeDialog;
  int savedSets = 0;                // sets saved behind the saved queries window's back
  int changes = 0;                  // records changed behind the record windows' backs
  std::vector<std::string> walked;  // what each press did, for the record
};

}  // namespace commandwalk
