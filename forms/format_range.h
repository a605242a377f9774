// Form output: the format-range service. Text is printed and measured in
// slices: a QTextDocument laid out at a width for a device's resolution,
// the first character of a range that does not fit a height (found from
// the QTextLayout lines), and the part that fits drawn into a rectangle on
// any painter (a printer, a PDF writer, an image). The display box prints
// its pages with it; the report, print and RTF writers use the same.
//
// Rectangles are in twips (1/1440 inch), as page set-ups keep them; the
// document's own layout is in pixels of the device it is laid out for.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

class QPaintDevice;
class QPainter;
class QTextDocument;

constexpr int kTwipsPerInch = 1440;

int32_t frmTwipsToPixels(int32_t twips, int dpi);
int32_t frmPixelsToTwips(int32_t pixels, int dpi);

// One range to format: where it goes and which characters.
struct FORMATRANGE {
  QPaintDevice* device = nullptr;  // drawn on (its resolution places the rectangle)
  QPaintDevice* target = nullptr;  // the text is laid out for it (null: the screen)
  RECT render{};                   // twips: the rectangle the range goes into
  RECT page{};                     // twips: the whole page
  int32_t first = 0;               // the first character (document position)
  int32_t last = -1;               // past the last one; -1: to the end of the text
};

// Lays the document out `width` pixels wide for the device's resolution
// (null: the screen). Nothing changes when it is laid out so already.
void frmLayOutDocument(QTextDocument& doc, QPaintDevice* device, int width);

// The document's layout resolution, vertical: its paint device's, else
// the screen's.
int frmDocumentDpiY(const QTextDocument& doc);

// Formats the range into the render rectangle, the document laid out as it
// is: whole lines from the line that holds the first character, as many as
// fit the rectangle's height. Answers the first character that does not
// fit (the range's end when all of it does); the render rectangle's bottom
// becomes the bottom of what fit. With a painter that part is drawn too,
// its first line at the rectangle's top.
int32_t frmFormatRange(QTextDocument& doc, FORMATRANGE& range, QPainter* painter);
