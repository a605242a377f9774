// The imaging layer on files the tests write: fitting by mode, files that
// cannot be had giving their codes and messages, pages of a TIFF file
// counted and loaded one at a time, the pages of a PDF file rendered
// one at a time, turning and inverting by pixels, a
// skewed page found and straightened, specks removed while marks stay, a
// load counted as its file is read, a large scan read scaled; pages past
// their load's budget or its pixels refused, by each way a page is read;
// a page asked for coming later while the window goes on, and files that
// never answer refused at once.
#include <gtest/gtest.h>
#include <png.h>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "imaging/image_services.h"
#include "imaging/image_table.h"
#include "platform/framework/message_box.h"
#include "tests/forms/window_fixture.h"
#include "tests/imaging/imaging_fixture.h"

namespace {

// A PNG chunk of the type and data: its length, type, data and CRC.
QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  const auto put32 = [&chunk](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) chunk.append(static_cast<char>((v >> shift) & 0xFF));
  };
  put32(static_cast<uint32_t>(data.size()));
  const QByteArray body = QByteArray(type, 4) + data;
  chunk.append(body);
  put32(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
  return chunk;
}

class ImagingLayer : public formtest::WindowTest {
 protected:
  std::string File(const std::string& name) const { return tb.dir().file(name); }

  // The image a handle holds now, drawn at its own size.
  QImage Pixels(int32_t handle) {
    IMAGEINFO info;
    EXPECT_TRUE(imgGetImageInfo(handle, info));
    QImage out(info.width, info.height, QImage::Format_RGB32);
    out.fill(Qt::magenta);
    QPainter painter(&out);
    imgDrawImage(painter, handle, QRect(0, 0, info.width, info.height));
    return out;
  }
};

TEST_F(ImagingLayer, FittingKeepsToItsMode) {
  const struct {
    const char* name;
    RECT rect;
    int32_t width;
    int32_t height;
    int mode;
    RECT fitted;
    double scale;
    int answer;
  } cases[] = {
      {"whole, enlarged", {0, 0, 400, 400}, 100, 50, IMGFIT_WHOLE, {0, 0, 400, 200}, 4.0, 1},
      {"whole, not enlarged", {0, 0, 400, 400}, 100, 50, IMGFIT_WHOLE | IMGFIT_NO_ENLARGE, {0, 0, 100, 50}, 1.0, -1},
      {"actual, the same size", {0, 0, 400, 400}, 400, 400, IMGFIT_ACTUAL, {0, 0, 400, 400}, 1.0, 0},
      {"actual, larger than the rectangle", {5, 5, 15, 15}, 40, 20, IMGFIT_ACTUAL, {5, 5, 45, 25}, 1.0, 0},
      {"whole, tall image", {0, 0, 100, 100}, 20, 40, IMGFIT_WHOLE, {0, 0, 50, 100}, 2.5, 1},
      {"whole, smaller", {0, 0, 30, 30}, 60, 40, IMGFIT_WHOLE, {0, 0, 30, 20}, 0.5, -1},
      {"not enlarged, but too large", {0, 0, 30, 30}, 60, 40, IMGFIT_WHOLE | IMGFIT_NO_ENLARGE, {0, 0, 30, 20}, 0.5, -1},
      {"width", {5, 5, 85, 25}, 40, 20, IMGFIT_WIDTH, {5, 5, 85, 45}, 2.0, 1},
      {"height", {0, 0, 10, 10}, 40, 20, IMGFIT_HEIGHT, {0, 0, 20, 10}, 0.5, 0},
      {"an empty image", {0, 0, 10, 10}, 0, 20, IMGFIT_WHOLE, {0, 0, 10, 10}, 1.0, 0},
  };
  for (const auto& c : cases) {
    RECT rect = c.rect;
    double scale = 0;
    EXPECT_EQ(imgFitRect(rect, c.width, c.height, c.mode, &scale), c.answer) << c.name;
    EXPECT_EQ(rect, c.fitted) << c.name;
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.name;
  }
}

TEST_F(ImagingLayer, FilesThatCannotBeHadGiveTheirCodesAndMessages) {
  ASSERT_TRUE(imgtest::WritePng(File("whole.png"), imgtest::Filled(300, 200, Qt::red)));
  QFile whole(QString::fromStdString(File("whole.png")));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QFile truncated(QString::fromStdString(File("truncated.png")));
  ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
  truncated.write(bytes.left(bytes.size() / 2));
  truncated.close();
  QFile text(QString::fromStdString(File("text.tif")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is a letter, not an image\n");
  text.close();

  const struct {
    std::string path;
    int32_t code;
    std::string message;
  } cases[] = {
      {File("missing.tif"), IMGERR_NOT_FOUND, "Image file '" + File("missing.tif") + "' not found."},
      {File("truncated.png"), IMGERR_TRUNCATED,
       "Image file '" + File("truncated.png") + "' is damaged: the file ends before its image does."},
      {File("text.tif"), IMGERR_UNSUPPORTED, "Unsupported image file format in '" + File("text.tif") + "'."},
  };
  for (const auto& c : cases) {
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    EXPECT_EQ(imgLoadImagePage(app, c.path, 0, 1), c.code) << c.path;
    EXPECT_EQ(imgLoadImageFile(app, c.path), kNoImage) << c.path;
    EXPECT_FALSE(app.errorDesc.Pending()) << c.path;
    imgReportError(app, c.code, c.path);
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.path;
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(), c.message);
    EXPECT_EQ(boxes.boxes()[0].flags & 0xF0, 0x40u) << "the information icon";
  }
  // The TIFF reader's own words (here on a tag it does not know) stay off
  // the terminal.
  QByteArray odd("II*\0\x08\0\0\0", 8);
  auto put16 = [&](uint16_t v) { odd.append(char(v & 0xFF)).append(char(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(uint16_t(v & 0xFFFF)), put16(uint16_t(v >> 16)); };
  const uint16_t entries[][2] = {{256, 1}, {257, 1}, {258, 8}, {259, 1}, {262, 1}, {273, 0}, {278, 1}, {279, 1}, {65000, 7}};
  put16(9);
  for (const auto& entry : entries) {
    put16(entry[0]);
    const bool offset = entry[0] == 273 || entry[0] == 279;
    put16(offset ? 4 : 3);
    put32(1);
    put32(entry[0] == 273 ? 8 + 2 + 9 * 12 + 4 : entry[1]);
  }
  put32(0);
  odd.append(char(0x80));
  QFile oddTiff(QString::fromStdString(File("odd.tif")));
  ASSERT_TRUE(oddTiff.open(QIODevice::WriteOnly));
  oddTiff.write(odd);
  oddTiff.close();
  testing::internal::CaptureStderr();
  const int32_t tiff = imgLoadImagePage(app, File("odd.tif"), 0, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GE(tiff, 0);
  imgFreeImage(tiff);

  // libpng's words about a damaged PNG go to the log, not the terminal
  // (Qt's reader gives libpng no error function of its own), and the file
  // is refused with its code; a damaged note in an ancillary chunk still
  // lets the picture show, as the decoder leaves such a chunk out.
  QImage noted = imgtest::Filled(300, 200, Qt::red);
  noted.setText("Comment", "scanned on the second floor");
  ASSERT_TRUE(imgtest::WritePng(File("noted.png"), noted));
  QFile notedFile(QString::fromStdString(File("noted.png")));
  ASSERT_TRUE(notedFile.open(QIODevice::ReadOnly));
  QByteArray damagedNote = notedFile.readAll();
  ASSERT_GT(damagedNote.indexOf("tEXt"), 0);
  damagedNote[damagedNote.indexOf("tEXt") + 10] ^= 0x01;
  // A strip longer than libpng takes for Qt's reader (a million pixels), a
  // row of eight-bit gray.
  constexpr uint32_t kStrip = 1000001;
  const QByteArray stripHeader("\0\x0F\x42\x41\0\0\0\x01\x08\0\0\0\0", 13);
  static_assert(kStrip == 0x0F4241);
  const QByteArray strip = QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", stripHeader) +
                           PngChunk("IDAT", qCompress(QByteArray(kStrip + 1, '\0')).mid(4)) + PngChunk("IEND", {});
  QByteArray badCrc = bytes;
  ASSERT_GT(badCrc.indexOf("IDAT"), 0);
  badCrc[badCrc.indexOf("IDAT") + 14] ^= 0x40;
  const struct {
    const char* name;
    QByteArray data;
    int32_t code;  // 0: the picture loads
    const char* words;
  } pngs[] = {
      {"half.png", bytes.left(bytes.size() / 2), IMGERR_TRUNCATED, "ends before its IEND"},
      {"cut-header.png", bytes.left(8 + 8 + 6), IMGERR_TRUNCATED, "ends before its IEND"},
      {"bad-crc.png", badCrc, IMGERR_CORRUPT, "CRC does not match"},
      {"damaged-note.png", damagedNote, 0, "tEXt is damaged"},
      {"long-strip.png", strip, IMGERR_CORRUPT, "a side longer than the decoder takes"},
  };
  for (const auto& c : pngs) {
    QFile out(QString::fromStdString(File(c.name)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(c.data), c.data.size());
  }
  // The log as a user who turns the category on sees it (the loads run on
  // the loading thread).
  static std::mutex s_logMutex;
  static std::vector<std::string> s_log;
  s_log.clear();
  QLoggingCategory::setFilterRules("quillon.imaging.png.info=true");
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext& where, const QString& text) {
        std::lock_guard lock(s_logMutex);
        s_log.push_back(std::string(where.category ? where.category : "") + ": " + text.toStdString());
      });
  for (const auto& c : pngs) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    const int32_t handle = imgLoadImagePage(app, File(c.name), 0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (c.code == 0) {
      EXPECT_GE(handle, 0);
      imgFreeImage(handle);
    } else {
      EXPECT_EQ(handle, c.code);
    }
    std::lock_guard lock(s_logMutex);
    const std::string expected = "quillon.imaging.png: " + File(c.name) + ": ";
    EXPECT_TRUE(std::any_of(s_log.begin(), s_log.end(), [&](const std::string& line) {
      return line.rfind(expected, 0) == 0 && line.find(c.words) != std::string::npos;
    })) << testing::PrintToString(s_log);
    s_log.clear();
  }
  qInstallMessageHandler(before);
  QLoggingCategory::setFilterRules(QString());

  // A code without its own message names itself; 0 and above say nothing.
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  imgReportError(app, -99, "a.tif");
  imgReportError(app, 0, "a.tif");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(), "There is a problem processing the image 'a.tif' (error code -99).");
  EXPECT_EQ(imgErrorMessageId(IMGERR_CORRUPT), 17156);
  EXPECT_EQ(imgErrorMessageId(IMGERR_MEMORY), 17154);
  EXPECT_EQ(imgErrorMessageId(IMGERR_DEPTH), 17166);
}

TEST_F(ImagingLayer, TheLayersOfATiffFileAreCountedAndLoadedOneByOne) {
  const std::string tiff = File("three.tif");
  ASSERT_TRUE(imgtest::WriteTiffPages(tiff, 3, 30, 20));
  app.appOptions->MultiplePageImage = 1;
  EXPECT_EQ(imgGetPageCount(tiff), 3);
  EXPECT_EQ(imgGetFileFormat(tiff), IMGFMT_TIFF);
  for (int page = 0; page < 3; ++page) {
    const int32_t handle = imgLoadImagePage(app, tiff, page, 3);
    ASSERT_GE(handle, 0) << page;
    EXPECT_EQ(qGray(Pixels(handle).pixel(5, 5)), 40 * page) << "page " << page;
    imgFreeImage(handle);
  }
  // Back to the first page of the file read just now; then the file
  // written anew under its name, whose pages are read afresh.
  const int32_t again = imgLoadImagePage(app, tiff, 0, 3);
  ASSERT_GE(again, 0);
  EXPECT_EQ(qGray(Pixels(again).pixel(5, 5)), 0);
  imgFreeImage(again);
  ASSERT_TRUE(imgtest::WriteTiffPages(tiff, 3, 50, 40));
  const int32_t rewritten = imgLoadImagePage(app, tiff, 2, 3);
  ASSERT_GE(rewritten, 0);
  EXPECT_EQ(Pixels(rewritten).size(), QSize(50, 40));
  EXPECT_EQ(qGray(Pixels(rewritten).pixel(5, 5)), 80);
  imgFreeImage(rewritten);
  EXPECT_EQ(imgLoadImagePage(app, tiff, 3, 3), IMGERR_CORRUPT) << "no fourth page";
  EXPECT_EQ(imgLoadImagePage(app, tiff, 4, 6), IMGERR_CORRUPT) << "a count the file does not have";
  const int32_t first = imgLoadImagePage(app, tiff, 2, 1);
  ASSERT_GE(first, 0);
  EXPECT_EQ(qGray(Pixels(first).pixel(5, 5)), 0) << "a count of 1 loads the first page";
  imgFreeImage(first);
  app.appOptions->MultiplePageImage = 0;
  EXPECT_EQ(imgGetPageCount(tiff), 1);
  EXPECT_EQ(imgGetPageCount(File("missing.tif")), 1);

  // A PDF file is told by its first bytes.
  QFile pdf(QString::fromStdString(File("paper.tif")));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  pdf.close();
  EXPECT_EQ(imgGetFileFormat(File("paper.tif")), IMGFMT_PDF);
  EXPECT_EQ(imgGetFileFormat(File("missing.tif")), IMGERR_NOT_FOUND);
}

TEST_F(ImagingLayer, ThePagesOfAPdfFileAreRenderedOneByOne) {
  const std::string pdf = File("paper.pdf");
  const std::vector<QColor> colours = {Qt::red, Qt::green, Qt::blue};
  ASSERT_TRUE(imgtest::WritePdfPages(pdf, colours));  // 2 x 3 inches a page
  app.appOptions->MultiplePageImage = 1;
  EXPECT_EQ(imgGetFileFormat(pdf), IMGFMT_PDF);
  EXPECT_EQ(imgGetPageCount(pdf), 3);
  for (int page : {2, 0, 1}) {
    const int32_t handle = imgLoadImagePage(app, pdf, page, 3);
    ASSERT_GE(handle, 0) << page;
    IMAGEINFO info;
    ASSERT_TRUE(imgGetImageInfo(handle, info));
    EXPECT_EQ(QSize(info.width, info.height), QSize(300, 450)) << "150 dots per inch";
    EXPECT_EQ(info.dpiX, 150);
    EXPECT_EQ(info.pages, 3);
    const QImage pixels = Pixels(handle);
    EXPECT_EQ(pixels.pixelColor(150, 20), QColor(Qt::white)) << "the band at the top of page " << page;
    EXPECT_EQ(pixels.pixelColor(150, 300), colours[page]) << "page " << page;
    imgFreeImage(handle);
  }
  // The thumbnails' size hint: a smaller picture whose printed size stays.
  imgSetDecodeSizeHint(60, 60);
  const int32_t small = imgLoadImagePage(app, pdf, 1, 3);
  imgSetDecodeSizeHint(0, 0);
  ASSERT_GE(small, 0);
  IMAGEINFO info;
  ASSERT_TRUE(imgGetImageInfo(small, info));
  EXPECT_NEAR(info.width, 40, 1);
  EXPECT_NEAR(info.height, 60, 1);
  EXPECT_EQ(info.dpiX, 20);
  EXPECT_EQ(Pixels(small).pixelColor(info.width / 2, info.height * 2 / 3), QColor(Qt::green));
  imgFreeImage(small);
  // A picture box takes the first page.
  const int32_t first = imgLoadImageFile(app, pdf);
  ASSERT_GE(first, 0);
  EXPECT_EQ(Pixels(first).pixelColor(150, 300), QColor(Qt::red));
  imgFreeImage(first);

  // No such page, a file that only begins as a PDF does, and none at all.
  EXPECT_EQ(imgLoadImagePage(app, pdf, 3, 3), IMGERR_CORRUPT);
  QFile damaged(QString::fromStdString(File("damaged.pdf")));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  damaged.close();
  EXPECT_EQ(imgGetPageCount(File("damaged.pdf")), 1);
  EXPECT_EQ(imgLoadImagePage(app, File("damaged.pdf"), 0, 1), IMGERR_CORRUPT);
  EXPECT_EQ(imgLoadImagePage(app, File("missing.pdf"), 0, 1), IMGERR_NOT_FOUND);
  app.appOptions->MultiplePageImage = 0;
  EXPECT_EQ(imgGetPageCount(pdf), 1);
}

TEST_F(ImagingLayer, TurningAndInvertingMovePixels) {
  // A 4 x 2 image: red at the top-left, green at the bottom-right.
  QImage image = imgtest::Filled(4, 2, Qt::white);
  image.setPixelColor(0, 0, Qt::red);
  image.setPixelColor(3, 1, Qt::green);
  ASSERT_TRUE(imgtest::WritePng(File("marks.png"), image));
  const int32_t handle = imgLoadImagePage(app, File("marks.png"), 0, 1);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(imgRotateImage(handle, 90), 0);
  QImage turned = Pixels(handle);
  ASSERT_EQ(turned.size(), QSize(2, 4));
  EXPECT_EQ(turned.pixelColor(1, 0), QColor(Qt::red)) << "clockwise: the top-left goes top-right";
  EXPECT_EQ(turned.pixelColor(0, 3), QColor(Qt::green));
  ASSERT_EQ(imgRotateImage(handle, 270), 0);
  turned = Pixels(handle);
  EXPECT_EQ(turned.pixelColor(0, 0), QColor(Qt::red)) << "a whole turn";
  EXPECT_EQ(imgRotateImage(handle, 45), IMGERR_BAD_ARGUMENT);
  ASSERT_EQ(imgInvertImage(handle), 0);
  const QImage inverted = Pixels(handle);
  EXPECT_EQ(inverted.pixelColor(0, 0), QColor(Qt::cyan));
  EXPECT_EQ(inverted.pixelColor(1, 0), QColor(Qt::black));
  imgFreeImage(handle);
  EXPECT_EQ(imgInvertImage(handle), IMGERR_DISPLAY) << "freed";
}

TEST_F(ImagingLayer, ASkewedPageIsFoundAndStraightened) {
  // Lines of "text": dark bars on a white page, then the page turned by 5
  // degrees.
  QImage page = imgtest::Filled(600, 600, Qt::white);
  {
    QPainter painter(&page);
    for (int y = 60; y < 540; y += 30) painter.fillRect(QRect(60, y, 480, 10), Qt::black);
  }
  QImage skewed = page.transformed(QTransform().rotate(5), Qt::SmoothTransformation);
  ASSERT_TRUE(imgtest::WritePng(File("skewed.png"), skewed));
  const int32_t handle = imgLoadImagePage(app, File("skewed.png"), 0, 1);
  ASSERT_GE(handle, 0);
  double angle = 0;
  ASSERT_EQ(imgDetectSkew(handle, angle, -20, 20), 0);
  EXPECT_NEAR(std::fabs(angle), 5.0, 0.5);
  ASSERT_EQ(imgDeskew(handle, angle), 0);
  double after = 99;
  ASSERT_EQ(imgDetectSkew(handle, after, -20, 20), 0);
  EXPECT_NEAR(after, 0.0, 0.5) << "straight now";
  // White came in at the corners.
  EXPECT_EQ(Pixels(handle).pixelColor(1, 1), QColor(Qt::white));
  imgFreeImage(handle);
}

TEST_F(ImagingLayer, DespeckleRemovesSpecksAndKeepsMarks) {
  QImage image = imgtest::Filled(60, 40, Qt::white);
  // Two-pixel specks, and 3 x 3 marks.
  for (const QPoint& at : {QPoint(5, 5), QPoint(30, 20), QPoint(50, 35)}) {
    image.setPixelColor(at, Qt::black);
    image.setPixelColor(at + QPoint(1, 0), Qt::black);
  }
  for (const QPoint& at : {QPoint(15, 10), QPoint(40, 30)})
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) image.setPixelColor(at + QPoint(dx, dy), Qt::black);
  ASSERT_TRUE(imgtest::WritePng(File("specks.png"), image));
  const int32_t handle = imgLoadImagePage(app, File("specks.png"), 0, 1);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(imgDespeckle(handle, 2), 0);
  const QImage cleaned = Pixels(handle);
  for (const QPoint& at : {QPoint(5, 5), QPoint(31, 20), QPoint(50, 35)})
    EXPECT_EQ(cleaned.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
  for (const QPoint& at : {QPoint(15, 10), QPoint(17, 12), QPoint(41, 31)})
    EXPECT_EQ(cleaned.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
  EXPECT_EQ(imgDespeckle(handle, 0), IMGERR_BAD_ARGUMENT);
  imgFreeImage(handle);
}

}  // namespace

TEST_F(ImagingLayer, ALoadCountsTheFileAsTheDecoderReadsIt) {
  // An uncompressed picture of about 1 MB: the decoder reads all of it.
  const std::string bmp = File("large.bmp");
  ASSERT_TRUE(imgtest::Filled(600, 600, Qt::darkCyan).save(QString::fromStdString(bmp), "BMP"));
  const int64_t units = (QFile(QString::fromStdString(bmp)).size() + kImgProgressUnit - 1) / kImgProgressUnit;
  static int32_t s_calls;
  static int32_t s_total;
  static std::thread::id s_thread;
  s_calls = 0;
  s_total = 0;
  auto record = [](int32_t* counter, int32_t total) {
    ++*counter;
    ++s_calls;
    s_total = total;
    s_thread = std::this_thread::get_id();
    return 0;
  };
  int32_t counter = 0;
  imgSetProgressCallback(&counter, record, true);
  const int32_t handle = imgLoadImagePage(app, bmp, 0, 1);
  ASSERT_GE(handle, 0);
  imgFreeImage(handle);
  EXPECT_EQ(s_total, units);
  EXPECT_EQ(counter, s_calls);
  EXPECT_GE(counter, units * 9 / 10) << "counts follow the file as it is read";
  EXPECT_LE(counter, units);
  EXPECT_EQ(s_thread, std::this_thread::get_id()) << "called on the thread that installed it, not the loader's";

  // A late page of a long file counts its own reading, not what lies
  // before it nor the walk that finds it.
  const std::string tiff = File("long.tif");
  constexpr int kPages = 6;
  ASSERT_TRUE(imgtest::WriteTiffPages(tiff, kPages, 400, 400, true));
  const int64_t fileUnits = (QFile(QString::fromStdString(tiff)).size() + kImgProgressUnit - 1) / kImgProgressUnit;
  const int64_t pageUnits = 400 * 400 / kImgProgressUnit;
  counter = s_calls = 0;
  imgFreeImage(imgLoadImagePage(app, tiff, kPages - 1, kPages));
  EXPECT_EQ(s_total, fileUnits);
  EXPECT_GE(counter, pageUnits * 9 / 10);
  EXPECT_LE(counter, pageUnits + 32) << "of " << fileUnits;

  // A load on another thread reports nothing to this one's progress.
  counter = s_calls = 0;
  std::thread([&] { imgFreeImage(imgLoadImagePage(app, bmp, 0, 1)); }).join();
  EXPECT_EQ(s_calls, counter);
  imgSetProgressCallback(nullptr, nullptr, false);
  imgFreeImage(imgLoadImagePage(app, bmp, 0, 1));
  EXPECT_EQ(s_calls, counter) << "removed";
}

namespace {

// Large scans written a row at a time (no test can hold one whole): gray,
// the left half black and the right half white.
bool WriteLargePng(const std::string& path, int side) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(side), 0);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  std::fill(row.begin() + side / 2, row.end(), 255);
  for (int y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool WriteLargeJpeg(const std::string& path, int side) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file);
  jpeg.image_width = static_cast<JDIMENSION>(side);
  jpeg.image_height = static_cast<JDIMENSION>(side);
  jpeg.input_components = 1;
  jpeg.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 50, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(side), 0);
  std::fill(row.begin() + side / 2, row.end(), 255);
  JSAMPROW rows[] = {row.data()};
  while (jpeg.next_scanline < jpeg.image_height) jpeg_write_scanlines(&jpeg, rows, 1);
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  return std::fclose(file) == 0;
}

// A small PNG carrying `padding` bytes in a private chunk after its header,
// which the decoder passes over: a load that reads the whole file first
// spends its time there.
bool WritePaddedPng(const std::string& path, int padding) {
  QBuffer small;
  small.open(QIODevice::WriteOnly);
  if (!imgtest::Filled(10, 10, Qt::blue).save(&small, "PNG")) return false;
  QFile out(QString::fromStdString(path));
  QByteArray bytes = small.data();
  bytes.insert(8 + 25, PngChunk("prVt", QByteArray(padding, 'x')));
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The peak resident size of the process so far, in bytes.
int64_t PeakBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace

TEST_F(ImagingLayer, ALargeScanOpensScaledInBoundedMemory) {
  constexpr int kSide = 30000;  // 3.6 GB as 32-bit pixels: far past what may be held
  const std::string png = File("scan.png"), jpeg = File("scan.jpg");
  ASSERT_TRUE(WriteLargePng(png, kSide));
  ASSERT_TRUE(WriteLargeJpeg(jpeg, kSide));
  const int64_t before = PeakBytes();
  struct Case {
    std::string path;
    QSize hint;      // what the window shows; none: the layer's bound
  };
  const Case cases[] = {{png, {}}, {png, {800, 600}}, {jpeg, {}}, {jpeg, {800, 600}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.hint.isValid() ? " in a window" : ""));
    imgSetDecodeSizeHint(c.hint.width(), c.hint.height());
    const int32_t handle = imgLoadImagePage(app, c.path, 0, 1);
    imgSetDecodeSizeHint(0, 0);
    ASSERT_GE(handle, 0);
    IMAGEINFO info;
    ASSERT_TRUE(imgGetImageInfo(handle, info));
    EXPECT_EQ(info.width, info.height) << "the page's shape is kept";
    EXPECT_LE(static_cast<int64_t>(info.width) * info.height * 4, 64ll << 20);
    if (c.hint.isValid()) EXPECT_LE(info.height, 600);
    else EXPECT_GE(info.width, 4000) << "as large as the bound allows, not a thumbnail";
    const QImage pixels = Pixels(handle);
    const int y = pixels.height() / 2;
    EXPECT_LT(qGray(pixels.pixel(pixels.width() / 8, y)), 20);
    EXPECT_GT(qGray(pixels.pixel(pixels.width() * 7 / 8, y)), 235);
    imgFreeImage(handle);
  }
  EXPECT_LT(PeakBytes() - before, 600ll << 20) << "memory stays with the picture, not the page";

  // Cut short, the row reader meets the file's end: a damaged file, told
  // apart from other damage.
  const std::string cut = File("cut.png");
  std::filesystem::copy_file(png, cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(png) / 2);
  EXPECT_EQ(imgLoadImagePage(app, cut, 0, 1), IMGERR_TRUNCATED);
}

TEST_F(ImagingLayer, ALargePageOfAKindThatCannotBeReadScaledIsRefused) {
  // A TIFF page of 30000 x 30000 gray pixels in one strip (a sparse file):
  // its reader decodes whole, so it is refused before anything is read.
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const Entry entries[] = {{256, 4, 30000}, {257, 4, 30000}, {258, 3, 8},     {259, 3, 1},        {262, 3, 1},
                           {273, 4, 200},   {277, 3, 1},     {278, 4, 30000}, {279, 4, 900000000u}};
  QByteArray head("II*\0\x08\0\0\0", 8);
  const auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) head.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(std::size(entries), 2);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.type, 2);
    put(1, 4);
    put(e.value, 4);  // a SHORT sits in the low half
  }
  put(0, 4);
  const std::string tiff = File("huge.tif");
  QFile out(QString::fromStdString(tiff));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(head);
  ASSERT_TRUE(out.resize(200 + 900000000ll));
  out.close();
  EXPECT_EQ(imgLoadImagePage(app, tiff, 0, 1), IMGERR_MEMORY);
  EXPECT_EQ(imgLoadImageFile(app, tiff), kNoImage);
}

// Each way a page is read gives up once the load's budget is spent (a
// small budget here, for speed): Poppler between its operations, the row
// reader between rows, a reader at its next read of the file, the walk
// through a PNG's chunks as it reads (a spent budget, not a failed read nor
// a file that ends early). A page of more pixels than any load reads is refused from its header at once.
TEST_F(ImagingLayer, APagePastItsBudgetOrItsPixelsIsRefused) {
  const std::string fan = File("fan.pdf"), bomb = File("bomb.png"), rows = File("rows.png"), bmp = File("big.bmp"),
                    good = File("good.pdf");
  ASSERT_TRUE(imgtest::WriteFanOutPdf(fan, 28));
  ASSERT_TRUE(imgtest::WriteBombPng(bomb, 40000));
  ASSERT_TRUE(imgtest::WriteBombPng(rows, 20000));  // 400 million pixels read row by row
  ASSERT_TRUE(imgtest::Filled(4000, 4000, Qt::darkCyan).save(QString::fromStdString(bmp), "BMP"));
  ASSERT_TRUE(imgtest::WritePdfPages(good, {Qt::red}));
  const std::string padded = File("padded.png");
  ASSERT_TRUE(WritePaddedPng(padded, 48 << 20));
  const struct {
    std::string path;
    int64_t budget;  // milliseconds; 0: the layer's own
    int32_t code;
  } cases[] = {
      {fan, 200, IMGERR_TOO_COMPLEX}, {rows, 20, IMGERR_TOO_COMPLEX}, {bmp, 1, IMGERR_TOO_COMPLEX},
      {bomb, 0, IMGERR_TOO_LARGE},    {good, 0, 0},                   {padded, 1, IMGERR_TOO_COMPLEX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    imgSetLoadBudget(c.budget);
    const int32_t handle = imgLoadImagePage(app, c.path, 0, 1);
    imgSetLoadBudget(0);
    if (c.code == 0) {
      EXPECT_GE(handle, 0);
      imgFreeImage(handle);
    } else {
      EXPECT_EQ(handle, c.code);
      EXPECT_TRUE(imgIsRefused(handle));
    }
  }
  int32_t failure = 0;
  EXPECT_EQ(imgLoadImageFile(app, bomb, &failure), kNoImage);
  EXPECT_EQ(failure, IMGERR_TOO_LARGE);
  EXPECT_EQ(imgErrorText(app, IMGERR_TOO_LARGE, "b.png"),
            "Image file 'b.png' is too large to show: it has more pixels than a picture may.");
  EXPECT_EQ(imgErrorText(app, IMGERR_TOO_COMPLEX, "f.pdf"),
            "Image file 'f.pdf' is too complex to show: drawing it took longer than a picture may.");
}

// The answer to a page asked for (imgRequestPage) on the window's thread:
// taken from the loading thread by a queued call. Runs the events until it
// has come; the longest the event loop went without a turn meanwhile.
struct Requested {
  IMGLOADED loaded;
  bool came = false;
  qint64 longestGap = 0;
};
Requested Request(const std::string& path) {
  Requested out;
  imgRequestPage(path, 0, 1, false, [&out](IMGLOADED& loaded) {
    out.loaded = loaded;
    loaded.handle = kNoImage;  // taken: the caller frees it
    out.came = true;
  });
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  while (!out.came && clock.elapsed() < 20000) {
    QThread::msleep(5);
    QCoreApplication::processEvents();
    out.longestGap = std::max(out.longestGap, clock.elapsed() - last);
    last = clock.elapsed();
  }
  return out;
}

// A page asked for from a window comes later: the window's timers tick and
// its idle work runs meanwhile, a window closed meanwhile closes at once,
// and the answer comes by a queued call. A page waited for (a print's)
// runs no events while it loads.
TEST_F(ImagingLayer, APageAskedForComesLaterWhileTheWindowGoesOn) {
  const std::string fan = File("fan.pdf");
  ASSERT_TRUE(imgtest::WriteFanOutPdf(fan, 28));
  QWidget window;
  window.show();
  ASSERT_NE(window.windowHandle(), nullptr);
  bool loading = true;
  int ticksDuring = 0, idleDuring = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ticksDuring += loading;
    // The title bar's close, as the desktop sends it.
    if (ticksDuring == 3) window.windowHandle()->close();
  });
  tick.start(20);
  QTimer idle;
  QObject::connect(&idle, &QTimer::timeout, [&] { idleDuring += loading; });
  idle.start(0);
  imgSetLoadBudget(400);
  const Requested asked = Request(fan);
  loading = false;
  ASSERT_TRUE(asked.came);
  EXPECT_EQ(asked.loaded.code, IMGERR_TOO_COMPLEX);
  EXPECT_EQ(asked.loaded.format, IMGFMT_PDF);
  EXPECT_GE(ticksDuring, 5);
  EXPECT_GT(idleDuring, 0);
  EXPECT_FALSE(window.isVisible()) << "closed while the page loaded";
  EXPECT_LT(asked.longestGap, 200);

  ticksDuring = idleDuring = 0;
  loading = true;
  imgSetLoadBudget(200);
  EXPECT_EQ(imgLoadImagePage(app, fan, 0, 1), IMGERR_TOO_COMPLEX);
  loading = false;
  imgSetLoadBudget(0);
  EXPECT_EQ(ticksDuring + idleDuring, 0) << "a load waited for runs no events";
}

// What cannot be read as a picture is refused at once, by every road to a
// file (a page asked for, one waited for, its format, its page count): a
// FIFO with no writer and a device, which would hold a read for ever, a
// folder, and nothing at all. A page past the clock limit is too slow; an
// answer nobody takes frees its image.
TEST_F(ImagingLayer, FilesThatNeverAnswerAreRefusedAndLoadsEndOnTheClock) {
  const std::string fifo = File("pipe.png"), folder = File("folder.png"), gone = File("gone.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const struct {
    std::string path;
    int32_t code;
    bool missing;
  } cases[] = {
      {fifo, IMGERR_NOT_FILE, false},
      {"/dev/zero", IMGERR_NOT_FILE, false},
      {folder, IMGERR_NOT_FILE, false},
      {gone, IMGERR_NOT_FOUND, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    QElapsedTimer clock;
    clock.start();
    const Requested asked = Request(c.path);
    ASSERT_TRUE(asked.came);
    EXPECT_EQ(asked.loaded.code, c.code);
    EXPECT_EQ(asked.loaded.missing, c.missing);
    EXPECT_EQ(asked.loaded.handle, kNoImage);
    EXPECT_EQ(imgLoadImagePage(app, c.path, 0, 1), c.code);
    EXPECT_EQ(imgGetFileFormat(c.path), c.code);
    EXPECT_EQ(imgGetPageCount(c.path), 1);
    EXPECT_LT(clock.elapsed(), 1000);
  }
  EXPECT_EQ(imgErrorText(app, IMGERR_NOT_FILE, "p.png").substr(0, 37), "Image file 'p.png' is not a regular f");
  EXPECT_EQ(imgCountPagesAway({fifo, "/dev/zero", gone}), (std::vector<int32_t>{1, 1, 1}));

  // A decoding with work to spare but no time: the clock ends it.
  const std::string rows = File("rows.png");
  ASSERT_TRUE(imgtest::WriteBombPng(rows, 20000));
  imgSetLoadBudget(1000000);
  imgSetLoadWallLimit(200);
  const Requested slow = Request(rows);
  imgSetLoadWallLimit(0);
  imgSetLoadBudget(0);
  EXPECT_EQ(slow.loaded.code, IMGERR_TOO_SLOW);
  EXPECT_TRUE(imgIsRefused(IMGERR_TOO_SLOW));

  const std::string red = File("red.png");
  ASSERT_TRUE(imgtest::Filled(8, 8, Qt::red).save(QString::fromStdString(red)));
  const size_t held = imgLoadedCount();
  bool called = false;
  imgRequestPage(red, 0, 1, false, [&](IMGLOADED&) { called = true; });
  EXPECT_EQ(imgPendingRequests(), 1);
  QElapsedTimer clock;
  clock.start();
  while (imgPendingRequests() > 0 && clock.elapsed() < 10000) {
    QThread::msleep(2);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(called);
  EXPECT_EQ(imgLoadedCount(), held) << "the image nobody took is freed";
}

// A receiver that gives up on what it asked for (thumbnails stopped,
// scrolled or closed) spares the loading thread the work: a request whose
// token has expired by the time the thread comes to it is answered with
// nothing loaded, while one still wanted behind it loads.
TEST_F(ImagingLayer, ARequestGivenUpBeforeItsTurnIsNotLoaded) {
  const std::string fan = File("fan.pdf"), red = File("red.png");
  ASSERT_TRUE(imgtest::WriteFanOutPdf(fan, 28));
  ASSERT_TRUE(imgtest::Filled(8, 8, Qt::red).save(QString::fromStdString(red)));
  const size_t held = imgLoadedCount();
  // The thread is busy with a page past its budget meanwhile.
  imgSetLoadBudget(300);
  std::vector<IMGLOADED> answers(3);
  std::vector<bool> came(3, false);
  auto keep = [&](int i) {
    return [&, i](IMGLOADED& loaded) {
      answers[static_cast<size_t>(i)] = loaded;
      loaded.handle = kNoImage;
      came[static_cast<size_t>(i)] = true;
    };
  };
  auto wanted = std::make_shared<int>(0);
  auto dropped = std::make_shared<int>(0);
  imgRequestPageWhile(wanted, fan, 0, 1, false, keep(0));
  imgRequestPageWhile(dropped, red, 0, 1, false, keep(1));
  imgRequestPageWhile(wanted, red, 0, 1, false, keep(2));
  dropped.reset();
  QElapsedTimer clock;
  clock.start();
  while (imgPendingRequests() > 0 && clock.elapsed() < 10000) {
    QThread::msleep(2);
    QCoreApplication::processEvents();
  }
  imgSetLoadBudget(0);
  ASSERT_EQ(came, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(answers[0].code, IMGERR_TOO_COMPLEX);
  EXPECT_EQ(answers[1].handle, kNoImage) << "given up: not loaded";
  EXPECT_EQ(answers[1].code, 0);
  EXPECT_EQ(answers[1].format, 0) << "not even its format was read";
  EXPECT_GE(answers[2].handle, 0) << "still wanted: loaded";
  imgFreeImage(answers[2].handle);
  EXPECT_EQ(imgLoadedCount(), held);
}
