// Print Preview shows the pages Print writes: from the display, edit and
// report windows, through the report printing form and through the
// window's own form (the Basic forms, which are made for the window kind
// that lays them out), the preview's pages (written from the preview's
// own printer, read back with pdftotext) are those of the PDF that the
// preview's Print button and File > Print write. A window with no saved
// record has nothing to print, and says so.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <functional>
#include <vector>

#include "app/command_table.h"
#include "app/window_kind_ids.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "forms/form_definition.h"
#include "output/doc_output.h"
#include "output/print_using_dlg.h"
#include "output/printing_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/print_dialog.h"
#include "tests/editing/editing_fixture.h"
#include "tests/forms/window_fixture.h"
#include "tests/support/pdf_tools.h"
#include "textbase/report_window.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr UINT ID_PRINT = 57607;
constexpr UINT ID_PRINT_PREVIEW = 57609;

class PreviewMatchesPrint : public edittest::EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    printers.setDefaultPrinter(File("default.pdf"));
    app.SetPrinter(nullptr);
    // The form is chosen by the option, without asking.
    Options().PrintUsing = 1;
  }
  QString File(const char* name) { return QString::fromStdString(tb.dir().file(name)); }
  CPrintingView* Preview() {
    return dynamic_cast<CPrintingView*>(doc->FindViewOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW));
  }
  void Press(UINT id) {
    Main()->SendMessage(WM_COMMAND, id);
    Pump();
  }
  // The print dialog answers OK, printing to the file.
  void AnswerPrint(const QString& pdf) {
    printers.answer<CPrintDialog>([pdf](CPrintDialog& dlg) {
      dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
      dlg.GetPrinter()->setOutputFileName(pdf);
      return IDOK;
    });
  }
  // The pages the preview shows, written by its own page painter on its
  // own printer.
  static QString PreviewPages(CPrintingView& preview, const QString& pdf) {
    preview.PreviewPrinter()->setOutputFileName(pdf);
    preview.PreviewWidget()->print();
    return testing_support::PdfText(pdf);
  }
  static int PageCount(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(testing_support::PdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }
  // The window of the kind, active, on the third record (Ulysses, two
  // authors).
  bool ShowOnThirdRecord(UINT kind) {
    CFormWindowViewHelper* window = doc->FormHelperOfKind(kind);
    if (!window || window->GetRecno() != 3) {
      switch (kind) {
        case KIND_DISPLAY:
          doc->ActivateView(KIND_DISPLAY);
          doc->MoveRecord(MOVE_LAST);
          break;
        case KIND_EDIT:
          // EditRecord counts from the display window's first record.
          doc->ActivateView(KIND_DISPLAY);
          doc->MoveRecord(MOVE_FIRST);
          if (!EditRecord(3)) return false;
          break;
        case KIND_REPORT: {
          doc->OnDisplayDisplayReport();
          for (int slices = 0; doc->DoIdleWork() && slices < 1000; ++slices) {
          }
          auto* report = dynamic_cast<CReportWindow*>(doc->FormHelperOfKind(KIND_REPORT));
          if (!report || report->GoToRecord(MOVE_LAST, false) != 0) return false;
          break;
        }
      }
      Pump();
    }
    return doc->ActivateView(kind) == 1;
  }

  platform::CommonDialogResponder printers;
};

TEST_F(PreviewMatchesPrint, ThePreviewsPagesAreThePagesPrintWrites) {
  const struct {
    UINT kind;
    const char* name;
    bool wholeSet;
  } windows[] = {{KIND_DISPLAY, "display", false}, {KIND_EDIT, "edit", false}, {KIND_REPORT, "report", true}};
  for (const auto& window : windows) {
    for (const uint8_t usingOption : {0, 1}) {
      SCOPED_TRACE(std::string(window.name) + (usingOption ? ", the window's form" : ", the report printing form"));
      Options().PrintUsingOpt = usingOption;
      ASSERT_TRUE(ShowOnThirdRecord(window.kind));
      Press(ID_PRINT_PREVIEW);
      CPrintingView* preview = Preview();
      ASSERT_NE(preview, nullptr);
      const QString shown = PreviewPages(*preview, File("preview.pdf"));
      const int pages = PageCount(File("preview.pdf"));
      EXPECT_EQ(preview->PreviewWidget()->pageCount(), pages);
      EXPECT_TRUE(shown.contains("Ulysses")) << shown.toStdString();
      EXPECT_TRUE(shown.contains("Anon")) << shown.toStdString();
      EXPECT_EQ(shown.contains("Dune"), window.wholeSet) << shown.toStdString();

      // The preview's Print button, and File > Print from the window.
      AnswerPrint(File("button.pdf"));
      preview->OnPreviewPrint();
      Pump();
      EXPECT_EQ(Preview(), nullptr);
      EXPECT_EQ(printers.pending(), 0u) << "the print dialog was asked";
      EXPECT_EQ(testing_support::PdfText(File("button.pdf")).toStdString(), shown.toStdString());
      EXPECT_EQ(PageCount(File("button.pdf")), pages);
      ASSERT_EQ(doc->ActivateView(window.kind), 1);
      AnswerPrint(File("menu.pdf"));
      Press(ID_PRINT);
      EXPECT_EQ(testing_support::PdfText(File("menu.pdf")).toStdString(), shown.toStdString());
      EXPECT_EQ(PageCount(File("menu.pdf")), pages);
    }
  }
}

// A preview's Print prints with the form the preview was shown with: the
// question of which form is not asked again.
TEST_F(PreviewMatchesPrint, ThePreviewsPrintAsksNoFormAgain) {
  Options().PrintUsing = 0;
  ASSERT_TRUE(ShowOnThirdRecord(KIND_DISPLAY));
  // The question is asked where the two forms' names differ.
  TBOBJINFO display;
  display.name = "Shown";
  display.flags = OBJF_PUBLIC;
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes.push_back(formtest::FieldBoxDef(edittest::F_TITLE, "Title"));
  ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, display, frmWriteDefinition(def, 96)), 0);
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_DISPLAY, display, CURRENT_BY_USER), ST_OK);
  dialogs.then<CPrintUsingOptionsDlg>([](CPrintUsingOptionsDlg& dlg) {
    platform::Press(dlg, 1049);  // the window's form
    platform::Press(dlg, IDOK);
  });
  Press(ID_PRINT_PREVIEW);
  CPrintingView* preview = Preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(dialogs.pending(), 0u);
  const QString shown = PreviewPages(*preview, File("preview.pdf"));
  AnswerPrint(File("button.pdf"));
  preview->OnPreviewPrint();
  Pump();
  EXPECT_EQ(testing_support::PdfText(File("button.pdf")).toStdString(), shown.toStdString());
  EXPECT_FALSE(shown.contains("Anon")) << "the display form shows the title alone: " << shown.toStdString();
}

// The preview's Print prints the record the preview showed, also when
// the window it came from has gone on to a new record meanwhile (where its
// own Print is not offered, and File > Print sent to it did nothing).
TEST_F(PreviewMatchesPrint, ThePreviewsPrintPrintsTheRecordShownWhateverItsWindowShowsNow) {
  ASSERT_TRUE(ShowOnThirdRecord(KIND_EDIT));
  Press(ID_PRINT_PREVIEW);
  CPrintingView* preview = Preview();
  ASSERT_NE(preview, nullptr);
  const QString shown = PreviewPages(*preview, File("preview.pdf"));
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  Pump();
  ASSERT_EQ(Edit()->GetRecno(), 0);
  AnswerPrint(File("button.pdf"));
  preview->OnPreviewPrint();
  Pump();
  EXPECT_EQ(printers.pending(), 0u) << "the print dialog was asked";
  EXPECT_EQ(testing_support::PdfText(File("button.pdf")).toStdString(), shown.toStdString());
  EXPECT_TRUE(shown.contains("Ulysses")) << shown.toStdString();
}

// A record deleted since its window showed it has nothing to print: the
// preview and the print say so, and neither shows a blank page.
TEST_F(PreviewMatchesPrint, ARecordDeletedMeanwhileHasNothingToPrintAndSaysSo) {
  ASSERT_TRUE(ShowOnThirdRecord(KIND_DISPLAY));
  ASSERT_EQ(Other().DeleteRecord(3, DEL_IMMEDIATE), ST_OK);
  for (const UINT command : {ID_PRINT_PREVIEW, ID_PRINT}) {
    SCOPED_TRACE(command == ID_PRINT ? "Print" : "Print Preview");
    const size_t said = Boxes().size();
    boxes.answer(IDOK);
    Press(command);
    EXPECT_EQ(Preview(), nullptr);
    ASSERT_EQ(Boxes().size(), said + 1);
    EXPECT_EQ(Boxes().back(), "Record has been deleted.");
    EXPECT_FALSE(QFile::exists(File("default.pdf")));
  }
}

// Nothing to print is said, not shown as a blank preview nor as a command
// greyed without a reason: an edit window on a blank new record offers
// Print Preview and says it shows no saved record; a set that has lost
// every record says there are none.
TEST_F(PreviewMatchesPrint, NothingToPrintIsSaidAndNoPreviewOpens) {
  const auto offered = [&] {
    fwInstallCommandRule(false);
    CCmdUI state;
    state.m_nID = ID_PRINT_PREVIEW;
    state.DoUpdate(Main(), true);
    fwInstallCommandRule(true);
    return state.m_bEnabled;
  };
  size_t before = 0;  // the boxes shown before the command
  const auto ask = [&] {
    before = Boxes().size();
    boxes.answer(IDOK);
  };
  const struct {
    const char* what;
    std::function<void()> preview;
    const char* said;
  } cases[] = {
      {"a blank new record",
       [&] {
         ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
         Pump();
         ASSERT_EQ(doc->ActivateView(KIND_EDIT), 1);
         EXPECT_TRUE(offered());
         ask();
         Press(ID_PRINT_PREVIEW);
       },
       "There is nothing to print: the window shows no saved record."},
      {"a set whose records all left it",
       [&] {
         doc->CloseWindowOfKind(KIND_EDIT);
         const CRecSet* set = doc->GetCurrentSet() ? doc->GetCurrentSet()->getRecSet() : nullptr;
         ASSERT_NE(set, nullptr);
         const std::vector<int32_t> recnos = set->Recnos();
         for (const int32_t r : recnos) doc->RemoveRecordFromSet(r);
         ASSERT_TRUE(doc->TestState(STATE_SET_EMPTY));
         ask();
         EXPECT_EQ(outputdoc::PrintPreview(*doc, 0), -1);
         Pump();
       },
       "There are no records to print."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    before = Boxes().size();
    c.preview();
    EXPECT_EQ(Preview(), nullptr);
    EXPECT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().size() > before ? Boxes().back() : std::string(), c.said);
  }
}

}  // namespace
