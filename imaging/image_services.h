// Image services: the images that picture boxes (and later the image
// windows) load, measure, fit and draw. Images are decoded by Qt's image
// readers (BMP, PNG, JPEG, GIF; TIFF through the image-format plugins) and
// kept in a table of handles. Every load and free, and every look into the
// table, holds the one imaging lock, so that a worker thread may load while
// the user-interface thread draws; drawing itself runs on the
// user-interface thread with the image it took from the table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi.h"

class CDBHeader;
class CTX;
class QPainter;
class QRect;

// The handle of no image.
constexpr int32_t kNoImage = -9999;

// What a loaded image is.
struct IMAGEINFO {
  int32_t width = 0;       // pixels
  int32_t height = 0;
  int32_t dpiX = 0;        // its own resolution; 0 when the file gives none
  int32_t dpiY = 0;
  int32_t depth = 0;       // bits per pixel of the decoded image
  int32_t pages = 1;       // images in the file (a multi-page TIFF); page 1 is loaded
  bool grayScaling = false;  // scaled down with gray levels (the Scale to Gray preference)
};

// Loads page 1 of the image file. The file is opened read-only through the
// engine, so a missing or unreadable file leaves nothing pending: the
// engine's error is reset. Answers a handle (>= 0), or kNoImage when the
// file cannot be read or decoded.
int32_t imgLoadImageFile(CTX& ctx, const std::string& path);
// Frees the image; a handle that is not loaded (or kNoImage) is passed over.
void imgFreeImage(int32_t handle);
// The image's information; false for a handle that is not loaded.
bool imgGetImageInfo(int32_t handle, IMAGEINFO& info);
// The number of images loaded now.
size_t imgLoadedCount();

// Draws the whole image scaled into the target rectangle; false for a
// handle that is not loaded.
bool imgDrawImage(QPainter& painter, int32_t handle, const QRect& target);

// Fitting modes of imgFitRect.
enum : int {
  IMGFIT_ACTUAL = 1,        // actual size
  IMGFIT_WHOLE = 2,         // the whole image, its aspect ratio kept
  IMGFIT_WIDTH = 4,         // the rectangle's width
  IMGFIT_HEIGHT = 8,        // the rectangle's height
  IMGFIT_NO_ENLARGE = 0x100,  // never larger than the image itself
};

// Fits an image of width x height into the rectangle by the mode: the
// rectangle keeps its top-left and takes the size the image is drawn at.
// Answers 1 when the image is drawn larger than it is, -1 smaller, 0 at its
// own size (and 0, with the rectangle as it was, for an empty image). The
// scale goes to `scale` when it is given.
int imgFitRect(RECT& rect, int32_t width, int32_t height, int mode, double* scale = nullptr);

// Turns an image field's entry into the path of its file: blanks and quotes
// at the ends are dropped, a trailing page count (",n") goes to `page`, and
// backslashes become slashes. A relative name (or one whose drive letter
// means nothing here) is looked for in the textbase's folder, in the
// companion folder (`companion`, the value of the header's image-folder
// field) first; the first place where the file exists wins, else the first
// candidate is answered. Empty for an empty entry.
std::string imgResolveImagePath(std::string_view entry, const CDBHeader* header, std::string_view companion,
                                int* page = nullptr);
