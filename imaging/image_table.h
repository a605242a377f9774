// Image services, inside the imaging layer only: the table of loaded
// images and the one lock that guards it.
#pragma once

#include <QImage>
#include <QLoggingCategory>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/image_services.h"

class QIODevice;

struct LoadedImage {
  QImage image;
  IMAGEINFO info;
};

// The application's imaging lock (g_imagingLock): one page load at a time,
// from its decoding to its handle.
std::mutex& ImagingMutex();

// Where a load's progress goes: the callback and its counter, called on
// the thread that loads (the one that installed it).
struct ProgressHook {
  IMGPROGRESSPROC callback = nullptr;
  int32_t* counter = nullptr;
  std::thread::id thread;
};
// Opens the path for reading without waiting on it: a FIFO with no writer,
// or a device, would hold a blocking open or read for ever. Answers the
// descriptor (blocking again, for the readers), or -1 with the code
// (IMGERR_NOT_FOUND, `missing` set when there is nothing at the path, or
// IMGERR_NOT_FILE).
int imgOpenRegularFile(const std::string& path, int32_t& code, bool& missing);
// Whether the path is a regular file that can be opened, without waiting
// on it (a FIFO or a device is not opened for reading): 0, or
// IMGERR_NOT_FOUND (`missing` set when there is nothing at the path) or
// IMGERR_NOT_FILE.
int32_t imgCheckRegularFile(const std::string& path, bool* missing = nullptr);
// The decode size hint of this thread (imgSetDecodeSizeHint); empty for none.
QSize imgDecodeSizeHint();
// Whether files are counted for their pages (the MultiplePageImage
// preference), and a file's count on this thread: 1 for a file that
// cannot be read or is no regular file, at most kImgMaxSeries.
bool imgMultiplePages();
int32_t imgCountPagesHere(const std::string& path);
// The page counts of several files, whatever the preference, counted off
// the calling thread: the wait ends at the load's clock limit, the files
// not counted by then taken as of one page.
std::vector<int32_t> imgCountPagesAway(const std::vector<std::string>& paths);
// Loads the page on this thread, decoding within `hint` when it is valid
// (image_services.cpp): under the imaging lock, from the start of its
// decoding to its handle, within the load's budget. Answers as
// imgLoadImagePage.
int32_t imgLoadPageHere(const std::string& path, int32_t page, int32_t pageCount, ProgressHook progress, QSize hint);
// The same on the layer's loading thread, while this one waits running no
// events, at most the clock limit and a little more (after which the load
// is left to end on its own, its image freed); the progress is relayed to
// this thread's callback (image_load_thread.cpp).
int32_t imgLoadPageAway(const std::string& path, int32_t page, int32_t pageCount, ProgressHook progress, QSize hint);
// Work for a window on the loading thread, behind the loads asked before
// it: `work` runs there unless `wanted` has expired by then, and `done`
// later on this thread's event loop, counted in imgPendingRequests until
// it is called (or dropped with the application).
void imgRequestWork(std::weak_ptr<const void> wanted, std::function<void()> work, std::function<void()> done);
// The image of a handle, shared with the caller; null when not loaded.
std::shared_ptr<const LoadedImage> FindImage(int32_t handle);
// Puts a processed image in the place of the handle's (its size and depth
// follow); false when the handle is not loaded.
bool ReplaceImage(int32_t handle, QImage image);

// A PDF file (image_pdf.cpp): told by its first bytes; its pages (0 when
// it cannot be read); one page rendered through Poppler at 150 dots per
// inch, smaller within `hint` (when valid) and the bound below, its
// resolution set so that its printed size stays: 0, or IMGERR_NOT_FOUND,
// IMGERR_CORRUPT (damaged, or no such page), IMGERR_UNSUPPORTED (a
// password is needed), IMGERR_MEMORY or IMGERR_TOO_COMPLEX (its drawing
// ran past the load's budget). The page count goes into the
// image's information.
bool imgIsPdfFile(const std::string& path);
int32_t imgPdfPageCount(const std::string& path);
int32_t imgRenderPdfPage(const std::string& path, int32_t page, QSize hint, LoadedImage& loaded);

// A page whose decoded form would pass the readers' allocation limit
// (QImageReader::allocationLimit, 128 MB unless changed) is read at a
// smaller size: at most this many bytes at four a pixel (4096 x 4096,
// more than a window shows).
constexpr int64_t kImgMaxDecodedBytes = 64ll << 20;
// The size such a page of `full` pixels is read at: within `hint` (what
// the window shows) when there is one, and within kImgMaxDecodedBytes at
// four bytes a pixel; the aspect kept.
QSize imgBoundedSize(QSize full, QSize hint);
// The log category of PNG files (quillon.imaging.png, off below warnings):
// libpng's words and ours about a file that cannot be shown, which the
// picture's place tells already.
Q_DECLARE_LOGGING_CATEGORY(lcImagingPng)
// Walks a PNG file on `file` from where it stands (its start) through its
// chunks up to IEND, each chunk's CRC checked, and puts it back there: 0
// when its structure holds, `size` then the header's; else
// IMGERR_TRUNCATED (the file ends early), IMGERR_CORRUPT (a damaged or
// misplaced chunk, or a header no PNG has) or IMGERR_READ (a read failed,
// as every read does once the load's budget is spent), logged with `path`.
// The whole file is read once more: the decoder reads it from the cache.
int32_t imgCheckPngFile(QIODevice& file, const std::string& path, QSize& size);
// Whether Qt's reader decodes a PNG of `size`: libpng refuses a side of
// more than a million pixels unless told otherwise (the row reader is);
// logged when it does not.
bool imgPngFitsDecoder(QSize size, const std::string& path);
// Reads a PNG file row by row into an image of `target` size (each pixel
// the mean of the page's pixels in it), the resolution scaled with it:
// memory stays with the target. 0, or IMGERR_NOT_FOUND, IMGERR_CORRUPT,
// IMGERR_MEMORY (also for an interlaced file, which cannot be read so),
// IMGERR_TOO_LARGE (past kImgMaxPagePixels) or IMGERR_TOO_COMPLEX.
int32_t imgReadPngReduced(const std::string& path, QSize target, QImage& out);

// The work budget of the load on this thread (image_budget.cpp): begun as
// the load has the imaging lock, spent once the thread has used the
// budget's processor time since. The decoders look at it between rows,
// reads and drawing operations and give up, and the load answers
// IMGERR_TOO_COMPLEX. Processor time, not the clock: a busy machine does
// not make a page too complex, nor does waiting for the lock.
void imgBeginLoadBudget();
bool imgLoadBudgetSpent();
// The code of a spent budget: IMGERR_TOO_SLOW when the clock ran out,
// else IMGERR_TOO_COMPLEX.
int32_t imgBudgetFailure();
// The clock limit of the loads now, in milliseconds.
int64_t imgLoadWallLimit();
