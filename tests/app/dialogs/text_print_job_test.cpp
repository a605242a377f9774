// Text print jobs: lines printed to a PDF printer and read back page by
// page, lines written to a text file, and the ways a job ends before it
// starts.

#include "app/dialogs/file_dialogs.h"
#include <QPrinter>

#include "app/dialogs/text_print_job.h"
#include "engine/textfile.h"
#include "platform/framework/print_dialog.h"
#include "tests/app/dialogs/dialogs_fixture.h"
#include "tests/support/pdf_tools.h"

namespace {

using testing_support::PdfText;

using testing_support::DialogsTest;
using testing_support::readFile;


class TextPrintJob : public DialogsTest {
 protected:
  platform::CommonDialogResponder answers;
};

TEST_F(TextPrintJob, PrinterGetsEveryLineOnAsManyPagesAsNeeded) {
  const QString pdf = QString::fromStdString(env.file("printed.pdf"));
  answers.setDefaultPrinter(pdf);
  answers.answer<CPrintDialog>([](CPrintDialog& dlg) {
    EXPECT_EQ(g_helpContextId, HELP_PRINT);
    EXPECT_EQ(dlg.m_pd.Flags & (PD_NOSELECTION | PD_NOPAGENUMS), PD_NOSELECTION | PD_NOPAGENUMS);
    EXPECT_EQ(dlg.m_pd.nMaxPage, 0xFFFF);
    return IDOK;
  });
  auto job = fwBeginTextPrint(ctx(), nullptr, nullptr);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->mode, TEXTPRINT_PRINTER);
  EXPECT_EQ(g_helpContextId, 0);
  for (int line = 1; line <= 150; ++line) txtfWriteLine(job->output, "Field " + std::to_string(line) + "\tTitle");
  boxes.answer(IDOK);
  fwEndTextPrint(*job);
  EXPECT_EQ(LastBox(), "Information printing completed.");
  EXPECT_EQ(boxes.boxes().back().flags & MB_ICONMASK, MB_ICONINFORMATION);

  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains("Field 1 ")) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains("Field 150"));
  EXPECT_GE(text.count('\f'), 2) << "150 lines do not fit one page";
  EXPECT_LT(text.indexOf("Field 1 "), text.indexOf("Field 150"));
}

TEST_F(TextPrintJob, PrintToFileWritesATextFile) {
  const std::string file = env.file("details.txt");
  answers.answer<CPrintDialog>([](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFileName(QStringLiteral("details.txt"));  // a file not named as a PDF
    dlg.m_pd.Flags |= PD_PRINTTOFILE;
    return IDOK;
  });
  answers.answer<CFileDialog>([&](CFileDialog& dlg) {
    EXPECT_FALSE(dlg.IsOpenDialog());
    EXPECT_EQ(dlg.m_ofn.title, "Save File As");
    EXPECT_TRUE(dlg.m_ofn.Flags & OFN_OVERWRITEPROMPT);
    dlg.SetChosenFiles({QString::fromStdString(env.file("details"))});
    return IDOK;
  });
  auto job = fwBeginTextPrint(ctx(), nullptr, nullptr);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->mode, TEXTPRINT_FILE);
  EXPECT_EQ(job->outputFileName, file);
  txtfWriteLine(job->output, "Textbase: books");
  txtfWriteLine(job->output, "Records: 42");
  boxes.answer(IDOK);
  fwEndTextPrint(*job);
  EXPECT_EQ(LastBox().toStdString(), "Successfully created file " + file + ".");
  EXPECT_EQ(readFile(file), "\xEF\xBB\xBFTextbase: books\r\nRecords: 42\r\n");
}

TEST_F(TextPrintJob, NothingStartsWhenTheUserCancelsOrTheFileCannotBeMade) {
  // The print dialog cancelled.
  answers.cancel();
  EXPECT_EQ(fwBeginTextPrint(ctx(), nullptr, nullptr), nullptr);
  // Printing to a file, the file's name not given.
  answers.answer<CPrintDialog>([](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFileName(QStringLiteral("details.txt"));  // a file not named as a PDF
    dlg.m_pd.Flags |= PD_PRINTTOFILE;
    return IDOK;
  });
  answers.cancel();
  EXPECT_EQ(fwBeginTextPrint(ctx(), nullptr, nullptr), nullptr);
  EXPECT_TRUE(boxes.boxes().empty());

  // A file in a folder that does not exist: the error is reported.
  CPrintDialog given(false);
  given.m_pd.Flags |= PD_PRINTTOFILE;
  answers.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(env.file("missing/details.txt"))});
    return IDOK;
  });
  boxes.answer(IDOK);
  EXPECT_EQ(fwBeginTextPrint(ctx(), nullptr, &given), nullptr);
  EXPECT_TRUE(LastBox().contains("details.txt")) << LastBox().toStdString();
  EXPECT_FALSE(ctx().errorDesc.Pending());
}

}  // namespace
