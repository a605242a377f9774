// Image services: the table of loaded images under the imaging lock, and
// loading, measuring, fitting and drawing.
#include "imaging/image_services.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRect>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "app/app_context.h"
#include "engine/ctx.h"
#include "engine/files.h"

namespace {

struct LoadedImage {
  QImage image;
  IMAGEINFO info;
};

// The imaging lock and what it guards: every load, free and look into the
// table holds it. Images are shared with the drawing code, which draws
// after letting the lock go.
std::mutex g_imagingLock;
std::map<int32_t, std::shared_ptr<const LoadedImage>> g_images;
int32_t g_nextHandle = 0;

// Reads the whole file through the engine; false (the error reset) when it
// cannot be opened or read.
bool ReadFileBytes(CTX& ctx, const std::string& path, QByteArray& bytes) {
  tagTFILE* file = tFileOpen(ctx, path, TFO_READ);
  if (!file) {
    uResetError(ctx, nullptr);
    return false;
  }
  const int64_t length = tlength(file);
  bool ok = length >= 0;
  if (ok) {
    bytes.resize(static_cast<qsizetype>(length));
    ok = tread(file, bytes.data(), static_cast<size_t>(length)) == length;
  }
  tclose(file);
  if (!ok) uResetError(ctx, nullptr);
  return ok;
}

bool GrayScaling(CTX& ctx) {
  const auto* app = dynamic_cast<CAppContext*>(&ctx);
  return app && app->appOptions && app->appOptions->ScaleToGray != 0;
}

std::shared_ptr<const LoadedImage> Find(int32_t handle) {
  std::lock_guard lock(g_imagingLock);
  const auto it = g_images.find(handle);
  return it == g_images.end() ? nullptr : it->second;
}

int32_t DotsPerInch(int dotsPerMeter) { return static_cast<int32_t>(std::lround(dotsPerMeter * 0.0254)); }

}  // namespace

int32_t imgLoadImageFile(CTX& ctx, const std::string& path) {
  QByteArray bytes;
  if (path.empty() || !ReadFileBytes(ctx, path, bytes)) return kNoImage;
  auto loaded = std::make_shared<LoadedImage>();
  std::lock_guard lock(g_imagingLock);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const int pages = reader.imageCount();
  if (!reader.read(&loaded->image) || loaded->image.isNull()) return kNoImage;
  IMAGEINFO& info = loaded->info;
  info.width = loaded->image.width();
  info.height = loaded->image.height();
  info.dpiX = DotsPerInch(loaded->image.dotsPerMeterX());
  info.dpiY = DotsPerInch(loaded->image.dotsPerMeterY());
  info.depth = loaded->image.depth();
  info.pages = pages > 0 ? pages : 1;
  info.grayScaling = GrayScaling(ctx);
  const int32_t handle = g_nextHandle;
  g_nextHandle = g_nextHandle == INT32_MAX ? 0 : g_nextHandle + 1;
  g_images[handle] = std::move(loaded);
  return handle;
}

void imgFreeImage(int32_t handle) {
  if (handle < 0) return;
  std::lock_guard lock(g_imagingLock);
  g_images.erase(handle);
}

bool imgGetImageInfo(int32_t handle, IMAGEINFO& info) {
  const std::shared_ptr<const LoadedImage> image = Find(handle);
  if (!image) return false;
  info = image->info;
  return true;
}

size_t imgLoadedCount() {
  std::lock_guard lock(g_imagingLock);
  return g_images.size();
}

bool imgDrawImage(QPainter& painter, int32_t handle, const QRect& target) {
  const std::shared_ptr<const LoadedImage> image = Find(handle);
  if (!image) return false;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, image->info.grayScaling);
  painter.drawImage(target, image->image);
  painter.restore();
  return true;
}

int imgFitRect(RECT& rect, int32_t width, int32_t height, int mode, double* scale) {
  if (width <= 0 || height <= 0) {
    if (scale) *scale = 1.0;
    return 0;
  }
  const double byWidth = static_cast<double>(rect.Width()) / width;
  const double byHeight = static_cast<double>(rect.Height()) / height;
  double s = 1.0;
  switch (mode & 0xFF) {
    case IMGFIT_WHOLE: s = std::min(byWidth, byHeight); break;
    case IMGFIT_WIDTH: s = byWidth; break;
    case IMGFIT_HEIGHT: s = byHeight; break;
    default: break;  // actual size
  }
  if ((mode & IMGFIT_NO_ENLARGE) && s > 1.0) s = 1.0;
  if (s < 0) s = 0;
  rect.right = rect.left + static_cast<int32_t>(std::lround(width * s));
  rect.bottom = rect.top + static_cast<int32_t>(std::lround(height * s));
  if (scale) *scale = s;
  return s > 1.0 ? 1 : (s < 1.0 ? -1 : 0);
}
