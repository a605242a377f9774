// The thumbnail window (offscreen, kind 137) opened from the image window
// on a record of five images: the grid scrolled by rows, clicks on an
// empty cell and on the current image, the rows and columns dialog, a stop
// while the cells load, cells loading while the window goes on, and a
// double click showing the image in the image window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QAbstractScrollArea>

#include "app/frames/main_frame.h"
#include "app/window_kind_ids.h"
#include "engine/recset.h"
#include "image_windows/ask_image_print_dlg.h"
#include "image_windows/set_thumbnail_dlg.h"
#include "image_windows/thumbnail_view.h"
#include "imaging/image_services.h"
#include "platform/framework/dialog_responder.h"
#include "tests/imaging/windows/image_window_fixture.h"
#include "textbase/textbase_doc.h"

namespace imgtest {
namespace {

const QColor kColours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};

class Thumbnails : public ImageWindowTest {
 protected:
  void SetUp() override {
    ImageWindowTest::SetUp();
    std::string scan;
    for (int i = 0; i < 5; ++i) {
      const std::string name = "five" + std::to_string(i + 1) + ".png";
      ASSERT_TRUE(WritePng(File(name), Filled(30, 20, kColours[i])));
      scan += (i ? "\x1F" : "") + name;
    }
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    testing_support::TextbaseFixture::Write(pics, {{"Title", "Five"}, {"Scan", scan}});
    dbCloseTextbase(pics);
    Options().ThumbNailRows = 2;
    Options().ThumbNailColumns = 2;
  }
  void TearDown() override {
    CThumbnailViewHelper::DecodeHook() = {};
    ImageWindowTest::TearDown();
  }
  // The thumbnails of record 5 through its image window.
  CThumbnailViewHelper* Open() {
    OpenPictures();
    if (!doc) return nullptr;
    ShowDisplay();
    if (doc->FormHelperOfKind(KIND_DISPLAY)->MoveAndLoad(MOVE_LAST) != 0) return nullptr;
    Press(32812);
    doc->ActivateWindowOfKind(KIND_IMAGES);
    Pump();
    Press(32884);
    view = dynamic_cast<CThumbnailView*>(doc->FindViewOfKind(KIND_THUMBNAILS));
    return view ? &view->ThumbHelper() : nullptr;
  }
  // The colour of cell i's image; invalid for an empty cell.
  QColor Cell(CThumbnailViewHelper& thumbs, int i) {
    const int32_t image = thumbs.CellImage(i);
    if (image < 0) return QColor();
    QImage shown(4, 4, QImage::Format_RGB32);
    QPainter painter(&shown);
    imgDrawImage(painter, image, QRect(0, 0, 4, 4));
    painter.end();
    return shown.pixelColor(2, 2);
  }
  std::vector<QColor> Cells(CThumbnailViewHelper& thumbs) {
    std::vector<QColor> out;
    for (int i = 0; i < thumbs.Rows() * thumbs.Columns(); ++i) out.push_back(Cell(thumbs, i));
    return out;
  }
  // A key typed to the window; its cells come after it.
  void Key(int key) {
    view->OnKey(key);
    Pump();
  }
  void ClickCell(CThumbnailViewHelper& thumbs, int i, bool doubleClick = false) {
    QWidget* content = view->GetContentWidget();
    const QPoint at = thumbs.CellRect(i).center() + view->GetScrollPosition();
    QMouseEvent press(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, QPointF(at),
                      QPointF(content->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(content, &press);
    Pump();
  }

  CThumbnailView* view = nullptr;
};

TEST_F(Thumbnails, FiveImagesInTwoByTwoScrollByRows) {
  CThumbnailViewHelper* thumbs = Open();
  ASSERT_NE(thumbs, nullptr);
  ASSERT_EQ(thumbs->List().Count(), 5);
  EXPECT_EQ(thumbs->FirstIndex(), 0);
  ASSERT_GT(thumbs->CellWidth(), 0);
  EXPECT_EQ(thumbs->CellRect(3).topLeft(),
            QPoint(3 + thumbs->CellWidth() + 7, 3 + thumbs->CellHeight() + 7));
  EXPECT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::red, Qt::green, Qt::blue, Qt::cyan}));
  Key(Qt::Key_Down);
  EXPECT_EQ(thumbs->FirstIndex(), 2);
  EXPECT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::blue, Qt::cyan, Qt::magenta, QColor()}));
  Key(Qt::Key_Down);
  EXPECT_EQ(thumbs->FirstIndex(), 2) << "the last row is shown";
  Key(Qt::Key_Up);
  EXPECT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::red, Qt::green, Qt::blue, Qt::cyan}));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(thumbs->FirstIndex(), 2) << "the bottom: a partly filled last page";
  Key(Qt::Key_PageUp);
  EXPECT_EQ(thumbs->FirstIndex(), 0);
}

TEST_F(Thumbnails, ClicksOnAnEmptyCellAndOnTheCurrentImage) {
  CThumbnailViewHelper* thumbs = Open();
  ASSERT_NE(thumbs, nullptr);
  ASSERT_EQ(thumbs->List().current, 0);
  ClickCell(*thumbs, 0);
  EXPECT_TRUE(NewBoxes().empty()) << "the current image: nothing changes";
  EXPECT_EQ(thumbs->List().current, 0);
  Key(Qt::Key_Down);
  boxes.answer(IDOK);
  ClickCell(*thumbs, 3);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"There is no image where you clicked."});
  ClickCell(*thumbs, 2);
  EXPECT_EQ(thumbs->List().current, 4);
  // A double click shows that image in the image window.
  ClickCell(*thumbs, 2, true);
  ASSERT_NE(Images(), nullptr);
  EXPECT_EQ(Images()->ImageHelper().List().current, 4);
  EXPECT_NE(ImageTitle().find("Image 5 of 5"), std::string::npos) << ImageTitle();
}

TEST_F(Thumbnails, RowsAndColumnsRebuildTheGridAndRefuse51) {
  CThumbnailViewHelper* thumbs = Open();
  ASSERT_NE(thumbs, nullptr);
  doc->ActivateWindowOfKind(KIND_THUMBNAILS);
  Pump();
  {
    platform::DialogResponder dialogs;
    dialogs.then<CSetThumbnailDlg>([](CSetThumbnailDlg& dlg) {
      platform::Type(dlg, 3780, "51");
      platform::Press(dlg, IDOK);
      platform::Type(dlg, 3780, "3");
      platform::Type(dlg, 3781, "4");
      platform::Press(dlg, IDOK);
    });
    boxes.answer(IDOK);
    Press(32886);
  }
  EXPECT_EQ(NewBoxes().size(), 1u) << "51 is refused";
  EXPECT_EQ(thumbs->Rows(), 3);
  EXPECT_EQ(thumbs->Columns(), 4);
  EXPECT_EQ(Options().ThumbNailRows, 3);
  EXPECT_EQ(Options().ThumbNailColumns, 4);
  const std::vector<QColor> cells = Cells(*thumbs);
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[4], QColor(Qt::magenta));
  EXPECT_FALSE(cells[5].isValid());
}

TEST_F(Thumbnails, AStopLeavesTheRemainingCellsEmptyUntilScrolledIn) {
  CThumbnailViewHelper* thumbs = Open();
  ASSERT_NE(thumbs, nullptr);
  const int statusMode = Main()->GetStatusMode();
  bool progressShown = false;
  CThumbnailViewHelper::DecodeHook() = [&](int cell) {
    progressShown = progressShown || Main()->GetStatusMode() != statusMode;
    if (cell == 1) Main()->StopPressed();
  };
  thumbs->LoadCells(0, 4);
  Pump();
  EXPECT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::red, Qt::green, QColor(), QColor()}));
  EXPECT_FALSE(thumbs->CellLoading(2) || thumbs->CellLoading(3)) << "stopped: the rest show nothing";
  EXPECT_EQ(Main()->GetStatusMode(), statusMode) << "the progress has ended";
  CThumbnailViewHelper::DecodeHook() = {};
  EXPECT_TRUE(progressShown) << "the progress showed while the cells came";
  // A row moved up keeps the cells it had; a page brought in decodes anew.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::blue, Qt::cyan, Qt::magenta, QColor()}));
}

// The cells are asked for and the window goes on: each says it is loading
// until its image comes, and takes only the answer to its own latest
// request for the index it shows. Cells asked for twice, scrolled, or
// closed with the window before their answers come hold no image but
// those shown.
TEST_F(Thumbnails, CellsLoadWhileTheWindowGoesOnAndTakeOnlyTheirOwnAnswers) {
  CThumbnailViewHelper* thumbs = Open();
  ASSERT_NE(thumbs, nullptr);
  ASSERT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::red, Qt::green, Qt::blue, Qt::cyan}));
  const size_t shown = imgLoadedCount();  // the four cells and the image window's image
  thumbs->LoadCells(0, 4);
  thumbs->LoadCells(0, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(thumbs->CellLoading(i)) << i;
    EXPECT_LT(thumbs->CellImage(i), 0) << i;
  }
  // The window tells it in the cells' places.
  const QRect first = thumbs->CellRect(0);
  QImage painted(first.right() + 10, first.bottom() + 10, QImage::Format_RGB32);
  painted.fill(Qt::white);
  {
    QPainter painter(&painted);
    thumbs->Paint(painter, painted.rect());
  }
  bool told = false;
  for (int y = first.top(); y <= first.bottom() && !told; ++y)
    for (int x = first.left(); x <= first.right() && !told; ++x) told = painted.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_TRUE(told) << "a loading cell says so";
  // A row down before anything has come: red and green leave, blue and
  // cyan move up still on their way, magenta is asked for.
  view->OnKey(Qt::Key_Down);
  EXPECT_TRUE(thumbs->CellLoading(0));
  EXPECT_TRUE(thumbs->CellLoading(1));
  Pump();
  EXPECT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::blue, Qt::cyan, Qt::magenta, QColor()}));
  EXPECT_EQ(imgLoadedCount(), shown - 1) << "no image held but those shown";
  // Closed with its cells on their way.
  thumbs->LoadCells(0, 4);
  view->GetParentFrame()->SendMessage(WM_CLOSE);
  view = nullptr;
  Pump();
  EXPECT_EQ(doc->FindViewOfKind(KIND_THUMBNAILS), nullptr);
  EXPECT_EQ(imgLoadedCount(), shown - 4) << "only the image window's image";
}

TEST_F(Thumbnails, TheScrollBarMovesTheGridByRows) {
  CThumbnailViewHelper* thumbs = Open();
  ASSERT_NE(thumbs, nullptr);
  thumbs->ScrollRows(IMGSCROLL_TOP, 0);
  auto* area = dynamic_cast<QAbstractScrollArea*>(view->GetWidget());
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_GT(bar->maximum(), bar->minimum()) << "three rows of images in a grid of two";
  // The arrow a row down, then the bar's top.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Pump();
  EXPECT_EQ(thumbs->FirstIndex(), 2);
  EXPECT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::blue, Qt::cyan, Qt::magenta, QColor()}));
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(thumbs->FirstIndex(), 0);
  // The thumb dragged to the end and let go shows the last row.
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->maximum());
  bar->setSliderDown(false);
  Pump();
  EXPECT_EQ(thumbs->FirstIndex(), 2);
  EXPECT_EQ(bar->value(), bar->maximum());
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->minimum());
  bar->setSliderDown(false);
  Pump();
  EXPECT_EQ(thumbs->FirstIndex(), 0);
  EXPECT_EQ(Cells(*thumbs), (std::vector<QColor>{Qt::red, Qt::green, Qt::blue, Qt::cyan}));
}

TEST_F(Thumbnails, TheSizeHintDecodesAtTheCellsSize) {
  // Large pages, so that the cells are smaller than the images.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(WritePng(File("five" + std::to_string(i + 1) + ".png"), Filled(1600, 1200, kColours[i])));
  CThumbnailViewHelper* thumbs = Open();
  ASSERT_NE(thumbs, nullptr);
  ASSERT_LT(thumbs->CellWidth(), 1600);
  for (uint8_t flags : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(int(flags));
    Options().PreferenceFlags = flags;
    thumbs->LoadCells(0, 4);
    Pump();
    IMAGEINFO info;
    ASSERT_TRUE(imgGetImageInfo(thumbs->CellImage(0), info));
    if (flags & 1) {
      EXPECT_LE(info.width, thumbs->CellWidth());
      EXPECT_LE(info.height, thumbs->CellHeight());
      EXPECT_TRUE(info.width == thumbs->CellWidth() || info.height == thumbs->CellHeight()) << "fitted, not shrunk more";
    } else {
      EXPECT_EQ(info.width, 1600);
      EXPECT_EQ(info.height, 1200);
    }
    EXPECT_EQ(Cell(*thumbs, 0), QColor(Qt::red));
  }
  Options().PreferenceFlags = 0;
}

TEST_F(Thumbnails, PrintingIsTitledThumbnail) {
  CThumbnailViewHelper* thumbs = Open();
  ASSERT_NE(thumbs, nullptr);
  const QString before = Main()->GetWindowText();
  platform::DialogResponder dialogs;
  QString during;
  dialogs.then<CAskImagePrintDlg>([&](CAskImagePrintDlg& dlg) {
    during = Main()->GetWindowText();
    platform::Press(dlg, IDCANCEL);
  });
  doc->ActivateWindowOfKind(KIND_THUMBNAILS);
  Pump();
  Press(57607);
  EXPECT_EQ(during, "Thumbnail");
  EXPECT_EQ(Main()->GetWindowText(), before);
}

}  // namespace
}  // namespace imgtest
