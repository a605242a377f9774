// Printing through the document to a PDF printer, read back with poppler's
// tools: records split across pages or kept whole, a page per record,
// pictures not cut, labels from the asked label, a page range, landscape
// forms, the record of a display window, and the page-fit question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QPrinter>

#include "engine/header.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "forms/form_units.h"
#include "output/ask_starting_label_dlg.h"
#include "output/doc_output.h"
#include "output/print_using_dlg.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/print_dialog.h"
#include "tests/forms/window_fixture.h"
#include "tests/support/pdf_tools.h"
#include "tests/textbase/document_fixture.h"

namespace {

using formtest::EmptyForm;
using formtest::FieldBoxDef;

// Notes of `lines` lines "<tag> 1" to "<tag> n".
std::string Lines(const std::string& tag, int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += (i > 1 ? "\r\n" : "") + tag + " " + std::to_string(i);
  return text;
}

class ReportPrintingPdf : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    pdf = QString::fromStdString(tb.dir().file("out.pdf"));
    dialogs.setDefaultPrinter(pdf);
    app.SetPrinter(nullptr);
  }

  // A textbase "print" with records of a title and notes.
  void MakeTextbase(const std::vector<std::pair<std::string, std::string>>& records) {
    ASSERT_TRUE(tb.Create("print"));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "print"), ST_OK);
    for (const auto& [title, notes] : records)
      testing_support::TextbaseFixture::Write(db, {{"Title", title}, {"Notes", notes}});
  }
  // A letter-sized form in hundredths of an inch with half-inch margins: the
  // title, then the notes below it.
  FORMDEF PageForm(uint8_t flags = 0) {
    FORMDEF def = EmptyForm();
    def.form.pageSetup.flags = flags;
    def.form.pageSetup.pageWidth = 850;
    def.form.pageSetup.pageHeight = 1100;
    def.form.pageSetup.topMargin = def.form.pageSetup.leftMargin = 50;
    def.form.pageSetup.bottomMargin = def.form.pageSetup.rightMargin = 50;
    BOXDEF title = FieldBoxDef(Field("Title"), "", 600);
    title.m_flags = 0;
    title.m_label.clear();
    def.recordBoxes.push_back(title);
    BOXDEF notes = FieldBoxDef(Field("Notes"), "", 600);
    notes.m_flags = 0;
    notes.m_label.clear();
    notes.m_maxLines = 255;
    notes.anchors = {0};  // below the title
    def.recordBoxes.push_back(notes);
    return def;
  }
  uint16_t Field(const char* name) {
    CDBCtx db;
    EXPECT_EQ(tb.Open(db, 0, "print"), ST_OK);
    return db.engPrimaryDBh() ? db.engPrimaryDBh()->FldNameToFldNo(name) : 0;
  }
  // Opens the textbase with the form as its report printing form and every
  // record as the current set.
  CFvarTNGDoc* OpenWith(const FORMDEF& def) {
    CFvarTNGDoc* doc = Open("print");
    if (!doc) return nullptr;
    CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
    TBOBJINFO info;
    info.name = "Printing";
    info.flags = OBJF_PUBLIC;
    EXPECT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
    EXPECT_EQ(tbfUpdateCurrent(header, CUR_REPORT_PRINT, info, CURRENT_BY_DEFAULT), 0);
    doc->OnFindAllRecords();
    Pump();
    return doc;
  }
  // The print dialog answers OK, printing to the PDF file (pages from..to
  // when given).
  void AnswerPrint(int from = 0, int to = 0) {
    dialogs.answer<CPrintDialog>([this, from, to](CPrintDialog& dlg) {
      dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
      dlg.GetPrinter()->setOutputFileName(pdf);
      if (from > 0) {
        dlg.m_pd.Flags |= PD_PAGENUMS;
        dlg.m_pd.nFromPage = static_cast<WORD>(from);
        dlg.m_pd.nToPage = static_cast<WORD>(to);
      }
      return IDOK;
    });
  }
  // The pages' texts.
  QStringList Pages() {
    QStringList pages = testing_support::PdfText(pdf).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
  }
  int PageCount() {
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(testing_support::PdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }

  platform::CommonDialogResponder dialogs;
  QString pdf;
};

TEST_F(ReportPrintingPdf, ATallRecordSplitsAndEveryLineIsPrintedOnce) {
  MakeTextbase({{"First", Lines("f", 10)}, {"Tall", Lines("t", 150)}});
  CFvarTNGDoc* doc = OpenWith(PageForm());
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0) << testing::PrintToString(Boxes());
  const QStringList pages = Pages();
  ASSERT_GE(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains("First"));
  EXPECT_TRUE(pages[0].contains("Tall"));  // it starts on the first page
  const QString all = pages.join("\n");
  for (int i = 1; i <= 150; ++i)
    EXPECT_EQ(all.count(QRegularExpression(QString("\\bt ?%1\\b").arg(i))), 1) << "line " << i;
}

TEST_F(ReportPrintingPdf, KeptWholeARecordStartsTheNextPage) {
  MakeTextbase({{"First", Lines("f", 45)}, {"Second", Lines("s", 30)}});
  CFvarTNGDoc* doc = OpenWith(PageForm(PAGE_BREAK_REC));
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  const QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 2);
  EXPECT_FALSE(pages[0].contains("Second"));
  EXPECT_TRUE(pages[1].contains("Second"));
  EXPECT_TRUE(pages[1].contains("s 30"));
}

TEST_F(ReportPrintingPdf, WithoutKeepingWholeTheSecondRecordSplits) {
  MakeTextbase({{"First", Lines("f", 45)}, {"Second", Lines("s", 30)}});
  CFvarTNGDoc* doc = OpenWith(PageForm());
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  const QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("Second"));
  EXPECT_TRUE(pages[1].contains("s 30"));
}

TEST_F(ReportPrintingPdf, APictureThePageWouldCutMovesToTheNextPage) {
  const std::string image = tb.dir().file("picture.png");
  QImage picture(300, 300, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(picture.save(QString::fromStdString(image)));
  ASSERT_TRUE(tb.Create("print"));
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "print"), ST_OK);
    testing_support::TextbaseFixture::Write(db, {{"Title", "First"}, {"Notes", Lines("f", 45)}});
    testing_support::TextbaseFixture::Write(db, {{"Title", "Pictured"}, {"Author", image}});
  }
  FORMDEF def = PageForm();
  // Below the title, a three-inch picture of the file the author names.
  BOXDEF box;
  box.m_kind = BOXK_PICTURE;
  box.m_kindPart = KINDPART_NONE;
  box.m_type = BOXT_PICTURE;
  box.m_area = BOXA_RECORD;
  box.m_width = 300;
  box.m_height = 300;
  box.m_fixedHeight = 1;
  box.anchors = {0};
  FBOXITEM& item = box.m_items.emplace_back();
  item.field = Field("Author");
  def.recordBoxes.push_back(box);
  CFvarTNGDoc* doc = OpenWith(def);
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  const QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("Pictured"));  // the record starts on the first page
  // pdfimages lists each image with its page: the picture is whole on the
  // second.
  QProcess images;
  images.start("pdfimages", {"-list", pdf});
  ASSERT_TRUE(images.waitForFinished(30000));
  const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  QStringList pagesWithImages;
  for (const QString& row : rows.mid(2)) pagesWithImages << row.simplified().section(' ', 0, 0);
  EXPECT_EQ(pagesWithImages, QStringList{"2"}) << rows.join("\n").toStdString();
}

TEST_F(ReportPrintingPdf, OneRecordPerPage) {
  MakeTextbase({{"One", "a"}, {"Two", "b"}, {"Three", "c"}});
  CFvarTNGDoc* doc = OpenWith(PageForm(PAGE_NEW_AT_REC));
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  const QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains("One"));
  EXPECT_TRUE(pages[1].contains("Two"));
  EXPECT_TRUE(pages[2].contains("Three"));
}

TEST_F(ReportPrintingPdf, ASortedReportPrintsInItsOrderAndWithFlag4EachGroupOnAPageOfItsOwn) {
  MakeTextbase({{"Beta", "one beta"}, {"Alpha", "one alpha"}, {"Beta", "two beta"}, {"Gamma", "gamma"}});
  const auto sortedByTitle = [this](uint8_t flags) {
    FORMDEF def = PageForm(flags);
    def.form.sort.keyCount = 1;
    def.form.sort.keys[0] = SORTFLDID{Field("Title"), 0, 0};
    return def;
  };
  CFvarTNGDoc* doc = OpenWith(sortedByTitle(0));
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 1);
  const QString text = pages[0];
  EXPECT_LT(text.indexOf("Alpha"), text.indexOf("Beta"));
  EXPECT_LT(text.indexOf("Beta"), text.indexOf("Gamma"));
  EXPECT_EQ(doc->GetCurrentSet()->getSortSet() ? doc->GetCurrentSet()->getSortSet()->Recnos()
                                               : doc->GetCurrentSet()->getRecSet()->Recnos(),
            (std::vector<int32_t>{1, 2, 3, 4}))
      << "the set's own order is back";

  // A page for each title: the two of Beta share theirs.
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  TBOBJINFO info;
  info.name = "Printing";
  info.flags = OBJF_PUBLIC;
  ASSERT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(sortedByTitle(PAGE_NEW_AT_SORT), 96)), 0);
  QFile::remove(pdf);
  AnswerPrint();
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  pages = Pages();
  ASSERT_EQ(pages.size(), 3) << pages.join("|").toStdString();
  EXPECT_TRUE(pages[0].contains("one alpha")) << pages.join("|").toStdString();
  EXPECT_TRUE(pages[1].contains("one beta"));
  EXPECT_TRUE(pages[1].contains("two beta"));
  EXPECT_FALSE(pages[1].contains("Gamma"));
  EXPECT_TRUE(pages[2].contains("gamma"));
}

TEST_F(ReportPrintingPdf, OnlyTheAskedPagesAreSent) {
  MakeTextbase({{"P1", "a"}, {"P2", "b"}, {"P3", "c"}, {"P4", "d"}, {"P5", "e"}});
  CFvarTNGDoc* doc = OpenWith(PageForm(PAGE_NEW_AT_REC));
  ASSERT_NE(doc, nullptr);
  AnswerPrint(3, 4);
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  EXPECT_EQ(PageCount(), 2);
  const QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("P3"));
  EXPECT_TRUE(pages[1].contains("P4"));
}

TEST_F(ReportPrintingPdf, CancelInThePrintingDialogStopsAfterThePage) {
  MakeTextbase({{"C1", "a"}, {"C2", "b"}, {"C3", "c"}, {"C4", "d"}});
  CFvarTNGDoc* doc = OpenWith(PageForm(PAGE_NEW_AT_REC));
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  // Cancel is pressed as soon as the printing dialog lets events through.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!qobject_cast<QDialog*>(top) || !top->isVisible()) continue;
      for (QPushButton* button : top->findChildren<QPushButton*>())
        if (button->text() == "Cancel") button->click();
    }
  });
  EXPECT_EQ(outputdoc::PrintReport(*doc, 0), -1);
  EXPECT_EQ(PageCount(), 1);
}

TEST_F(ReportPrintingPdf, LandscapeFormsPrintLandscapePages) {
  MakeTextbase({{"Wide", "a"}});
  FORMDEF def = PageForm(PAGE_LANDSCAPE);
  std::swap(def.form.pageSetup.pageWidth, def.form.pageSetup.pageHeight);
  CFvarTNGDoc* doc = OpenWith(def);
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  const QRegularExpressionMatch m =
      QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(testing_support::PdfInfo(pdf));
  ASSERT_TRUE(m.hasMatch());
  EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
}

TEST_F(ReportPrintingPdf, ANoToTheFitQuestionPrintsNothing) {
  MakeTextbase({{"Small", "a"}});
  FORMDEF def = PageForm();
  def.form.pageSetup.pageWidth = 300;  // far from the sheet
  CFvarTNGDoc* doc = OpenWith(def);
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  boxes.answer(IDNO);
  EXPECT_EQ(outputdoc::PrintReport(*doc, 0), -1);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("Some information may not appear in the printed report."), std::string::npos);
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportPrintingPdf, TheDisplayWindowPrintsItsRecordOnly) {
  MakeTextbase({{"Alpha", "a"}, {"Beta", "b"}});
  CFvarTNGDoc* doc = OpenWith(PageForm());
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  ASSERT_EQ(doc->ActivateView(KIND_DISPLAY), 1);
  Pump();
  // The report printing form and the display form differ: asked, and the
  // report printing form chosen.
  platform::DialogResponder asks;
  asks.then<CPrintUsingOptionsDlg>([](CPrintUsingOptionsDlg& dlg) { platform::Press(dlg, IDOK); });
  AnswerPrint();
  Main()->SendMessage(WM_COMMAND, 57607);
  Pump();
  const QString text = Pages().join("\n");
  EXPECT_TRUE(text.contains("Alpha"));
  EXPECT_FALSE(text.contains("Beta"));
}

TEST_F(ReportPrintingPdf, TheReportWindowPrintsTheWholeSet) {
  MakeTextbase({{"Alpha", "a"}, {"Beta", "b"}, {"Gamma", "c"}});
  CFvarTNGDoc* doc = OpenWith(PageForm());
  ASSERT_NE(doc, nullptr);
  doc->OnDisplayDisplayReport();
  Pump();
  ASSERT_EQ(doc->ActivateView(KIND_REPORT), 1);
  platform::DialogResponder asks;
  asks.then<CPrintUsingOptionsDlg>([](CPrintUsingOptionsDlg& dlg) { platform::Press(dlg, IDOK); });
  AnswerPrint();
  Main()->SendMessage(WM_COMMAND, 57607);
  Pump();
  const QString text = Pages().join("\n");
  for (const char* title : {"Alpha", "Beta", "Gamma"}) EXPECT_TRUE(text.contains(title)) << title;
}

TEST_F(ReportPrintingPdf, LabelsStartAtTheAskedLabel) {
  MakeTextbase({{"L1", "a"}, {"L2", "b"}});
  FORMDEF def = PageForm(PAGE_LABELS);
  def.form.layoutKind = LAYOUT_LABELS;
  PAGESETUP& page = def.form.pageSetup;
  page.bottomMargin = 260;  // a label's width
  page.rightMargin = 100;   // and height
  page.firstPage = 3 | (10 << 8);
  def.recordBoxes.resize(1);
  def.recordBoxes[0].m_width = 200;
  CFvarTNGDoc* doc = OpenWith(def);
  ASSERT_NE(doc, nullptr);
  AnswerPrint();
  platform::DialogResponder asks;
  asks.then<CAskStartingLabelDlg>([](CAskStartingLabelDlg& dlg) {
    platform::Type(dlg, 1051, "5");
    platform::Press(dlg, IDOK);
  });
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  // Where "L1" is: pdftotext -bbox gives its box in points (72 an inch).
  QProcess bbox;
  bbox.start("pdftotext", {"-bbox", pdf, "-"});
  ASSERT_TRUE(bbox.waitForFinished(30000));
  const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
  const QRegularExpressionMatch m =
      QRegularExpression("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>L1<").match(html);
  ASSERT_TRUE(m.hasMatch()) << html.toStdString();
  // Row 2, column 2: a label's width and height in from the margins.
  const double x = m.captured(1).toDouble() / 72.0 * 100;
  const double y = m.captured(2).toDouble() / 72.0 * 100;
  EXPECT_NEAR(x, 50 + 260, 30);
  EXPECT_NEAR(y, 50 + 100, 30);
}

}  // namespace

namespace {

TEST_F(ReportPrintingPdf, TheBasicReportFormNumbersItsPages) {
  MakeTextbase({{"Alpha", "a"}, {"Beta", "b"}});
  CFvarTNGDoc* doc = Open("print");
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  doc->OnDisplayDisplayReport();
  Pump();
  ASSERT_EQ(doc->ActivateView(KIND_REPORT), 1);
  platform::DialogResponder asks;
  asks.then<CPrintUsingOptionsDlg>([](CPrintUsingOptionsDlg& dlg) { platform::Press(dlg, IDOK); });
  AnswerPrint();
  Main()->SendMessage(WM_COMMAND, 57607);
  Pump();
  const QStringList pages = Pages();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("Alpha"));
  // The page number stands alone on the page's last line, in its bottom
  // margin.
  QStringList lines = pages[0].split('\n');
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.back().trimmed(), "1");
}

}  // namespace
