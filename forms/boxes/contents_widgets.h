// Form boxes: the two widgets a contents control shows its document in
// (private to box_contents.cpp). ContentsEditor is a QTextEdit for boxes
// that take typed text or scroll; ContentsView paints the document itself,
// with a selection made by the mouse, for display-only boxes. Both hand
// every key, mouse and wheel event to their control first.
#pragma once

#include <QTextEdit>
#include <QWidget>

class CBoxContents;

namespace forms {

class ContentsEditor : public QTextEdit {
 public:
  ContentsEditor(CBoxContents* contents, QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  CBoxContents* contents_;
  QPoint pressed_;
  bool dragged_ = false;
};

class ContentsView : public QWidget {
 public:
  ContentsView(CBoxContents* contents, QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CBoxContents* contents_;
  int anchor_ = -1;  // where a mouse selection started
  QPoint pressed_;
  bool dragged_ = false;
};

}  // namespace forms
