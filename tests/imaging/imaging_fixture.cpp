// Test support for the imaging suites.
#include "tests/imaging/imaging_fixture.h"

#include <leptonica/allheaders.h>
#include <png.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

namespace imgtest {

// Writes small TIFF, PDF and PNG files to a path, and supplies two textbase definitions and a
// plain filled image. The functions share no state and can be called in any order; each writer
// reports success as a bool. TIFF, ordinary PDF and image PNG output goes through Leptonica and
// Qt, while the nested-form PDF is assembled as text and the one-bit PNG is streamed through
// libpng. Those last two cost far more to draw or decode than their file size suggests.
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
    // Pages 0 to 6 get levels 0, 40 and so on up to 240; page 7 would need 280, more than eight
    // bits hold.
    pixSetAllArbitrary(pix, static_cast<l_uint32>(40 * i));
    // Mode "w" starts the file afresh and "a" adds a page to it, so only page 0 may use "w".
    // Leptonica returns 0 for success, hence the name.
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
    // begin() has already opened the first page, so a new one is needed only from the second
    // colour on.
    if (i > 0 && !writer.newPage()) return false;
    const QRect page(0, 0, writer.width(), writer.height());
    painter.fillRect(page, colours[i]);
    // A white band across the top: the page's upright.
    painter.fillRect(QRect(0, 0, page.width(), page.height() / 8), Qt::white);
  }
  return painter.end();
}

bool WritePng(const std::string& path, const QImage& image) { return image.save(QString::fromStdString(path), "PNG"); }

bool WriteFanOutPdf(const std::string& path, int levels) {
  // The object at index n is numbered n + 1, so these four are objects 1 to 4 and the forms start
  // at 5.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] /Contents 4 0 R"
      " /Resources << /XObject << /F 5 0 R >> >> >>",
      "<< /Length 5 >>\nstream\n/F Do\nendstream"};
  for (int i = 0; i < levels; ++i) {
    const bool last = i + 1 == levels;
    const std::string body = last ? "0 0 1 1 re f" : "/F Do /F Do";
    // Form i is object 5 + i and its /F names the next one, 6 + i. With three levels, object 5
    // draws 6 twice, 6 draws 7 twice, and 7 fills its square four times in all.
    const std::string resources =
        last ? "" : " /Resources << /XObject << /F " + std::to_string(6 + i) + " 0 R >> >>";
    objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 144 144]" + resources + " /Length " +
                      std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream");
  }
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, since the xref table needs the byte where "N 0 obj"
    // begins.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    char line[24];
    // An xref entry must be exactly 20 bytes, including the space before the newline; 24 leaves
    // room for the terminator.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::WriteOnly) && file.write(out.data(), static_cast<qint64>(out.size())) ==
                                                static_cast<qint64>(out.size());
}

bool WriteBombPng(const std::string& path, int side) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Eight pixels to a byte, rounded up: a side of 20000 takes 2500 bytes. This one row serves for
  // the whole picture, so memory does not grow with its height.
  std::vector<png_byte> row(static_cast<size_t>(side + 7) / 8, 0xFF);
  // libpng reports errors by jumping back here, so the row is built before this point and cleanup
  // happens in one place. A null png leaves info null, which skips setjmp.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write.
  return std::fclose(file) == 0;
}

QImage Filled(int width, int height, const QColor& color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

}  // namespace imgtest
