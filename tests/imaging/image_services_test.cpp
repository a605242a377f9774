// The image services on files the tests write: each format Qt reads here
// loads with its size, a file that cannot be had is no image and leaves no
// error behind, freeing is safe twice, drawing scales into the target, and
// loads and frees from several threads keep the table whole.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "app/app_context.h"
#include "engine/header.h"
#include "imaging/image_services.h"
#include "tests/engine/textbase_fixture.h"

namespace {

// Checks the table of loaded images: a load returns a handle of 0 or more, or kNoImage on failure,
// and that handle serves for size queries and drawing until it is freed. The fixture writes a
// small two-coloured picture in a chosen format and supplies the program context that loads need.
// The number of loaded images is shared by the whole program, so tests compare it with the count
// they began with.
class ImageServices : public ::testing::Test {
 protected:
  // A 30 x 20 image, the left half red and the right half blue.
  std::string Write(const std::string& name, const char* format) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 15; ++x) image.setPixelColor(x, y, QColor(255, 0, 0));
    const std::string path = tb.dir().file(name);
    QImageWriter writer(QString::fromStdString(path), format);
    EXPECT_TRUE(writer.write(image)) << name << ": " << writer.errorString().toStdString();
    return path;
  }

  testing_support::TextbaseFixture tb;
};

TEST_F(ImageServices, EachFormatLoadsWithItsSizeAndIsFreedOnce) {
  const size_t before = imgLoadedCount();
  std::vector<int32_t> handles;
  for (const auto& [name, format] : std::vector<std::pair<std::string, const char*>>{
           {"a.png", "png"}, {"a.bmp", "bmp"}, {"a.jpg", "jpeg"}, {"a.tif", "tiff"}}) {
    const int32_t handle = imgLoadImageFile(tb.ctx(), Write(name, format));
    ASSERT_GE(handle, 0) << name;
    IMAGEINFO info;
    ASSERT_TRUE(imgGetImageInfo(handle, info)) << name;
    EXPECT_EQ(info.width, 30) << name;
    EXPECT_EQ(info.height, 20) << name;
    EXPECT_EQ(info.pages, 1) << name;
    // The depth may differ between formats, so it only has to be above zero.
    EXPECT_GT(info.depth, 0) << name;
    // Earlier images are still held here, so a repeated handle would mean two images sharing one
    // place.
    for (int32_t other : handles) EXPECT_NE(handle, other) << name;
    handles.push_back(handle);
  }
  // Qt writes no GIF: a one-pixel one by hand.
  const std::string gif = tb.dir().file("a.gif");
  // The temporary stream closes at the end of this statement, so its bytes are written out before
  // the load opens the file.
  std::ofstream(gif, std::ios::binary).write(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
      43);
  handles.push_back(imgLoadImageFile(tb.ctx(), gif));
  IMAGEINFO gifInfo;
  ASSERT_TRUE(imgGetImageInfo(handles.back(), gifInfo));
  EXPECT_EQ(gifInfo.width, 1);
  EXPECT_EQ(gifInfo.height, 1);
  EXPECT_EQ(imgLoadedCount(), before + handles.size());
  for (int32_t handle : handles) imgFreeImage(handle);
  EXPECT_EQ(imgLoadedCount(), before);
  IMAGEINFO info;
  EXPECT_FALSE(imgGetImageInfo(handles.front(), info)) << "freed";
  imgFreeImage(handles.front());  // twice: nothing happens
  imgFreeImage(kNoImage);
  EXPECT_EQ(imgLoadedCount(), before);
}

TEST_F(ImageServices, AFileThatCannotBeHadIsNoImageAndLeavesNoError) {
  const std::string notImage = tb.dir().file("text.png");
  std::ofstream(notImage) << "this is not an image";
  const std::string empty = tb.dir().file("empty.png");
  // The braces matter: with parentheses the statement would declare a variable named empty instead
  // of creating the file.
  std::ofstream{empty};
  for (const std::string& path : {tb.dir().file("missing.png"), notImage, empty, std::string()}) {
    EXPECT_EQ(imgLoadImageFile(tb.ctx(), path), kNoImage) << path;
    // The context is shared by all the paths, so it is checked after each load to show which one
    // left an error.
    EXPECT_FALSE(tb.ctx().errorDesc.Pending()) << path;
  }
}

TEST_F(ImageServices, DrawingScalesTheWholeImageIntoTheTarget) {
  const int32_t handle = imgLoadImageFile(tb.ctx(), Write("d.png", "png"));
  ASSERT_GE(handle, 0);
  QImage target(100, 100, QImage::Format_RGB32);
  target.fill(Qt::white);
  QPainter painter(&target);
  // The 30 by 20 image is doubled and covers x 10 to 69 and y 10 to 49, with red meeting blue at x
  // = 40. The points tested below lie well inside each half or just outside the rectangle.
  ASSERT_TRUE(imgDrawImage(painter, handle, QRect(10, 10, 60, 40)));
  EXPECT_FALSE(imgDrawImage(painter, kNoImage, QRect(0, 0, 10, 10)));
  painter.end();
  EXPECT_EQ(target.pixelColor(20, 30), QColor(255, 0, 0));
  EXPECT_EQ(target.pixelColor(60, 30), QColor(0, 0, 255));
  EXPECT_EQ(target.pixelColor(75, 30), QColor(Qt::white)) << "right of the target";
  EXPECT_EQ(target.pixelColor(20, 55), QColor(Qt::white)) << "below the target";
  imgFreeImage(handle);
}

TEST_F(ImageServices, LoadsAndFreesFromSeveralThreadsKeepTheTableWhole) {
  const std::string path = Write("t.png", "png");
  const size_t before = imgLoadedCount();
  std::vector<std::thread> threads;
  std::vector<std::vector<int32_t>> held(4);
  // Each thread with its own program context, as a worker has.
  std::vector<std::unique_ptr<CTX>> contexts;
  // All contexts are made before the first thread starts, so the vector does not change while
  // threads read it.
  for (size_t t = 0; t < held.size(); ++t) contexts.push_back(tb.NewUser("thread" + std::to_string(t)));
  // The index is captured by value, as the loop moves on while threads run. Each thread appends
  // only to its own vector in held, so that needs no lock.
  for (size_t t = 0; t < held.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const int32_t handle = imgLoadImageFile(*contexts[t], path);
        // Assertions are left to the main thread: a failed load on an even round leaves the total
        // below short.
        if (handle < 0) continue;
        if (i % 2)
          imgFreeImage(handle);
        else
          held[t].push_back(handle);
      }
    });
  for (std::thread& thread : threads) thread.join();
  std::vector<int32_t> all;
  for (const auto& handles : held) all.insert(all.end(), handles.begin(), handles.end());
  // Of 40 rounds, the 20 odd ones free their image at once and the 20 even ones keep it, so four
  // threads hold 80.
  EXPECT_EQ(all.size(), 4u * 20u);
  std::sort(all.begin(), all.end());
  // Sorting brings equal handles together, so one neighbour comparison finds a handle given out
  // twice.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "every handle is its own";
  EXPECT_EQ(imgLoadedCount(), before + all.size());
  for (int32_t handle : all) imgFreeImage(handle);
  EXPECT_EQ(imgLoadedCount(), before);
}

}  // namespace
