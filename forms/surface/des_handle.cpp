// The layout surface's sizing handles.
#include "forms/surface/des_handle.h"

#include <QMouseEvent>
#include <QPainter>

#include "forms/box.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Draws a small highlighted square and turns a left press on it into a call to the layout surface,
// passing the box, the handle's position and the press point. Create makes the window hidden,
// AttachToBox names the box and edge, MoveToBox places it from the box's rectangle and Show
// reveals it. The window refers back to its CDesHandle, whose destructor deletes it first.
class HandleWindow : public QWidget {
 public:
  HandleWindow(CDesHandle& handle, CDesignUtilViewHelper* surface, QWidget* parent)
      : QWidget(parent), handle_(handle), surface_(surface) {
    setFixedSize(CDesHandle::kSize, CDesHandle::kSize);
    setCursor(handle.Position() == HANDLE_CORNER ? Qt::SizeFDiagCursor : Qt::SizeHorCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && surface_ && handle_.Box()) {
      // The press arrives in the handle's own coordinates and the surface gets it in those of the
      // content. When the surface declines it, Qt's default handling follows.
      const QPoint at = mapToParent(event->position().toPoint());
      if (surface_->OnHandleMouseDown(handle_.Box(), handle_.Position(), at)) return;
    }
    QWidget::mousePressEvent(event);
  }

 private:
  CDesHandle& handle_;
  CDesignUtilViewHelper* surface_;
};

}  // namespace

CDesHandle::~CDesHandle() { Destroy(); }

bool CDesHandle::Create(CDesignUtilViewHelper* surface, QWidget* content) {
  Destroy();
  if (!content) return false;
  m_window = new HandleWindow(*this, surface, content);
  m_window->move(0, 0);
  m_window->hide();
  return true;
}

void CDesHandle::Destroy() {
  // The QPointer is already null when the content widget has deleted its child, so the window is
  // not deleted twice.
  delete m_window.data();
  m_window = nullptr;
}

void CDesHandle::AttachToBox(CBox* box, uint8_t position) {
  m_box = box;
  m_position = position;
}

void CDesHandle::Show(bool show) {
  if (m_window) m_window->setVisible(show);
}

void CDesHandle::MoveToBox() {
  if (!m_window || !m_box) return;
  // The content widget scrolls, so content coordinates are the box's own.
  const RECT& r = m_box->m_boxRect;
  // Centres the square on the edge: top 100 and bottom 140 give 100 + 20 - 4 = 116, so it
  // straddles 120.
  const int middle = r.top + r.Height() / 2 - kSize / 2;
  switch (m_position) {
    case HANDLE_LEFT: m_window->move(r.left - kSize / 2, middle); break;
    case HANDLE_RIGHT: m_window->move(r.right - kSize / 2, middle); break;
    default: m_window->move(r.right - kSize / 2, r.bottom - kSize / 2); break;
  }
  m_window->raise();
}
