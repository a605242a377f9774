// Test support for the imaging suites: image files written for the tests,
// multi-page TIFF files written page by page with Leptonica, PDF files
// with Qt's PDF writer, and files made to be hard to show.
#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <string>
#include <vector>

namespace imgtest {

// A textbase of pictures: Title, Scan (Image), Folder (the image-folder
// field), Maker (a Link field to "makers" by its Code), Photo (Image).
extern const char* const kPicsDefinition;
// The makers: Code, Logo (Image).
extern const char* const kMakersDefinition;

// A TIFF file of `pages` pages of width x height, page i a gray of level
// 40 * i (so the pages tell themselves apart), compressed unless `raw` (then
// each page takes its whole size in the file); false when it cannot be written.
bool WriteTiffPages(const std::string& path, int pages, int width, int height, bool raw = false);
// A PDF file of one page per colour, each `inches` in size, filled with
// its colour under a white band across its top eighth (Qt's PDF writer);
// false when it cannot be written.
bool WritePdfPages(const std::string& path, const std::vector<QColor>& colours, QSizeF inches = QSizeF(2, 3));
// A PDF file of one page that draws form 1, each form drawing the next
// twice, `levels` deep, the last a small square: a few kilobytes whose
// drawing has 2^levels squares.
bool WriteFanOutPdf(const std::string& path, int levels);
// A white PNG file of side x side one-bit pixels, written a row at a time
// (a couple of hundred kilobytes for 40000 x 40000).
bool WriteBombPng(const std::string& path, int side);
// A PNG file of the image; false when it cannot be written.
bool WritePng(const std::string& path, const QImage& image);
// A width x height image filled with the colour.
QImage Filled(int width, int height, const QColor& color);

}  // namespace imgtest
