// Pictures that cannot be shown, in the windows that show them: a PDF page
// whose forms draw the next form twice, level after level, a PNG file of
// billions of pixels in a few hundred kilobytes, and one of 900 million (under
// the pixel cap, so its decoding runs until the budget stops it), in a
// form's picture box and in the image window, each told in the picture's
// place while the window's events go on, and a good PDF shown after them; a record naming
// a file that is not there, with the image and thumbnail windows open,
// told by its own path in the pictures' places and by no box.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window_kind_ids.h"
#include "forms/box_list.h"
#include "forms/boxes/picture_box.h"
#include "image_windows/thumbnail_view.h"
#include "imaging/image_services.h"
#include "textbase/textbase_doc.h"
#include "tests/imaging/windows/image_window_fixture.h"

namespace imgtest {
namespace {

// The event loop watched: a timer every 50 ms, and the longest time it went
// without a tick.
class Ticker {
 public:
  Ticker() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(50);
  }
  // The longest gap so far, in milliseconds, the last stretch counted.
  qint64 LongestGap() {
    Tick();
    return longest_;
  }
  int Ticks() const { return ticks_; }

 private:
  void Tick() {
    const qint64 now = clock_.elapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
    ++ticks_;
  }
  QElapsedTimer clock_;
  QTimer timer_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
  int ticks_ = 0;
};

// Records 1 to 4 of "pics" name the fan-out PDF (28 levels: a quarter of
// a billion squares), a PNG of 40000 x 40000 pixels, one of 30000 x 30000
// and a red PDF page.
class HostilePdf : public ImageWindowTest {
 protected:
  void SetUp() override {
    ImageWindowTest::SetUp();
    ASSERT_TRUE(WriteFanOutPdf(File("fan.pdf"), 28));
    ASSERT_LT(std::filesystem::file_size(File("fan.pdf")), 8000u) << "a few kilobytes";
    ASSERT_TRUE(WriteBombPng(File("bomb.png"), 40000));
    ASSERT_LT(std::filesystem::file_size(File("bomb.png")), 1000000u);
    ASSERT_TRUE(WriteBombPng(File("bomb30k.png"), 30000));
    ASSERT_LE(30000ll * 30000, kImgMaxPagePixels) << "decoded, not refused from its header";
    ASSERT_TRUE(WritePdfPages(File("good.pdf"), {Qt::red}));
  }
  void GiveScans(const std::vector<std::string>& scans) {
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    for (size_t i = 0; i < scans.size(); ++i)
      testing_support::TextbaseFixture::Write(pics, {{"Scan", scans[i]}}, static_cast<int32_t>(i + 1));
  }
  std::string TooComplex(const std::string& name) {
    return "Image file '" + File(name) + "' is too complex to show: drawing it took longer than a picture may.";
  }
  // Presses the command with a budget of 400 ms for the load it starts:
  // decoding 900 million pixels takes longer on any machine.
  void PressWithinBudget(UINT id) {
    imgSetLoadBudget(400);
    Press(id);
    imgSetLoadBudget(0);
  }
  std::string TooLarge(const std::string& name) {
    return "Image file '" + File(name) + "' is too large to show: it has more pixels than a picture may.";
  }
};

TEST_F(HostilePdf, APictureBoxTellsWhyInItsPlaceWhileTheWindowAnswers) {
  ASSERT_NO_FATAL_FAILURE(GiveScans({"fan.pdf", "bomb.png", "bomb30k.png", "good.pdf"}));
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  SavePictureForm(CUR_DISPLAY);

  Ticker ticker;
  doc->ShowWindowOfKind(KIND_DISPLAY);
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  CFormWindowViewHelper* display = doc->FormHelperOfKind(KIND_DISPLAY);
  ASSERT_NE(display, nullptr);
  CPictureBox* box = nullptr;
  for (const auto& each : display->Context().recordBoxes.Boxes())
    if (auto* found = dynamic_cast<CPictureBox*>(each.get())) box = found;
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(display->GetRecno(), 1);
  EXPECT_EQ(box->LoadError(), TooComplex("fan.pdf"));
  EXPECT_FALSE(box->IsHidden()) << "the box stays to tell it";
  EXPECT_EQ(box->ImageHandle(), kNoImage);
  const QImage told = box->GetWidget()->grab().toImage();
  EXPECT_NE(told.pixelColor(told.width() / 2, told.height() / 2), QColor(Qt::red));

  Press(59654);  // record 2: the bomb
  ASSERT_EQ(display->GetRecno(), 2);
  EXPECT_EQ(box->LoadError(), TooLarge("bomb.png"));
  EXPECT_FALSE(box->IsHidden());

  PressWithinBudget(59654);  // record 3: the bomb under the cap
  ASSERT_EQ(display->GetRecno(), 3);
  EXPECT_EQ(box->LoadError(), TooComplex("bomb30k.png"));
  EXPECT_FALSE(box->IsHidden());

  Press(59654);  // record 4: a good PDF
  ASSERT_EQ(display->GetRecno(), 4);
  EXPECT_EQ(box->LoadError(), "");
  ASSERT_TRUE(box->IsImageLoaded());
  const QImage shown = box->GetWidget()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));

  EXPECT_GT(ticker.Ticks(), 20) << "the timer ticked while the page was given its budget";
  EXPECT_LT(ticker.LongestGap(), 1000) << "the event loop answered within a second throughout";
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{});
}

TEST_F(HostilePdf, TheImageWindowTellsWhyInThePicturesPlaceWhileItAnswers) {
  ASSERT_NO_FATAL_FAILURE(GiveScans({"fan.pdf\x1F" "bomb.png\x1F" "bomb30k.png\x1F" "good.pdf"}));
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  ShowDisplay();
  Ticker ticker;
  Press(32812);
  ASSERT_NE(Images(), nullptr);
  CImageViewHelper& images = Images()->ImageHelper();
  ASSERT_EQ(images.List().Count(), 4);
  EXPECT_EQ(images.LoadError(), TooComplex("fan.pdf"));
  EXPECT_EQ(images.ImageHandle(), kNoImage);
  Press(32867);
  EXPECT_EQ(images.LoadError(), TooLarge("bomb.png"));
  PressWithinBudget(32867);
  EXPECT_EQ(images.LoadError(), TooComplex("bomb30k.png"));
  Press(32867);
  EXPECT_EQ(images.LoadError(), "");
  ASSERT_GE(images.ImageHandle(), 0);
  const QImage shown = Images()->GetContentWidget()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
  EXPECT_GT(ticker.Ticks(), 20);
  EXPECT_LT(ticker.LongestGap(), 1000) << "the event loop answered within a second throughout";
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{});
}

class ImageErrors : public ImageWindowTest {};

// The image and thumbnail windows open on record 1, and the display window
// moved to record 2, which names a file by an absolute path that is not
// there: each window tells it in its picture's place, by the path the
// record holds, and no box comes up.
TEST_F(ImageErrors, AMissingFileIsToldByTheRecordsPathInThePicturesPlacesAndByNoBox) {
  const std::string gone = "/quillon-no-such-folder/scans/gone.png";
  {
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    testing_support::TextbaseFixture::Write(pics, {{"Scan", gone}}, 2);
  }
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  ShowDisplay();
  Press(32812);
  ASSERT_NE(Images(), nullptr);
  doc->ActivateWindowOfKind(KIND_IMAGES);
  Pump();
  Press(32884);
  auto* thumbs = dynamic_cast<CThumbnailView*>(doc->FindViewOfKind(KIND_THUMBNAILS));
  ASSERT_NE(thumbs, nullptr);
  ASSERT_GE(thumbs->ThumbHelper().CellImage(0), 0);
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  NewBoxes();
  Press(59654);  // record 2
  const std::string told = "Image file '" + gone + "' not found.";
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{});
  CImageViewHelper& images = Images()->ImageHelper();
  ASSERT_EQ(images.GetRecno(), 2);
  EXPECT_EQ(images.LoadError(), told);
  CThumbnailViewHelper& cells = thumbs->ThumbHelper();
  EXPECT_EQ(cells.CellImage(0), kNoImage);
  EXPECT_EQ(cells.CellError(0), told);
  EXPECT_EQ(cells.CellError(1), "") << "an empty cell tells nothing";
  // The thumbnail's text is drawn in its cell.
  const QImage frame = thumbs->GetContentWidget()->grab().toImage();
  const QRect cell = cells.CellRect(0);
  const QColor base = frame.pixelColor(cell.topLeft() + QPoint(1, 1));
  int marked = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) marked += frame.pixelColor(x, y) != base;
  EXPECT_GT(marked, 0);

  // Back on record 1, its pictures take their places again.
  Press(59655);
  EXPECT_EQ(images.LoadError(), "");
  EXPECT_GE(cells.CellImage(0), 0);
  EXPECT_EQ(cells.CellError(0), "");
}

}  // namespace
}  // namespace imgtest
