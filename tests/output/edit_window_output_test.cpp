// Output from the edit windows: Print asks to save changes first and
// prints the record as stored; the secondary edit window prints the
// linked textbase's record through that textbase's forms; Copy Record
// copies the stored record through the edit form. Pages go to a PDF
// printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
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

class EditWindowOutput : public edittest::EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    pdf = QString::fromStdString(tb.dir().file("edit.pdf"));
    printers.setDefaultPrinter(pdf);
    app.SetPrinter(nullptr);
  }
  // The print dialog answers OK, printing to the PDF file.
  void AnswerPrint() {
    printers.answer<CPrintDialog>([this](CPrintDialog& dlg) {
      dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
      dlg.GetPrinter()->setOutputFileName(pdf);
      return IDOK;
    });
  }

  QString pdf;
  platform::CommonDialogResponder printers;
};

TEST_F(EditWindowOutput, PrintAsksToSaveChangesAndPrintsTheRecordAsStored) {
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "saved" : "not saved");
    CEditingViewHelper* edit = EditRecord(1);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(doc->ActivateView(KIND_EDIT), 1);
    Box(edit, edittest::F_AUTHOR)->SetValueText(answer == IDYES ? "Saved" : "Unsaved");
    boxes.answer(answer);
    // The edit form and the report printing form differ: the report
    // printing form.
    dialogs.then<CPrintUsingOptionsDlg>([](CPrintUsingOptionsDlg& dlg) { platform::Press(dlg, IDOK); });
    AnswerPrint();
    const size_t said = Boxes().size();
    Main()->SendMessage(WM_COMMAND, 57607);
    Pump();
    ASSERT_EQ(Boxes().size(), said + 1);
    EXPECT_EQ(Boxes()[said], "Printed record will not include unsaved changes. Save changes before printing record?");
    const QString text = testing_support::PdfText(pdf);
    EXPECT_TRUE(text.contains("Dune")) << text.toStdString();
    EXPECT_EQ(text.contains("Saved"), answer == IDYES) << text.toStdString();
    EXPECT_FALSE(text.contains("Unsaved")) << text.toStdString();
    EXPECT_EQ(Stored(1, edittest::F_AUTHOR), answer == IDYES ? "Saved" : "Herbert");
    edit->DiscardChanges();
  }
}

TEST_F(EditWindowOutput, CopyRecordCopiesTheStoredRecordThroughTheEditForm) {
  CEditingViewHelper* edit = EditRecord(2);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(doc->ActivateView(KIND_EDIT), 1);
  QApplication::clipboard()->clear();
  Main()->SendMessage(WM_COMMAND, 32787);
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("Emma")) << text.toStdString();
  EXPECT_FALSE(text.contains("Dune")) << text.toStdString();
}

TEST_F(EditWindowOutput, TheSecondaryEditWindowPrintsItsLinkedRecord) {
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(edit, nullptr);
  CBox* link = nullptr;
  for (const auto& box : edit->Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->GetEditFieldNumber() == edittest::F_PUBLISHER) link = box.get();
  ASSERT_EQ(doc->EditSecondaryRecord(*edit, link), 0);
  ASSERT_NE(Secondary(), nullptr);
  ASSERT_EQ(doc->ActivateView(KIND_EDIT_SECONDARY), 1);
  Pump();
  AnswerPrint();
  dialogs.then<CPrintUsingOptionsDlg>([](CPrintUsingOptionsDlg& dlg) { platform::Press(dlg, IDOK); });
  Main()->SendMessage(WM_COMMAND, 57607);
  Pump();
  // The publisher's record 1, not the catalog's.
  const QString text = testing_support::PdfText(pdf);
  EXPECT_TRUE(text.contains("Penguin")) << text.toStdString();
  EXPECT_FALSE(text.contains("Dune")) << text.toStdString();
  EXPECT_FALSE(doc->GetDBCtx()->SecondaryActive());
}

}  // namespace
