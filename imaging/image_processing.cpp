// Image services: processing a loaded image in place (its handle keeps
// naming it): quarter turns and inversion with Qt, despeckle and deskew
// through Leptonica on a binarised copy. Each works on a copy taken from
// the table and puts the result back, so a paint that holds the old image
// is not disturbed.
#include <QImage>
#include <QTransform>
#include <cmath>
#include <memory>
#include <new>

#include <leptonica/allheaders.h>

#include "imaging/image_services.h"
#include "imaging/image_table.h"

namespace {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// A 32-bit Leptonica image of the picture (red in the word's top byte).
PixPtr ToPix32(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  PixPtr pix(pixCreate(rgb.width(), rgb.height(), 32));
  if (!pix) return nullptr;
  l_uint32* data = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    l_uint32* row = data + static_cast<ptrdiff_t>(y) * wpl;
    for (int x = 0; x < rgb.width(); ++x)
      row[x] = (l_uint32(qRed(line[x])) << 24) | (l_uint32(qGreen(line[x])) << 16) | (l_uint32(qBlue(line[x])) << 8);
  }
  return pix;
}

QImage FromPix32(PIX* pix) {
  const l_int32 width = pixGetWidth(pix);
  const l_int32 height = pixGetHeight(pix);
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  const l_uint32* data = pixGetData(pix);
  const l_int32 wpl = pixGetWpl(pix);
  for (int y = 0; y < height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const l_uint32* row = data + static_cast<ptrdiff_t>(y) * wpl;
    for (int x = 0; x < width; ++x) line[x] = qRgb(row[x] >> 24, (row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF);
  }
  return image;
}

// The picture binarised at the middle gray: dark pixels set.
PixPtr ToBinary(const QImage& image) {
  PixPtr pix32 = ToPix32(image);
  if (!pix32) return nullptr;
  PixPtr gray(pixConvertRGBToLuminance(pix32.get()));
  if (!gray) return nullptr;
  return PixPtr(pixThresholdToBinary(gray.get(), 128));
}

// The processed image back in the depth the loaded one had.
QImage InFormatOf(const QImage& processed, const QImage& original) {
  if (original.format() == QImage::Format_Grayscale8 || original.format() == QImage::Format_Mono ||
      original.format() == QImage::Format_MonoLSB || original.format() == QImage::Format_Indexed8)
    return processed.convertToFormat(original.format() == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8
                                                                                    : QImage::Format_Mono);
  return processed;
}

template <class F>
int32_t Process(int32_t handle, F&& change) {
  const std::shared_ptr<const LoadedImage> loaded = FindImage(handle);
  if (!loaded) return IMGERR_DISPLAY;
  try {
    QImage result;
    const int32_t code = change(loaded->image, result);
    if (code < 0) return code;
    if (result.isNull()) return IMGERR_MEMORY;
    return ReplaceImage(handle, std::move(result)) ? 0 : IMGERR_DISPLAY;
  } catch (const std::bad_alloc&) {
    return IMGERR_MEMORY;
  }
}

}  // namespace

int32_t imgRotateImage(int32_t handle, int degrees) {
  if (degrees % 90 != 0) return IMGERR_BAD_ARGUMENT;
  const int turn = ((degrees % 360) + 360) % 360;
  return Process(handle, [turn](const QImage& image, QImage& result) -> int32_t {
    result = turn == 0 ? image : image.transformed(QTransform().rotate(turn));
    return 0;
  });
}

int32_t imgInvertImage(int32_t handle) {
  return Process(handle, [](const QImage& image, QImage& result) -> int32_t {
    result = image;
    // Indexed images invert their colour table; the others their pixels.
    result.invertPixels();
    return 0;
  });
}

int32_t imgDespeckle(int32_t handle, int level) {
  if (level < 1 || level > 100) return IMGERR_BAD_ARGUMENT;
  return Process(handle, [level](const QImage& image, QImage& result) -> int32_t {
    PixPtr binary = ToBinary(image);
    if (!binary) return IMGERR_MEMORY;
    l_int32 changed = 0;
    PixPtr specks(pixSelectBySize(binary.get(), level, level, 8, L_SELECT_IF_BOTH, L_SELECT_IF_LTE, &changed));
    if (!specks) return IMGERR_MEMORY;
    result = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const l_uint32* data = pixGetData(specks.get());
    const l_int32 wpl = pixGetWpl(specks.get());
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < result.height(); ++y) {
      const l_uint32* row = data + static_cast<ptrdiff_t>(y) * wpl;
      QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
      for (int x = 0; x < result.width(); ++x)
        if (GET_DATA_BIT(row, x)) line[x] = white;
    }
    result = InFormatOf(result, image);
    return 0;
  });
}

int32_t imgDetectSkew(int32_t handle, double& angle, double low, double high) {
  angle = 0;
  const std::shared_ptr<const LoadedImage> loaded = FindImage(handle);
  if (!loaded) return IMGERR_DISPLAY;
  try {
    PixPtr binary = ToBinary(loaded->image);
    if (!binary) return IMGERR_MEMORY;
    const double range = std::max(std::fabs(low), std::fabs(high));
    l_float32 found = 0;
    l_float32 confidence = 0;
    // A coarse sweep at reduction 4 over the range, then a binary search at
    // reduction 2; a page with too little text finds nothing, which is no
    // error.
    if (pixFindSkewSweepAndSearch(binary.get(), &found, &confidence, 4, 2, static_cast<l_float32>(range), 1.0f,
                                  0.01f) != 0)
      return 0;
    if (confidence <= 0) return 0;
    angle = std::clamp(static_cast<double>(found), low, high);
    return 0;
  } catch (const std::bad_alloc&) {
    return IMGERR_MEMORY;
  }
}

int32_t imgDeskew(int32_t handle, double angle) {
  if (angle == 0) return 0;
  return Process(handle, [angle](const QImage& image, QImage& result) -> int32_t {
    PixPtr pix = ToPix32(image);
    if (!pix) return IMGERR_MEMORY;
    PixPtr turned(pixRotate(pix.get(), static_cast<l_float32>(angle * kDegreesToRadians), L_ROTATE_AREA_MAP,
                            L_BRING_IN_WHITE, 0, 0));
    if (!turned) return IMGERR_MEMORY;
    result = InFormatOf(FromPix32(turned.get()), image);
    return 0;
  });
}
