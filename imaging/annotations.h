// Annotation sets: the marks drawn over an image (rectangles, highlights,
// lines, arrows, ellipses, freehand lines, polygons, sticky notes, text),
// kept in image pixels in a table of set handles, saved to and read from
// an annotation file (.ann), rotated with their image and drawn into any
// QPainter rectangle (window or printer).
//
// The .ann file is UTF-8 JSON, written whole through a temporary file:
//   {"format": "quillon-annotations", "version": 1, "page": [w, h],
//    "annotations": [{"kind", "rect": [l, t, r, b], "points": [[x, y], ...],
//      "line": [r, g, b], "fill": [r, g, b], "thickness", "style",
//      "font": {"face", "italic", "weight", "height"}, "text"}, ...]}
// A reader refuses (IMGERR_CORRUPT, no set) another format or version, a
// kind outside 1-13 or kind 8, a value outside the 16-bit range (a colour
// outside 0-255), points on a kind that has none, more than 65,535
// annotations, or a value of the wrong type; keys it does not know are
// passed over.
#pragma once

#include <QColor>
#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"

class CTX;
class QPainter;
class QRectF;

// Annotation kinds (the annotation editor's tools).
enum : int {
  ANN_FILLED_RECTANGLE = 1,
  ANN_HIGHLIGHT = 2,
  ANN_RECTANGLE = 3,
  ANN_LINE = 4,
  ANN_ELLIPSE = 5,
  ANN_FILLED_ELLIPSE = 6,
  ANN_FREEHAND = 7,
  // 8 is no kind.
  ANN_STICKY_NOTE = 9,
  ANN_POLYGON = 10,
  ANN_FILLED_POLYGON = 11,
  ANN_ARROW = 12,
  ANN_TEXT = 13,
};
// Whether a kind exists; whether it keeps points.
bool imgIsAnnotationKind(int kind);
bool imgAnnotationHasPoints(int kind);

// The most annotations a set holds.
constexpr size_t kMaxAnnotations = 65535;

struct ANNFONT {
  std::string face = "Times New Roman";
  bool italic = false;
  int weight = 400;  // 400 normal, 700 bold
  int height = 13;   // image pixels
  bool operator==(const ANNFONT&) const = default;
};

// One annotation; rectangles and points in image pixels.
struct ANNOTATION {
  int kind = ANN_RECTANGLE;
  RECT rect;                   // for a line or arrow: from (left, top) to (right, bottom)
  std::vector<QPoint> points;  // freehand lines and polygons
  QColor line = Qt::black;     // lines, text, the filled kinds
  QColor fill = Qt::yellow;    // highlights and sticky notes
  int thickness = 1;           // pixels of the image
  int style = 0;               // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  ANNFONT font;
  std::string text;            // sticky notes and text
  bool operator==(const ANNOTATION&) const = default;
};

// A new empty set for a page of width x height: its handle.
int32_t imgNewAnnotationSet(int width, int height);
// The largest annotation file read: well past the most a set may hold
// (at most 65,535 annotations, most a few dozen bytes each).
constexpr int64_t kMaxAnnotationFileBytes = 64 << 20;
// Reads an annotation file into a new set: its handle, or IMGERR_NOT_FOUND
// (no file), IMGERR_NOT_FILE (a FIFO, a device, a folder) or
// IMGERR_CORRUPT (refused, or larger than kMaxAnnotationFileBytes).
int32_t imgOpenAnnotationFile(const std::string& path);
// The same with every failure turned into kNoImage.
int32_t imgLoadAnnotationSet(const std::string& path);
// Writes the set whole (through a temporary file): 0, or IMGERR_CREATE.
int32_t imgSaveAnnotationFile(int32_t set, const std::string& path);
// Frees the set (kNoImage passed over); imgFreeAnnotationSetRef also sets
// the variable to kNoImage.
void imgFreeAnnotationSet(int32_t set);
void imgFreeAnnotationSetRef(int32_t& set);
size_t imgAnnotationSetCount();

// A new annotation of the kind with the set's current colours, thickness,
// style and font: its index, or IMGERR_BAD_ARGUMENT (a kind that does not
// exist, points on a kind without them, a full set).
int32_t imgAddAnnotation(int32_t set, int kind, const RECT& rect, const std::vector<QPoint>& points = {});
int32_t imgDeleteAnnotation(int32_t set, int32_t index);
// Annotation i; false after the last or for no set.
bool imgGetAnnotation(int32_t set, int32_t index, ANNOTATION& annotation);
int32_t imgAnnotationCount(int32_t set);
// Moves annotation i (its points with it) so that its rectangle is `rect`
// (its size kept); resizing stretches its points into the new rectangle.
int32_t imgMoveAnnotation(int32_t set, int32_t index, const RECT& rect);
int32_t imgResizeAnnotation(int32_t set, int32_t index, const RECT& rect);
// Replaces the text of annotation i (a sticky note or text).
int32_t imgSetAnnotationText(int32_t set, int32_t index, const std::string& text);
// The current settings that new annotations take.
int32_t imgSetAnnotationLineColor(int32_t set, int red, int green, int blue);
int32_t imgSetAnnotationFillColor(int32_t set, int red, int green, int blue);
int32_t imgSetAnnotationThickness(int32_t set, int thickness);
int32_t imgSetAnnotationStyle(int32_t set, int style);
int32_t imgSetAnnotationFont(int32_t set, const std::string& face, bool italic, int weight, int height);
// Gives annotation i the set's current setting of one property: 1 line
// style, 2 thickness, 3 line colour, 4 fill colour, 5 font.
int32_t imgApplyAnnotationSetting(int32_t set, int32_t index, int property);
// The page the set lies on.
int32_t imgSetAnnotationPageSize(int32_t set, int width, int height);
bool imgGetAnnotationPageSize(int32_t set, int& width, int& height);
// Turns the set with its image by quarter turns clockwise: rectangles,
// points and the page size follow.
int32_t imgRotateAnnotationSet(int32_t set, int degrees);
// The page widened to cover every annotation (the image window's extent).
bool imgAnnotationExtent(int32_t set, int& width, int& height);

// Draws every annotation: the part `source` of the page (image pixels)
// lies on `target`. 0, or IMGERR_DISPLAY for no set.
int32_t imgDrawAnnotationSet(QPainter& painter, int32_t set, const QRectF& source, const QRectF& target);
