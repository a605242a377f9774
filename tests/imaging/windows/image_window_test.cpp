// The image window (offscreen, kind 136) on a textbase of pictures: Show
// Record Images from a display, a report and an edit window; the paging
// messages and the title; Jump to Image; turns kept across images; the
// zoom limits and scroll codes; the scroll box in proportion beyond the
// widget limit; the window following a move of the display window;
// annotations beyond the image in the white margin; Remove All
// Annotations; a PDF handed to the desktop, or shown, paged and given
// thumbnails page by page; a load error shown where the picture was, by
// no box; the load progress in the main frame's bar; following the
// report's record, and only the report's without synchronised windows;
// annotations turned with the page; Print Preview's beep; a truncated
// picture told damaged by name, its load gone from the status bar.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPainter>
#include <initializer_list>
#include <QProgressBar>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <filesystem>

#include "app/frames/main_frame.h"
#include "app/frames/status_layouts.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "imaging/annotations.h"
#include "imaging/image_services.h"
#include "image_windows/jump_to_page_dlg.h"
#include "image_windows/thumbnail_view.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "textbase/textbase_doc.h"
#include "tests/imaging/windows/image_window_fixture.h"

namespace imgtest {
namespace {

class ImageWindow : public ImageWindowTest {
 protected:
  // The image window opened from the display window on record 1.
  CImageViewHelper* OpenFromDisplay() {
    OpenPictures();
    if (!doc) return nullptr;
    ShowDisplay();
    Press(32812);
    CImageView* view = Images();
    return view ? &view->ImageHelper() : nullptr;
  }
  // red.png (40 x 20) given blue filled rectangles in its annotation file.
  void AnnotateRed(std::initializer_list<RECT> marks) {
    const int32_t set = imgNewAnnotationSet(40, 20);
    imgSetAnnotationLineColor(set, 0, 0, 255);
    int index = 0;
    for (const RECT& mark : marks) ASSERT_EQ(imgAddAnnotation(set, ANN_FILLED_RECTANGLE, mark), index++);
    ASSERT_EQ(imgSaveAnnotationFile(set, File("red.ann")), 0);
    imgFreeAnnotationSet(set);
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    ASSERT_EQ(pics.engPrimaryDBh()->Database().IATableAdd("red.png", "red.ann"), ST_OK);
  }
  // The colour the window shows in the middle of its image.
  QColor Middle(CImageViewHelper& helper) {
    const QSize size(static_cast<int>(helper.Scale() * helper.ImageWidth()),
                     static_cast<int>(helper.Scale() * helper.ImageHeight()));
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    helper.PaintImage(painter, QRect(QPoint(0, 0), size));
    painter.end();
    return frame.pixelColor(static_cast<int>(helper.Scale() * helper.ImageWidth() / 2),
                            static_cast<int>(helper.Scale() * helper.ImageHeight() / 2));
  }
  // Opens the image window and a report and moves the report's record.
  void FollowTheReport(bool synchronised);
  // Record `recno` given the Scan entries.
  void GiveScan(int32_t recno, const std::string& scan) {
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    testing_support::TextbaseFixture::Write(pics, {{"Scan", scan}}, recno);
  }
  // The image window opened from the display window on record 3.
  CImageViewHelper* OpenOnBare() {
    OpenPictures();
    if (!doc) return nullptr;
    ShowDisplay();
    CFormWindowViewHelper* display = doc->FormHelperOfKind(KIND_DISPLAY);
    if (display->MoveAndLoad(MOVE_LAST) != 0 || display->MoveAndLoad(MOVE_PREVIOUS) != 0) return nullptr;
    Press(32812);
    CImageView* view = Images();
    return view ? &view->ImageHelper() : nullptr;
  }
  // How many pixels of the colour the window's content shows.
  int Shown(const QColor& colour) {
    const QImage frame = Images()->GetContentWidget()->grab().toImage();
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) count += frame.pixelColor(x, y) == colour;
    return count;
  }
};

TEST_F(ImageWindow, ShowRecordImagesFromTheDisplayWindowPagesThroughTheRecord) {
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(doc->FindViewOfKind(KIND_IMAGES), doc->GetActiveView()) << "the window comes forward";
  EXPECT_EQ(images->List().Count(), 3);
  ASSERT_GE(images->ImageHandle(), 0);
  EXPECT_EQ(Middle(*images), QColor(Qt::red));
  EXPECT_NE(ImageTitle().find("Image 1 of 3"), std::string::npos) << ImageTitle();
  Press(32867);
  EXPECT_NE(ImageTitle().find("Image 2 of 3"), std::string::npos) << ImageTitle();
  EXPECT_EQ(Middle(*images), QColor(Qt::green));
  Press(32867);
  EXPECT_TRUE(NewBoxes().empty());
  boxes.answer(IDOK);
  Press(32867);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Already at last image."});
  EXPECT_EQ(Middle(*images), QColor(Qt::blue)) << "the last image stays";
  Press(32868);
  Press(32868);
  boxes.answer(IDOK);
  Press(32868);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Already at first image."});
  EXPECT_EQ(Middle(*images), QColor(Qt::red));

  // Jump to Image: a number outside the record's images is refused.
  {
    platform::DialogResponder dialogs;
    dialogs.then<CJumpToPageDlg>([](CJumpToPageDlg& dlg) {
      platform::Type(dlg, 3785, "5");
      platform::Press(dlg, IDOK);
      platform::Type(dlg, 3785, "3");
      platform::Press(dlg, IDOK);
    });
    boxes.answer(IDOK);
    Press(32869);
  }
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"The image must be a number between 1 and 3."});
  EXPECT_NE(ImageTitle().find("Image 3 of 3"), std::string::npos) << ImageTitle();

  // A record without images says so.
  boxes.answer(IDOK);
  ASSERT_EQ(images->GoToImagePosition(2, 0), 1);
  EXPECT_EQ(images->List().Count(), 0);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"No images found in the current record."});
  EXPECT_EQ(images->ImageHandle(), kNoImage);
}

TEST_F(ImageWindow, ShowRecordImagesFromAReportAndFromAnEditWindowsCaret) {
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  // The report on record 2: its three pages.
  SaveCurrentForm(outtest::FieldsForm({{1, "Title"}}), CUR_REPORT);
  CReportView* report = OpenReport();
  ASSERT_NE(report, nullptr);
  FormatAll(report->ReportHelper());
  ASSERT_EQ(report->ReportHelper().GoToRecord(MOVE_NEXT, false), 0);
  doc->ActivateWindowOfKind(KIND_REPORT);
  Pump();
  Press(32812);
  ASSERT_NE(Images(), nullptr);
  CImageViewHelper& images = Images()->ImageHelper();
  EXPECT_EQ(images.GetRecno(), 2);
  EXPECT_EQ(images.List().Count(), 3) << "a page a list entry";
  EXPECT_NE(ImageTitle().find("Image 1 of 3"), std::string::npos) << ImageTitle();

  // The edit window on record 1 with the caret in the Scan box's second
  // entry: that image first.
  SaveCurrentForm(outtest::FieldsForm({{1, "Title"}, {2, "Scan"}}), CUR_EDIT);
  ShowDisplay();
  ASSERT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->MoveAndLoad(MOVE_FIRST), 0);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, false), 0);
  CFormWindowViewHelper* edit = doc->FormHelperOfKind(KIND_EDIT);
  ASSERT_NE(edit, nullptr);
  CBox* scan = nullptr;
  for (const auto& box : edit->Context().recordBoxes.Boxes())
    for (const FBOXITEM& item : box->m_items)
      if (item.IsFieldItem() && item.field == 2) scan = box.get();
  ASSERT_NE(scan, nullptr);
  edit->SetCurrentBox(scan);
  const int second = scan->EntryEndAt(0) + 3;
  scan->SetSel(second, second, false);
  doc->ActivateWindowOfKind(KIND_EDIT);
  Pump();
  Press(32812);
  EXPECT_EQ(images.List().Count(), 3);
  EXPECT_EQ(images.CurrentImageIndex(), 1);
  EXPECT_NE(ImageTitle().find("Image 2 of 3"), std::string::npos) << ImageTitle();
}

TEST_F(ImageWindow, TheDisplayWindowsCurrentImageBoxListsItsFieldOnly) {
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  SaveCurrentForm(outtest::FieldsForm({{1, "Title"}, {5, "Photo"}}), CUR_DISPLAY);
  doc->ShowWindowOfKind(KIND_DISPLAY);
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  CFormWindowViewHelper* display = doc->FormHelperOfKind(KIND_DISPLAY);
  ASSERT_EQ(display->MoveAndLoad(MOVE_LAST), 0);
  CBox* photo = nullptr;
  for (const auto& box : display->Context().recordBoxes.Boxes())
    for (const FBOXITEM& item : box->m_items)
      if (item.IsFieldItem() && item.field == 5) photo = box.get();
  ASSERT_NE(photo, nullptr);
  display->SetCurrentBox(photo);
  Press(32812);
  ASSERT_NE(Images(), nullptr);
  CImageViewHelper& images = Images()->ImageHelper();
  ASSERT_EQ(images.List().Count(), 1) << "the Photo box's image, not the maker's logo";
  EXPECT_EQ(images.List().entry.imagePath, File("red.png"));
  // With the Title box current, every image of the record: the Photo and,
  // through the link, the logo.
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  display->SetCurrentBox(display->Context().recordBoxes.At(0));
  Press(32812);
  ASSERT_EQ(images.List().Count(), 2);
  EXPECT_EQ(images.List().entries[1].imagePath, File("logo.png"));
  EXPECT_EQ(images.List().entries[1].linkField, 4);
}

TEST_F(ImageWindow, ATurnIsKeptAcrossImagesAndTurnsAddUp) {
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->ImageWidth(), 40);
  Press(32877);  // Rotate 90
  EXPECT_EQ(images->GetRotation(), 90);
  EXPECT_EQ(images->ImageWidth(), 20);
  Press(32867);
  EXPECT_EQ(images->GetRotation(), 90) << "the next image is turned too";
  EXPECT_EQ(images->ImageWidth(), 20);
  EXPECT_EQ(images->ImageHeight(), 40);
  Press(32878);  // Rotate 180
  Press(32878);
  EXPECT_EQ(images->GetRotation(), 180) << "absolute: once";
  EXPECT_EQ(images->ImageWidth(), 40);
  for (int i = 0; i < 4; ++i) Press(32916);  // Rotate Right
  EXPECT_EQ(images->GetRotation(), 180);
  Press(32876);
  EXPECT_EQ(images->GetRotation(), 0);
  Press(32917);  // Rotate Left
  EXPECT_EQ(images->GetRotation(), 270);
}

TEST_F(ImageWindow, ZoomStopsAtItsLimitsAndScrollCodesMoveWithinTheExtent) {
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  const double fit = images->FitScale();
  ASSERT_GT(fit, 0);
  int steps = 0;
  while (images->ZoomIn(0, 0) && steps < 200) ++steps;
  EXPECT_LT(steps, 200);
  EXPECT_LE(images->Scale(), std::min(2147483648.0 / 20, 2147483648.0 / 40));
  EXPECT_GT(images->Scale() * 1.25, std::min(2147483648.0 / 20, 2147483648.0 / 40)) << "one more step passes";
  images->FitToWindow();
  EXPECT_EQ(images->Zoom(), 1.0);
  steps = 0;
  while (images->ZoomOut(0, 0) && steps < 200) ++steps;
  EXPECT_GE(images->Scale(), 1.0 / 20);
  EXPECT_LT(images->Scale() / 1.25, 1.0 / 20);

  // Zoomed in enough to scroll: down a page, to the bottom, to the top.
  images->FitToWindow();
  for (int i = 0; i < 6; ++i) images->ZoomIn(0, 0);
  images->ScrollVertical(IMGSCROLL_LINE_UP, 0);
  EXPECT_EQ(images->ScrollY(), 0) << "nothing above the top";
  images->ScrollVertical(IMGSCROLL_PAGE_DOWN, 0);
  const int page = images->ScrollY();
  EXPECT_GT(page, 0);
  images->ScrollVertical(IMGSCROLL_LINE_DOWN, 0);
  EXPECT_GT(images->ScrollY(), page);
  images->ScrollVertical(IMGSCROLL_BOTTOM, 0);
  const int bottom = images->ScrollY();
  images->ScrollVertical(IMGSCROLL_PAGE_DOWN, 0);
  EXPECT_EQ(images->ScrollY(), bottom) << "nothing below the bottom";
  images->ScrollVertical(IMGSCROLL_THUMB_TRACK, 0);
  EXPECT_EQ(images->ScrollY(), bottom) << "tracking is ignored";
  images->ScrollVertical(IMGSCROLL_TOP, 0);
  EXPECT_EQ(images->ScrollY(), 0);
  images->ScrollHorizontal(IMGSCROLL_PAGE_DOWN, 0);
  EXPECT_GT(images->ScrollX(), 0);
}

TEST_F(ImageWindow, TheScrollBoxStaysInProportionBeyondTheWidgetLimit) {
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  auto* area = dynamic_cast<QAbstractScrollArea*>(images->View()->GetWidget());
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  // Zoomed in until the content is far taller than a widget can be.
  while (images->Scale() * images->ExtentHeight() < 4.0 * 16777215 && images->ZoomIn(0, 0)) {
  }
  ASSERT_GT(images->Scale() * images->ExtentHeight(), 4.0 * 16777215);
  const int extent = images->ExtentHeight();
  const int total = images->View()->GetTotalSize().height();

  // The middle of the bar is the middle of the image, and back.
  images->ScrollVertical(IMGSCROLL_THUMB_POSITION, bar->maximum() / 2);
  EXPECT_NEAR(images->ScrollY(), extent / 2, 1);
  EXPECT_EQ(bar->value(), static_cast<int>(static_cast<int64_t>(total) * images->ScrollY() / extent));
  EXPECT_LT(bar->value(), bar->maximum()) << "not pushed to the end";
  images->ScrollVertical(IMGSCROLL_PAGE_DOWN, 0);
  EXPECT_EQ(bar->value(), static_cast<int>(static_cast<int64_t>(total) * images->ScrollY() / extent));
  // The bottom is the last whole image row at the top of the window.
  images->ScrollVertical(IMGSCROLL_BOTTOM, 0);
  EXPECT_EQ(images->ScrollY(), extent - 1);
  EXPECT_EQ(bar->value(), static_cast<int>(static_cast<int64_t>(total) * (extent - 1) / extent));
  images->ScrollVertical(IMGSCROLL_TOP, 0);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(ImageWindow, TheLoadProgressMovesTheBarEveryHundredCounts) {
  ASSERT_EQ(Main()->BeginProgress(21038, nullptr, 0), 1);
  auto* bar = qobject_cast<QProgressBar*>(
      framework::FindControl(Main()->GetStatusBar().GetWidget(), IDC_PROGRESS_BAR));
  ASSERT_NE(bar, nullptr);
  int32_t counter = 0;
  for (int i = 0; i < 99; ++i) EXPECT_EQ(imgProgressCallback(&counter, 400), 0);
  EXPECT_EQ(bar->value(), 0) << "not before the hundredth";
  imgProgressCallback(&counter, 400);
  EXPECT_EQ(counter, 100);
  EXPECT_EQ(bar->value(), 25);
  Main()->EndProgress();
}

TEST_F(ImageWindow, AMoveInTheDisplayWindowMovesTheImageWindow) {
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  Press(59654);  // Next Record
  EXPECT_EQ(images->GetRecno(), 2);
  EXPECT_EQ(images->List().Count(), 3);
  EXPECT_EQ(images->ImageHeight(), 60) << "the pages of three.tif";
  // A move in the image window moves the display window.
  doc->ActivateWindowOfKind(KIND_IMAGES);
  Pump();
  boxes.answer(IDOK);  // record 3 has no images
  Press(59654);
  EXPECT_EQ(images->GetRecno(), 3);
  EXPECT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->GetRecno(), 3);
}

TEST_F(ImageWindow, AnnotationsBeyondTheImageAreDrawnInTheWhiteMarginAndCanBeRemoved) {
  // red.png (40 x 20) has annotations: one beyond its right edge.
  ASSERT_NO_FATAL_FAILURE(AnnotateRed({RECT{50, 5, 70, 15}, RECT{5, 25, 10, 30}}));
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  ASSERT_GE(images->AnnotationSet(), 0);
  EXPECT_EQ(images->ExtentWidth(), 70);
  const double s = images->Scale();
  QWidget* content = Images()->GetContentWidget();
  ASSERT_NE(content, nullptr);
  const QImage frame = content->grab().toImage();
  EXPECT_EQ(frame.pixelColor(static_cast<int>(s * 20), static_cast<int>(s * 10)), QColor(Qt::red));
  EXPECT_EQ(frame.pixelColor(static_cast<int>(s * 45), static_cast<int>(s * 10)), QColor(Qt::white)) << "the margin";
  EXPECT_EQ(frame.pixelColor(static_cast<int>(s * 60), static_cast<int>(s * 10)), QColor(Qt::blue)) << "beyond";
  EXPECT_EQ(frame.pixelColor(static_cast<int>(s * 20), static_cast<int>(s * 22)), QColor(Qt::white)) << "below";
  EXPECT_EQ(frame.pixelColor(static_cast<int>(s * 7), static_cast<int>(s * 27)), QColor(Qt::blue)) << "below";

  // Remove All Annotations, deleting the file too.
  boxes.answer(IDYES);
  Press(32875);
  EXPECT_FALSE(std::filesystem::exists(File("red.ann")));
  EXPECT_EQ(images->List().entry.annotationPath, "");
  std::string path;
  EXPECT_NE(doc->GetDBCtx()->engPrimaryDBh()->Database().IATableLookup("red.png", path), ST_OK) << "the key is gone";
}

TEST_F(ImageWindow, APdfGoesToTheDesktopWhenTheEngineSaysSo) {
  QFile pdf(QString::fromStdString(File("paper.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write("%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
  pdf.close();
  {
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    testing_support::TextbaseFixture::Write(pics, {{"Scan", "paper.pdf"}}, 3);
  }
  std::vector<std::string> opened;
  CImageViewHelper::ShellOpenHook() = [&](const std::string& path) { opened.push_back(path); };
  app.Context().engineOptions.shellOpenImages = 1;
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  ShowDisplay();
  ASSERT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->MoveAndLoad(MOVE_LAST), 0);
  ASSERT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->MoveAndLoad(MOVE_PREVIOUS), 0);
  Press(32812);
  CImageViewHelper::ShellOpenHook() = nullptr;
  ASSERT_NE(Images(), nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{File("paper.pdf")});
  EXPECT_EQ(Images()->ImageHelper().ImageHandle(), kNoImage);
  EXPECT_EQ(Images()->ImageHelper().FormatCode(), IMGFMT_PDF);
  EXPECT_TRUE(NewBoxes().empty()) << "no error";
}

TEST_F(ImageWindow, APdfsPagesAreShownPagedAndThumbnailedAsAnImagesPages) {
  const std::vector<QColor> colours = {Qt::red, Qt::green, Qt::blue};
  ASSERT_TRUE(WritePdfPages(File("paper.pdf"), colours));  // 2 x 3 inches a page
  ASSERT_NO_FATAL_FAILURE(GiveScan(3, "paper.pdf"));
  CImageViewHelper* images = OpenOnBare();
  ASSERT_NE(images, nullptr);
  EXPECT_TRUE(NewBoxes().empty()) << "no error";
  EXPECT_EQ(images->FormatCode(), IMGFMT_PDF);
  ASSERT_EQ(images->List().Count(), 3) << "a page a list entry";
  ASSERT_GE(images->ImageHandle(), 0);
  EXPECT_EQ(images->ImageWidth(), 300) << "150 dots per inch";
  EXPECT_EQ(images->ImageHeight(), 450);
  EXPECT_NE(ImageTitle().find("Image 1 of 3"), std::string::npos) << ImageTitle();
  EXPECT_EQ(Middle(*images), QColor(Qt::red));
  EXPECT_GT(Shown(Qt::red), 0) << "on the window";
  Press(32867);
  EXPECT_NE(ImageTitle().find("Image 2 of 3"), std::string::npos) << ImageTitle();
  EXPECT_EQ(Middle(*images), QColor(Qt::green));
  Press(32867);
  EXPECT_EQ(Middle(*images), QColor(Qt::blue));
  EXPECT_EQ(Shown(Qt::red), 0);
  EXPECT_GT(Shown(Qt::blue), 0);

  // The thumbnails: a page a cell.
  doc->ActivateWindowOfKind(KIND_IMAGES);
  Pump();
  Press(32884);
  auto* thumbs = dynamic_cast<CThumbnailView*>(doc->FindViewOfKind(KIND_THUMBNAILS));
  ASSERT_NE(thumbs, nullptr);
  for (int i = 0; i < 3; ++i) {
    const int32_t cell = thumbs->ThumbHelper().CellImage(i);
    ASSERT_GE(cell, 0) << i;
    QImage shown(4, 4, QImage::Format_RGB32);
    QPainter painter(&shown);
    imgDrawImage(painter, cell, QRect(0, 0, 4, 4));
    painter.end();
    EXPECT_EQ(shown.pixelColor(2, 3), colours[i]) << "cell " << i;
  }
}

// The image window on red.png, then moved with the display window to a
// record whose image cannot be loaded: the error is shown where the
// picture was, and by no box, until an image opens.
TEST_F(ImageWindow, ALoadErrorTakesThePlaceOfThePicture) {
  ASSERT_NO_FATAL_FAILURE(GiveScan(2, "gone.png"));
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  ASSERT_GT(Shown(Qt::red), 0);
  const QColor background = QGuiApplication::palette().color(QPalette::Window);
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  NewBoxes();
  Press(59654);  // record 2: gone.png
  ASSERT_EQ(images->GetRecno(), 2);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{});
  EXPECT_EQ(images->ImageHandle(), kNoImage);
  EXPECT_EQ(images->LoadError(), "Image file 'gone.png' not found.") << "named as the record names it";
  EXPECT_EQ(Shown(Qt::red), 0) << "no picture of the record before";
  // The text is drawn: the window holds more than its background.
  const QImage frame = Images()->GetContentWidget()->grab().toImage();
  EXPECT_LT(Shown(background), frame.width() * frame.height());
  Press(59655);  // back to record 1 and red.png
  EXPECT_EQ(images->GetRecno(), 1);
  EXPECT_EQ(images->LoadError(), "");
  EXPECT_GT(Shown(Qt::red), 0);
}

TEST_F(ImageWindow, ATruncatedPictureIsToldDamagedByNameOnceTheStatusBarIsItsOwnAgain) {
  // The first half of a picture, as a copy cut short leaves it.
  ASSERT_TRUE(WritePng(File("whole.png"), Filled(300, 200, Qt::red)));
  const auto size = std::filesystem::file_size(File("whole.png"));
  std::filesystem::copy_file(File("whole.png"), File("cut.png"));
  std::filesystem::resize_file(File("cut.png"), size / 2);
  {
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    testing_support::TextbaseFixture::Write(pics, {{"Scan", "cut.png"}}, 3);
  }
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  ShowDisplay();
  ASSERT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->MoveAndLoad(MOVE_LAST), 0);
  ASSERT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->MoveAndLoad(MOVE_PREVIOUS), 0);
  // What the status bar still shows of a load: none of it once it is over.
  CStatusBar& status = Main()->GetStatusBar();
  const auto loading = [&] {
    QStringList signs;
    if (status.GetPaneText(0) == "Decompressing...") signs << "its text";
    const int mode = Main()->GetStatusMode();
    if (mode == STATUS_MODE_PROGRESS_BAR || mode == STATUS_MODE_PROGRESS_PERCENT) signs << "its layout";
    if (framework::FindControl(status.GetWidget(), IDC_PROGRESS_BAR)) signs << "its bar";
    return signs.join(", ").toStdString();
  };
  NewBoxes();
  Press(32812);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{}) << "told in the picture's place only";
  EXPECT_EQ(loading(), "");
  ASSERT_NE(Images(), nullptr);
  EXPECT_EQ(Images()->ImageHelper().ImageHandle(), kNoImage);
  EXPECT_EQ(Images()->ImageHelper().LoadError(),
            "Image file '" + File("cut.png") + "' is damaged: the file ends before its image does.");
}

// The image window opened on record 1, then the report moved record by
// record: the image window shows each record the report makes current,
// whether or not the record windows are synchronised.
TEST_F(ImageWindow, FollowsTheRecordTheReportMovesTo) {
  Options().SynchWin = 0;
  FollowTheReport(false);
}

TEST_F(ImageWindow, FollowsTheReportWithTheRecordWindowsSynchronised) { FollowTheReport(true); }

void ImageWindow::FollowTheReport(bool synchronised) {
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  SaveCurrentForm(outtest::FieldsForm({{1, "Title"}}), CUR_REPORT);
  CReportView* report = OpenReport();
  ASSERT_NE(report, nullptr);
  FormatAll(report->ReportHelper());
  doc->ActivateWindowOfKind(KIND_REPORT);
  Pump();
  const struct {
    int32_t position;
    int32_t recno;
    int32_t images;
  } steps[] = {{1, 2, 3}, {2, 3, 0}, {3, 4, 2}, {0, 1, 3}};
  for (const auto& step : steps) {
    if (step.images == 0) boxes.answer(IDOK);  // "No images found in the current record."
    ASSERT_EQ(report->ReportHelper().GoToSetPosition(step.position), 1);
    Pump();
    EXPECT_EQ(images->GetRecno(), step.recno) << step.position;
    EXPECT_EQ(images->List().Count(), step.images) << step.position;
  }
  // Tab in the report moves to the next record, and the image window too.
  ASSERT_EQ(report->ReportHelper().GoToRecord(MOVE_NEXT, false), 0);
  Pump();
  EXPECT_EQ(images->GetRecno(), 2);
  // The display window follows only when the windows are synchronised.
  EXPECT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->GetRecno(), synchronised ? 2 : 1);
}

// Without Synchronize Windows the image window shows the report's current
// record: the display and edit windows moved, by the user or behind the
// windows (as a query or a script moves them), leave it where it is.
TEST_F(ImageWindow, WithoutSynchronisingOnlyTheReportMovesTheImageWindow) {
  Options().SynchWin = 0;
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  ShowDisplay();
  SaveCurrentForm(outtest::FieldsForm({{1, "Title"}}), CUR_REPORT);
  CReportView* report = OpenReport();
  ASSERT_NE(report, nullptr);
  FormatAll(report->ReportHelper());
  ASSERT_EQ(report->ReportHelper().GoToRecord(MOVE_NEXT, false), 0);
  doc->ActivateWindowOfKind(KIND_REPORT);
  Pump();
  Press(32812);
  ASSERT_NE(Images(), nullptr);
  CImageViewHelper& images = Images()->ImageHelper();
  ASSERT_EQ(images.GetRecno(), 2);
  const auto stays = [&](const char* after) {
    EXPECT_EQ(images.GetRecno(), 2) << after;
    EXPECT_EQ(images.List().Count(), 3) << after;
    EXPECT_EQ(images.ImageHeight(), 60) << after << ": a page of three.tif";
  };
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  Press(ID_LAST_RECORD);
  ASSERT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->GetRecno(), 4);
  stays("the display window's Last Record");
  doc->MoveDisplayWindow(MOVE_FIRST);
  Pump();
  stays("the display window moved by the document");
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  ASSERT_EQ(doc->EditRecord(MOVE_AT), 0);
  Pump();
  stays("the edit window opened on the display window's record");
  ASSERT_EQ(doc->EditRecord(MOVE_LAST), 0);
  Pump();
  stays("the edit window's Last Record");
  doc->CloseWindowOfKind(KIND_EDIT);
  Pump();
  EXPECT_EQ(report->ReportHelper().GetRecno(), 2) << "the report stayed";
  // The report moves it.
  ASSERT_EQ(report->ReportHelper().GoToRecord(MOVE_LAST, false), 0);
  Pump();
  EXPECT_EQ(images.GetRecno(), 4);
  EXPECT_EQ(images.List().Count(), 2);
}

TEST_F(ImageWindow, AnnotationsTurnWithThePage) {
  // red.png (40 x 20) with a blue mark at its left end.
  ASSERT_NO_FATAL_FAILURE(AnnotateRed({RECT{1, 1, 8, 19}}));
  CImageViewHelper* images = OpenFromDisplay();
  ASSERT_NE(images, nullptr);
  // The colour the window shows at a point of the turned page.
  auto at = [&](int x, int y) {
    const double s = images->Scale();
    const QSize size(static_cast<int>(s * images->ExtentWidth()) + 1, static_cast<int>(s * images->ExtentHeight()) + 1);
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    images->PaintImage(painter, QRect(QPoint(0, 0), size));
    painter.end();
    return frame.pixelColor(static_cast<int>(s * x + s / 2), static_cast<int>(s * y + s / 2));
  };
  // However the set comes onto the turned page (shown with the page,
  // shown after it was turned, or the next image and back), the mark lies
  // at the page's turned left end: its top.
  const auto check = [&](const char* how) {
    ASSERT_EQ(images->ImageWidth(), 20) << how;
    ASSERT_EQ(images->ImageHeight(), 40) << how;
    ASSERT_GE(images->AnnotationSet(), 0) << how;
    EXPECT_EQ(at(10, 4), QColor(Qt::blue)) << how;
    EXPECT_EQ(at(10, 35), QColor(Qt::red)) << how;
  };
  images->Rotate(90, true);
  check("turned with the set shown");
  Press(32873);  // Show Annotations off
  EXPECT_LT(images->AnnotationSet(), 0);
  Press(32873);  // and on, on the turned page
  check("shown on the turned page");
  Press(32867);
  Press(32868);
  check("back to the image, still turned");
}

TEST_F(ImageWindow, PrintPreviewIsOfferedAndBeeps) {
  ASSERT_NE(OpenFromDisplay(), nullptr);
  EXPECT_TRUE(EnabledByOwnRule(Images(), 57609));
  const size_t beeps = boxes.beeps().size();
  Press(57609);
  EXPECT_EQ(boxes.beeps().size(), beeps + 1);
  EXPECT_EQ(doc->FindViewOfKind(KIND_PRINT_PREVIEW), nullptr) << "no preview of images";
}

}  // namespace
}  // namespace imgtest
