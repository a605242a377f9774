// Image printing from the image window to PDF files, read back with
// pdfinfo (pages) and pdftoppm (what a page shows): the current image
// fitted, centred and turned as shown, with its annotations; every page of
// a three-page image and of a PDF; the record's images of the chosen field
// only; the set's records without images passed over; PrintNoScale on the
// whole sheet; an unreadable image asked about, named in the summary and
// given no page; no image path at all.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <filesystem>

#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "imaging/annotations.h"
#include "image_windows/ask_image_print_dlg.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/print_dialog.h"
#include "tests/imaging/windows/image_window_fixture.h"
#include "tests/support/pdf_tools.h"
#include "textbase/textbase_doc.h"

namespace imgtest {
namespace {

class ImagePrinting : public ImageWindowTest {
 protected:
  void SetUp() override {
    ImageWindowTest::SetUp();
    pdf = QString::fromStdString(File("out.pdf"));
    printers.setDefaultPrinter(pdf);
    app.SetPrinter(nullptr);
  }
  // The image window on record `recno` (from the display window).
  CImageViewHelper* Window(int32_t recno) {
    OpenPictures();
    if (!doc) return nullptr;
    ShowDisplay();
    CFormWindowViewHelper* display = doc->FormHelperOfKind(KIND_DISPLAY);
    display->MoveAndLoad(MOVE_FIRST);
    for (int32_t i = 1; i < recno; ++i) display->MoveAndLoad(MOVE_NEXT);
    if (recno == 3) boxes.answer(IDOK);  // no images in the record
    Press(32812);
    CImageView* view = Images();
    return view ? &view->ImageHelper() : nullptr;
  }
  // Answers Select Images to Print with the mode's radio and the fields'
  // rows chosen, then the print dialog with the PDF file.
  void Answer(int mode, std::vector<int> rows = {}) {
    dialogs.then<CAskImagePrintDlg>([mode, rows](CAskImagePrintDlg& dlg) {
      platform::Press(dlg, 3781 + mode);
      if (!rows.empty()) {
        auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(3786)->GetWidget());
        list->clearSelection();
        for (int row : rows) list->item(row)->setSelected(true);
      }
      platform::Press(dlg, IDOK);
    });
    printers.answer<CPrintDialog>([this](CPrintDialog& dlg) {
      dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
      dlg.GetPrinter()->setOutputFileName(pdf);
      return IDOK;
    });
  }
  void Print() {
    doc->ActivateWindowOfKind(KIND_IMAGES);
    Pump();
    Press(57607);
  }
  int PageCount() {
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(testing_support::PdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }
  // Page `page` (from 1) rendered at 20 pixels per inch.
  QImage Page(int page) {
    const QString base = QString::fromStdString(File("page"));
    QProcess render;
    render.start("pdftoppm", {"-r", "20", "-f", QString::number(page), "-l", QString::number(page), "-png",
                              "-singlefile", pdf, base});
    render.waitForFinished(30000);
    return QImage(base + ".png");
  }
  // The box around the pixels that are not white.
  static QRect Marked(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).lightness() < 240) box |= QRect(x, y, 1, 1);
    return box;
  }

  platform::CommonDialogResponder printers;
  platform::DialogResponder dialogs;
  QString pdf;
};

TEST_F(ImagePrinting, TheCurrentImageIsFittedCentredAndTurnedAsShown) {
  // red.png has an annotation over its middle.
  const int32_t set = imgNewAnnotationSet(40, 20);
  imgSetAnnotationLineColor(set, 0, 0, 255);
  ASSERT_EQ(imgAddAnnotation(set, ANN_FILLED_RECTANGLE, RECT{15, 5, 25, 15}), 0);
  ASSERT_EQ(imgSaveAnnotationFile(set, File("red.ann")), 0);
  imgFreeAnnotationSet(set);
  {
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    ASSERT_EQ(pics.engPrimaryDBh()->Database().IATableAdd("red.png", "red.ann"), ST_OK);
  }
  CImageViewHelper* images = Window(1);
  ASSERT_NE(images, nullptr);
  Press(32877);  // Rotate 90: a tall image now
  Answer(1);
  boxes.answer(IDOK);
  Print();
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Successfully printed 1 image."});
  ASSERT_EQ(PageCount(), 1);
  const QImage page = Page(1);
  ASSERT_FALSE(page.isNull());
  const QRect marked = Marked(page);
  EXPECT_GT(marked.height(), marked.width()) << "turned as shown";
  EXPECT_NEAR(marked.center().x(), page.width() / 2, 3) << "centred across";
  EXPECT_NEAR(marked.center().y(), page.height() / 2, 3) << "centred down";
  EXPECT_GT(marked.height(), page.height() * 8 / 10) << "fitted to the page";
  const QColor middle = page.pixelColor(marked.center());
  EXPECT_GT(middle.blue(), 200) << "the annotation is drawn";
  EXPECT_LT(middle.red(), 60);
  const QColor edge = page.pixelColor(marked.center().x(), marked.top() + 2);
  EXPECT_GT(edge.red(), 200) << "the image around it";
}

TEST_F(ImagePrinting, EveryPageOfAThreePageImageIsAPage) {
  CImageViewHelper* images = Window(2);
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->List().Count(), 3);
  Answer(2, {0});
  boxes.answer(IDOK);
  Print();
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Successfully printed 3 images."});
  EXPECT_EQ(PageCount(), 3);
}

TEST_F(ImagePrinting, EveryPageOfAPdfIsAPageAsItIsShown) {
  const std::vector<QColor> colours = {Qt::red, Qt::green, Qt::blue};
  ASSERT_TRUE(WritePdfPages(File("paper.pdf"), colours));  // 2 x 3 inches, a white band at the top
  {
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    testing_support::TextbaseFixture::Write(pics, {{"Scan", "paper.pdf"}}, 2);
  }
  CImageViewHelper* images = Window(2);
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->List().Count(), 3);
  Answer(2, {0});
  boxes.answer(IDOK);
  Print();
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Successfully printed 3 images."});
  ASSERT_EQ(PageCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const QImage page = Page(i + 1);
    ASSERT_FALSE(page.isNull()) << i;
    const QRect marked = Marked(page);
    EXPECT_GT(marked.height(), marked.width()) << "upright, below its band: page " << i;
    EXPECT_GT(marked.height(), page.height() * 6 / 10) << "fitted to the sheet: page " << i;
    const QColor middle = page.pixelColor(marked.center());
    EXPECT_EQ(middle.red() > 200, colours[i] == Qt::red) << i;
    EXPECT_EQ(middle.green() > 200, colours[i] == Qt::green) << i;
    EXPECT_EQ(middle.blue() > 200, colours[i] == Qt::blue) << i;
  }
}

TEST_F(ImagePrinting, TheRecordsImagesOfTheChosenFieldOnly) {
  // Record 4: Photo (red.png) and, through the link, the maker's logo. The
  // list holds the Photo entry, then the logo; choosing the logo's field
  // prints only it.
  CImageViewHelper* images = Window(4);
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->List().Count(), 2);
  // Rows: Scan, Photo, Logo@Maker.
  Answer(2, {2});
  boxes.answer(IDOK);
  Print();
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Successfully printed 1 image."});
  ASSERT_EQ(PageCount(), 1);
  const QImage page = Page(1);
  const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
  EXPECT_GT(middle.red(), 200);
  EXPECT_GT(middle.green(), 200) << "yellow: the logo";
}

TEST_F(ImagePrinting, TheSetPassesOverRecordsWithoutImages) {
  CImageViewHelper* images = Window(1);
  ASSERT_NE(images, nullptr);
  Answer(3, {0});
  boxes.answer(IDOK);
  Print();
  // Scan: three colours, three pages; record 3 and the Photo of record 4
  // give nothing.
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Successfully printed 6 images."});
  EXPECT_EQ(PageCount(), 6);
}

TEST_F(ImagePrinting, PrintNoScaleFitsTheWholeSheet) {
  CImageViewHelper* images = Window(1);
  ASSERT_NE(images, nullptr);
  Answer(1);
  boxes.answer(IDOK);
  Print();
  const QRect printable = Marked(Page(1));
  Options().PrintNoScale = 1;
  Answer(1);
  boxes.answer(IDOK);
  Print();
  const QImage sheet = Page(1);
  const QRect whole = Marked(sheet);
  EXPECT_GT(whole.width(), printable.width()) << "wider than the printable area";
  EXPECT_GE(whole.width(), sheet.width() - 2);
}

TEST_F(ImagePrinting, AnUnreadableImageIsAskedAboutAndNoEndsTheJob) {
  CImageViewHelper* images = Window(1);
  ASSERT_NE(images, nullptr);
  std::filesystem::remove(File("green.png"));
  Answer(2, {0});
  boxes.answer(IDNO);
  boxes.answer(IDOK);
  Print();
  const std::vector<std::string> shown = NewBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Image file '" + File("green.png") + "' not found.\n\nContinue printing?");
  EXPECT_EQ(shown[1], "Successfully printed 1 image.\n\nThese images could not be loaded and were not printed:\n" +
                          File("green.png"))
      << "the job ended at the second image";
  EXPECT_EQ(PageCount(), 1) << "no page for the image not loaded";
}

TEST_F(ImagePrinting, AnImageOfTheSetThatCannotBeLoadedIsNamedAndTakesNoPage) {
  CImageViewHelper* images = Window(1);
  ASSERT_NE(images, nullptr);
  std::filesystem::remove(File("green.png"));
  Answer(3, {0});
  boxes.answer(IDYES);
  boxes.answer(IDOK);
  Print();
  const std::vector<std::string> shown = NewBoxes();
  ASSERT_EQ(shown.size(), 2u);
  // A file the set's list could not find in any folder is named as its
  // record names it.
  EXPECT_EQ(shown[1], "Successfully printed 5 images.\n\nThese images could not be loaded and were not printed:\n"
                      "green.png");
  EXPECT_EQ(PageCount(), 5) << "no blank page";
}

TEST_F(ImagePrinting, NoImagePathGivesOneEmptyPage) {
  CImageViewHelper* images = Window(3);
  ASSERT_NE(images, nullptr);
  NewBoxes();
  Answer(1);
  boxes.answer(IDOK);
  Print();
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Successfully printed 0 images."});
  EXPECT_EQ(PageCount(), 1);
  EXPECT_TRUE(Marked(Page(1)).isEmpty());
}

}  // namespace
}  // namespace imgtest
