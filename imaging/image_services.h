// Image services: the imaging layer that picture boxes and the image
// windows load, measure, process, fit and draw images through. Images are
// decoded by Qt's image readers (BMP, PNG, JPEG, GIF; TIFF, with its pages,
// and WebP through the image-format plugins), the pages of PDF files
// rendered through Poppler, and kept in a table of
// handles; deskew and despeckle run through Leptonica. Every page load and
// free, and every look into the table, holds the application's one imaging
// lock (g_imagingLock); painting never does: it draws the image it took
// from the table after letting the lock go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"

class CDBHeader;
class CTX;
class QPainter;
class QRect;
class QRectF;

// The handle of no image (and of no annotation set).
constexpr int32_t kNoImage = -9999;

// Error codes of the imaging layer; a negative answer of a call that
// answers a handle or a result is one of these.
enum : int32_t {
  IMGERR_MEMORY = -1,        // not enough memory to decode or process
  IMGERR_NOT_FOUND = -2,     // the file cannot be opened
  IMGERR_CORRUPT = -3,       // the decoder found damaged data (or no such page)
  IMGERR_CREATE = -6,        // a file cannot be written
  IMGERR_UNSUPPORTED = -7,   // no reader for the file's format
  IMGERR_DISPLAY = -10,      // the image cannot be drawn
  IMGERR_READ = -12,         // reading the file failed
  IMGERR_TRUNCATED = -13,    // the file ended before the image did: a damaged file
  IMGERR_DEPTH = -21,        // the operation does not work at the image's depth
  IMGERR_BAD_ARGUMENT = -22, // an argument out of range (a rotation not by quarter turns)
  IMGERR_NOT_SELECTED = -25, // printing: the entry's field is not one chosen
  IMGERR_TOO_COMPLEX = -30,  // the page took more work than a load may do (kImgLoadBudgetMs)
  IMGERR_TOO_LARGE = -31,    // the page has more pixels than any load decodes (kImgMaxPagePixels)
  IMGERR_NOT_FILE = -32,     // the path is no regular file (a FIFO, a device, a folder)
  IMGERR_TOO_SLOW = -33,     // the load took longer on the clock than a load may (kImgLoadWallMs)
};

// Whether a failed load was the layer refusing a page that exists (too
// much work, too many pixels) rather than a file that is missing or bad.
inline bool imgIsRefused(int32_t code) {
  return code == IMGERR_TOO_COMPLEX || code == IMGERR_TOO_LARGE || code == IMGERR_TOO_SLOW;
}

// The processor time one page's load may take: a PDF page whose forms draw
// forms without end, or a picture that decodes on and on, is given up
// after it. Reading a large scan at its bound takes well under it.
constexpr int64_t kImgLoadBudgetMs = 3000;
// The time on the clock one page's load may take: a load that waits (a
// slow disk or mount, a machine busy with other work) ends too.
constexpr int64_t kImgLoadWallMs = 6000;
// The most files a numbered series (scan001.tif 3) and the most pages a
// file gives an image list: a record can name billions.
constexpr int32_t kImgMaxSeries = 10000;
// The most pixels a page may have for any load to decode it, even reduced
// (a scan of 32768 x 32768): a file of a few megabytes can claim billions
// of pixels that would take minutes to read through.
constexpr int64_t kImgMaxPagePixels = 1ll << 30;

// Format codes (imgGetFileFormat): ours. IMGFMT_PDF, a PDF file told by
// its first bytes, is shown page by page, or handed to the desktop by the
// image window when the engine's shell-open option is set.
enum : int {
  IMGFMT_UNKNOWN = 0,
  IMGFMT_BMP = 1,
  IMGFMT_PNG = 2,
  IMGFMT_JPEG = 3,
  IMGFMT_GIF = 4,
  IMGFMT_TIFF = 5,
  IMGFMT_WEBP = 6,
  IMGFMT_OTHER = 7,   // another format a Qt reader knows
  IMGFMT_PDF = 59,
};

// What a loaded image is.
struct IMAGEINFO {
  int32_t width = 0;       // pixels
  int32_t height = 0;
  int32_t dpiX = 0;        // its own resolution; 0 when the file gives none
  int32_t dpiY = 0;
  int32_t depth = 0;       // bits per pixel of the decoded image
  int32_t pages = 1;       // images in the file (a multi-page TIFF, a PDF's pages)
  bool grayScaling = false;  // scaled down with gray levels (the gray mode when it was loaded)
};

// Loads page 0 of the image file in the gray mode of the Scale to Gray
// preference. A missing, unreadable or undecodable file, a decoder error,
// a failed allocation and a refused page all answer kNoImage, leaving no
// engine error; the code imgLoadImagePage gave goes to `failure` when given.
int32_t imgLoadImageFile(CTX& ctx, const std::string& path, int32_t* failure = nullptr);
// Loads one page (from 0; page 0 when `pageCount` is 1 or less) of the
// file, reading only what the decoder needs for it; a count above 1 is
// taken as the file's own (imgGetPageCount), not counted again. Answers a handle, or
// IMGERR_NOT_FOUND (cannot be opened), IMGERR_UNSUPPORTED, IMGERR_CORRUPT
// (damaged, or no such page), IMGERR_TRUNCATED (the file ends early),
// IMGERR_READ (reading it failed), IMGERR_MEMORY, IMGERR_TOO_LARGE (more
// than kImgMaxPagePixels) or IMGERR_TOO_COMPLEX (past its budget).
// Called on the user-interface thread, the page is loaded on the layer's
// loading thread while this one waits, running no events (printing, which
// has none to run); the wait ends at the load's clock limit however the
// load fares. Windows ask with imgRequestPage and do not wait. Loads stay
// one at a time, in the order they take the imaging lock.
int32_t imgLoadImagePage(CTX& ctx, const std::string& path, int32_t page, int32_t pageCount);

// What a page asked for without waiting comes back as: the image (its
// handle, or kNoImage) or why not, and the file's format as the loading
// thread found it.
struct IMGLOADED {
  int32_t handle = kNoImage;  // the image; a receiver that keeps it sets kNoImage here
  int32_t code = 0;           // 0, or the error code of the load
  int format = 0;             // IMGFMT_*, or IMGERR_NOT_FOUND
  bool missing = false;       // no file at all at the path
  std::string path;           // the file asked for (as found, for an entry)
};
// Asks for a page (as imgLoadImagePage) on the loading thread and returns
// at once: everything that touches the file (its format, the page) is done
// there. `done` is called later on this thread's event loop; whatever
// handle it leaves in the result is freed after it, so a receiver that is
// gone or no longer wants the page simply returns. With `skipPdf` a PDF
// file is not loaded (its format is all that comes back). The decode size
// hint of this thread goes with the request.
void imgRequestPage(const std::string& path, int32_t page, int32_t pageCount, bool skipPdf,
                    std::function<void(IMGLOADED&)> done);
// The same for a receiver that may give up on what it asked for before the
// loading thread comes to it (thumbnails stopped, scrolled or closed): once
// `wanted` has expired the file is not touched and the answer (no image,
// code 0) goes to `done` as any other.
void imgRequestPageWhile(std::weak_ptr<const void> wanted, const std::string& path, int32_t page, int32_t pageCount,
                         bool skipPdf, std::function<void(IMGLOADED&)> done);
// The same for the first page of an image field's entry: the file is
// found on the loading thread (imgFindImagePath), and its path comes back
// with the page.
struct IMAGEENTRY;
void imgRequestEntryPage(IMAGEENTRY entry, std::function<void(IMGLOADED&)> done);
// The requests asked for and not yet delivered (or dropped).
int32_t imgPendingRequests();
// The load budget of the loads from now on, in milliseconds of processor
// time; 0 puts kImgLoadBudgetMs back. For tests that show a decoder
// stopping without giving it seconds of work.
void imgSetLoadBudget(int64_t milliseconds);
// The same for the clock limit; 0 puts kImgLoadWallMs back.
void imgSetLoadWallLimit(int64_t milliseconds);
// A size the loads of this thread decode to at most (the aspect kept; a
// smaller page is left as it is), until set to 0 x 0: the thumbnails'
// hint. The image's size is then the decoded one.
void imgSetDecodeSizeHint(int width, int height);
// Frees the image; a handle that is not loaded (or kNoImage) is passed over.
void imgFreeImage(int32_t handle);
// Frees the image held in `handle` and sets it to kNoImage.
void imgFreeImageRef(int32_t& handle);
// The image's information; false for a handle that is not loaded.
bool imgGetImageInfo(int32_t handle, IMAGEINFO& info);
// Its dots per inch (across); 0 for none or a handle not loaded.
int32_t imgImageResolution(int32_t handle);
// The number of images loaded now.
size_t imgLoadedCount();

// The pages of an image file: 1 when the MultiplePageImage preference is
// off, or for a file that cannot be read, is no regular file or holds one
// image; at most kImgMaxSeries.
int32_t imgGetPageCount(const std::string& path);
// The format code of the file (IMGFMT_*); IMGERR_NOT_FOUND when it cannot
// be opened, IMGERR_NOT_FILE when it is no regular file.
int imgGetFileFormat(const std::string& path);

// The gray mode for images loaded from now on: scaled down smoothly with
// gray levels. Images loaded before keep theirs.
void imgSetGrayScaling(bool on);
bool imgGrayScaling();
// The shared-window switch the image windows throw as they open and
// close. It is kept as a flag and changes nothing else.
void imgSetSharedWindowMode(bool on);
bool imgSharedWindowMode();

// The load progress. A callback installed with a counter is called once
// for every kImgProgressUnit bytes the decoder reads from the file (each
// byte once; what it passes over is not read), with the file's size in
// those units as the total; a call adds 1 to the counter. Only loads on
// the installing thread report; off removes it.
constexpr int64_t kImgProgressUnit = 1024;
using IMGPROGRESSPROC = int (*)(int32_t* counter, int32_t total);
void imgSetProgressCallback(int32_t* counter, IMGPROGRESSPROC callback, bool on);
// The image windows' callback: counts, and at every hundredth count sets
// the main frame's progress to counter / total. Answers 0.
int imgProgressCallback(int32_t* counter, int32_t total);

// Processing of a loaded image; each answers 0 or an error code. Rotation
// is clockwise by quarter turns (a negative angle turns the other way).
int32_t imgRotateImage(int32_t handle, int degrees);
int32_t imgInvertImage(int32_t handle);
// Removes dark specks whose width and height are both at most `level`
// pixels (1 to 100), on the image binarised at the middle gray.
int32_t imgDespeckle(int32_t handle, int level);
// The skew of the page's text lines in degrees, within [low, high]: the
// angle by which imgDeskew turns the page straight (0 when none is found).
int32_t imgDetectSkew(int32_t handle, double& angle, double low, double high);
// Turns the page by the angle (degrees), bringing in white at the corners.
int32_t imgDeskew(int32_t handle, double angle);

// Draws the whole image scaled into the target rectangle; false for a
// handle that is not loaded.
bool imgDrawImage(QPainter& painter, int32_t handle, const QRect& target);
// Paints the source rectangle (image pixels) into the target rectangle.
bool imgPaintImage(QPainter& painter, int32_t handle, const QRectF& source, const QRectF& target);
// Draws the whole image into the target for printing; `fast` draws
// without smoothing.
bool imgDrawForPrint(QPainter& painter, int32_t handle, const QRect& target, bool fast);
// Writes why there is no picture (a load's message) in the picture's
// place, centred and wrapped, in the window's text colour.
void imgDrawLoadError(QPainter& painter, const QRect& place, const std::string& message);

// Fitting modes of imgFitRect.
enum : int {
  IMGFIT_ACTUAL = 1,        // actual size
  IMGFIT_WHOLE = 2,         // the whole image, its aspect ratio kept
  IMGFIT_WIDTH = 4,         // the rectangle's width
  IMGFIT_HEIGHT = 8,        // the rectangle's height
  IMGFIT_NO_ENLARGE = 0x100,  // an image that fits is kept at its size
};

// Fits an image of width x height into the rectangle by the mode, in whole
// pixels: the rectangle keeps its top-left and takes the size the image is
// drawn at. Answers 1 when the image is drawn larger than it is in either
// direction, else -1 when it falls short of the rectangle in either, else
// 0; the scale (new width / width) goes to `scale` when given. An empty
// image leaves the rectangle, scale 1, answer 0.
int imgFitRect(RECT& rect, int32_t width, int32_t height, int mode, double* scale = nullptr);

// The string id of an error code's message; 17153 for a code not listed.
uint16_t imgErrorMessageId(int32_t code);
// The message of a negative code with the path, as imgReportError words
// it (the image windows show it where the picture would be); empty for 0
// or more.
std::string imgErrorText(const CTX& ctx, int32_t code, const std::string& path);
// Reports a negative code with the path (and, for 17153, the code) with
// the information icon; nothing for 0 or more.
void imgReportError(CTX& ctx, int32_t code, const std::string& path);
// 1 after reporting a negative code of the annotation layer with the path,
// else 0; imgCheckAnnotationResult is the same with an empty path.
int imgReportAnnotationError(CTX& ctx, int32_t code, const std::string& path);
int imgCheckAnnotationResult(CTX& ctx, int32_t code);

// How an image field's entry became a path (imgResolveImagePath).
struct IMAGEPATHREC {
  const CDBHeader* header = nullptr;  // the textbase that holds the field
  std::string drive;        // "C:" when the entry named one, else empty
  std::string directory;    // folder of the file found (else the entry's own), with its final '/'; empty for none
  std::string name;         // file name without extension
  std::string extension;    // with its dot; empty for none
  int32_t pageCount = 1;    // numbered files the entry names (scan001.tif 3)
  bool pageCountTaken = false;
  bool driveGiven = false;  // the entry named a drive
  bool directoryGiven = false;  // the entry named a drive or a folder
  std::string Path() const { return directory + name + extension; }
};

// Resolves one entry of an image field. Blanks at the ends go; a quoted
// name may hold blanks; the number after the last blank (after the closing
// quote, or, with the Win3xFileName preference, after the first blank,
// which ends the name) counts numbered files, kept only when the name or
// extension holds a digit. A drive letter names no place here: an entry
// with one, or with backslashes, is looked for below the textbase's
// folder. A name without a folder is looked for in the textbase's folder,
// then as given; then below the subfolder (the value of the header's
// image-folder field) of the textbase's folder. When none exists the answer
// is the path as the entry names it (an entry with a drive: the place
// below the textbase's folder). False for an empty entry.
bool imgResolveImagePath(std::string_view entry, IMAGEPATHREC& rec, std::string_view subfolder);
// An image field's entry with where it is looked for, in plain values: any
// thread may find its file, while the textbase goes on.
struct IMAGEENTRY {
  std::string text;       // the entry
  std::string home;       // the folder of the textbase that holds the field
  std::string subfolder;  // the value of its image-folder field
  bool win3x = false;     // the Win3xFileName preference as it was read (imgWin3xFileNames)
};
// The same from plain values, on any thread; the record's header is left
// null.
bool imgResolveImagePathIn(const IMAGEENTRY& entry, IMAGEPATHREC& rec);
// The path only (picture boxes); empty for an entry that names no file.
std::string imgFindImagePath(const IMAGEENTRY& entry);
// Whether the entry names a file at all, by its words alone (it resolves).
bool imgEntryNamesAFile(std::string_view entry, bool win3x);
bool imgWin3xFileNames();
// The number the page-count parser finds in `text` (one run of digits and
// no letters up to the first blank after it; U+00A0 is not a blank); 0
// when there is none.
int32_t imgParsePageCount(std::string_view text);

// The key of an image in the image-annotation table: the path (with the
// drive only when the entry named one, the folder only when it named a
// drive or folder), "<page>" after it for a file of several pages, lower-
// cased. With `annotationPath`, that path is made relative to the image's
// in place (its case kept): the drive dropped when it is the image's and
// the entry named none, the folder too when it is the image's and the entry
// named neither.
std::string imgMakeAnnotationKey(const IMAGEPATHREC& rec, int32_t page, int32_t pageCount,
                                 std::string* annotationPath = nullptr);
// A stored annotation path made whole again: a relative one is taken in the
// textbase's folder when the entry named no folder (or as the image's
// folder's when it named one).
std::string imgCompleteAnnotationPath(const IMAGEPATHREC& rec, const std::string& path);
