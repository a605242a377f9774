// Print Definition in the form and query-screen designers and Print in the
// object manager: the readable dump printed to a PDF file, read back with
// pdftotext.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPrinter>

#include "designer/object_manager_dlg.h"
#include "engine/header.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/print_dialog.h"
#include "tests/designer/design_html_fixture.h"
#include "tests/support/pdf_tools.h"

namespace designertest {
namespace {

// Command and control ids, which have to match those the designers and the object manager dialog
// use, since the tests send them as plain numbers.
constexpr UINT ID_PRINT_FORM_DEFINITION = 32924;
constexpr UINT ID_PRINT_SCREEN_DEFINITION = 32953;
constexpr UINT ID_MANAGE_ELEMENTS = 32836;
enum { LIST = 3079, PRINT = 3071, CLOSE = 3070 };

class DefinitionPrinting : public DesignHtmlTest {
 protected:
  // What `print` printed, through the print dialog onto a PDF file.
  QString PrintedText(const std::function<void()>& print) {
    // The counter in the name gives each print of a test its own file (definition1.pdf, then
    // definition2.pdf), so the text of an earlier print can't be read back as the result of a
    // later one.
    const QString pdf = QString::fromStdString(tb.dir().file("definition" + std::to_string(++prints_) + ".pdf"));
    files.setDefaultPrinter(pdf);
    app.SetPrinter(nullptr);
    // Both answers have to be in place before print() runs, since the print dialog and the closing
    // message box open inside that call. The handler keeps its own copy of the path and points the
    // dialog's printer at it, the same path PdfText reads afterwards.
    files.answer<CPrintDialog>([pdf](CPrintDialog& dlg) {
      dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
      dlg.GetPrinter()->setOutputFileName(pdf);
      return IDOK;
    });
    boxes.answer(IDOK);  // "Information printing completed."
    print();
    return testing_support::PdfText(pdf);
  }
  // Taken from the textbase's header, so the expected text follows the real field name. The number
  // must be that of an existing field, as the pointer is dereferenced at once.
  QString FieldName(uint16_t field) { return QString::fromStdString(Header().Field(field)->name); }
  int prints_ = 0;
};

TEST_F(DefinitionPrinting, TheFormDesignerPrintsTheFormsDefinition) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  ASSERT_TRUE(View()->IsCommandEnabled(ID_PRINT_FORM_DEFINITION));
  const QString text = PrintedText([&] { Press(ID_PRINT_FORM_DEFINITION); });
  EXPECT_TRUE(text.contains("Form Name: '")) << text.toStdString();
  EXPECT_TRUE(text.contains("Type: Standard")) << text.toStdString();
  EXPECT_TRUE(text.contains("Boxes in Record Area:")) << text.toStdString();
  EXPECT_TRUE(text.contains("field: " + FieldName(1))) << text.toStdString();
  EXPECT_TRUE(text.contains("Page Information:")) << text.toStdString();
}

TEST_F(DefinitionPrinting, TheQueryScreenDesignerPrintsTheScreensDefinition) {
  ASSERT_NE(DesignQueryScreen(1), nullptr);
  ASSERT_TRUE(QView()->IsCommandEnabled(ID_PRINT_SCREEN_DEFINITION));
  const QString text = PrintedText([&] { QView()->RunCommand(ID_PRINT_SCREEN_DEFINITION); });
  EXPECT_TRUE(text.contains("Query Screen Name: '")) << text.toStdString();
  EXPECT_TRUE(text.contains("Type: Query Screen")) << text.toStdString();
  EXPECT_TRUE(text.contains("query box")) << text.toStdString();
  EXPECT_FALSE(text.contains("Compulsory Form Sort Order")) << text.toStdString();
}

TEST_F(DefinitionPrinting, TheObjectManagerPrintsEachChosenForm) {
  StoreForm("Shelf", OBJF_DISPLAY, {1, 2});
  StoreForm("Cards", OBJF_REPORT, {2});
  const QString text = PrintedText([&] {
    // The manager's answer is set before the command that opens it, and after PrintedText has set
    // the print dialog's, which is needed as soon as Print is pressed in here.
    dialogs.then<CObjManagerDlg>([](CObjManagerDlg& dlg) {
      auto* list = dlg.GetDlgItemWidget<QListWidget>(LIST);
      ASSERT_NE(list, nullptr);
      list->selectAll();
      EXPECT_TRUE(dlg.GetDlgItem(PRINT)->IsWindowEnabled());
      platform::Press(dlg, PRINT);
      platform::Press(dlg, CLOSE);
    });
    doc->OnCmdMsg(ID_MANAGE_ELEMENTS, 0, nullptr, nullptr);
  });
  // With no answer left pending, the manager did open and the checks in its handler did run.
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_TRUE(text.contains("Form Name: 'Shelf'")) << text.toStdString();
  EXPECT_TRUE(text.contains("Form Name: 'Cards'")) << text.toStdString();
  // Field 2 is on both forms, so this shows that boxes are printed, but not for which form.
  EXPECT_TRUE(text.contains("field: " + FieldName(2))) << text.toStdString();
}

}  // namespace
}  // namespace designertest
