// Test support for the imaging suites.
#include "tests/imaging/imaging_fixture.h"

#include <leptonica/allheaders.h>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace imgtest {

const char* const kPicsDefinition =
    "[textbase]\nformat=1\nimage-field=3\n"
    "[field 1]\nname=Title\ntype=1\nindex=0x31b\n"
    "[field 2]\nname=Scan\ntype=7\nindex=0x300\n"
    "[field 3]\nname=Folder\ntype=1\nindex=0x300\n"
    "[field 4]\nname=Maker\ntype=9\nindex=0x1b\nlink-textbase=makers\nlink-folder=\nlink-field=1\n"
    "[field 5]\nname=Photo\ntype=7\nindex=0x300\n";

const char* const kMakersDefinition =
    "[textbase]\nformat=1\n"
    "[field 1]\nname=Code\ntype=1\nindex=0x1b\n"
    "[field 2]\nname=Logo\ntype=7\nindex=0x300\n";

bool WriteTiffPages(const std::string& path, int pages, int width, int height, bool raw) {
  for (int i = 0; i < pages; ++i) {
    PIX* pix = pixCreate(width, height, 8);
    if (!pix) return false;
    pixSetAllArbitrary(pix, static_cast<l_uint32>(40 * i));
    const l_ok failed = pixWriteTiff(path.c_str(), pix, raw ? IFF_TIFF : IFF_TIFF_ZIP, i == 0 ? "w" : "a");
    pixDestroy(&pix);
    if (failed) return false;
  }
  return true;
}

bool WritePdfPages(const std::string& path, const std::vector<QColor>& colours, QSizeF inches) {
  QPdfWriter writer(QString::fromStdString(path));
  writer.setResolution(72);
  writer.setPageSize(QPageSize(inches, QPageSize::Inch));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  for (size_t i = 0; i < colours.size(); ++i) {
    if (i > 0 && !writer.newPage()) return false;
    const QRect page(0, 0, writer.width(), writer.height());
    painter.fillRect(page, colours[i]);
    // A white band across the top: the page's upright.
    painter.fillRect(QRect(0, 0, page.width(), page.height() / 8), Qt::white);
  }
  return painter.end();
}

bool WritePng(const std::string& path, const QImage& image) { return image.save(QString::fromStdString(path), "PNG"); }

QImage Filled(int width, int height, const QColor& color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

}  // namespace imgtest
