// What a new user meets in the report window and when printing on a
// machine without a printer: Print writes the PDF file chosen in the print
// dialog (read back with pdftotext), Print and Print Preview are offered as
// soon as a report shows records, and the end of a report is reached by the
// wheel, the scroll bar and Ctrl+End at every window size, also while a
// sorted report is still formatting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <functional>

#include "app/printer_setup.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "engine/state.h"
#include "output/doc_output.h"
#include "output/printing_view.h"
#include "output/report_record_pane.h"
#include "platform/framework/command_items.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/print_dialog.h"
#include "tests/output/report_fixture.h"
#include "tests/support/pdf_tools.h"

namespace outtest {
namespace {

constexpr UINT ID_PRINT = 57607;
constexpr UINT ID_PRINT_PREVIEW = 57609;
constexpr UINT ID_REPORT_END = 33065;  // Ctrl+End
constexpr UINT ID_EDIT_RECORD = 32800;

class NewUserWalk : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    OpenCatalogue();
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override {
    rptSetSortRunner({});
    OutputTest::TearDown();
  }
  // `count` more records whose notes run from 1 to 30 lines, so that the
  // records' heights differ and the report is taller than the scroll bar
  // reaches without a shift of 2 (each pixel of the range 4 of the report).
  void AddVariedRecords(int count) {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    for (int i = 0; i < count; ++i) {
      std::string notes;
      for (int line = 0; line <= (i * 7) % 30; ++line) notes += (line ? "\r\n" : "") + std::string("note ") + std::to_string(line);
      testing_support::TextbaseFixture::Write(
          db, {{"Title", "Varied " + std::to_string(1000 + i)}, {"Notes", notes}});
    }
    dbCloseTextbase(db);
  }
  // The report form: the title, and the notes below it as tall as they are.
  void SaveNotesForm(uint16_t sortField = 0, bool reverse = false) {
    FORMDEF def = FieldsForm({{F_TITLE, "Title"}, {F_NOTES, "Notes"}});
    def.recordBoxes[1].m_maxLines = 255;
    if (sortField) {
      def.form.sort.keyCount = 1;
      def.form.sort.keys[0] = SORTFLDID{sortField, 0, static_cast<uint8_t>(reverse ? SORTF_REVERSE : 0)};
    }
    SaveCurrentForm(def, CUR_REPORT);
  }
  // The report of every record, 300 of them of varied heights, formatted
  // to its end.
  CReportView* OpenVariedReport() {
    AddVariedRecords(300);
    SaveNotesForm();
    Find();
    CReportView* view = OpenReport();
    if (view) FormatAll(view->ReportHelper());
    return view;
  }
  static void Size(CReportView& view, int width, int height) {
    if (QWidget* sub = view.GetParentFrame()->GetWidget()->parentWidget()) sub->resize(width, height);
    Pump();
  }
  static QAbstractScrollArea* Area(CReportViewHelper& report) {
    return dynamic_cast<QAbstractScrollArea*>(report.View()->GetWidget());
  }
  // Whether the last record's last line lies inside the window: the
  // record's bottom within the viewport, in the report's own pixels.
  static ::testing::AssertionResult EndInView(CReportViewHelper& report) {
    const WSRECORD& last = *report.Entries().back();
    const int32_t top = report.GetScrollPosition().y();
    const int32_t bottom = top + Area(report)->viewport()->height();
    if (last.Bottom() > top && last.Bottom() <= bottom) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the last record lies at " << last.top << ".." << last.Bottom()
                                         << ", the window shows " << top << ".." << bottom << " of "
                                         << report.ScrollHeight();
  }
  // And shown by its pane where it lies.
  static ::testing::AssertionResult LastPaneInView(CReportViewHelper& report) {
    const WSRECORD& last = *report.Entries().back();
    if (!last.pane) return ::testing::AssertionFailure() << "the last record has no pane";
    QWidget* viewport = Area(report)->viewport();
    const QRect shown = QRect(last.pane->GetWidget()->mapTo(viewport, QPoint(0, 0)), last.pane->GetWidget()->size());
    const int bottom = shown.top() + last.height;
    if (bottom > 0 && bottom <= viewport->height()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the last pane shows at " << shown.top() << ".." << shown.top() + last.height
                                         << " in a viewport of " << viewport->height();
  }
  void Press(UINT id) {
    ASSERT_EQ(doc->ActivateView(KIND_REPORT), 1);
    Main()->SendMessage(WM_COMMAND, id);
    Pump();
  }
  // Whether the main window's toolbar button for the command is enabled.
  bool ButtonEnabled(UINT id) {
    for (QToolBar* bar : Main()->GetWidget()->findChildren<QToolBar*>())
      for (QAction* action : bar->actions())
        if (framework::GetCommandId(action) == id) return action->isEnabled();
    ADD_FAILURE() << "no button for " << id;
    return false;
  }
};

// --- Printing without a printer -------------------------------------------------------------

TEST_F(NewUserWalk, PrintWithoutAPrinterWritesThePdfFileChosenInThePrintDialog) {
  platform::CommonDialogResponder dialogs;  // a machine with no printer
  app.SetPrinter(nullptr);
  ASSERT_EQ(app.GetPrinterDC(), nullptr);
  ASSERT_TRUE(fwHasPrinterSetUp()) << "pages go to a PDF file";
  Options().PrintUsing = 1;  // the report printing form, without asking
  SaveNotesForm();
  Find();
  CReportView* view = OpenReport();
  ASSERT_NE(view, nullptr);
  FormatAll(view->ReportHelper());
  Pump();
  const QString pdf = QString::fromStdString(tb.dir().file("chosen.pdf"));
  QString offered;
  dialogs.answer<CPrintDialog>([&](CPrintDialog& dlg) {
    // What the user sees: no printer, a PDF file suggested, which they
    // change to a file of their own.
    EXPECT_TRUE(CPrintDialog::InstalledPrinters().isEmpty());
    EXPECT_TRUE(dlg.OffersPdfFile());
    offered = dlg.GetPdfFile();
    dlg.ChoosePdfFile(pdf);
    return IDOK;
  });
  Press(ID_PRINT);
  EXPECT_EQ(dialogs.pending(), 0u) << "the print dialog came up";
  EXPECT_TRUE(offered.endsWith(".pdf")) << offered.toStdString();
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  const QString text = testing_support::PdfText(pdf);
  for (const char* title : {"Black cats", "White cats", "Dogs"})
    EXPECT_TRUE(text.contains(title)) << title << "\n" << text.toStdString();

  // Print Preview lays its pages out without a printer too.
  ASSERT_EQ(doc->ActivateView(KIND_REPORT), 1);
  ASSERT_EQ(outputdoc::PrintPreview(*doc, 0), 0);
  auto* preview = dynamic_cast<CPrintingView*>(doc->FindViewOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW));
  ASSERT_NE(preview, nullptr);
  EXPECT_GT(preview->PreviewPageCount(), 0);
  preview->OnPreviewClose();
  Pump();
}

TEST_F(NewUserWalk, ThePrintDialogOffersAPdfFileWhenTheMachineHasNoPrinter) {
  // The real dialog, with no responder: the machine's printers.
  if (!CPrintDialog::InstalledPrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  const QString pdf = QString::fromStdString(tb.dir().file("dialog.pdf"));
  CPrintDialog dialog(false, PD_NOSELECTION | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE);
  dialog.SetDefaultPdfFile(QString::fromStdString(tb.dir().file("suggested.pdf")));
  QStringList choices;
  QString suggested;
  int tries = 0;
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!shown) {
      if (++tries > 500) user.stop();
      return;
    }
    user.stop();
    if (auto* printers = shown->findChild<QComboBox*>("printers"))
      for (int i = 0; i < printers->count(); ++i) choices << printers->itemText(i);
    if (auto* file = shown->findChild<QLineEdit*>("filename")) {
      suggested = file->text();
      file->setText(pdf);
    }
    shown->accept();
  });
  user.start();
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(choices.size(), 1) << choices.join(", ").toStdString();
  EXPECT_TRUE(choices.join(",").contains("PDF")) << choices.join(", ").toStdString();
  EXPECT_TRUE(suggested.endsWith("suggested.pdf")) << suggested.toStdString();
  EXPECT_EQ(dialog.GetPdfFile(), pdf);
  EXPECT_TRUE(dialog.PrintToFile());
}

TEST_F(NewUserWalk, PrintAndPreviewAreOfferedAsSoonAsTheReportShowsRecords) {
  platform::CommonDialogResponder dialogs;  // no printer: a PDF file
  app.SetPrinter(nullptr);
  AddRecords(200);
  SaveNotesForm();
  Find();
  FakeTicks ticks;
  // The buttons as they stood before the report opened.
  app.OnIdle(0);
  CReportView* view = OpenReport(&ticks);
  ASSERT_NE(view, nullptr);
  CReportViewHelper& report = view->ReportHelper();
  ASSERT_EQ(report.OnIdle(), 1) << "one slice, the report still formatting";
  ASSERT_FALSE(report.Entries().empty());
  ASSERT_TRUE(doc->TestState(STATE_REPORT_FORMATTING));
  // No click, no key: the button and the menu items are offered already.
  EXPECT_TRUE(ButtonEnabled(ID_PRINT));
  EXPECT_TRUE(EnabledByOwnRule(Main(), ID_PRINT));
  EXPECT_TRUE(EnabledByOwnRule(Main(), ID_PRINT_PREVIEW));
  EXPECT_TRUE(EnabledByOwnRule(doc, ID_PRINT)) << "also where the document answers";
  EXPECT_TRUE(EnabledByOwnRule(doc, ID_PRINT_PREVIEW));
  FormatAll(report);
  EXPECT_TRUE(ButtonEnabled(ID_PRINT));
  EXPECT_TRUE(EnabledByOwnRule(Main(), ID_PRINT_PREVIEW));
}

// --- The end of a report ---------------------------------------------------------------------

TEST_F(NewUserWalk, TheEndOfAReportIsReachedByTheWheelTheScrollBarAndCtrlEndAtEverySize) {
  CReportView* view = OpenVariedReport();
  ASSERT_NE(view, nullptr);
  CReportViewHelper& report = view->ReportHelper();
  Pump();
  ASSERT_EQ(report.Entries().size(), 303u);
  ASSERT_GT(report.ScrollHeight(), 2 * 0x7FFF) << "a step of the scroll bar is 4 pixels of the report";
  // Narrow windows show a horizontal scroll bar as well; tall ones few
  // screens of the report.
  for (const QSize size : {QSize(500, 400), QSize(160, 300), QSize(900, 700), QSize(300, 1000), QSize(700, 157)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    Size(*view, size.width(), size.height());
    QScrollBar* bar = Area(report)->verticalScrollBar();

    // Ctrl+End.
    report.ScrollToPosition(QPoint(0, 0));
    Pump();
    Press(ID_REPORT_END);
    EXPECT_TRUE(EndInView(report));
    EXPECT_TRUE(LastPaneInView(report));

    // The scroll bar dragged to its end.
    report.ScrollToPosition(QPoint(0, 0));
    Pump();
    bar->setValue(bar->maximum());
    Pump();
    EXPECT_TRUE(EndInView(report));
    EXPECT_TRUE(LastPaneInView(report));

    // The wheel turned until it goes no further.
    report.ScrollToPosition(QPoint(0, std::max(0, report.ScrollHeight() - 3000)));
    Pump();
    for (int turn = 0; turn < 1000; ++turn) {
      const int before = bar->value();
      QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(Area(report)->viewport(), &wheel);
      Pump();
      if (bar->value() == before) break;
    }
    EXPECT_TRUE(EndInView(report));
    EXPECT_TRUE(LastPaneInView(report));
  }
}

// The keys as typed, wherever the focus is in the report: the accelerator
// table of the report window, not only its command.
TEST_F(NewUserWalk, CtrlEndAndCtrlHomeTypedInTheReportGoToItsEndAndItsTop) {
  CReportView* view = OpenVariedReport();
  ASSERT_NE(view, nullptr);
  CReportViewHelper& report = view->ReportHelper();
  Size(*view, 500, 400);
  QWidget* viewport = Area(report)->viewport();
  const struct {
    const char* what;
    std::function<void()> focus;
  } cases[] = {
      {"as the report opened", [] {}},
      {"after a click on a record", [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, 10)); }},
      {"after a click on the scroll bar", [&] {
         QTest::mouseClick(Area(report)->verticalScrollBar(), Qt::LeftButton, {}, QPoint(5, 40));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    report.ScrollToPosition(QPoint(0, 0));
    Pump();
    c.focus();
    Pump();
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    ASSERT_TRUE(view->GetWidget()->isAncestorOf(typedInto) || typedInto == view->GetWidget())
        << typedInto->metaObject()->className();
    QTest::keyClick(typedInto, Qt::Key_End, Qt::ControlModifier);
    Pump();
    EXPECT_TRUE(EndInView(report));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(report.GetScrollPosition().y(), 0);
  }
}

TEST_F(NewUserWalk, CtrlEndOnASortedReportStillFormattingGoesToTheLastRecord) {
  AddVariedRecords(300);
  SaveNotesForm(F_TITLE, true);  // by title, Z to A: the first records written come last
  Find();
  FakeTicks ticks;
  CReportView* view = OpenReport(&ticks);
  ASSERT_NE(view, nullptr);
  CReportViewHelper& report = view->ReportHelper();
  Size(*view, 500, 400);
  ASSERT_EQ(report.OnIdle(), 1);
  ASSERT_LT(report.Entries().size(), 303u) << "still formatting";
  Press(ID_REPORT_END);
  ASSERT_EQ(report.Entries().size(), 303u) << "formatted ahead to the end";
  EXPECT_FALSE(doc->TestState(STATE_REPORT_FORMATTING));
  EXPECT_TRUE(EndInView(report));
  EXPECT_TRUE(LastPaneInView(report));
  // The last record of the sort: "Black cats", the least title.
  EXPECT_EQ(report.Entries().back()->recno, 1);
  EXPECT_TRUE(NewBoxes().empty());
}

// --- The fifth walk: the end of a large report ------------------------------------------------

class NewUserWalk5 : public NewUserWalk {
 protected:
  std::string Title(CReportView& view) { return view.GetParentFrame()->GetWindowText().toStdString(); }
  // Whether every record that lies in the window is shown by a pane: no
  // blank page.
  static ::testing::AssertionResult NoBlankPage(CReportViewHelper& report) {
    const int32_t top = report.GetScrollPosition().y();
    const int32_t bottom = top + Area(report)->viewport()->height();
    int shown = 0;
    for (const auto& entry : report.Entries()) {
      if (!entry->formatted || entry->Bottom() <= top || entry->top >= bottom) continue;
      if (!entry->pane || !entry->pane->GetWidget()->isVisible())
        return ::testing::AssertionFailure() << "record " << entry->index + 1 << " in view has no pane";
      ++shown;
    }
    if (shown == 0) return ::testing::AssertionFailure() << "no record lies in " << top << ".." << bottom;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(NewUserWalk5, CtrlEndWhileALargeReportFormatsShowsItsLastRecordAndTheTitleSaysSo) {
  constexpr int kAdded = 1500;
  const std::string total = std::to_string(kAdded + 3);
  AddVariedRecords(kAdded);
  SaveNotesForm();
  Find();
  FakeTicks ticks;
  CReportView* view = OpenReport(&ticks);
  ASSERT_NE(view, nullptr);
  CReportViewHelper& report = view->ReportHelper();
  Size(*view, 500, 400);
  ASSERT_EQ(report.OnIdle(), 1);
  ASSERT_TRUE(doc->TestState(STATE_REPORT_FORMATTING));
  ASSERT_LT(report.Entries().size(), static_cast<size_t>(kAdded + 3)) << "still formatting";
  EXPECT_THAT(Title(*view), ::testing::HasSubstr("Record 1 of " + total));

  // The key as typed, where the focus is, while the report formats: it
  // waits for the end.
  QWidget* typedInto = QApplication::focusWidget();
  ASSERT_NE(typedInto, nullptr);
  QTest::keyClick(typedInto, Qt::Key_End, Qt::ControlModifier);
  Pump();
  EXPECT_FALSE(doc->TestState(STATE_REPORT_FORMATTING));
  ASSERT_EQ(report.Entries().size(), static_cast<size_t>(kAdded + 3));
  EXPECT_TRUE(EndInView(report));
  EXPECT_TRUE(LastPaneInView(report));
  EXPECT_TRUE(NoBlankPage(report));
  EXPECT_THAT(Title(*view), ::testing::HasSubstr("Record " + total + " of " + total));

  // And once formatted: the top and the end again, the title following.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
  Pump();
  EXPECT_EQ(report.GetScrollPosition().y(), 0);
  EXPECT_TRUE(NoBlankPage(report));
  EXPECT_THAT(Title(*view), ::testing::HasSubstr("Record 1 of " + total));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
  Pump();
  EXPECT_TRUE(EndInView(report));
  EXPECT_TRUE(NoBlankPage(report));
  EXPECT_THAT(Title(*view), ::testing::HasSubstr("Record " + total + " of " + total));
  EXPECT_TRUE(NewBoxes().empty());
}

// --- The fifth walk: what prints is what was previewed ----------------------------------------

// An edit window on a record and a report window, each with its own form,
// printing with the form of the window printed from; each previewed
// through File > Print Preview and printed with the preview's own Print
// button, the other window open behind it.
TEST_F(NewUserWalk5, PrintFromThePreviewPrintsTheFormThePreviewShowed) {
  platform::CommonDialogResponder dialogs;  // no printer: a PDF file
  app.SetPrinter(nullptr);
  Options().PrintUsing = 1;     // without asking,
  Options().PrintUsingOpt = 1;  // the form of the window printed from
  SaveCurrentForm(FieldsForm({{F_TITLE, "Edit form label"}}), CUR_EDIT, "EditForm");
  SaveCurrentForm(FieldsForm({{F_TITLE, "Report form label"}}), CUR_REPORT, "ReportForm");
  Find();
  CReportView* view = OpenReport();
  ASSERT_NE(view, nullptr);
  FormatAll(view->ReportHelper());
  Press(ID_EDIT_RECORD);  // the edit window on the report's record
  CFormWindowViewHelper* edit = doc->FormHelperOfKind(KIND_EDIT);
  ASSERT_NE(edit, nullptr);
  ASSERT_GT(edit->GetRecno(), 0);
  const struct {
    UINT source;
    const char* form;
    const char* printed;
    const char* notPrinted;
  } cases[] = {
      {KIND_EDIT, "EditForm", "Edit form label", "Report form label"},
      {KIND_REPORT, "ReportForm", "Report form label", "Edit form label"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    ASSERT_EQ(doc->ActivateView(c.source), 1);
    Pump();
    Main()->SendMessage(WM_COMMAND, ID_PRINT_PREVIEW);  // File > Print Preview
    Pump();
    auto* preview = dynamic_cast<CPrintingView*>(doc->FindViewOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Form().name, c.form) << "the form previewed";
    EXPECT_EQ(preview->GetParentFrame()->GetWindowText(), "Print Preview");
    const QString pdf = QString::fromStdString(tb.dir().file(std::string(c.form) + ".pdf"));
    dialogs.answer<CPrintDialog>([&](CPrintDialog& dlg) {
      dlg.ChoosePdfFile(pdf);
      return IDOK;
    });
    QPushButton* print = nullptr;
    for (QPushButton* button : preview->GetWidget()->findChildren<QPushButton*>())
      if (button->text() == QObject::tr("&Print...")) print = button;
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);  // its Print button
    Pump();
    // An answer left over would go to the next case's print.
    ASSERT_EQ(dialogs.pending(), 0u) << "the print dialog came up";
    EXPECT_EQ(doc->FindViewOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW), nullptr);
    const QString text = testing_support::PdfText(pdf);
    EXPECT_TRUE(text.contains(c.printed)) << text.toStdString();
    EXPECT_FALSE(text.contains(c.notPrinted)) << text.toStdString();
    EXPECT_EQ(CFvarTNGDoc::WindowKindOf(doc->GetActiveView()), c.source) << "the window printed from is in front";
  }
  EXPECT_TRUE(NewBoxes().empty());
}

// --- The fifth walk: the main window's title after Print -------------------------------------

// With the windows maximised the main window shows the active one's title
// after its own; a print put its own title aside and back with that part
// in it, which the next window then added to.
TEST_F(NewUserWalk5, AfterPrintTheMainWindowShowsOneWindowsTitleAsBefore) {
  platform::CommonDialogResponder dialogs;  // no printer: a PDF file
  app.SetPrinter(nullptr);
  Options().PrintUsing = 1;  // the report printing form, without asking
  SaveNotesForm();
  Find();
  CReportView* view = OpenReport();
  ASSERT_NE(view, nullptr);
  FormatAll(view->ReportHelper());
  CView* edit = doc->ShowWindowOfKind(KIND_EDIT);
  ASSERT_NE(edit, nullptr);
  Main()->MDIMaximize(view->GetParentFrame());
  ASSERT_EQ(doc->ActivateView(KIND_REPORT), 1);
  Pump();
  const QString before = Main()->GetWindowText();
  ASSERT_EQ(before.count(u'['), 1) << before.toStdString();
  ASSERT_TRUE(before.contains(view->GetParentFrame()->GetWindowText())) << before.toStdString();

  dialogs.answer<CPrintDialog>([&](CPrintDialog& dlg) {
    dlg.ChoosePdfFile(QString::fromStdString(tb.dir().file("titles.pdf")));
    return IDOK;
  });
  Press(ID_PRINT);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(Main()->GetWindowText(), before);
  // The next window's title in place of the report's, not after it.
  ASSERT_EQ(doc->ActivateView(KIND_EDIT), 1);
  Pump();
  const QString after = Main()->GetWindowText();
  EXPECT_EQ(after.count(u'['), 1) << after.toStdString();
  EXPECT_TRUE(after.contains(edit->GetParentFrame()->GetWindowText())) << after.toStdString();
}

}  // namespace
}  // namespace outtest
