// What the layout surface takes from its view's content widget: a press on
// the empty surface (it starts a lasso), and an overlay above the box
// windows on which the boxes' outlines are drawn (the selection frames and,
// with View > Boundaries, every box's frame and its anchor arrow). The
// overlay lets the mouse through to what lies below it.
#pragma once

#include <QObject>
#include <QPointer>

class CDesignUtilViewHelper;
class QWidget;

class CSurfaceInput : public QObject {
 public:
  CSurfaceInput(CDesignUtilViewHelper& surface, QWidget* content);
  ~CSurfaceInput() override;
  // Repaints the outlines.
  void Update();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CDesignUtilViewHelper& surface_;
  QPointer<QWidget> content_;
  QPointer<QWidget> overlay_;
};
