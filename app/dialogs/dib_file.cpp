// Bitmap files: the packed bitmap of a checked file, and its picture.
#include "app/dialogs/dib_file.h"

#include <QByteArray>
#include <cstdio>

#include "engine/bytes.h"
#include "engine/files.h"

namespace {

// The file header: "BM", file size, two reserved words, pixel offset.
constexpr size_t kFileHeaderSize = 14;
// The reader takes the low byte first, so 'B' (0x42) followed by 'M' (0x4D) reads as 0x4D42.
constexpr uint16_t kBitmapMagic = 0x4D42;  // "BM"
// The information header: its size, then width, height, planes, bit count,
// compression, image size, resolutions, colours used, colours important.
constexpr uint32_t kInfoHeaderSize = 40;
// Bounds the header allocation, whose size is taken from the file.
constexpr uint32_t kLargestHeaderSize = 124;
// Byte offsets from the start of the information header. They hold for the packed bitmap too,
// because it begins with that header.
enum : size_t {
  kWidth = 4,
  kHeight = 8,
  kPlanes = 12,
  kBitCount = 14,
  kCompression = 16,
  kSizeImage = 20,
  kColoursUsed = 32,
};
enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };
constexpr int32_t kLargestSide = 65535;
// Only a 40-byte header is followed by separate masks; in the larger headers accepted here the
// masks lie inside the header itself.
constexpr uint32_t kMaskBytes = 12;  // three colour masks after a 40-byte header

// The closing of an engine file on every way out.
struct FileCloser {
  tagTFILE* file;
  ~FileCloser() { tclose(file); }
};

// A short read counts as a failure, so callers never work on a partly filled buffer.
bool ReadExactly(tagTFILE* file, uint8_t* data, size_t size) {
  return tread(file, data, size) == static_cast<int64_t>(size);
}

bool BitCountAllowed(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool CompressionFits(uint32_t compression, uint16_t bits) {
  switch (compression) {
    case BI_RGB: return true;
    case BI_RLE8: return bits == 8;
    case BI_RLE4: return bits == 4;
    case BI_BITFIELDS: return bits == 16 || bits == 32;
    default: return false;
  }
}

}  // namespace

// Reads the headers in file order, checks every size against the file's length, and only then
// allocates the whole bitmap. Any gap between colour table and pixels is dropped, so in the result
// the pixels directly follow the table.
std::vector<uint8_t> fwLoadDibFile(CTX& ctx, const std::string& path) {
  if (!texist(path)) return {};
  tagTFILE* file = tFileOpen(ctx, path, TFO_READ);
  if (!file) return {};
  FileCloser closer{file};
  const int64_t length = tlength(file);

  uint8_t fileHeader[kFileHeaderSize];
  if (!ReadExactly(file, fileHeader, kFileHeaderSize)) return {};
  const CByteReader head({fileHeader, kFileHeaderSize});
  if (head.U16(0) != kBitmapMagic) return {};
  const uint32_t pixelOffset = head.U32(10);

  // The header's own size comes first, on its own, because it decides how many more bytes belong
  // to the header.
  uint8_t sizeBytes[4];
  if (!ReadExactly(file, sizeBytes, 4)) return {};
  const uint32_t headerSize = CByteReader({sizeBytes, 4}).U32(0);
  if (headerSize < kInfoHeaderSize || headerSize > kLargestHeaderSize) return {};
  std::vector<uint8_t> header(headerSize);
  std::copy(sizeBytes, sizeBytes + 4, header.begin());
  if (!ReadExactly(file, header.data() + 4, headerSize - 4)) return {};

  const CByteReader info(header);
  const int32_t width = info.S32(kWidth);
  const int32_t height = info.S32(kHeight);
  const uint16_t bits = info.U16(kBitCount);
  const uint32_t compression = info.U32(kCompression);
  const uint32_t colourCount = info.U32(kColoursUsed);
  // Widened before the sign is turned: the lowest 32-bit height has no positive counterpart in 32
  // bits.
  const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  if (width < 1 || width > kLargestSide || rows < 1 || rows > kLargestSide) return {};
  if (info.U16(kPlanes) != 1 || !BitCountAllowed(bits) || !CompressionFits(compression, bits)) return {};
  const bool compressed = compression == BI_RLE8 || compression == BI_RLE4;
  if (compressed && height < 0) return {};

  // A count of 0 means a full table up to 8 bits: 256 colours at 8 bits, 2 at 1 bit. At 24 bits it
  // stays 0, meaning no table.
  uint32_t colours = colourCount;
  const uint32_t mostColours = bits <= 8 ? (1u << bits) : 256u;
  if (colours == 0) colours = bits <= 8 ? mostColours : 0;
  if (colours > mostColours) return {};
  const uint32_t masks = (compression == BI_BITFIELDS && headerSize == kInfoHeaderSize) ? kMaskBytes : 0;
  const int64_t tableBytes = masks + 4 * static_cast<int64_t>(colours);
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // units, so 16 bytes.
  const int64_t stride = ((static_cast<int64_t>(bits) * width + 31) / 32) * 4;
  // The length of run-length data does not follow from width and height, so the header must give
  // it; a 0 there is refused below.
  const int64_t imageSize = compressed ? info.U32(kSizeImage) : stride * rows;
  const int64_t pixelsAt = pixelOffset ? pixelOffset : static_cast<int64_t>(kFileHeaderSize) + headerSize + tableBytes;
  // The sums are 64-bit and cannot wrap. Passing these checks also keeps the allocation below in
  // proportion to the file's real length.
  if (imageSize <= 0 || static_cast<int64_t>(kFileHeaderSize) + headerSize + tableBytes > length ||
      pixelsAt < static_cast<int64_t>(kFileHeaderSize) + headerSize || pixelsAt + imageSize > length)
    return {};

  std::vector<uint8_t> dib(headerSize + static_cast<size_t>(tableBytes + imageSize));
  std::copy(header.begin(), header.end(), dib.begin());
  // fwLoadBitmapFile works out the pixel offset from this field, so the implied count has to be
  // written into the copy.
  if (colourCount == 0 && colours != 0) {
    CByteWriter count(4);
    count.U32(0, colours);
    std::copy(count.Bytes().begin(), count.Bytes().end(), dib.begin() + kColoursUsed);
  }
  // The file still stands just behind the information header, where masks and colour table begin;
  // the seek to the pixels must come after this read.
  if (!ReadExactly(file, dib.data() + headerSize, static_cast<size_t>(tableBytes))) return {};
  if (tseek(file, pixelsAt, SEEK_SET) != ST_OK) return {};
  if (!ReadExactly(file, dib.data() + headerSize + tableBytes, static_cast<size_t>(imageSize))) return {};
  return dib;
}

QImage fwMissingBitmap() { return QImage(QStringLiteral(":/bitmaps/%1.bmp").arg(IDB_MISSING_BITMAP)); }

QImage fwLoadBitmapFile(CTX& ctx, const std::string& path) {
  if (path.empty()) return {};
  const std::vector<uint8_t> dib = fwLoadDibFile(ctx, path);
  if (dib.empty()) return fwMissingBitmap();
  // A file header in front of the packed bitmap makes it a file again.
  const CByteReader info(dib);
  const uint32_t headerSize = info.U32(0);
  // Must agree with how fwLoadDibFile counts the masks, or the offset would point beside the
  // pixels.
  const uint32_t masks = (info.U32(kCompression) == BI_BITFIELDS && headerSize == kInfoHeaderSize) ? kMaskBytes : 0;
  // With a 40-byte header and 256 colours: 14 + 40 + 0 + 1024 = 1078.
  const uint32_t offset = static_cast<uint32_t>(kFileHeaderSize) + headerSize + masks + 4 * info.U32(kColoursUsed);
  CByteWriter fileHeader(kFileHeaderSize);
  fileHeader.U16(0, kBitmapMagic);
  fileHeader.U32(2, static_cast<uint32_t>(kFileHeaderSize + dib.size()));
  fileHeader.U32(10, offset);
  QByteArray bytes(reinterpret_cast<const char*>(fileHeader.Bytes().data()), kFileHeaderSize);
  bytes.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
  QImage image;
  // A bitmap can pass the header checks and still fail to decode; it gets the built-in picture as
  // well.
  if (!image.loadFromData(bytes, "BMP")) return fwMissingBitmap();
  return image;
}
