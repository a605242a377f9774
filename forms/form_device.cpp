// Form output devices: fonts, metrics and drawing on Qt's paint devices,
// and the fixed-metrics device of the layout tests.
#include "forms/form_device.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "forms/form_fonts.h"
#include "platform/framework/log_font.h"

namespace {

// Measures and draws form text, fills and frames through Qt. A caller makes a QFont with a
// device's MakeFont, asks that same device for metrics and widths, and hands the font to the
// drawing helpers, which work on any painter. Paint devices measure at their own resolution, the
// screen class at the primary screen's, and the fixed-metrics class by arithmetic alone. Colours
// arrive as COLORREF with red in the lowest byte, so 0x0000FF is pure red.
QColor ColorOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

FONTMETRICS FromQt(const QFontMetrics& m) {
  FONTMETRICS out;
  out.height = m.height();
  // Qt can report a negative leading; clamping it keeps LineHeight from falling below the font's
  // height.
  out.externalLeading = std::max(0, m.leading());
  out.averageCharWidth = m.averageCharWidth();
  out.ascent = m.ascent();
  return out;
}

int ScreenDpi(bool horizontal) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, 96 keeps later conversions from working with a zero resolution.
  if (!screen) return 96;
  return static_cast<int>(std::lround(horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()));
}

}  // namespace

QFont CFormDevice::MakeFont(const LOGFONT& font) const { return ToQFont(frmToLogFont(font), PixelsPerInchY()); }

// --- Paint devices -------------------------------------------------------------

int CPaintDeviceDC::PixelsPerInchX() const { return device_->logicalDpiX(); }

int CPaintDeviceDC::PixelsPerInchY() const { return device_->logicalDpiY(); }

// The device is passed so that the font is measured at its resolution; without it a printer's text
// would be laid out with screen metrics.
FONTMETRICS CPaintDeviceDC::Metrics(const QFont& font) const { return FromQt(QFontMetrics(font, device_)); }

int CPaintDeviceDC::TextWidth(const QFont& font, const QString& text) const {
  return QFontMetrics(font, device_).horizontalAdvance(text);
}

std::unique_ptr<QPainter> CPaintDeviceDC::CreatePainter() { return std::make_unique<QPainter>(device_); }

// --- The screen ------------------------------------------------------------------

int CScreenDC::PixelsPerInchX() const { return ScreenDpi(true); }

int CScreenDC::PixelsPerInchY() const { return ScreenDpi(false); }

FONTMETRICS CScreenDC::Metrics(const QFont& font) const { return FromQt(QFontMetrics(font)); }

int CScreenDC::TextWidth(const QFont& font, const QString& text) const {
  return QFontMetrics(font).horizontalAdvance(text);
}

// --- Fixed metrics ---------------------------------------------------------------

int CFixedMetricsDC::PixelSize(const QFont& font) const {
  // QFont answers -1 here when its size was set in points; the size is then converted, 12 points
  // at 96 pixels per inch giving 16.
  if (font.pixelSize() > 0) return font.pixelSize();
  return std::max(1, static_cast<int>(std::lround(font.pointSizeF() * dpiY_ / 72.0)));
}

FONTMETRICS CFixedMetricsDC::Metrics(const QFont& font) const {
  // Whole-number division throughout: a size of 16 gives leading 2, average width 8 and ascent 16
  // - 3 = 13, so lines are 18 apart.
  const int size = PixelSize(font);
  FONTMETRICS out;
  out.height = size;
  out.externalLeading = size / 8;
  out.averageCharWidth = std::max(1, size / 2);
  out.ascent = size - size / 5;
  return out;
}

int CFixedMetricsDC::TextWidth(const QFont& font, const QString& text) const {
  // Counts UTF-16 units, so a character outside the basic plane is two wide.
  return static_cast<int>(text.size()) * Metrics(font).averageCharWidth;
}

// --- Drawing ---------------------------------------------------------------------

namespace {

// Font, colour and transparency for drawing text; the caller saves and
// restores the painter around it.
QFontMetrics BeginText(QPainter& painter, const QFont& font, COLORREF color) {
  painter.setFont(font);
  painter.setPen(ColorOf(color));
  painter.setBackgroundMode(Qt::TransparentMode);
  return QFontMetrics(font, painter.device());
}

}  // namespace

void frmDrawText(QPainter& painter, int x, int y, const QString& text, const QFont& font, COLORREF color,
                 bool alignRight) {
  painter.save();
  const QFontMetrics metrics = BeginText(painter, font, color);
  const int left = alignRight ? x - metrics.horizontalAdvance(text) : x;
  // Qt places text by its baseline, so the ascent is added to turn the top edge into one.
  painter.drawText(left, y + metrics.ascent(), text);
  painter.restore();
}

void frmDrawLines(QPainter& painter, int x, int y, int lineHeight, int bottom, const QStringList& lines,
                  const QFont& font, COLORREF color) {
  painter.save();
  const int ascent = BeginText(painter, font, color).ascent();
  // Only a line's start is tested: with y 0, height 18 and bottom 40, lines at 0, 18 and 36 are
  // drawn, and the last may reach below the bottom.
  for (qsizetype i = 0; i < lines.size() && y < bottom; ++i, y += lineHeight) painter.drawText(x, y + ascent, lines[i]);
  painter.restore();
}

void frmFillRect(QPainter& painter, const RECT& rect, COLORREF color) {
  if (rect.IsEmpty()) return;
  painter.fillRect(rect.left, rect.top, rect.Width(), rect.Height(), ColorOf(color));
}

void frmDrawFrame(QPainter& painter, const RECT& rect, COLORREF color, int width, bool dotted) {
  // A QPen of width 0 would still draw a one-pixel line, so such a frame is dropped here.
  if (rect.IsEmpty() || width <= 0) return;
  painter.save();
  QPen pen(ColorOf(color), width, dotted ? Qt::DotLine : Qt::SolidLine);
  // Qt's default bevel join would cut the corners of a wide frame.
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // A pen of width w is centred on its line: inset by half the width so
  // that the frame lies inside the rectangle.
  const double inset = width / 2.0;
  // For a 10 by 10 rectangle at 0 and width 2, the line runs from 1 to 9 and its stroke covers
  // exactly 0 to 10.
  painter.drawRect(QRectF(rect.left + inset, rect.top + inset, rect.Width() - width, rect.Height() - width));
  painter.restore();
}
