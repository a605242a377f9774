// Image services: the table of loaded images, loading pages (one at a time
// under the imaging lock), telling formats and page counts, fitting and
// drawing.
#include "imaging/image_services.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFont>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <memory>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "engine/ctx.h"
#include "imaging/image_table.h"

namespace {

// The table of images and its own lock, held only while the table is
// looked into or changed: painting finds its image while a load decodes.
std::map<int32_t, std::shared_ptr<const LoadedImage>> g_images;
int32_t g_nextHandle = 0;
std::mutex g_tableMutex;
std::atomic<bool> g_grayScaling{false};
std::atomic<bool> g_sharedWindowMode{false};

// The installed progress callback (touched under the imaging lock only by
// loads; installed and removed on the thread that shows the progress).
ProgressHook g_progress;
std::mutex g_progressMutex;

ProgressHook CurrentProgress() {
  std::lock_guard lock(g_progressMutex);
  if (!g_progress.callback || g_progress.thread != std::this_thread::get_id()) return {};
  return g_progress;
}

// The file as the decoder reads it, counting what it reads. The readers
// decode as they read (strips, scan lines, compressed blocks), so the share
// of the file read is the load's progress; no reader reports more.
class CountingFile : public QFile {
 public:
  CountingFile(const QString& name, ProgressHook hook) : QFile(name), hook_(hook) {}
  // Whether the load gave the reading up, its budget spent.
  bool GaveUp() const { return gaveUp_; }

  // A load begins: it reports to the hook, once it Starts.
  void Begin(ProgressHook hook) {
    hook_ = hook;
    counting_ = false;
    gaveUp_ = false;
    read_ = furthest_ = 0;
    next_ = kImgProgressUnit;
  }

  // From here on reading counts: the file's size in counting units is the
  // total the callback is told.
  void Start() {
    counting_ = true;
    total_ = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, (size() + kImgProgressUnit - 1) / kImgProgressUnit));
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // A decoder that has gone on past the load's budget is stopped at its
    // next read: the file fails it.
    if (gaveUp_ || imgLoadBudgetSpent()) {
      gaveUp_ = true;
      return -1;
    }
    const qint64 read = QFile::readData(data, maxSize);
    if (read > 0 && hook_.callback && counting_) {
      // What the decoder read of the file that it had not read before: a
      // decoder that goes back to read a header again has not come
      // further, and one that jumps ahead (to a later page of the file)
      // has not read what it passed over.
      const off_t at = ::lseek(handle(), 0, SEEK_CUR);
      const int64_t end = at >= 0 ? at : furthest_ + read;
      read_ += std::max<int64_t>(0, end - std::max<int64_t>(end - read, furthest_));
      furthest_ = std::max(furthest_, end);
      while (read_ >= next_ && next_ <= total_ * kImgProgressUnit) {
        hook_.callback(hook_.counter, total_);
        next_ += kImgProgressUnit;
      }
    }
    return read;
  }

 private:
  ProgressHook hook_;
  bool counting_ = false;
  bool gaveUp_ = false;
  int32_t total_ = 0;
  int64_t read_ = 0;      // the bytes read, each counted once
  int64_t furthest_ = 0;  // the furthest offset read
  int64_t next_ = kImgProgressUnit;
};

int32_t DotsPerInch(int dotsPerMeter) { return static_cast<int32_t>(std::lround(dotsPerMeter * 0.0254)); }

const CTrlAppOptions* Options() { return g_engineCtx ? g_engineCtx->appOptions.get() : nullptr; }

// Maps a reader's failure to our code. A decoder that ran into the end of
// the file met a truncated file: damaged, not a failed read.
int32_t ReaderError(const QImageReader& reader, const CountingFile& file) {
  if (file.GaveUp()) return IMGERR_TOO_COMPLEX;
  switch (reader.error()) {
    case QImageReader::FileNotFoundError: return IMGERR_NOT_FOUND;
    case QImageReader::DeviceError: return IMGERR_READ;
    case QImageReader::UnsupportedFormatError: return IMGERR_UNSUPPORTED;
    case QImageReader::InvalidDataError: return file.atEnd() ? IMGERR_TRUNCATED : IMGERR_CORRUPT;
    default: return IMGERR_CORRUPT;
  }
}

int32_t Insert(std::shared_ptr<LoadedImage> loaded) {
  std::lock_guard lock(g_tableMutex);
  const int32_t handle = g_nextHandle;
  g_nextHandle = g_nextHandle == INT32_MAX ? 0 : g_nextHandle + 1;
  g_images[handle] = std::move(loaded);
  return handle;
}

}  // namespace

std::mutex& ImagingMutex() {
  // The application makes its lock at start-up; a run without one (a
  // program started by another, the tests of this layer) shares this.
  static std::mutex withoutApplication;
  return g_imagingLock ? *g_imagingLock : withoutApplication;
}

std::shared_ptr<const LoadedImage> FindImage(int32_t handle) {
  std::lock_guard lock(g_tableMutex);
  const auto it = g_images.find(handle);
  return it == g_images.end() ? nullptr : it->second;
}

bool ReplaceImage(int32_t handle, QImage image) {
  std::lock_guard lock(g_tableMutex);
  const auto it = g_images.find(handle);
  if (it == g_images.end()) return false;
  auto changed = std::make_shared<LoadedImage>(*it->second);
  changed->image = std::move(image);
  changed->info.width = changed->image.width();
  changed->info.height = changed->image.height();
  changed->info.depth = changed->image.depth();
  it->second = std::move(changed);
  return true;
}

namespace {
// The size hint of this thread's loads; empty for none.
thread_local QSize t_sizeHint;
}  // namespace

void imgSetDecodeSizeHint(int width, int height) {
  t_sizeHint = width > 0 && height > 0 ? QSize(width, height) : QSize();
}

QSize imgDecodeSizeHint() { return t_sizeHint; }

int imgOpenRegularFile(const std::string& path, int32_t& code, bool& missing) {
  missing = false;
  code = IMGERR_NOT_FOUND;
  if (path.empty()) {
    missing = true;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    code = IMGERR_NOT_FILE;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  code = 0;
  return fd;
}

int32_t imgCheckRegularFile(const std::string& path, bool* missing) {
  int32_t code = 0;
  bool gone = false;
  const int fd = imgOpenRegularFile(path, code, gone);
  if (fd >= 0) ::close(fd);
  if (missing) *missing = gone;
  return code;
}

namespace {

// The TIFF library's own words about a damaged or odd file go to the
// program's log rather than the terminal: the picture's place tells the
// user already. Qt's TIFF reader leaves the library's handlers as they are,
// and they print.
Q_LOGGING_CATEGORY(lcTiff, "quillon.imaging.tiff", QtWarningMsg)

void TiffMessage(const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  qCInfo(lcTiff, "%s: %s", module ? module : "TIFF", text);
}

void QuietReaders() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetWarningHandler(TiffMessage);
    TIFFSetErrorHandler(TiffMessage);
  });
}

// A file being read: the counting file and its reader.
struct PageSource {
  PageSource(const std::string& path) : file(QString::fromStdString(path), {}), reader(&file) { QuietReaders(); }
  CountingFile file;
  QImageReader reader;
};

// The file of the last page loaded from a file of several pages, kept
// open with its reader while the file stays as it was: the next page
// (paging through a long scan) is found by the reader without walking
// every page's directory again, which costs as much as decoding the page.
// Under the imaging lock; let go when the application ends.
struct KeptPages {
  std::string path;
  std::filesystem::file_time_type written;
  std::uintmax_t size = 0;
  std::unique_ptr<PageSource> source;
};
KeptPages g_kept;

bool StampOf(const std::string& path, std::filesystem::file_time_type& written, std::uintmax_t& size) {
  std::error_code failed;
  written = std::filesystem::last_write_time(path, failed);
  if (failed) return false;
  size = std::filesystem::file_size(path, failed);
  return !failed;
}

// The kept source of the file when it is the same file, unchanged.
PageSource* KeptSource(const std::string& path) {
  std::filesystem::file_time_type written;
  std::uintmax_t size = 0;
  if (!g_kept.source || g_kept.path != path || !StampOf(path, written, size) || written != g_kept.written ||
      size != g_kept.size) {
    g_kept.source.reset();
    return nullptr;
  }
  return g_kept.source.get();
}

void Keep(const std::string& path, std::unique_ptr<PageSource> source) {
  // Only while an application runs, which lets it go before the decoders'
  // plugins are unloaded.
  static bool registered = false;
  if (!QCoreApplication::instance()) return;
  if (!registered) {
    qAddPostRoutine([] { g_kept.source.reset(); });
    registered = true;
  }
  g_kept.source.reset();
  if (!StampOf(path, g_kept.written, g_kept.size)) return;
  g_kept.path = path;
  g_kept.source = std::move(source);
}

// The page decoded from the source (at its start, or `kept`: read before);
// 0 or an error code.
int32_t DecodePage(PageSource& source, const std::string& path, int32_t page, int32_t pageCount, bool kept,
                   LoadedImage& loaded) {
  CountingFile& file = source.file;
  QImageReader& reader = source.reader;
  QSize walked;  // a PNG's size from its header, once the walk passed it
  if (!kept) {
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return ReaderError(reader, file);
    // A PNG is walked before Qt's reader sees it: libpng, as that reader
    // uses it, prints what it finds wrong to the terminal. The walk reads
    // before the progress counts and stops with the budget as any read.
    if (reader.format().toLower() == "png") {
      if (const int32_t failed = imgCheckPngFile(file, path, walked); failed != 0)
        return file.GaveUp() ? IMGERR_TOO_COMPLEX : failed;
    }
  }
  reader.setScaledSize(QSize());
  // A caller that gives the count (the image lists count a file's pages
  // when they are made) spares the decoder a walk through every page's
  // directory, which for a page of a long file costs more than its
  // decoding; the jump itself still refuses a page the file lacks.
  const int pages = pageCount > 1 ? pageCount : reader.imageCount();
  if ((page > 0 || kept) && (page >= pages || !reader.jumpToImage(page))) return IMGERR_CORRUPT;
  const QSize full = walked.isValid() ? walked : reader.size();
  // A page of more pixels than any load reads is refused before its data
  // is: a small file can claim billions.
  if (full.isValid() && static_cast<int64_t>(full.width()) * full.height() > kImgMaxPagePixels)
    return IMGERR_TOO_LARGE;
  // The progress is the page's decoding: finding the page (in a long
  // file, a walk through every page's directory) is not counted.
  file.Start();
  const bool large = full.isValid() && static_cast<int64_t>(full.width()) * full.height() * 4 >
                                           static_cast<int64_t>(reader.allocationLimit()) << 20;
  if (walked.isValid() && !large && !imgPngFitsDecoder(walked, path)) return IMGERR_CORRUPT;
  if (large) {
    // A page too large to hold whole (a large scan) is read at the size
    // the window shows it, or at most the bound: a JPEG scaled while it
    // is decoded, a PNG row by row. Other kinds would be decoded whole
    // first, and are refused.
    const QSize target = imgBoundedSize(full, t_sizeHint);
    const QByteArray format = reader.format().toLower();
    if (format == "png") {
      if (const int32_t failed = imgReadPngReduced(path, target, loaded.image); failed != 0) return failed;
    } else if (format == "jpeg" || format == "jpg") {
      // The decoder first reduces by a power it can (at most an eighth),
      // so its picture may pass the limit though the result will not:
      // it is allowed that much, and no more.
      reader.setScaledSize(target);
      const int64_t eighth =
          static_cast<int64_t>(full.width() / 8 + target.width()) * (full.height() / 8 + target.height()) * 4;
      reader.setAllocationLimit(static_cast<int>(std::max<int64_t>(reader.allocationLimit(), (eighth >> 20) + 1)));
      if (!reader.read(&loaded.image)) return ReaderError(reader, file);
      // The picture keeps the page's measure: its resolution shrinks with it.
      QImage& image = loaded.image;
      image.setDotsPerMeterX(static_cast<int>(static_cast<int64_t>(image.dotsPerMeterX()) * image.width() / full.width()));
      image.setDotsPerMeterY(
          static_cast<int>(static_cast<int64_t>(image.dotsPerMeterY()) * image.height() / full.height()));
    } else {
      return IMGERR_MEMORY;
    }
  } else {
    if (t_sizeHint.isValid() && full.isValid() &&
        (full.width() > t_sizeHint.width() || full.height() > t_sizeHint.height())) {
      // A decoder that can scales while it decodes (JPEG by its DCT), so
      // a small picture of a large page costs a fraction of the page.
      reader.setScaledSize(full.scaled(t_sizeHint, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    if (!reader.read(&loaded.image)) return ReaderError(reader, file);
  }
  // A reader that takes a failed read for the file's end gives a part of
  // the page: not the page.
  if (file.GaveUp()) return IMGERR_TOO_COMPLEX;
  if (loaded.image.isNull()) return IMGERR_MEMORY;
  loaded.info.pages = pages > 0 ? pages : 1;
  return 0;
}

}  // namespace

namespace {
int32_t LoadPage(const std::string& path, int32_t page, int32_t pageCount, ProgressHook progress);
}  // namespace

int32_t imgLoadPageHere(const std::string& path, int32_t page, int32_t pageCount, ProgressHook progress, QSize hint) {
  t_sizeHint = hint;
  if (pageCount <= 1) page = 0;
  if (const int32_t refused = imgCheckRegularFile(path); refused != 0) return refused;
  const int32_t result = LoadPage(path, page, pageCount, progress);
  // A spent budget tells which limit it was: the work, or the clock.
  return result == IMGERR_TOO_COMPLEX ? imgBudgetFailure() : result;
}

namespace {

int32_t LoadPage(const std::string& path, int32_t page, int32_t pageCount, ProgressHook progress) {
  try {
    auto loaded = std::make_shared<LoadedImage>();
    std::lock_guard lock(ImagingMutex());
    imgBeginLoadBudget();
    if (imgIsPdfFile(path)) {
      // A PDF page is rendered, not decoded: no reader, nothing kept open.
      if (const int32_t failed = imgRenderPdfPage(path, page, t_sizeHint, *loaded); failed != 0) return failed;
    } else {
      // A page of a file of several pages reads on from the file kept
      // open; should that fail, the file is read afresh (unless the load
      // has spent its budget).
      if (PageSource* kept = pageCount > 1 ? KeptSource(path) : nullptr) {
        kept->file.Begin(progress);
        if (const int32_t failed = DecodePage(*kept, path, page, pageCount, true, *loaded); failed != 0) {
          g_kept.source.reset();
          if (failed == IMGERR_TOO_COMPLEX) return failed;
          loaded = std::make_shared<LoadedImage>();
        }
      }
      if (loaded->image.isNull()) {
        auto source = std::make_unique<PageSource>(path);
        int32_t code = 0;
        bool missing = false;
        const int fd = imgOpenRegularFile(path, code, missing);
        if (fd < 0) return code;
        if (!source->file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
          ::close(fd);
          return IMGERR_NOT_FOUND;
        }
        source->file.Begin(progress);
        if (const int32_t failed = DecodePage(*source, path, page, pageCount, false, *loaded); failed != 0)
          return failed;
        if (pageCount > 1) Keep(path, std::move(source));
      }
    }
    IMAGEINFO& info = loaded->info;
    info.width = loaded->image.width();
    info.height = loaded->image.height();
    info.dpiX = DotsPerInch(loaded->image.dotsPerMeterX());
    info.dpiY = DotsPerInch(loaded->image.dotsPerMeterY());
    info.depth = loaded->image.depth();
    info.grayScaling = g_grayScaling;
    return Insert(std::move(loaded));
  } catch (const std::bad_alloc&) {
    return IMGERR_MEMORY;
  }
}

}  // namespace

int32_t imgLoadImagePage(CTX& ctx, const std::string& path, int32_t page, int32_t pageCount) {
  static_cast<void>(ctx);
  // A page can take seconds to decode or draw: the window's thread hands
  // it to a worker and answers meanwhile.
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread())
    return imgLoadPageAway(path, page, pageCount, CurrentProgress(), t_sizeHint);
  return imgLoadPageHere(path, page, pageCount, CurrentProgress(), t_sizeHint);
}

int32_t imgLoadImageFile(CTX& ctx, const std::string& path, int32_t* failure) {
  const CTrlAppOptions* options = Options();
  if (const auto* app = dynamic_cast<CAppContext*>(&ctx); app && app->appOptions) options = app->appOptions.get();
  imgSetGrayScaling(options && options->ScaleToGray == 1);
  int32_t handle = kNoImage;
  try {
    handle = imgLoadImagePage(ctx, path, 0, 1);
  } catch (...) {
    // A decoder's own exception: no image, and the program goes on.
    handle = IMGERR_CORRUPT;
  }
  if (failure) *failure = handle < 0 ? handle : 0;
  return handle >= 0 ? handle : kNoImage;
}

void imgFreeImage(int32_t handle) {
  if (handle < 0) return;
  std::lock_guard lock(g_tableMutex);
  g_images.erase(handle);
}

void imgFreeImageRef(int32_t& handle) {
  imgFreeImage(handle);
  handle = kNoImage;
}

bool imgGetImageInfo(int32_t handle, IMAGEINFO& info) {
  const std::shared_ptr<const LoadedImage> image = FindImage(handle);
  if (!image) return false;
  info = image->info;
  return true;
}

int32_t imgImageResolution(int32_t handle) {
  IMAGEINFO info;
  return imgGetImageInfo(handle, info) ? info.dpiX : 0;
}

size_t imgLoadedCount() {
  std::lock_guard lock(g_tableMutex);
  return g_images.size();
}

bool imgMultiplePages() {
  const CTrlAppOptions* options = Options();
  return !(options && options->MultiplePageImage == 0);
}

int32_t imgCountPagesHere(const std::string& path) {
  int32_t code = 0;
  bool missing = false;
  const int fd = imgOpenRegularFile(path, code, missing);
  if (fd < 0) return 1;
  QFile file(QString::fromStdString(path));
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return 1;
  }
  int pages = 0;
  if (file.peek(5) == "%PDF-") {
    file.close();
    pages = imgPdfPageCount(path);
  } else {
    QuietReaders();
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    pages = reader.canRead() ? reader.imageCount() : 0;
  }
  return std::clamp(pages, 1, kImgMaxSeries);
}

int32_t imgGetPageCount(const std::string& path) { return imgMultiplePages() ? imgCountPagesHere(path) : 1; }

int imgGetFileFormat(const std::string& path) {
  int32_t code = 0;
  bool missing = false;
  const int fd = imgOpenRegularFile(path, code, missing);
  if (fd < 0) return code;
  QFile file(QString::fromStdString(path));
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return IMGERR_NOT_FOUND;
  }
  if (file.peek(5) == "%PDF-") return IMGFMT_PDF;
  const QByteArray format = QImageReader::imageFormat(&file).toLower();
  if (format.isEmpty()) return IMGFMT_UNKNOWN;
  static const std::map<QByteArray, int> kCodes = {
      {"bmp", IMGFMT_BMP}, {"png", IMGFMT_PNG}, {"jpeg", IMGFMT_JPEG}, {"jpg", IMGFMT_JPEG},
      {"gif", IMGFMT_GIF}, {"tiff", IMGFMT_TIFF}, {"tif", IMGFMT_TIFF}, {"webp", IMGFMT_WEBP}};
  const auto it = kCodes.find(format);
  return it == kCodes.end() ? IMGFMT_OTHER : it->second;
}

void imgSetGrayScaling(bool on) { g_grayScaling = on; }
bool imgGrayScaling() { return g_grayScaling; }
void imgSetSharedWindowMode(bool on) { g_sharedWindowMode = on; }
bool imgSharedWindowMode() { return g_sharedWindowMode; }

void imgSetProgressCallback(int32_t* counter, IMGPROGRESSPROC callback, bool on) {
  std::lock_guard lock(g_progressMutex);
  g_progress = on && callback && counter ? ProgressHook{callback, counter, std::this_thread::get_id()} : ProgressHook{};
}

int imgProgressCallback(int32_t* counter, int32_t total) {
  ++*counter;
  if (*counter % 100 == 0 && total > 0)
    if (CMainFrame* main = fwGetMainFrame()) main->SetProgress(std::min(1.0, static_cast<double>(*counter) / total));
  return 0;
}

bool imgDrawImage(QPainter& painter, int32_t handle, const QRect& target) {
  const std::shared_ptr<const LoadedImage> image = FindImage(handle);
  if (!image) return false;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, image->info.grayScaling);
  painter.drawImage(target, image->image);
  painter.restore();
  return true;
}

bool imgPaintImage(QPainter& painter, int32_t handle, const QRectF& source, const QRectF& target) {
  const std::shared_ptr<const LoadedImage> image = FindImage(handle);
  if (!image) return false;
  painter.save();
  // Gray levels only where the image is drawn smaller than it is.
  const bool smaller = target.width() < source.width() || target.height() < source.height();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, image->info.grayScaling && smaller);
  painter.drawImage(target, image->image, source);
  painter.restore();
  return true;
}

bool imgDrawForPrint(QPainter& painter, int32_t handle, const QRect& target, bool fast) {
  const std::shared_ptr<const LoadedImage> image = FindImage(handle);
  if (!image) return false;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, !fast);
  painter.drawImage(target, image->image);
  painter.restore();
  return true;
}

void imgDrawLoadError(QPainter& painter, const QRect& place, const std::string& message) {
  painter.save();
  painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
  const QString text = QString::fromStdString(message);
  // The whole message, a path without blanks included: wrapped at words,
  // else anywhere, and in a smaller font until it fits the place.
  int flags = Qt::AlignCenter | Qt::TextWordWrap;
  QFont font = painter.font();
  for (;;) {
    painter.setFont(font);
    QRect needed = painter.boundingRect(place, flags, text);
    if (needed.width() > place.width()) {
      flags = Qt::AlignCenter | Qt::TextWrapAnywhere;
      needed = painter.boundingRect(place, flags, text);
    }
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    if ((needed.height() <= place.height() && needed.width() <= place.width()) || size <= 5) break;
    if (font.pointSizeF() > 0)
      font.setPointSizeF(size - 1);
    else
      font.setPixelSize(static_cast<int>(size) - 1);
  }
  painter.drawText(place, flags, text);
  painter.restore();
}

int imgFitRect(RECT& rect, int32_t width, int32_t height, int mode, double* scale) {
  if (width <= 0 || height <= 0) {
    if (scale) *scale = 1.0;
    return 0;
  }
  const int64_t dw = rect.Width();
  const int64_t dh = rect.Height();
  int64_t nw = width;
  int64_t nh = height;
  const bool fits = width <= dw && height <= dh;
  if (!((fits && (mode & IMGFIT_NO_ENLARGE)) || (mode & 0xFF) == IMGFIT_ACTUAL)) {
    nw = std::max<int64_t>(1, int64_t{width} * dh / height);
    nh = std::max<int64_t>(1, int64_t{height} * dw / width);
    switch (mode & 0xFF) {
      case IMGFIT_WHOLE:
        if (nh > dh)
          nh = dh;
        else
          nw = dw;
        break;
      case IMGFIT_WIDTH: nw = dw; break;
      case IMGFIT_HEIGHT: nh = dh; break;
      default: break;
    }
  }
  if (scale) *scale = static_cast<double>(nw) / width;
  // Larger than the image itself, or short of the rectangle.
  const int answer = (nw > width || nh > height) ? 1 : ((nw < dw || nh < dh) ? -1 : 0);
  rect.right = rect.left + static_cast<int32_t>(nw);
  rect.bottom = rect.top + static_cast<int32_t>(nh);
  return answer;
}
