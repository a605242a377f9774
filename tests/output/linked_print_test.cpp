// Printing the record of the secondary edit window: the linked textbase's
// record through that textbase's forms, to a PDF printer.
#include <gtest/gtest.h>

#include <QPrinter>

#include "engine/dbctx.h"
#include "output/print_using_dlg.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/print_dialog.h"
#include "tests/editing/editing_fixture.h"
#include "tests/support/pdf_tools.h"
#include "textbase/textbase_doc.h"

namespace {

// Adds nothing to the editing fixture, which supplies the open document, the windows and the queue
// of dialog answers used below.
class ReportPrintingLinked : public edittest::EditingTest {};

TEST_F(ReportPrintingLinked, TheSecondaryEditWindowPrintsItsLinkedRecord) {
  const QString pdf = QString::fromStdString(tb.dir().file("linked.pdf"));
  platform::CommonDialogResponder printers;
  printers.setDefaultPrinter(pdf);
  // Clears the application's printer, so that one set earlier cannot be used in place of the PDF.
  app.SetPrinter(nullptr);
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(edit, nullptr);
  CBox* link = nullptr;
  // Deleted boxes are skipped; with several live boxes on the field, the last one wins.
  for (const auto& box : edit->Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->GetEditFieldNumber() == edittest::F_PUBLISHER) link = box.get();
  ASSERT_EQ(doc->EditSecondaryRecord(*edit, link), 0);
  ASSERT_NE(Secondary(), nullptr);
  // The secondary window has to be the active view before the command is sent.
  ASSERT_EQ(doc->ActivateView(KIND_EDIT_SECONDARY), 1);
  Pump();
  // Both answers must be in place before the command, since the dialogs open while it is handled.
  printers.answer<CPrintDialog>([&pdf](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    dlg.GetPrinter()->setOutputFileName(pdf);
    return IDOK;
  });
  dialogs.then<CPrintUsingOptionsDlg>([](CPrintUsingOptionsDlg& dlg) { platform::Press(dlg, IDOK); });
  Main()->SendMessage(WM_COMMAND, 57607);
  Pump();
  // The publisher's record 1, not the catalog's.
  const QString text = testing_support::PdfText(pdf);
  EXPECT_TRUE(text.contains("Penguin")) << text.toStdString();
  EXPECT_FALSE(text.contains("Dune")) << text.toStdString();
  // After printing, the context must be back on the primary textbase.
  EXPECT_FALSE(doc->GetDBCtx()->SecondaryActive());
}

}  // namespace
