// PNG files before Qt's reader decodes them: the walk through a file's
// chunks that refuses a truncated or damaged file with our own code, and
// the log category that libpng's words and ours go to.
//
// Qt's PNG reader gives libpng no error function, and libpng's own prints
// every error ("libpng error: Read Error" for a file that ends early) to the
// terminal. A file is therefore walked first, chunk by chunk with each
// chunk's CRC, up to its IEND: only a file whose structure holds goes to
// Qt, which decodes it as it always has. What the walk cannot see without
// decoding (damage inside the compressed image data under intact CRCs,
// which only a faulty writer makes) is still the decoder's to find.
#include <png.h>
#include <zlib.h>

#include <QIODevice>
#include <QLoggingCategory>
#include <QSize>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/image_table.h"

Q_LOGGING_CATEGORY(lcImagingPng, "quillon.imaging.png", QtWarningMsg)

namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;  // a PNG length has 31 bits
constexpr size_t kBlock = 64 * 1024;

uint32_t BigEndian(const unsigned char* p) { return qFromBigEndian<quint32>(p); }

// What a walk found wrong: the code and its words for the log.
struct Fault {
  int32_t code = 0;
  const char* words = nullptr;
};

// Reads `size` bytes, or as many as the file has: the count read, -1 when a
// read failed (the load's budget spent fails every read).
qint64 ReadFully(QIODevice& file, char* data, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    const qint64 read = file.read(data + done, size - done);
    if (read < 0) return -1;
    if (read == 0) break;
    done += read;
  }
  return done;
}

// Whether the header's values are ones the decoder takes: sizes within 31
// bits, a bit depth the colour type allows, the one compression and
// filter method, no interlace or Adam7.
bool ValidHeader(const unsigned char* h) {
  const uint32_t width = BigEndian(h);
  const uint32_t height = BigEndian(h + 4);
  const int depth = h[8];
  const int colour = h[9];
  if (width == 0 || height == 0 || width > kMaxChunkLength || height > kMaxChunkLength) return false;
  bool depthFits = false;
  switch (colour) {
    case 0: depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;  // gray
    case 3: depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;                 // palette
    case 2:                                                                                          // RGB
    case 4:                                                                                          // gray, alpha
    case 6: depthFits = depth == 8 || depth == 16; break;                                            // RGBA
    default: break;
  }
  return depthFits && h[10] == 0 && h[11] == 0 && h[12] <= 1;
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A chunk whose type begins with a capital is critical: a decoder that
// does not know it, or finds it damaged, cannot go on.
bool Critical(const unsigned char* type) { return type[0] >= 'A' && type[0] <= 'Z'; }
bool Is(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

Fault Walk(QIODevice& file, const std::string& path, QSize& size) {
  const Fault truncated{IMGERR_TRUNCATED, "the file ends before its IEND chunk"};
  const Fault failedRead{IMGERR_READ, "reading the file failed"};
  unsigned char signature[8];
  const qint64 got = ReadFully(file, reinterpret_cast<char*>(signature), 8);
  if (got < 0) return failedRead;
  if (got < 8) return truncated;
  if (std::memcmp(signature, kSignature.data(), 8) != 0) return {IMGERR_CORRUPT, "no PNG signature"};
  std::vector<char> block(kBlock);
  bool header = false;
  bool palette = false;
  bool data = false;       // an IDAT seen
  bool dataEnded = false;  // another chunk after the IDATs
  int colour = 0;
  for (;;) {
    unsigned char head[8];
    const qint64 read = ReadFully(file, reinterpret_cast<char*>(head), 8);
    if (read < 0) return failedRead;
    if (read < 8) return truncated;
    const uint32_t length = BigEndian(head);
    const unsigned char* type = head + 4;
    if (length > kMaxChunkLength) return {IMGERR_CORRUPT, "a chunk's length is out of range"};
    if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3]))
      return {IMGERR_CORRUPT, "a chunk's type is no name"};
    uLong crc = crc32(0L, type, 4);
    // The header's values are kept to check; every other chunk's data only
    // goes through the CRC.
    unsigned char values[13];
    const bool isHeader = Is(type, "IHDR");
    if (isHeader && length != sizeof values) return {IMGERR_CORRUPT, "IHDR has the wrong length"};
    for (uint32_t left = length; left > 0;) {
      const qint64 want = std::min<qint64>(left, kBlock);
      char* into = isHeader ? reinterpret_cast<char*>(values) : block.data();
      const qint64 part = ReadFully(file, into, want);
      if (part < 0) return failedRead;
      if (part < want) return truncated;
      crc = crc32(crc, reinterpret_cast<const Bytef*>(into), static_cast<uInt>(part));
      left -= static_cast<uint32_t>(part);
    }
    unsigned char stored[4];
    const qint64 tail = ReadFully(file, reinterpret_cast<char*>(stored), 4);
    if (tail < 0) return failedRead;
    if (tail < 4) return truncated;
    if (!header && !isHeader) return {IMGERR_CORRUPT, "the file does not begin with IHDR"};
    if (data && !Is(type, "IDAT")) dataEnded = true;
    if (BigEndian(stored) != static_cast<uint32_t>(crc)) {
      // The decoder drops an ancillary chunk whose CRC fails and goes on.
      if (Critical(type)) return {IMGERR_CORRUPT, "a critical chunk's CRC does not match its data"};
      qCInfo(lcImagingPng, "%s: the ancillary chunk %.4s is damaged and left out", path.c_str(),
             reinterpret_cast<const char*>(type));
      continue;
    }
    if (isHeader) {
      if (header) return {IMGERR_CORRUPT, "a second IHDR"};
      if (!ValidHeader(values)) return {IMGERR_CORRUPT, "IHDR holds values no PNG has"};
      header = true;
      colour = values[9];
      size = QSize(static_cast<int>(BigEndian(values)), static_cast<int>(BigEndian(values + 4)));
    } else if (Is(type, "PLTE")) {
      if (palette) return {IMGERR_CORRUPT, "a second PLTE"};
      // A palette of another colour type is ignored; a palette image's
      // must hold one to 256 colours.
      if (colour == 3 && (data || length == 0 || length % 3 != 0 || length > 3 * 256))
        return {IMGERR_CORRUPT, "PLTE is out of place or of the wrong length"};
      palette = true;
    } else if (Is(type, "IDAT")) {
      if (colour == 3 && !palette) return {IMGERR_CORRUPT, "a palette image without PLTE before its data"};
      if (dataEnded) return {IMGERR_CORRUPT, "the image data is not in one run of IDAT chunks"};
      data = true;
    } else if (Is(type, "IEND")) {
      if (!data) return {IMGERR_CORRUPT, "no image data before IEND"};
      return {};
    } else if (Critical(type)) {
      return {IMGERR_CORRUPT, "a critical chunk of a kind no decoder knows"};
    }
  }
}

}  // namespace

int32_t imgCheckPngFile(QIODevice& file, const std::string& path, QSize& size) {
  const qint64 start = file.pos();
  size = QSize();
  const Fault fault = Walk(file, path, size);
  if (fault.code != 0) {
    qCInfo(lcImagingPng, "%s: %s", path.c_str(), fault.words);
    return fault.code;
  }
  if (!file.seek(start)) return IMGERR_READ;
  return 0;
}

bool imgPngFitsDecoder(QSize size, const std::string& path) {
  // libpng's own bound on a side, which Qt's reader leaves as it is.
  if (size.width() <= PNG_USER_WIDTH_MAX && size.height() <= PNG_USER_HEIGHT_MAX) return true;
  qCInfo(lcImagingPng, "%s: %d x %d pixels, a side longer than the decoder takes", path.c_str(), size.width(),
         size.height());
  return false;
}
