// The print preview window (kind 164): the pages it shows are the pages a
// print makes; Print closes it and prints; Close brings the window it came
// from back.
#include <gtest/gtest.h>

#include <QPrintPreviewWidget>
#include <QRegularExpression>

#include "output/doc_output.h"
#include "output/printing_view.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/print_dialog.h"
#include "tests/forms/window_fixture.h"
#include "tests/support/pdf_tools.h"
#include "tests/textbase/document_fixture.h"

namespace {

class PrintPreviewWindow : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    pdf = QString::fromStdString(tb.dir().file("out.pdf"));
    dialogs.setDefaultPrinter(pdf);
    app.SetPrinter(nullptr);
  }
  CFvarTNGDoc* OpenWithPageForm() {
    CFvarTNGDoc* doc = Open();
    if (!doc) return nullptr;
    formtest::SavePageARecordForm(*doc->GetDBCtx()->engPrimaryDBh());
    doc->OnFindAllRecords();
    Pump();
    return doc;
  }
  CPrintingView* Preview(CFvarTNGDoc& doc) {
    return dynamic_cast<CPrintingView*>(doc.FindViewOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW));
  }

  platform::CommonDialogResponder dialogs;
  QString pdf;
};

TEST_F(PrintPreviewWindow, ShowsThePagesAPrintMakes) {
  CFvarTNGDoc* doc = OpenWithPageForm();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(outputdoc::PrintPreview(*doc, 0), 0);
  Pump();
  CPrintingView* preview = Preview(*doc);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetWindowKind(), KIND_PRINT_PREVIEW);
  ASSERT_NE(preview->PreviewWidget(), nullptr);
  EXPECT_EQ(preview->PreviewPageCount(), 3);
  EXPECT_EQ(preview->PreviewWidget()->pageCount(), 3);
  // The same pages on paper.
  preview->OnPreviewClose();
  Pump();
  EXPECT_EQ(Preview(*doc), nullptr);
  dialogs.answer<CPrintDialog>([this](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    dlg.GetPrinter()->setOutputFileName(pdf);
    return IDOK;
  });
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(testing_support::PdfInfo(pdf));
  ASSERT_TRUE(m.hasMatch());
  EXPECT_EQ(m.captured(1).toInt(), 3);
}

TEST_F(PrintPreviewWindow, PrintClosesThePreviewAndPrints) {
  CFvarTNGDoc* doc = OpenWithPageForm();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(outputdoc::PrintPreview(*doc, 0), 0);
  CPrintingView* preview = Preview(*doc);
  ASSERT_NE(preview, nullptr);
  dialogs.answer<CPrintDialog>([this](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    dlg.GetPrinter()->setOutputFileName(pdf);
    return IDOK;
  });
  preview->OnPreviewPrint();
  Pump();
  EXPECT_EQ(Preview(*doc), nullptr);
  EXPECT_EQ(dialogs.pending(), 0u);  // 57607 reached the print dialog
  EXPECT_TRUE(testing_support::PdfInfo(pdf).contains("Pages:"));
}

TEST_F(PrintPreviewWindow, ClosingBringsTheSourceWindowBack) {
  CFvarTNGDoc* doc = OpenWithPageForm();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  ASSERT_EQ(doc->ActivateView(KIND_DISPLAY), 1);
  Pump();
  Options().PrintUsing = 1;  // the report printing form, without asking
  ASSERT_EQ(outputdoc::PrintPreview(*doc, 0), 0);
  Pump();
  ASSERT_NE(Preview(*doc), nullptr);
  Preview(*doc)->OnPreviewClose();
  Pump();
  EXPECT_EQ(CFvarTNGDoc::WindowKindOf(doc->GetActiveView()), KIND_DISPLAY);
}

// The preview orders the set for its pages with an order of its own, and
// gives the set's order back as its window goes. The view is deleted only
// later, when the program is idle: closing the textbase deletes the
// document and its set before that, so the order must not wait for it.
TEST_F(PrintPreviewWindow, ItsWindowGoingGivesTheSetsOrderBackAtOnce) {
  CFvarTNGDoc* doc = OpenWithPageForm();
  ASSERT_NE(doc, nullptr);
  CTBRSet* set = doc->GetCurrentSet();
  ASSERT_NE(set, nullptr);
  const CRecSet* own = set->getSortSet();
  ASSERT_EQ(outputdoc::PrintPreview(*doc, 0), 0);
  Pump();
  CPrintingView* preview = Preview(*doc);
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(set->getSortSet(), own) << "the preview orders the set with an order of its own";
  ASSERT_TRUE(preview->GetParentFrame()->DestroyWindow());
  EXPECT_EQ(set->getSortSet(), own);
  Pump();
  EXPECT_EQ(set->getSortSet(), own);

  // Closing the textbase with a preview up.
  ASSERT_EQ(outputdoc::PrintPreview(*doc, 0), 0);
  Pump();
  ASSERT_NE(Preview(*doc), nullptr);
  doc->OnFileClose();
  Pump();
  EXPECT_EQ(Current(), nullptr);
}

}  // namespace
