// The form designer in the running program on a real textbase: Design Form
// and its Open Form, a tabular report form reordered with the mouse and
// saved for the report window, a saved change reloading the windows of the
// form (an edit window asked about its record first), a label form of
// pasted boxes printing three labels across, Preview showing the unsaved
// design, a box's double click and right click, and the close button's
// first click after a drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <map>

#include "app/dialogs/save_object_dlg.h"
#include "designer/init_tabular_form_dlg.h"
#include "designer/properties/box_properties_dlg.h"
#include "designer/select_form_dlg.h"
#include "designer/select_window_form_dlg.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_definition.h"
#include "output/ask_starting_label_dlg.h"
#include "output/display_prev_view.h"
#include "output/doc_output.h"
#include "platform/framework/command_items.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/print_dialog.h"
#include "platform/profile/private_profile.h"
#include "textbase/query/view_report_options_dlg.h"
#include "tests/designer/designer_fixture.h"
#include "tests/support/window_fit_check.h"

namespace designertest {
namespace {

constexpr UINT ID_DISPLAY_REPORT = 32809;
constexpr UINT ID_EDIT_RECORD = 32800;

class FormDesignerWindow : public DesignerTest {
 protected:
  std::vector<uint16_t> Fields(CFormWindowViewHelper& helper) {
    std::vector<uint16_t> fields;
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && !box->m_items.empty()) fields.push_back(box->m_items[0].field);
    return fields;
  }
  // Drags a box by its label with the mouse.
  void DragBox(CBox* box, int dx) {
    QWidget* widget = box->GetWidget();
    ASSERT_NE(widget, nullptr);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(widget, QPoint(4 + dx * step / 4, 4));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4 + dx, 4));
    Pump();
  }
  // Select Forms, the report row given the form of that name.
  void ChooseReportForm(const QString& name) {
    dialogs.then<CSelectFormDlg>([this, name](CSelectFormDlg& d) {
      dialogs.then<CSelectWindowFormDlg>([name](CSelectWindowFormDlg& w) {
        auto* list = w.GetDlgItemWidget<QListWidget>(3360);
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->count(); ++row)
          if (list->item(row)->text().startsWith(name)) platform::Choose(w, 3360, row);
        platform::Press(w, IDOK);
      });
      platform::Press(d, 3812);
      platform::Press(d, IDOK);
    });
  }
};

// What a new user met: closing the designer after clicking or dragging a
// box ended the program (the rubber band deleted twice), and the choice
// "Always use this option" made before it was lost with the run.
class NewUserWalk4 : public FormDesignerWindow {
 protected:
  // The designer's window closed as its close button does.
  void CloseDesigner() {
    CFrameWnd* frame = View() ? View()->GetParentFrame() : nullptr;
    ASSERT_NE(frame, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(frame->GetWidget()->parentWidget());
    ASSERT_NE(sub, nullptr);
    // A changed design asks whether to save it: not saved.
    if (Helper().m_helperFlags & HELPER_FORM_CHANGED) boxes.answer(IDNO);
    sub->close();
    Pump();
  }
  std::string StoredAutoReport() {
    std::string file, section;
    app.Context().GetSettingsFile(0, file, section);
    return GetPrivateProfileString(section, "AutoReport", "<none>", file) + "/" +
           GetPrivateProfileString(section, "AutoReportOpt", "<none>", file);
  }
};

TEST_F(NewUserWalk4, TheDesignerOpensSelectsDragsAndClosesTwiceAndTheChoiceBeforeIsKept) {
  // A search, its results window chosen "always".
  Options().AutoReport = 0;
  dialogs.then<CViewReportOptionsDlg>([](CViewReportOptionsDlg& dlg) {
    platform::Press(dlg, 1043);  // Display window
    platform::Press(dlg, 1036);  // Always use this option without asking
    platform::Press(dlg, IDOK);
  });
  doc->OnFindAllRecords();
  Pump();
  ASSERT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(StoredAutoReport(), "1/" + std::to_string(RESULTS_DISPLAY)) << "written as it was chosen";

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
    CFormDesignViewHelper& h = Helper();
    ASSERT_GE(h.Context().recordBoxes.LiveCount(), 1u);
    CBox* box = h.Context().recordBoxes.AtLivePosition(0);
    // A click selects the box, a drag moves it, a band drawn on the
    // empty form below the boxes selects again.
    QWidget* widget = box->GetWidget();
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    Pump();
    EXPECT_TRUE(h.IsSelected(box));
    const RECT before = box->m_boxRect;
    DragBox(box, 24);
    EXPECT_NE(box->m_boxRect.left, before.left) << "the drag moved the box";
    QWidget* content = View()->GetContentWidget();
    const QPoint empty(content->width() - 30, content->height() - 30);
    QTest::mousePress(content, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseMove(content, empty - QPoint(40, 40));
    QTest::mouseRelease(content, Qt::LeftButton, Qt::NoModifier, empty - QPoint(40, 40));
    Pump();
    CloseDesigner();
    EXPECT_EQ(View(), nullptr);
    ASSERT_TRUE(Alive(doc));
    // The program goes on: the display window takes the pointer.
    if (CView* display = doc->FindViewOfKind(KIND_DISPLAY)) {
      QTest::mouseClick(display->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
      Pump();
    }
  }
  EXPECT_EQ(Options().AutoReport, 1);
  EXPECT_EQ(StoredAutoReport(), "1/" + std::to_string(RESULTS_DISPLAY));
}

// What a new user met on the designer's boxes: a double click did nothing
// and a right click gave the text's menu (Undo, Cut, Copy, Paste, Select
// All): only Tools > Box Properties opened a box's properties.
class NewUserWalk5 : public FormDesignerWindow {
 protected:
  // The places on a box a user clicks: its frame and label, and its text.
  std::vector<std::pair<const char*, QWidget*>> Places(CBox* box) {
    std::vector<std::pair<const char*, QWidget*>> places{{"its label", box->GetWidget()}};
    if (QWidget* text = box->Contents() ? box->Contents()->Widget() : nullptr) {
      auto* editor = qobject_cast<QTextEdit*>(text);
      places.push_back({"its text", editor ? editor->viewport() : text});
    }
    return places;
  }
};

TEST_F(NewUserWalk5, ADoubleClickOnABoxOpensItsPropertiesAndARightClickGivesTheDesignersBoxCommands) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  ASSERT_GE(h.Context().recordBoxes.LiveCount(), 2u);
  CBox* box = h.Context().recordBoxes.AtLivePosition(1);
  ASSERT_EQ(Places(box).size(), 2u) << "a box of a field shows its text";
  for (const auto& [place, widget] : Places(box)) {
    SCOPED_TRACE(place);
    // The double click: the box becomes the selection and its properties open.
    h.CanBoxBecomeCurrent(h.Context().recordBoxes.AtLivePosition(0), 1);
    const RECT before = box->m_boxRect;
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    Pump();
    EXPECT_TRUE(h.IsSelected(box));
    EXPECT_EQ(h.SelectionCount(), 1u);
    EXPECT_EQ(box->m_boxRect.left, before.left) << "the double click moved the box";
    EXPECT_EQ(box->m_boxRect.top, before.top);
    EXPECT_NE(dynamic_cast<CDesBoxPropertiesDlg*>(h.CurrentPropertiesDialog()), nullptr) << "no box properties";
    h.ClosePropertiesDialog();
    Pump();

    // The right click: the designer's menu, on this box.
    h.CanBoxBecomeCurrent(h.Context().recordBoxes.AtLivePosition(0), 1);
    std::vector<UINT> offered;
    QString title;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      title = menu->title();
      for (QAction* item : menu->actions()) {
        if (item->menu()) offered.push_back(framework::GetCommandId(item->menu()->actions().value(0)));
        else if (!item->isSeparator()) offered.push_back(framework::GetCommandId(item));
      }
      menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(6, 6), widget->mapToGlobal(QPoint(6, 6)));
    QApplication::sendEvent(widget, &click);
    Pump();
    EXPECT_TRUE(h.IsSelected(box)) << "the menu is of the box clicked";
    EXPECT_EQ(title, "Form Designer");
    for (const auto& [command, what] : std::initializer_list<std::pair<UINT, const char*>>{
             {57635, "Cut"}, {57634, "Copy"}, {33005, "Box Properties"}, {32943, "Tab Order"}, {33037, "Align Boxes"}})
      EXPECT_NE(std::find(offered.begin(), offered.end(), command), offered.end()) << what << " is not offered";
    EXPECT_EQ(std::find(offered.begin(), offered.end(), UINT{57642}), offered.end()) << "the text's Select All";
  }
}

// What a new user met once: the first click on the designer's close
// button after a drag did nothing. The click is a real one, on the close
// button of the window's title bar where the style draws it, after a box
// was dragged or a band drawn with the mouse.
TEST_F(NewUserWalk5, TheFirstClickOnTheCloseButtonAfterADragClosesTheDesigner) {
  for (const bool band : {false, true}) {
    SCOPED_TRACE(band ? "after a band drawn" : "after a box dragged");
    ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
    CFormDesignViewHelper& h = Helper();
    ASSERT_GE(h.Context().recordBoxes.LiveCount(), 1u);
    auto* sub = qobject_cast<QMdiSubWindow*>(View()->GetParentFrame()->GetWidget()->parentWidget());
    ASSERT_NE(sub, nullptr);
    if (sub->isMaximized()) sub->showNormal();
    Pump();
    // The pointer as the window system gives it to the program's window.
    QWidget* top = sub->window();
    QWindow* window = top->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto at = [top](QWidget* widget, QPoint point) { return widget->mapTo(top, point); };
    QWidget* pressed = band ? View()->GetContentWidget() : h.Context().recordBoxes.AtLivePosition(0)->GetWidget();
    ASSERT_NE(pressed, nullptr);
    // The box by its label; the band from the empty form below the boxes,
    // within the part of it in view.
    const QRect seen = pressed->visibleRegion().boundingRect();
    const QPoint from = band ? seen.bottomRight() - QPoint(30, 30) : QPoint(4, 4);
    const QPoint by = band ? QPoint(-40, -40) : QPoint(24, 0);
    const RECT before = h.Context().recordBoxes.AtLivePosition(0)->m_boxRect;
    QTest::mouseMove(window, at(pressed, from));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(pressed, from));
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(window, at(pressed, from + by * step / 4));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(pressed, from + by));
    Pump();
    const bool moved = h.Context().recordBoxes.AtLivePosition(0)->m_boxRect.left != before.left;
    EXPECT_EQ(moved, !band) << "the drag moves the box, the band moves nothing";
    // The close button where the style puts it on the title bar.
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = static_cast<int>(sub->windowState());
    bar.subControls = QStyle::SC_All;
    const QRect close = sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_TRUE(close.isValid());
    // A changed design asks whether to save it: not saved.
    const bool changed = h.m_helperFlags & HELPER_FORM_CHANGED;
    if (changed) boxes.answer(IDNO);
    const size_t asked = boxes.boxes().size();
    QTest::mouseMove(window, at(sub, close.center()));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(sub, close.center()));
    Pump();
    EXPECT_EQ(View(), nullptr) << "the first click did not close the designer";
    EXPECT_EQ(boxes.boxes().size(), asked + (changed ? 1 : 0)) << "the save question";
    if (View()) {
      // Closed another way, the answer queued above taken if it was not.
      sub->close();
      Pump();
    }
  }
}

// The close button of a sub-window's title bar clicked as the window
// system gives the click to the program's window.
void ClickCloseButton(QMdiSubWindow* sub) {
  QWidget* top = sub->window();
  QWindow* window = top->windowHandle();
  ASSERT_NE(window, nullptr);
  QStyleOptionTitleBar bar;
  bar.initFrom(sub);
  bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
  bar.titleBarFlags = sub->windowFlags();
  bar.titleBarState = static_cast<int>(sub->windowState());
  bar.subControls = QStyle::SC_All;
  const QRect close = sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, sub);
  ASSERT_TRUE(close.isValid());
  const QPoint at = sub->mapTo(top, close.center());
  QTest::mouseMove(window, at);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

// What a user met three times in a row: the display window on a saved
// form, Design Form, the saved form chosen in Open Form with Return, and
// the first click on the designer's close button made the query window
// active instead. The form opened replaced the boxes, the focused one
// among them, while Open Form had the main window inactive; activated
// again with no focus of its own, the main window gave it to the query
// window, which the client area then made active.
TEST_F(FormDesignerWindow, AfterASavedFormIsOpenedWithReturnTheFirstClickOnTheCloseButtonClosesTheDesigner) {
  StoreForm("Shown", OBJF_DISPLAY, {1, 2});
  TBOBJINFO shown;
  shown.name = "Shown";
  shown.flags = OBJF_DISPLAY;
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_DISPLAY, shown, CURRENT_BY_USER), ST_OK);
  if (!doc->FindViewOfKind(KIND_QUERY_SCREEN)) {
    ASSERT_NE(doc->ShowWindowOfKind(KIND_QUERY_SCREEN), nullptr);
  }
  doc->CloseWindowOfKind(KIND_DISPLAY);
  Pump();
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  Pump();
  QWidget* main = Main()->GetMainWindow();
  main->activateWindow();
  Pump();
  bool returned = false;
  ASSERT_NE(Design([&](CAskLoadObject& d) {
              platform::Choose(d, 3029, ROW_EXISTING);
              auto* list = d.GetDlgItemWidget<QListWidget>(3079);
              for (int row = 0; list && row < list->count(); ++row)
                if (list->item(row)->text().startsWith("Shown")) platform::Choose(d, 3079, row);
              QWidget* dialog = d.GetWidget();
              QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
              returned = !dialog->isVisible();
              if (!returned) platform::Press(d, IDOK);
            }),
            nullptr);
  EXPECT_TRUE(returned) << "Return did not choose the form";
  EXPECT_EQ(Helper().m_reference.name, "Shown");
  auto* sub = qobject_cast<QMdiSubWindow*>(View()->GetParentFrame()->GetWidget()->parentWidget());
  ASSERT_NE(sub, nullptr);
  // The window system gives the main window back once the dialog is gone.
  QWidget other;
  other.show();
  other.activateWindow();
  Pump();
  main->activateWindow();
  Pump();
  EXPECT_EQ(Main()->GetMdiArea()->activeSubWindow(), sub) << "another window became active";
  ClickCloseButton(sub);
  Pump();
  EXPECT_EQ(View(), nullptr) << "the first click did not close the designer";
}

// Open Form with a saved form chosen: its created date and time shown
// whole, at the dialog's minimum size.
using DialogFit = FormDesignerWindow;

TEST_F(DialogFit, OpenFormShowsTheCreatedTimeOfASavedFormWhole) {
  StoreForm("Saved for later", OBJF_DISPLAY, {1, 2});
  std::string why, created;
  EXPECT_EQ(Design([&](CAskLoadObject& d) {
              platform::Choose(d, 3029, ROW_EXISTING);
              auto* list = d.GetDlgItemWidget<QListWidget>(3079);
              for (int row = 0; list && row < list->count(); ++row)
                if (list->item(row)->text().startsWith("Saved for later")) platform::Choose(d, 3079, row);
              created = d.GetDlgItemText(3617).toStdString();
              why = testing_support::WhatDoesNotFit(d.GetWidget());
              platform::Press(d, IDCANCEL);
            }),
            nullptr);
  EXPECT_NE(created, "");
  EXPECT_EQ(why, "");
}

TEST_F(FormDesignerWindow, DesignFormAsksForTheFormAndCancelClosesIt) {
  EXPECT_EQ(Design([](CAskLoadObject& d) { platform::Press(d, IDCANCEL); }), nullptr);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(dialogs.shown().size(), 1u);
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  EXPECT_EQ(View()->DesignHelper().m_reference.name, View()->DesignHelper().UntitledName());
  EXPECT_TRUE(View()->DesignHelper().HoldsLock() == false);
}

TEST_F(FormDesignerWindow, AColumnDraggedPastAnotherReordersTheReportWindow) {
  // A new tabular form of Title and Author, chosen in the field chooser.
  dialogs.then<CAskLoadObject>([](CAskLoadObject& d) {
    platform::Choose(d, 3029, ROW_TABULAR);
    platform::Press(d, IDOK);
  });
  dialogs.then<CDesInitTabularFormDlg>([](CDesInitTabularFormDlg& d) {
    platform::Choose(d, 3050, 0);
    platform::Press(d, 3121);
    platform::Choose(d, 3050, 0);
    platform::Press(d, 3121);
    platform::Press(d, IDOK);
  });
  doc->ActivateView(KIND_DISPLAY);
  Press(32816);
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(dialogs.pending(), 0u);
  CFormDesignViewHelper& h = Helper();
  ASSERT_EQ(h.DesignKind(), DESIGN_TABULAR);
  ASSERT_EQ(Fields(h), (std::vector<uint16_t>{1, 2}));
  CBox* title = h.Context().recordBoxes.At(0);
  DragBox(title, title->m_boxRect.Width() + 20);
  ASSERT_EQ(Fields(h), (std::vector<uint16_t>{2, 1})) << "Title went behind Author";
  AnswerSaveAs("Short list", OBJF_REPORT);
  Press(32923);
  ASSERT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(h.m_reference.name, "Short list");
  // Select Forms makes it the report form; the report shows Author first.
  doc->ActivateView(KIND_DISPLAY);
  ChooseReportForm("Short list");
  Press(32815);
  ASSERT_EQ(dialogs.pending(), 0u);
  Press(ID_DISPLAY_REPORT);
  auto* report = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_REPORT));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->m_reference.name, "Short list");
  EXPECT_EQ(Fields(*report), (std::vector<uint16_t>{2, 1}));
  // Delete Box on Author and Save: the open report window reloads.
  doc->ActivateView(KIND_FORM_DESIGNER);
  Pump();
  h.ClearSelection();
  h.AddToSelection(h.Context().recordBoxes.At(0));
  Press(32928);
  Press(32922);
  report = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_REPORT));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Fields(*report), (std::vector<uint16_t>{1}));
}

TEST_F(FormDesignerWindow, SavingTheEditFormAsksForTheEditedRecordThenReloadsIt) {
  StoreForm("Editing", OBJF_PUBLIC | OBJF_EDIT, {1});
  TBOBJINFO editing;
  editing.name = "Editing";
  editing.flags = OBJF_PUBLIC | OBJF_EDIT;
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_EDIT, editing, CURRENT_BY_USER), ST_OK);
  tbfRefreshPreferences(Header());
  Press(ID_EDIT_RECORD);
  auto* edit = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_EDIT));
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->m_reference.name, "Editing");
  ASSERT_EQ(Fields(*edit), (std::vector<uint16_t>{1}));
  CBox* titleBox = edit->Context().recordBoxes.At(0);
  titleBox->SetValueText("Grey cats");
  ASSERT_TRUE(edit->HasModifiedBoxes());
  // The designer adds Author's box and saves under the same name.
  ASSERT_NE(Design([](CAskLoadObject& d) { ChooseSaved(d, "Editing"); }), nullptr);
  CFormDesignViewHelper& h = Helper();
  CBox* added = h.AddDesignBox(BOXK_FIELD);
  ASSERT_NE(added, nullptr);
  added->m_items.clear();
  added->m_items.emplace_back().field = 2;
  boxes.answer(IDYES);  // save the record being edited
  ASSERT_EQ(h.SaveObject(false), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().front().find("save"), std::string::npos) << Boxes().front();
  EXPECT_EQ(testing_support::TextbaseFixture::Value(*doc->GetDBCtx(), edit->GetRecno(), "Title"), "Grey cats");
  edit = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_EDIT));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Fields(*edit), (std::vector<uint16_t>{1, 2}));
}

TEST_F(FormDesignerWindow, ALabelFormOfPastedBoxesPrintsThreeLabelsAcross) {
  // The Title box of a Basic form, copied.
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  CBox* title = nullptr;
  for (const auto& box : h.Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && !box->m_items.empty() && box->m_items[0].field == 1) title = box.get();
  ASSERT_NE(title, nullptr);
  h.ClearSelection();
  h.AddToSelection(title);
  Press(57634);
  // Open Form in the designer: a new label form from the Default sheet.
  dialogs.then<CAskLoadObject>([](CAskLoadObject& d) {
    platform::Choose(d, 3029, ROW_LABELS);
    platform::Choose(d, 3079, 0);
    platform::Press(d, IDOK);
  });
  Press(32921);
  ASSERT_EQ(dialogs.pending(), 0u);
  ASSERT_EQ(h.DesignKind(), DESIGN_LABEL);
  ASSERT_TRUE(View()->IsCommandEnabled(57637));
  Press(57637);
  ASSERT_EQ(Fields(h), (std::vector<uint16_t>{1}));
  AnswerSaveAs("Address labels", OBJF_REPORT_PRINT);
  Press(32923);
  ASSERT_EQ(dialogs.pending(), 0u);
  ASSERT_EQ(h.m_reference.name, "Address labels");
  TBOBJINFO labels;
  labels.name = "Address labels";
  labels.flags = h.m_reference.flags;
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_REPORT_PRINT, labels, CURRENT_BY_USER), ST_OK);
  tbfRefreshPreferences(Header());
  // Printed to a PDF file from the first label.
  const QString pdf = QString::fromStdString(tb.dir().file("labels.pdf"));
  platform::CommonDialogResponder printing;
  printing.setDefaultPrinter(pdf);
  app.SetPrinter(nullptr);
  printing.answer<CPrintDialog>([pdf](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    dlg.GetPrinter()->setOutputFileName(pdf);
    return IDOK;
  });
  dialogs.then<CAskStartingLabelDlg>([](CAskStartingLabelDlg& d) { platform::Press(d, IDOK); });
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  ASSERT_EQ(dialogs.pending(), 0u);
  // pdftotext -bbox places each title (points, 72 an inch): the three
  // records on one row, a label's width (2.75 inches) apart.
  QProcess bbox;
  bbox.start("pdftotext", {"-bbox", pdf, "-"});
  ASSERT_TRUE(bbox.waitForFinished(30000));
  const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
  std::map<QString, std::pair<double, double>> at;
  const QRegularExpression word("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>(Black|White|Dogs)<");
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    at.emplace(m.captured(3), std::make_pair(m.captured(1).toDouble() / 72.0, m.captured(2).toDouble() / 72.0));
  }
  ASSERT_EQ(at.size(), 3u) << html.toStdString();
  std::vector<double> xs;
  for (const auto& [name, point] : at) {
    EXPECT_NEAR(point.second, at.begin()->second.second, 0.05) << name.toStdString() << " is on the first row";
    xs.push_back(point.first);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[1] - xs[0], 2.75, 0.05);
  EXPECT_NEAR(xs[2] - xs[1], 2.75, 0.05);
}

TEST_F(FormDesignerWindow, PreviewShowsTheDesignNotYetSaved) {
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  CBox* box = h.AddDesignBox(BOXK_FIELD);
  ASSERT_NE(box, nullptr);
  box->m_items.clear();
  box->m_items.emplace_back().field = 1;
  ASSERT_TRUE(View()->IsCommandEnabled(32931));
  Press(32931);
  auto* preview = dynamic_cast<CDisplayPrevView*>(doc->FindViewOfKind(KIND_PREVIEW));
  ASSERT_NE(preview, nullptr);
  const CBoxList& boxesShown = preview->Helper().Context().recordBoxes;
  ASSERT_EQ(boxesShown.LiveCount(), 1u);
  const CBox* shown = boxesShown.AtLivePosition(0);
  ASSERT_TRUE(shown->Contents());
  EXPECT_TRUE(shown->Contents()->Text().contains("cats") || shown->Contents()->Text().contains("Dogs"))
      << shown->Contents()->Text().toStdString();
  TBOBJINFO untitled;
  untitled.name = h.UntitledName();
  untitled.flags = OBJF_PRIVATE;
  EXPECT_FALSE(tbfObjectExists(Header(), OBJ_FORM, untitled)) << "nothing was saved";
}

}  // namespace
}  // namespace designertest
