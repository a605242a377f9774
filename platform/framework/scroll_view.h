// CScrollView: a view whose content is larger than its window and scrolls.
// The content is laid out in pixels (the only mapping mode, MM_TEXT): the
// view's boxes are widgets inside GetContentWidget(), placed at content
// coordinates, and scrolling moves them. The caller sets the content's
// size and how far a page and a line step go.
#pragma once

#include <QPoint>
#include <QSize>

#include "platform/framework/view.h"

enum : int { MM_TEXT = 1 };  // one logical unit is one pixel

class CScrollView : public CView {
 public:
  // The content's total size and the steps of a page (a click beside the
  // scroll box) and of a line (an arrow). A zero page step is a tenth of
  // the total, a zero line step a tenth of the page. The position is kept
  // within the new range.
  void SetScrollSizes(int mapMode, QSize total, QSize page = QSize(0, 0), QSize line = QSize(0, 0));
  QSize GetTotalSize() const { return m_totalDev; }
  void GetDeviceScrollSizes(int& mapMode, QSize& total, QSize& page, QSize& line) const;

  // The content point at the window's top-left corner.
  QPoint GetScrollPosition() const;
  // Scrolls so that the point is at the top-left, as far as the content
  // reaches.
  void ScrollToPosition(QPoint position);

  // The widget that holds the content; it is at least as large as the
  // window.
  QWidget* GetContentWidget() const;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  int m_nMapMode = 0;  // 0 until SetScrollSizes
  QSize m_totalDev;
  QSize m_pageDev;
  QSize m_lineDev;
};
