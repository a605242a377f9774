// Annotation sets: the table of sets, the .ann file, rotation and drawing.
#include "imaging/annotations.h"

#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSaveFile>
#include <QtMath>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include <unistd.h>

#include "imaging/image_services.h"
#include "imaging/image_table.h"

namespace {

// Keeps annotation sets in one mutex-guarded table and hands callers integer handles instead of
// pointers. A set enters the table through InsertSet, either empty or read whole from a JSON file,
// and the editing, rotating, saving and drawing calls then reach it through WithSet. Handles are
// zero or more and failures are negative, so one return value carries both. Saving and drawing
// copy what they need under the lock and do the slow work after releasing it. New annotations
// start from the set's current settings, which the setters change without touching annotations
// already there.
constexpr char kFormat[] = "quillon-annotations";
constexpr int kVersion = 1;

// The width and height are the page that rotation turns about. An annotation's position in items
// is the index callers use, and also the painting order, so later ones cover earlier ones. The
// current settings are not written to the file, so a set read back starts with the defaults of
// ANNOTATION.
struct ANNSET {
  int width = 0;
  int height = 0;
  std::vector<ANNOTATION> items;
  ANNOTATION current;  // the settings new annotations take
};

// Guards both the table and the handle counter. It is not recursive, so code running inside
// WithSet must not call another function here that takes it, or the thread deadlocks.
std::mutex g_setsLock;
std::map<int32_t, ANNSET> g_sets;
int32_t g_nextSet = 0;

int32_t InsertSet(ANNSET set) {
  std::lock_guard lock(g_setsLock);
  const int32_t handle = g_nextSet;
  // Wraps to 0 rather than overflowing, because a negative handle would read as an error code.
  g_nextSet = g_nextSet == INT32_MAX ? 0 : g_nextSet + 1;
  g_sets[handle] = std::move(set);
  return handle;
}

// Runs `change` on the set under the lock; IMGERR_DISPLAY for no set.
template <class F>
int32_t WithSet(int32_t handle, F&& change) {
  // The lock is held for the whole of the change, so the reference passed to it is valid only
  // until it returns. The result of the change is passed through, which lets callers return an
  // index, a count or an error of their own.
  std::lock_guard lock(g_setsLock);
  const auto it = g_sets.find(handle);
  if (it == g_sets.end()) return IMGERR_DISPLAY;
  return change(it->second);
}

bool InShort(int64_t v) { return v >= -32768 && v <= 32767; }

// --- reading -------------------------------------------------------------------------------

// A whole number within [low, high]; nothing otherwise.
std::optional<int> Number(const QJsonValue& value, int64_t low, int64_t high) {
  // A missing key arrives as an undefined value and fails here, which is what makes a key read
  // directly through Number a required one.
  if (!value.isDouble()) return std::nullopt;
  const double d = value.toDouble();
  // JSON has a single number type, so 3.0 passes as 3 while 3.5 is refused. The range is tested
  // before the cast, since converting a double that does not fit an int is undefined.
  if (d != std::floor(d) || d < static_cast<double>(low) || d > static_cast<double>(high)) return std::nullopt;
  return static_cast<int>(d);
}

bool ReadColor(const QJsonValue& value, QColor& color) {
  // An absent colour is no error: the caller's default stays. ReadShort treats its keys the same
  // way, so a file may leave out any setting it does not change.
  if (value.isUndefined()) return true;
  const QJsonArray rgb = value.toArray();
  if (!value.isArray() || rgb.size() != 3) return false;
  int part[3];
  for (int i = 0; i < 3; ++i) {
    const auto n = Number(rgb[i], 0, 255);
    if (!n) return false;
    part[i] = *n;
  }
  color = QColor(part[0], part[1], part[2]);
  return true;
}

bool ReadShort(const QJsonObject& object, const char* key, int& out) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined()) return true;
  const auto n = Number(value, -32768, 32767);
  if (!n) return false;
  out = *n;
  return true;
}

// Fills the annotation as it goes, so after a false return it may be half filled and must be
// thrown away. Kind and rect are required; the other keys fall back to the defaults already in the
// annotation.
bool ReadAnnotation(const QJsonValue& value, ANNOTATION& a) {
  if (!value.isObject()) return false;
  const QJsonObject object = value.toObject();
  const auto kind = Number(object.value("kind"), 1, 13);
  if (!kind || !imgIsAnnotationKind(*kind)) return false;
  a.kind = *kind;
  const QJsonArray rect = object.value("rect").toArray();
  if (!object.value("rect").isArray() || rect.size() != 4) return false;
  // The order of these pointers is the order of the numbers in the file: left, top, right, bottom.
  // The corners are not sorted, because a line or arrow takes its direction from them.
  int32_t* corners[4] = {&a.rect.left, &a.rect.top, &a.rect.right, &a.rect.bottom};
  for (int i = 0; i < 4; ++i) {
    const auto n = Number(rect[i], -32768, 32767);
    if (!n) return false;
    *corners[i] = *n;
  }
  const QJsonValue points = object.value("points");
  if (!points.isUndefined()) {
    if (!points.isArray()) return false;
    const QJsonArray list = points.toArray();
    // An empty list is accepted on any kind; only actual points on a kind without them are
    // refused.
    if (!list.isEmpty() && !imgAnnotationHasPoints(a.kind)) return false;
    for (const QJsonValue& p : list) {
      const QJsonArray xy = p.toArray();
      if (!p.isArray() || xy.size() != 2) return false;
      const auto x = Number(xy[0], -32768, 32767);
      const auto y = Number(xy[1], -32768, 32767);
      if (!x || !y) return false;
      a.points.emplace_back(*x, *y);
    }
  }
  if (!ReadColor(object.value("line"), a.line) || !ReadColor(object.value("fill"), a.fill)) return false;
  if (!ReadShort(object, "thickness", a.thickness) || !ReadShort(object, "style", a.style)) return false;
  const QJsonValue font = object.value("font");
  if (!font.isUndefined()) {
    if (!font.isObject()) return false;
    const QJsonObject f = font.toObject();
    if (f.contains("face")) {
      if (!f.value("face").isString()) return false;
      a.font.face = f.value("face").toString().toStdString();
    }
    if (f.contains("italic")) {
      if (!f.value("italic").isBool()) return false;
      a.font.italic = f.value("italic").toBool();
    }
    if (!ReadShort(f, "weight", a.font.weight) || !ReadShort(f, "height", a.font.height)) return false;
  }
  const QJsonValue text = object.value("text");
  if (!text.isUndefined()) {
    if (!text.isString()) return false;
    a.text = text.toString().toStdString();
  }
  return true;
}

// One bad annotation refuses the whole file. The set may be partly filled by then, so the caller
// must put it in the table only after a true return.
bool ReadSet(const QByteArray& bytes, ANNSET& set) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
  const QJsonObject root = document.object();
  if (root.value("format").toString() != QLatin1String(kFormat)) return false;
  // With the same low and high bound, this accepts exactly the one version and refuses a missing
  // or fractional one.
  const auto version = Number(root.value("version"), kVersion, kVersion);
  if (!version) return false;
  const QJsonArray page = root.value("page").toArray();
  if (!root.value("page").isArray() || page.size() != 2) return false;
  const auto width = Number(page[0], 0, 65535);
  const auto height = Number(page[1], 0, 65535);
  if (!width || !height) return false;
  set.width = *width;
  set.height = *height;
  const QJsonValue list = root.value("annotations");
  // A file without the annotations key is a valid empty set with its page size.
  if (list.isUndefined()) return true;
  if (!list.isArray() || static_cast<size_t>(list.toArray().size()) > kMaxAnnotations) return false;
  for (const QJsonValue& value : list.toArray()) {
    ANNOTATION a;
    if (!ReadAnnotation(value, a)) return false;
    set.items.push_back(std::move(a));
  }
  return true;
}

// --- writing -------------------------------------------------------------------------------

QJsonArray Rgb(const QColor& c) { return QJsonArray{c.red(), c.green(), c.blue()}; }

QJsonObject Write(const ANNOTATION& a) {
  QJsonObject object;
  object["kind"] = a.kind;
  object["rect"] = QJsonArray{a.rect.left, a.rect.top, a.rect.right, a.rect.bottom};
  // Points are written only for the kinds that keep them, matching the rule ReadAnnotation
  // enforces.
  if (imgAnnotationHasPoints(a.kind)) {
    QJsonArray points;
    for (const QPoint& p : a.points) points.append(QJsonArray{p.x(), p.y()});
    object["points"] = points;
  }
  object["line"] = Rgb(a.line);
  object["fill"] = Rgb(a.fill);
  object["thickness"] = a.thickness;
  object["style"] = a.style;
  object["font"] = QJsonObject{{"face", QString::fromStdString(a.font.face)},
                               {"italic", a.font.italic},
                               {"weight", a.font.weight},
                               {"height", a.font.height}};
  object["text"] = QString::fromStdString(a.text);
  return object;
}

// --- geometry ------------------------------------------------------------------------------

// A point of a page of width x height turned clockwise by quarter turns.
QPoint Turn(QPoint p, int turns, int width, int height) {
  // Coordinates are edges rather than pixel centres, so nothing is reduced by one: 0 maps to the
  // full height. On a 100 x 50 page, one turn takes (10, 20) to (50 - 20, 10) = (30, 10) on a page
  // now 50 x 100. The width and height must be those from before the turn.
  switch (turns) {
    case 1: return {height - p.y(), p.x()};
    case 2: return {width - p.x(), height - p.y()};
    case 3: return {p.y(), width - p.x()};
    default: return p;
  }
}

// Sorts the corners so that left <= right and top <= bottom: {9, 2, 3, 8} becomes {3, 2, 9, 8}.
RECT Normalised(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

// A file may carry any 16-bit style, so values outside 1 to 4 are drawn solid.
Qt::PenStyle PenStyle(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

void DrawOne(QPainter& painter, const ANNOTATION& a, double scale) {
  // The thickness is scaled here by hand because the pen is made cosmetic below and ignores the
  // painter's scale. At a scale of 0.5 a thickness of 3 gives 1.5 device pixels; the floor of 1
  // keeps thin lines visible when the page is drawn small.
  QPen pen(a.line, std::max(1.0, a.thickness * scale), PenStyle(a.style));
  const RECT n = Normalised(a.rect);
  const QRectF box(n.left, n.top, n.right - n.left, n.bottom - n.top);
  // The unsorted corners, kept beside the sorted box so that a line or arrow running left or up is
  // drawn from its true start.
  const QPointF from(a.rect.left, a.rect.top);
  const QPointF to(a.rect.right, a.rect.bottom);
  QPolygonF polygon;
  for (const QPoint& p : a.points) polygon << QPointF(p);
  // The painter maps page pixels; the pen is set in device pixels.
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (a.kind) {
    case ANN_FILLED_RECTANGLE:
      painter.setBrush(a.line);
      painter.drawRect(box);
      break;
    case ANN_HIGHLIGHT: {
      QColor fill = a.fill;
      // Partly transparent, so the image under the highlight can still be seen.
      fill.setAlpha(96);
      painter.setPen(Qt::NoPen);
      painter.fillRect(box, fill);
      break;
    }
    case ANN_RECTANGLE: painter.drawRect(box); break;
    case ANN_LINE: painter.drawLine(from, to); break;
    case ANN_ARROW: {
      painter.drawLine(from, to);
      // The head: two strokes back from the end, a fixed size on the page.
      const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
      // The head grows with the line but not below 6 page pixels: thickness 1 gives 6, thickness 3
      // gives 12. For an arrow from (0, 0) to (100, 0) of thickness 1, the strokes end near (94.6,
      // 2.6) and (94.6, -2.6). With both ends equal the angle is 0, so the head points right.
      const double length = std::max(6.0, 4.0 * a.thickness);
      for (double side : {-0.45, 0.45}) {
        const QPointF back(to.x() - length * std::cos(angle + side), to.y() - length * std::sin(angle + side));
        painter.drawLine(to, back);
      }
      break;
    }
    case ANN_ELLIPSE: painter.drawEllipse(box); break;
    case ANN_FILLED_ELLIPSE:
      painter.setBrush(a.line);
      painter.drawEllipse(box);
      break;
    case ANN_FREEHAND: painter.drawPolyline(polygon); break;
    case ANN_POLYGON: painter.drawPolygon(polygon); break;
    case ANN_FILLED_POLYGON:
      painter.setBrush(a.line);
      painter.drawPolygon(polygon);
      break;
    case ANN_STICKY_NOTE:
    case ANN_TEXT: {
      // A sticky note is a filled box with the text drawn by the shared code below; plain text has
      // no box.
      if (a.kind == ANN_STICKY_NOTE) {
        painter.setPen(QPen(a.line, 1));
        painter.setBrush(a.fill);
        painter.drawRect(box);
      }
      QFont font(QString::fromStdString(a.font.face));
      font.setItalic(a.font.italic);
      font.setWeight(static_cast<QFont::Weight>(std::clamp(a.font.weight, 1, 1000)));
      // Qt does not accept a pixel size of zero or less, and the stored height may be negative, so
      // -13 is drawn as 13 and 0 as 1. The size is in page pixels and grows with the painter's
      // scale.
      font.setPixelSize(std::max(1, std::abs(a.font.height)));
      painter.setFont(font);
      painter.setPen(a.line);
      painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(a.text));
      break;
    }
    default: break;
  }
}

}  // namespace

bool imgIsAnnotationKind(int kind) { return kind >= 1 && kind <= 13 && kind != 8; }
bool imgAnnotationHasPoints(int kind) {
  return kind == ANN_FREEHAND || kind == ANN_POLYGON || kind == ANN_FILLED_POLYGON;
}

// Negative sizes become 0.
int32_t imgNewAnnotationSet(int width, int height) {
  ANNSET set;
  set.width = std::max(0, width);
  set.height = std::max(0, height);
  return InsertSet(std::move(set));
}

int32_t imgOpenAnnotationFile(const std::string& path) {
  // Opened as a picture is: the textbase's table may name a FIFO or a
  // device, which would hold a blocking open or read for ever.
  int32_t code = 0;
  bool missing = false;
  const int fd = imgOpenRegularFile(path, code, missing);
  if (fd < 0) return code;
  QFile file;
  // QFile owns the descriptor only once this open succeeds; on failure it has to be closed here,
  // and on success the QFile closes it.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return IMGERR_NOT_FOUND;
  }
  // Tested before reading, so that an oversized file is never pulled into memory.
  if (file.size() > kMaxAnnotationFileBytes) return IMGERR_CORRUPT;
  ANNSET set;
  if (!ReadSet(file.readAll(), set)) return IMGERR_CORRUPT;
  return InsertSet(std::move(set));
}

int32_t imgLoadAnnotationSet(const std::string& path) {
  const int32_t set = imgOpenAnnotationFile(path);
  return set < 0 ? kNoImage : set;
}

int32_t imgSaveAnnotationFile(int32_t handle, const std::string& path) {
  QByteArray bytes;
  // The set is turned into bytes under the lock and written after it is released, so a slow disk
  // does not hold up other threads using the table. An unknown handle leaves before any file is
  // opened.
  const int32_t found = WithSet(handle, [&](ANNSET& set) {
    QJsonArray list;
    for (const ANNOTATION& a : set.items) list.append(Write(a));
    QJsonObject root{{"format", kFormat}, {"version", kVersion}, {"page", QJsonArray{set.width, set.height}},
                     {"annotations", list}};
    bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    return 0;
  });
  if (found < 0) return found;
  QSaveFile file(QString::fromStdString(path));
  // The target file is replaced only by the commit at the end; a failed open or a short write
  // stops before it and leaves an earlier file as it was.
  if (path.empty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return IMGERR_CREATE;
  return 0;
}

void imgFreeAnnotationSet(int32_t set) {
  // Lets callers pass a failed or empty handle without checking. A handle no longer in the table
  // is passed over too.
  if (set < 0) return;
  std::lock_guard lock(g_setsLock);
  g_sets.erase(set);
}

void imgFreeAnnotationSetRef(int32_t& set) {
  imgFreeAnnotationSet(set);
  set = kNoImage;
}

size_t imgAnnotationSetCount() {
  std::lock_guard lock(g_setsLock);
  return g_sets.size();
}

// The kind and points are checked before the lock is taken, so a bad argument is reported even
// when the handle is unknown.
int32_t imgAddAnnotation(int32_t handle, int kind, const RECT& rect, const std::vector<QPoint>& points) {
  if (!imgIsAnnotationKind(kind) || (!points.empty() && !imgAnnotationHasPoints(kind))) return IMGERR_BAD_ARGUMENT;
  return WithSet(handle, [&](ANNSET& set) -> int32_t {
    if (set.items.size() >= kMaxAnnotations) return IMGERR_BAD_ARGUMENT;
    // The copy brings the colours, thickness, style and font; the kind and geometry are then
    // overwritten.
    ANNOTATION a = set.current;
    a.kind = kind;
    a.rect = rect;
    a.points = points;
    if (imgAnnotationHasPoints(kind) && !points.empty()) {
      // The rectangle of a drawing with points is the one around them.
      QRect around = QPolygon(QVector<QPoint>(points.begin(), points.end())).boundingRect();
      // QRect's right and bottom are the last pixels inside, while RECT's lie one past, hence the
      // added 1. Points (10, 10) and (30, 20) give {10, 10, 31, 21}, whatever rectangle the caller
      // passed. Without points, the caller's rectangle is kept.
      a.rect = RECT{around.left(), around.top(), around.right() + 1, around.bottom() + 1};
    }
    set.items.push_back(std::move(a));
    return static_cast<int32_t>(set.items.size() - 1);
  });
}

int32_t imgDeleteAnnotation(int32_t handle, int32_t index) {
  return WithSet(handle, [&](ANNSET& set) -> int32_t {
    if (index < 0 || static_cast<size_t>(index) >= set.items.size()) return IMGERR_BAD_ARGUMENT;
    // The annotations after this one move down by one, so indexes a caller holds beyond it are no
    // longer right.
    set.items.erase(set.items.begin() + index);
    return 0;
  });
}

// Copies the annotation out, so the caller may use it without the lock. On false, the caller's
// variable is left as it was.
bool imgGetAnnotation(int32_t handle, int32_t index, ANNOTATION& annotation) {
  return WithSet(handle, [&](ANNSET& set) -> int32_t {
           if (index < 0 || static_cast<size_t>(index) >= set.items.size()) return -1;
           annotation = set.items[static_cast<size_t>(index)];
           return 0;
         }) == 0;
}

int32_t imgAnnotationCount(int32_t handle) {
  // An unknown handle gives a negative error code rather than 0, so callers must not take the
  // result as a size unchecked.
  return WithSet(handle, [](ANNSET& set) { return static_cast<int32_t>(set.items.size()); });
}

int32_t imgMoveAnnotation(int32_t handle, int32_t index, const RECT& rect) {
  return WithSet(handle, [&](ANNSET& set) -> int32_t {
    if (index < 0 || static_cast<size_t>(index) >= set.items.size()) return IMGERR_BAD_ARGUMENT;
    ANNOTATION& a = set.items[static_cast<size_t>(index)];
    // Only the left and top of the given rectangle count. Moving {10, 10, 30, 20} to left 50, top
    // 60 shifts by (40, 50) and gives {50, 60, 70, 70}. The shift must be taken before the
    // rectangle is overwritten, as the points need it too.
    const QPoint by(rect.left - a.rect.left, rect.top - a.rect.top);
    a.rect = RECT{rect.left, rect.top, a.rect.right + by.x(), a.rect.bottom + by.y()};
    for (QPoint& p : a.points) p += by;
    return 0;
  });
}

int32_t imgResizeAnnotation(int32_t handle, int32_t index, const RECT& rect) {
  return WithSet(handle, [&](ANNSET& set) -> int32_t {
    if (index < 0 || static_cast<size_t>(index) >= set.items.size()) return IMGERR_BAD_ARGUMENT;
    ANNOTATION& a = set.items[static_cast<size_t>(index)];
    // A rectangle of no width or height cannot be stretched, so that axis keeps a factor of 1 and
    // avoids dividing by zero.
    const double sx = a.rect.Width() ? static_cast<double>(rect.Width()) / a.rect.Width() : 1.0;
    const double sy = a.rect.Height() ? static_cast<double>(rect.Height()) / a.rect.Height() : 1.0;
    // Points are scaled relative to the old corner, so the rectangle is replaced only after them.
    // With the old left 10 and width 20, and the new left 100 and width 40, x = 15 becomes 100 + 5
    // * 2 = 110.
    for (QPoint& p : a.points)
      p = QPoint(rect.left + static_cast<int>(std::lround((p.x() - a.rect.left) * sx)),
                 rect.top + static_cast<int>(std::lround((p.y() - a.rect.top) * sy)));
    a.rect = rect;
    return 0;
  });
}

int32_t imgSetAnnotationText(int32_t handle, int32_t index, const std::string& text) {
  return WithSet(handle, [&](ANNSET& set) -> int32_t {
    if (index < 0 || static_cast<size_t>(index) >= set.items.size()) return IMGERR_BAD_ARGUMENT;
    set.items[static_cast<size_t>(index)].text = text;
    return 0;
  });
}

int32_t imgSetAnnotationLineColor(int32_t handle, int red, int green, int blue) {
  // Only the low byte of each part is kept, so the colour is valid for any input, but 256 becomes
  // 0 rather than 255.
  return WithSet(handle, [&](ANNSET& set) { set.current.line = QColor(red & 0xFF, green & 0xFF, blue & 0xFF); return 0; });
}

int32_t imgSetAnnotationFillColor(int32_t handle, int red, int green, int blue) {
  return WithSet(handle, [&](ANNSET& set) { set.current.fill = QColor(red & 0xFF, green & 0xFF, blue & 0xFF); return 0; });
}

int32_t imgSetAnnotationThickness(int32_t handle, int thickness) {
  if (thickness < 1 || thickness > 32767) return IMGERR_BAD_ARGUMENT;
  return WithSet(handle, [&](ANNSET& set) { set.current.thickness = thickness; return 0; });
}

int32_t imgSetAnnotationStyle(int32_t handle, int style) {
  if (style < 0 || style > 4) return IMGERR_BAD_ARGUMENT;
  return WithSet(handle, [&](ANNSET& set) { set.current.style = style; return 0; });
}

int32_t imgSetAnnotationFont(int32_t handle, const std::string& face, bool italic, int weight, int height) {
  // The same range ReadShort accepts, so the font's numbers can be read back from a saved file.
  if (!InShort(weight) || !InShort(height)) return IMGERR_BAD_ARGUMENT;
  return WithSet(handle, [&](ANNSET& set) {
    set.current.font = ANNFONT{face, italic, weight, height};
    return 0;
  });
}

// Copies one setting onto an existing annotation, so the matching setter has to be called first.
// An unknown property changes nothing.
int32_t imgApplyAnnotationSetting(int32_t handle, int32_t index, int property) {
  return WithSet(handle, [&](ANNSET& set) -> int32_t {
    if (index < 0 || static_cast<size_t>(index) >= set.items.size()) return IMGERR_BAD_ARGUMENT;
    ANNOTATION& a = set.items[static_cast<size_t>(index)];
    switch (property) {
      case 1: a.style = set.current.style; return 0;
      case 2: a.thickness = set.current.thickness; return 0;
      case 3: a.line = set.current.line; return 0;
      case 4: a.fill = set.current.fill; return 0;
      case 5: a.font = set.current.font; return 0;
      default: return IMGERR_BAD_ARGUMENT;
    }
  });
}

// Changes the page only; the annotations are neither moved nor scaled. The limit matches the one
// ReadSet puts on the page.
int32_t imgSetAnnotationPageSize(int32_t handle, int width, int height) {
  if (width < 0 || height < 0 || width > 65535 || height > 65535) return IMGERR_BAD_ARGUMENT;
  return WithSet(handle, [&](ANNSET& set) {
    set.width = width;
    set.height = height;
    return 0;
  });
}

bool imgGetAnnotationPageSize(int32_t handle, int& width, int& height) {
  return WithSet(handle, [&](ANNSET& set) {
           width = set.width;
           height = set.height;
           return 0;
         }) == 0;
}

int32_t imgRotateAnnotationSet(int32_t handle, int degrees) {
  if (degrees % 90 != 0) return IMGERR_BAD_ARGUMENT;
  // Brings any multiple of 90 into 0 to 3, since the remainder of a negative number is negative in
  // C++: -90 gives -1, then 3, and 450 gives 5, then 1.
  const int turns = (((degrees / 90) % 4) + 4) % 4;
  return WithSet(handle, [&](ANNSET& set) {
    for (ANNOTATION& a : set.items) {
      const QPoint from = Turn(QPoint(a.rect.left, a.rect.top), turns, set.width, set.height);
      const QPoint to = Turn(QPoint(a.rect.right, a.rect.bottom), turns, set.width, set.height);
      // Lines and arrows keep their direction; the other kinds their box.
      a.rect = RECT{from.x(), from.y(), to.x(), to.y()};
      // Turning swaps which corner is top left. On a 100 x 50 page, one turn takes {10, 20, 30,
      // 40} to {30, 10, 10, 30}, which is sorted to {10, 10, 30, 30}.
      if (a.kind != ANN_LINE && a.kind != ANN_ARROW) a.rect = Normalised(a.rect);
      for (QPoint& p : a.points) p = Turn(p, turns, set.width, set.height);
    }
    // Done last, because the turns above all need the old page size. A half turn keeps it.
    if (turns % 2) std::swap(set.width, set.height);
    return 0;
  });
}

bool imgAnnotationExtent(int32_t handle, int& width, int& height) {
  return WithSet(handle, [&](ANNSET& set) {
           width = set.width;
           height = set.height;
           for (const ANNOTATION& a : set.items) {
             // Both corners are looked at because a line may run leftwards or upwards. The result
             // is never smaller than the page, and annotations at negative positions do not widen
             // it.
             width = std::max({width, a.rect.left, a.rect.right});
             height = std::max({height, a.rect.top, a.rect.bottom});
           }
           return 0;
         }) == 0;
}

int32_t imgDrawAnnotationSet(QPainter& painter, int32_t handle, const QRectF& source, const QRectF& target) {
  std::vector<ANNOTATION> items;
  if (WithSet(handle, [&](ANNSET& set) {
        // Works on a copy, so painting does not hold the lock.
        items = set.items;
        return 0;
      }) < 0)
    return IMGERR_DISPLAY;
  // An empty source draws nothing and counts as success; the test also keeps the divisions below
  // from dividing by zero.
  if (source.width() <= 0 || source.height() <= 0) return 0;
  const double sx = target.width() / source.width();
  const double sy = target.height() / source.height();
  painter.save();
  // Set before the transforms, as the target is in the caller's coordinates, and intersected so
  // that a clip the caller already has still holds.
  painter.setClipRect(target, Qt::IntersectClip);
  painter.translate(target.left(), target.top());
  painter.scale(sx, sy);
  // The transforms apply to a point in reverse order: the source corner is subtracted, then the
  // scale applied, then the target corner added. With source left 100 and width 200 on target left
  // 10 and width 100, page x 150 lands at (150 - 100) * 0.5 + 10 = 35.
  painter.translate(-source.left(), -source.top());
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Where the two axes scale differently, the smaller factor sets the pen width.
  for (const ANNOTATION& a : items) DrawOne(painter, a, std::min(sx, sy));
  painter.restore();
  return 0;
}
