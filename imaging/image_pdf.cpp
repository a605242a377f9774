// Image services: the pages of a PDF file, rendered through Poppler, so
// that a document an Image field names pages as a multi-page TIFF does;
// a page's drawing is stopped once its load's budget is spent.
#include <poppler-qt6.h>

#include <QFile>
#include <QImage>
#include <QSizeF>
#include <cmath>
#include <memory>

#include "imaging/image_table.h"

namespace {

// The resolution a page is rendered at when nothing asks for less: fine
// enough to read a page's text on screen and in print.
constexpr double kPdfDotsPerInch = 150.0;

std::unique_ptr<Poppler::Document> OpenPdf(const std::string& path, int32_t& failed) {
  failed = 0;
  if (path.empty() || !QFile::exists(QString::fromStdString(path))) {
    failed = IMGERR_NOT_FOUND;
    return nullptr;
  }
  std::unique_ptr<Poppler::Document> document = Poppler::Document::load(QString::fromStdString(path));
  if (!document) {
    failed = IMGERR_CORRUPT;
    return nullptr;
  }
  // A document that wants a password has no page we could show.
  if (document->isLocked()) {
    failed = IMGERR_UNSUPPORTED;
    return nullptr;
  }
  return document;
}

}  // namespace

bool imgIsPdfFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return !path.empty() && file.open(QIODevice::ReadOnly) && file.peek(5) == "%PDF-";
}

int32_t imgPdfPageCount(const std::string& path) {
  int32_t failed = 0;
  const std::unique_ptr<Poppler::Document> document = OpenPdf(path, failed);
  return document ? document->numPages() : 0;
}

int32_t imgRenderPdfPage(const std::string& path, int32_t page, QSize hint, LoadedImage& loaded) {
  int32_t failed = 0;
  const std::unique_ptr<Poppler::Document> document = OpenPdf(path, failed);
  if (!document) return failed;
  const int pages = document->numPages();
  if (page < 0 || page >= pages) return IMGERR_CORRUPT;
  const std::unique_ptr<Poppler::Page> source(document->page(page));
  if (!source) return IMGERR_CORRUPT;
  // The page's size in points (1/72 inch), at our resolution; a smaller
  // picture where the caller asks for one (the thumbnails) or the page is
  // too large to hold, its resolution smaller with it so that its printed
  // size stays.
  const QSizeF points = source->pageSizeF();
  if (points.width() <= 0 || points.height() <= 0) return IMGERR_CORRUPT;
  const QSize full(std::max(1, static_cast<int>(std::lround(points.width() * kPdfDotsPerInch / 72))),
                   std::max(1, static_cast<int>(std::lround(points.height() * kPdfDotsPerInch / 72))));
  const QSize target = imgBoundedSize(full, hint);
  const double dpi = kPdfDotsPerInch * std::min(static_cast<double>(target.width()) / full.width(),
                                                static_cast<double>(target.height()) / full.height());
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  document->setPaperColor(Qt::white);
  // A page's drawing can be made to go on without end (forms that draw
  // forms twice over, level after level, in a few kilobytes): Poppler asks
  // between its operations whether to stop, and stops once the load's
  // budget is spent.
  const auto spent = [](const QVariant&) { return imgLoadBudgetSpent(); };
  QImage image = source->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr, spent,
                                       QVariant());
  if (imgLoadBudgetSpent()) return IMGERR_TOO_COMPLEX;
  if (image.isNull()) return IMGERR_MEMORY;
  loaded.image = image.convertToFormat(QImage::Format_RGB32);
  if (loaded.image.isNull()) return IMGERR_MEMORY;
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  loaded.image.setDotsPerMeterX(dotsPerMeter);
  loaded.image.setDotsPerMeterY(dotsPerMeter);
  loaded.info.pages = pages;
  return 0;
}
