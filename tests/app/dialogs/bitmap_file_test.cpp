// Bitmap files: what a well-made file reads into, and headers that do not
// agree with themselves or the file refused, so that the built-in picture
// shows instead of anything read past the file's end.
#include <QImage>

#include "app/dialogs/dib_file.h"
#include "engine/bytes.h"
#include "tests/app/dialogs/dialogs_fixture.h"

namespace {

using testing_support::DialogsTest;

// Builds small bitmap files in memory from a handful of header values, then checks how the loaders
// take them. A BmpShape goes through Bmp() into bytes, which the test writes to disk and reads
// back twice, once as a raw DIB and once as a QImage. The defaults describe a well-formed 24-bit,
// 2 x 2 file, so a table row spells out the values up to the last one it changes.
struct BmpShape {
  uint16_t bits = 24;
  uint32_t coloursUsed = 0;
  int32_t width = 2;
  int32_t height = 2;
  uint32_t headerSize = 40;
  const char* magic = "BM";
  size_t cutBytes = 0;  // taken off the end of the file
};

// A bitmap file of the shape: a grey colour table when it has one, pixels
// of a blue-ish byte.
std::string Bmp(const BmpShape& s) {
  // Up to 8 bits, a count of 0 stands for the full table, so 8 bits gives 256 entries and 1 bit
  // gives 2. Above that, 0 means no table at all.
  const uint32_t colours = s.bits <= 8 ? (s.coloursUsed ? s.coloursUsed : (1u << s.bits)) : s.coloursUsed;
  // Rows are padded to whole 32-bit words: 9 pixels of 1 bit make (9 + 31) / 32 = 1 word, 4 bytes;
  // 2 pixels of 24 bits make 79 / 32 = 2 words, 8 bytes.
  const uint32_t stride = ((s.bits * static_cast<uint32_t>(std::abs(s.width)) + 31) / 32) * 4;
  const uint32_t pixels = stride * static_cast<uint32_t>(std::abs(s.height));
  const uint32_t offset = 14 + s.headerSize + 4 * colours;
  CByteWriter w(offset + pixels);
  w.U8(0, static_cast<uint8_t>(s.magic[0]));
  w.U8(1, static_cast<uint8_t>(s.magic[1]));
  w.U32(2, offset + pixels);
  w.U32(10, offset);
  w.U32(14, s.headerSize);
  // A 12-byte header ends at byte 26, so these fields, which run to byte 50, would land in the
  // pixels.
  if (s.headerSize >= 40) {
    w.U32(18, static_cast<uint32_t>(s.width));
    w.U32(22, static_cast<uint32_t>(s.height));
    w.U16(26, 1);
    w.U16(28, s.bits);
    w.U32(46, s.coloursUsed);
  }
  for (uint32_t i = 0; i < colours && 14 + s.headerSize + 4 * i + 2 < offset; ++i) {
    const uint8_t grey = static_cast<uint8_t>(i);
    for (int b = 0; b < 3; ++b) w.U8(14 + s.headerSize + 4 * i + static_cast<uint32_t>(b), grey);
  }
  for (uint32_t i = 0; i < pixels; ++i) w.U8(offset + i, 0x40);
  std::string bytes(w.Bytes().begin(), w.Bytes().end());
  // The cut comes after the headers are written, so they still state the full size. The min keeps
  // the unsigned subtraction from wrapping.
  bytes.resize(bytes.size() - std::min(s.cutBytes, bytes.size()));
  return bytes;
}

TEST_F(DialogsTest, BitmapFilesAreReadOnlyWhenTheirHeadersHoldTogether) {
  const struct {
    const char* what;
    BmpShape shape;
    // The file less its 14-byte file header: the default shape makes 70 bytes, of which 56 = 40 +
    // 8 * 2 remain.
    size_t dibSize;  // 0: refused
    uint32_t coloursInDib = 0;
  } cases[] = {
      {"24 bits, no colour table", {}, 40 + 8 * 2},
      {"8 bits, 0 colours means 256", {8, 0, 2, 2}, 40 + 1024 + 4 * 2, 256},
      {"8 bits, 16 colours used", {8, 16, 2, 2}, 40 + 64 + 4 * 2, 16},
      {"1 bit", {1, 0, 9, 3}, 40 + 8 + 4 * 3, 2},
      {"32 bits, 0 colours is no table", {32, 0, 2, 2}, 40 + 8 * 2},
      {"stored top-down", {24, 0, 2, -3}, 40 + 8 * 3},
      {"a larger header before the table", {8, 4, 2, 2, 108}, 108 + 16 + 4 * 2, 4},
      {"core header", {24, 0, 2, 2, 12}, 0},
      {"not a bitmap", {24, 0, 2, 2, 40, "PK"}, 0},
      {"more colours than 8 bits hold", {8, 1000, 2, 2}, 0},
      {"a bit count no bitmap has", {7, 0, 2, 2}, 0},
      {"wider than 65535", {24, 0, 70000, 1}, 0},
      {"no width", {24, 0, 0, 2}, 0},
      {"pixels cut short", {24, 0, 2, 2, 40, "BM", 3}, 0},
      {"colour table cut short", {8, 0, 1, 1, 40, "BM", 1000}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = env.file("icon.bmp");
    testing_support::writeFile(path, Bmp(c.shape));
    const std::vector<uint8_t> dib = fwLoadDibFile(ctx(), path);
    EXPECT_EQ(dib.size(), c.dibSize);
    const QImage image = fwLoadBitmapFile(ctx(), path);
    if (c.dibSize == 0) {
      EXPECT_EQ(image, fwMissingBitmap());
      continue;
    }
    // Byte 32 of the DIB is byte 46 of the file, the colour count. A count stored as 0 for 8 bits
    // must come back as 256.
    EXPECT_EQ(CByteReader(dib).U32(32), c.coloursInDib);
    EXPECT_EQ(image.size(), QSize(std::abs(c.shape.width), std::abs(c.shape.height)));
  }
  EXPECT_FALSE(fwMissingBitmap().isNull());
  EXPECT_TRUE(fwLoadDibFile(ctx(), env.file("none.bmp")).empty());
  EXPECT_EQ(fwLoadBitmapFile(ctx(), env.file("none.bmp")), fwMissingBitmap());
  // An empty path gives a null image, unlike a file that is absent, which gives the built-in
  // picture.
  EXPECT_TRUE(fwLoadBitmapFile(ctx(), "").isNull());
  EXPECT_FALSE(ctx().errorDesc.Pending());
}

}  // namespace
