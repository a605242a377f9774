// Form output devices: what form windows and their boxes measure and draw
// on. A device answers its logical pixels per inch, makes the font of a
// form font description (heights in the device's pixels), measures text in
// it, and gives a painter for drawing. The screen, a printer, a PDF writer
// and an image are all paint devices (CPaintDeviceDC); CFixedMetricsDC
// answers fixed metrics that depend on no installed font, so that layouts
// come out the same in pixels on every machine.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/gdi.h"

class QPaintDevice;

// The metrics of a font on a device, in its pixels.
struct FONTMETRICS {
  int height = 0;            // ascent plus descent
  int externalLeading = 0;   // room the font asks for between lines
  int averageCharWidth = 0;
  int ascent = 0;
  // The distance from one text line to the next.
  int LineHeight() const { return height + externalLeading; }
};

class CFormDevice {
 public:
  virtual ~CFormDevice() = default;

  virtual int PixelsPerInchX() const = 0;
  virtual int PixelsPerInchY() const = 0;
  // The font of a description whose height is in this device's pixels.
  QFont MakeFont(const LOGFONT& font) const;
  virtual FONTMETRICS Metrics(const QFont& font) const = 0;
  // The width of the text on one line.
  virtual int TextWidth(const QFont& font, const QString& text) const = 0;
  // A painter on the device, or null for a device that only measures.
  virtual std::unique_ptr<QPainter> CreatePainter() { return nullptr; }
  // The Qt device text is laid out for; null for one that only measures.
  virtual QPaintDevice* PaintDevice() const { return nullptr; }
};

// A device Qt paints on: a widget (the screen), a QPrinter, a QPdfWriter or
// a QImage (whose dots per metre give its pixels per inch). The paint
// device must outlive this object.
class CPaintDeviceDC : public CFormDevice {
 public:
  explicit CPaintDeviceDC(QPaintDevice* device) : device_(device) {}
  int PixelsPerInchX() const override;
  int PixelsPerInchY() const override;
  FONTMETRICS Metrics(const QFont& font) const override;
  int TextWidth(const QFont& font, const QString& text) const override;
  std::unique_ptr<QPainter> CreatePainter() override;
  QPaintDevice* PaintDevice() const override { return device_; }

 private:
  QPaintDevice* device_;
};

// The screen, measured without a window: the primary screen's logical
// pixels per inch and the application's font metrics.
class CScreenDC : public CFormDevice {
 public:
  int PixelsPerInchX() const override;
  int PixelsPerInchY() const override;
  FONTMETRICS Metrics(const QFont& font) const override;
  int TextWidth(const QFont& font, const QString& text) const override;
};

// Metrics by rule, for tests of geometry: a font of n pixels (its size on
// this device, rounded) is n high with n / 8 external leading, averages
// n / 2 per character, and every character is that wide.
class CFixedMetricsDC : public CFormDevice {
 public:
  CFixedMetricsDC(int pixelsPerInchX, int pixelsPerInchY) : dpiX_(pixelsPerInchX), dpiY_(pixelsPerInchY) {}
  int PixelsPerInchX() const override { return dpiX_; }
  int PixelsPerInchY() const override { return dpiY_; }
  FONTMETRICS Metrics(const QFont& font) const override;
  int TextWidth(const QFont& font, const QString& text) const override;

 private:
  int PixelSize(const QFont& font) const;
  int dpiX_;
  int dpiY_;
};

// Drawing helpers on any painter. Text is drawn transparently from its
// top-left corner (right-aligned: from its top-right corner).
void frmDrawText(QPainter& painter, int x, int y, const QString& text, const QFont& font, COLORREF color,
                 bool alignRight = false);
// Lines from (x, y), `lineHeight` apart, while they start above `bottom`;
// the painter is set up once for all of them.
void frmDrawLines(QPainter& painter, int x, int y, int lineHeight, int bottom, const QStringList& lines,
                  const QFont& font, COLORREF color);
void frmFillRect(QPainter& painter, const RECT& rect, COLORREF color);
// A frame of `width` pixels just inside the rectangle, solid or dotted.
void frmDrawFrame(QPainter& painter, const RECT& rect, COLORREF color, int width = 1, bool dotted = false);
