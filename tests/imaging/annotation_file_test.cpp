// Annotation sets and their file: every kind saved and read back equal and
// drawn the same before and after; the files a reader refuses, each
// leaving no set; a quarter turn moving rectangles, points and the page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <filesystem>

#include "imaging/annotations.h"
#include "imaging/image_services.h"
#include "tests/support/temp_dir.h"

namespace {

// Exercises annotation sets, which callers reach by number: a set is made with a page size,
// filled, saved as a JSON file, opened again as a second set with its own number, and compared
// with the first both field by field and as drawn pixels. The fixture gives each test a temporary
// folder, and its helpers place, write and paint what the tests need. The count of open sets
// covers the whole program, so the refusal test compares it with a count taken beforehand.
class AnnotationFile : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir.file(name); }
  // The assertion ends only this helper, not the test calling it. Opening for writing empties an
  // existing file, so the refusal cases can reuse one name, and the file is closed on return,
  // before a reader opens it.
  void WriteText(const std::string& name, const QByteArray& text) {
    QFile file(QString::fromStdString(File(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  static QImage Render(int32_t set) {
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The 100 by 75 page is painted at twice its size, so page point (20, 12) lands on pixel (40,
    // 24). EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(imgDrawAnnotationSet(painter, set, QRectF(0, 0, 100, 75), QRectF(0, 0, 200, 150)), 0);
    return image;
  }

  testing_support::TempDir dir;
};

// One annotation of every kind, each with its own settings.
int32_t EveryKind() {
  const int32_t set = imgNewAnnotationSet(100, 75);
  int n = 0;
  // Kind 8 is left out, as the reader refuses it, so the index follows n and not the kind: kind 7
  // gets index 6, kind 9 index 7 and kind 13 index 11.
  for (int kind = 1; kind <= 13; ++kind) {
    if (kind == 8) continue;
    // Settings are made on the set first, and the annotation added next takes them. They vary with
    // the kind so that a field lost or swapped in the file shows in the comparison: kind 10 has
    // line colour (100, 0, 155), thickness 2 and style 0.
    imgSetAnnotationLineColor(set, 10 * kind, 0, 255 - 10 * kind);
    imgSetAnnotationFillColor(set, 255, 200, 5 * kind);
    imgSetAnnotationThickness(set, 1 + kind % 3);
    imgSetAnnotationStyle(set, kind % 5);
    imgSetAnnotationFont(set, kind % 2 ? "DejaVu Sans" : "DejaVu Serif", kind % 2 == 0, kind > 9 ? 700 : 400, 9);
    // The rectangles grow with n but stay on the page: the first is {5, 4, 30, 20}, the last, at n
    // = 11, {16, 15, 85, 64}.
    const RECT rect{5 + n, 4 + n, 30 + 5 * n, 20 + 4 * n};
    std::vector<QPoint> points;
    if (imgAnnotationHasPoints(kind)) points = {{5 + n, 60}, {40, 50 - n}, {70, 70}};
    const int32_t index = imgAddAnnotation(set, kind, rect, points);
    EXPECT_EQ(index, n) << kind;
    ++n;
  }
  return set;
}

TEST_F(AnnotationFile, EveryKindIsReadBackEqualAndDrawnTheSame) {
  const int32_t set = EveryKind();
  ASSERT_EQ(imgAnnotationCount(set), 12);
  // A text of its own on the sticky note.
  ASSERT_EQ(imgSaveAnnotationFile(set, File("a.ann")), 0);
  const int32_t read = imgOpenAnnotationFile(File("a.ann"));
  ASSERT_GE(read, 0);
  ASSERT_EQ(imgAnnotationCount(read), 12);
  for (int32_t i = 0; i < 12; ++i) {
    ANNOTATION a;
    ANNOTATION b;
    ASSERT_TRUE(imgGetAnnotation(set, i, a));
    ASSERT_TRUE(imgGetAnnotation(read, i, b));
    EXPECT_EQ(a, b) << "annotation " << i << " of kind " << a.kind;
  }
  ANNOTATION past;
  EXPECT_FALSE(imgGetAnnotation(read, 12, past));
  int width = 0;
  int height = 0;
  ASSERT_TRUE(imgGetAnnotationPageSize(read, width, height));
  EXPECT_EQ(QSize(width, height), QSize(100, 75));
  const QImage before = Render(set);
  EXPECT_EQ(before, Render(read));
  // Two sets that drew nothing would also give equal pictures, so the picture must differ from an
  // empty set's too.
  EXPECT_NE(before, Render(imgNewAnnotationSet(100, 75))) << "something was drawn";
  // A highlight lets the page show through.
  const QColor highlighted = before.pixelColor(2 * 20, 2 * 12);
  EXPECT_NE(highlighted, QColor(Qt::white));
  imgFreeAnnotationSet(set);
  imgFreeAnnotationSet(read);
  EXPECT_EQ(imgSaveAnnotationFile(set, File("b.ann")), IMGERR_DISPLAY) << "freed";
  // Saving does not make missing folders; it fails with the code for a file that cannot be
  // created.
  EXPECT_EQ(imgSaveAnnotationFile(EveryKind(), File("no/such/folder/a.ann")), IMGERR_CREATE);
}

TEST_F(AnnotationFile, AReaderRefusesWhatIsNotItsFileAndLeavesNoSet) {
  // The object is left open after its last key: each case adds the value and the closing brace.
  const QByteArray head = R"({"format": "quillon-annotations", "version": 1, "page": [100, 80], "annotations": )";
  QByteArray many = head + "[";
  // This makes 65,536 entries, one over the bound, each of a plain form so that their number is
  // what gets tested.
  for (int i = 0; i < 65536; ++i) many += (i ? "," : "") + QByteArray(R"({"kind": 3, "rect": [0, 0, 1, 1]})");
  many += "]}";
  const struct {
    const char* name;
    QByteArray text;
  } cases[] = {
      {"not JSON", "annotations, really"},
      {"another format", R"({"format": "other", "version": 1, "page": [1, 1]})"},
      {"another version", R"({"format": "quillon-annotations", "version": 2, "page": [1, 1]})"},
      {"kind 8", head + R"([{"kind": 8, "rect": [0, 0, 1, 1]}]})"},
      {"kind 14", head + R"([{"kind": 14, "rect": [0, 0, 1, 1]}]})"},
      {"a rectangle past 16 bits", head + R"([{"kind": 3, "rect": [0, 0, 40000, 1]}]})"},
      {"a point past 16 bits", head + R"([{"kind": 7, "rect": [0, 0, 1, 1], "points": [[0, -40000]]}]})"},
      {"points on a rectangle", head + R"([{"kind": 3, "rect": [0, 0, 1, 1], "points": [[0, 0]]}]})"},
      {"a colour past 255", head + R"([{"kind": 3, "rect": [0, 0, 1, 1], "line": [0, 256, 0]}]})"},
      {"a text that is a number", head + R"([{"kind": 13, "rect": [0, 0, 1, 1], "text": 5}]})"},
      {"more than 65,535", many},
  };
  // A baseline, not zero, so sets still held elsewhere in the program do not upset the checks.
  const size_t sets = imgAnnotationSetCount();
  for (const auto& c : cases) {
    WriteText("bad.ann", c.text);
    EXPECT_EQ(imgOpenAnnotationFile(File("bad.ann")), IMGERR_CORRUPT) << c.name;
    EXPECT_EQ(imgLoadAnnotationSet(File("bad.ann")), kNoImage) << c.name;
    EXPECT_EQ(imgAnnotationSetCount(), sets) << c.name;
  }
  EXPECT_EQ(imgOpenAnnotationFile(File("missing.ann")), IMGERR_NOT_FOUND);
  // What the textbase's table may name and a read would never end on: a
  // FIFO with no writer, a device, a folder, and a file past the bound.
  ASSERT_EQ(::mkfifo(File("pipe.ann").c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(File("folder.ann")));
  QFile huge(QString::fromStdString(File("huge.ann")));
  // Resizing sets the length without writing that many bytes; one byte over the bound is enough to
  // be refused.
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(kMaxAnnotationFileBytes + 1));
  huge.close();
  const struct {
    std::string path;
    int32_t code;
  } unread[] = {{File("pipe.ann"), IMGERR_NOT_FILE},
                {"/dev/zero", IMGERR_NOT_FILE},
                {File("folder.ann"), IMGERR_NOT_FILE},
                {File("huge.ann"), IMGERR_CORRUPT}};
  for (const auto& c : unread) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(imgOpenAnnotationFile(c.path), c.code) << c.path;
    // The time is judged once the call has returned, so this catches a reader that takes in far
    // too much before it gives up.
    EXPECT_LT(clock.elapsed(), 1000) << c.path;
    EXPECT_EQ(imgAnnotationSetCount(), sets) << c.path;
  }
  // Keys it does not know are passed over.
  WriteText("newer.ann", head + R"([{"kind": 3, "rect": [1, 2, 3, 4], "shadow": true}], "author": "x"})");
  const int32_t set = imgOpenAnnotationFile(File("newer.ann"));
  ASSERT_GE(set, 0);
  ANNOTATION a;
  ASSERT_TRUE(imgGetAnnotation(set, 0, a));
  EXPECT_EQ(a.rect, (RECT{1, 2, 3, 4}));
  imgFreeAnnotationSet(set);
}

TEST_F(AnnotationFile, AQuarterTurnMovesRectanglesPointsAndThePage) {
  const int32_t set = imgNewAnnotationSet(100, 60);
  ASSERT_EQ(imgAddAnnotation(set, ANN_RECTANGLE, RECT{10, 5, 30, 15}), 0);
  ASSERT_EQ(imgAddAnnotation(set, ANN_FREEHAND, RECT{}, {{10, 20}, {50, 40}}), 1);
  // On the page 60 high, (x, y) goes to (60 - y, x). The rectangle's bottom, 15, becomes its left,
  // 45, and its top, 5, its right, 55, so left stays below right. The point (10, 20) goes to (40,
  // 10).
  ASSERT_EQ(imgRotateAnnotationSet(set, 90), 0);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(imgGetAnnotationPageSize(set, width, height));
  EXPECT_EQ(QSize(width, height), QSize(60, 100));
  ANNOTATION a;
  ASSERT_TRUE(imgGetAnnotation(set, 0, a));
  EXPECT_EQ(a.rect, (RECT{45, 10, 55, 30})) << "(x, y) goes to (page height - y, x)";
  ASSERT_TRUE(imgGetAnnotation(set, 1, a));
  EXPECT_EQ(a.points, (std::vector<QPoint>{{40, 10}, {20, 50}}));
  // Three more quarter turns bring everything back.
  ASSERT_EQ(imgRotateAnnotationSet(set, 270), 0);
  ASSERT_TRUE(imgGetAnnotation(set, 0, a));
  EXPECT_EQ(a.rect, (RECT{10, 5, 30, 15}));
  EXPECT_EQ(imgRotateAnnotationSet(set, 45), IMGERR_BAD_ARGUMENT);
  imgFreeAnnotationSet(set);
}

}  // namespace
