// CRectTracker: the frame the annotation editor draws around a selected
// annotation, with eight handles (corners and side middles) when it is
// the only one selected, and the drag that resizes it by a handle. A
// handle's hit shows the direction cursor; dragging it moves that handle's
// edges with the pointer, held to the content.
#pragma once

#include <QRect>

#include "forms/surface/trackers.h"

class QPainter;

class CRectTracker : public CSurfaceTracker {
 public:
  // Hits: a handle 0-7, the middle, or nothing.
  enum Hit : int {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };
  // Style bits: 4 a dotted border, 0x10 the handles shown.
  enum : unsigned { dottedLine = 0x04, resizeInside = 0x10 };

  CRectTracker(unsigned style = dottedLine, int handleSize = 6) : m_nStyle(style), m_nHandleSize(handleSize) {}

  QRect m_rect;        // content pixels, normalised
  unsigned m_nStyle;
  int m_nHandleSize;

  void Draw(QPainter& painter) const;
  // What the content point hits: a handle only while handles are shown.
  int HitTest(QPoint at) const;
  // The cursor that shows a hit's direction.
  static Qt::CursorShape HitCursor(int hit);
  // The handle's square.
  QRect HandleRect(int handle) const;
  // Resizes m_rect by a handle from `start`; `done` gets the new
  // rectangle, normalised.
  bool TrackHandle(QWidget* content, QPoint start, int handle, Done done);

 protected:
  QRect Track(QPoint at, bool moving) override;
  QRect StartRect() const override { return m_from; }

 private:
  QRect m_from;
  int m_handle = hitNothing;
};
