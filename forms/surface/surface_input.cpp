// The layout surface's input from the empty content, and the outline
// overlay.
#include "forms/surface/surface_input.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Draws the box outlines on a mouse-transparent child laid over the content widget, and filters
// that widget's events. The constructor creates the overlay before it installs the filter. A left
// press goes to the surface and stops there, while a resize is copied to the overlay and passed
// on. Update raises and repaints the overlay.
class OutlineOverlay : public QWidget {
 public:
  OutlineOverlay(CDesignUtilViewHelper& surface, QWidget* parent) : QWidget(parent), surface_(surface) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(parent->size());
    show();
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (uint8_t code : {BOXLIST_RECORD, BOXLIST_MARGIN})
      if (const CBoxList* list = surface_.GetBoxList(code))
        for (const auto& box : list->Boxes()) box->DrawLinkOutline(painter);
  }

 private:
  CDesignUtilViewHelper& surface_;
};

}  // namespace

CSurfaceInput::CSurfaceInput(CDesignUtilViewHelper& surface, QWidget* content)
    : QObject(content), surface_(surface), content_(content) {
  overlay_ = new OutlineOverlay(surface, content);
  content->installEventFilter(this);
}

CSurfaceInput::~CSurfaceInput() {
  if (content_) content_->removeEventFilter(this);
  // The content widget is the overlay's parent and may have deleted it already; the QPointer is
  // then null and the delete does nothing.
  delete overlay_.data();
}

void CSurfaceInput::Update() {
  if (!overlay_) return;
  // Sibling widgets created later are stacked above the overlay, so it is raised again before
  // repainting.
  overlay_->raise();
  overlay_->update();
}

bool CSurfaceInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched != content_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      surface_.OnSurfaceMouseDown(mouse->position().toPoint());
      return true;
    }
    case QEvent::Resize:
      if (overlay_) overlay_->resize(content_->size());
      return false;
    default:
      return false;
  }
}
