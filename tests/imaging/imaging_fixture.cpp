// Test support for the imaging suites.
#include "tests/imaging/imaging_fixture.h"

#include <leptonica/allheaders.h>

namespace imgtest {

bool WriteTiffPages(const std::string& path, int pages, int width, int height) {
  for (int i = 0; i < pages; ++i) {
    PIX* pix = pixCreate(width, height, 8);
    if (!pix) return false;
    pixSetAllArbitrary(pix, static_cast<l_uint32>(40 * i));
    const l_ok failed = pixWriteTiff(path.c_str(), pix, IFF_TIFF_ZIP, i == 0 ? "w" : "a");
    pixDestroy(&pix);
    if (failed) return false;
  }
  return true;
}

bool WritePng(const std::string& path, const QImage& image) { return image.save(QString::fromStdString(path), "PNG"); }

QImage Filled(int width, int height, const QColor& color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

}  // namespace imgtest
