// The form's background under the boxes.
#include "forms/form_background.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "forms/form_view_helper.h"

namespace {

// Paints a form's background by filtering the content widget's paint events: the helper draws
// first, then the widget handles the event itself. The widget is the filter's parent and deletes
// it; the helper is held by reference and must outlive the painting.
class BackgroundPainter : public QObject {
 public:
  BackgroundPainter(CFormWindowViewHelper& helper, bool rowSeparators, QObject* parent)
      : QObject(parent), helper_(helper), rowSeparators_(rowSeparators) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // Ends with this block, before the widget opens its own painter; Qt allows one at a time.
      QPainter painter(static_cast<QWidget*>(watched));
      const QRect r = static_cast<QPaintEvent*>(event)->rect();
      // QRect's right and bottom are inclusive: 10 pixels from 0 give 9, passed on as 10.
      helper_.PaintBackground(painter, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
      if (rowSeparators_) helper_.PaintRowSeparators(painter);
    }
    return false;
  }

 private:
  CFormWindowViewHelper& helper_;
  bool rowSeparators_;
};

}  // namespace

QObject* frmInstallBackgroundPainter(CFormWindowViewHelper& helper, QWidget* content, bool rowSeparators) {
  if (!content) return nullptr;
  auto* painter = new BackgroundPainter(helper, rowSeparators, content);
  content->installEventFilter(painter);
  return painter;
}
