// CFormWindowView: a form window's view and what its frame asks of it.
#include "forms/form_window_view.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <functional>

#include "app/frames/child_frame.h"
#include "app/window_kinds.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_document.h"
#include "platform/framework/document.h"

namespace {

// Paints the form's background (and a tabular form's headings) on the
// scrolled content, under the boxes.
class BackgroundPainter : public QObject {
 public:
  BackgroundPainter(CPersistentViewHelper& helper, QObject* parent) : QObject(parent), helper_(helper) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = static_cast<QWidget*>(watched);
      QPainter painter(widget);
      const QRect r = static_cast<QPaintEvent*>(event)->rect();
      helper_.PaintBackground(painter, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
      helper_.PaintRowSeparators(painter);
    }
    return false;
  }

 private:
  CPersistentViewHelper& helper_;
};

// Tells the view when the viewport takes a new size: the scroll area
// lays its viewport out after the window's own resize, and a scroll bar
// that comes or goes changes it without any resize of the window.
class ViewportWatcher : public QObject {
 public:
  ViewportWatcher(std::function<void()> resized, QObject* parent) : QObject(parent), resized_(std::move(resized)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) resized_();
    return false;
  }

 private:
  std::function<void()> resized_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CFormWindowView, CScrollView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CFormWindowView::CFormWindowView() : CFormWindowView(std::make_unique<CPersistentViewHelper>(KIND_DISPLAY)) {}

CFormWindowView::CFormWindowView(std::unique_ptr<CPersistentViewHelper> helper) : m_helper(std::move(helper)) {}

CFormWindowView::~CFormWindowView() = default;

int CFormWindowView::OnCreate() {
  if (CScrollView::OnCreate() == -1) return -1;
  if (QWidget* content = GetContentWidget()) {
    m_painter = new BackgroundPainter(*m_helper, content);
    content->installEventFilter(m_painter);
  }
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(GetWidget())) {
    m_viewportWatcher = new ViewportWatcher([this] { OnViewportResized(); }, area->viewport());
    area->viewport()->installEventFilter(m_viewportWatcher);
    // A form scrolled through a scaling shift moves its boxes by the rest
    // of the true distance (the content itself moves one pixel a step).
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area, [this]() {
      if (m_helper->ScrollShift() == 0) return;
      for (const auto& box : m_helper->Context().recordBoxes.Boxes())
        if (!box->IsDeleted()) box->MoveToViewCoords();
    });
  }
  return 0;
}

void CFormWindowView::OnInitialUpdate() {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    if (const WindowKindRow* row = fwFindWindowKind(m_helper->WindowKind())) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    // The display, report and edit windows register their own Find host
    // (the form search of form_search.cpp); a plain form window has none.
    frame->SetFindReplaceHandler(nullptr);
  }
  auto* document = dynamic_cast<CFormDocument*>(GetDocument());
  m_helper->SetDocument(document);
  m_helper->AttachView(this, frame);
  if (m_helper->OpenForm(nullptr, 0) == 0) {
    // The window opens on the first record of the current set, loaded once
    // (its form script's record display runs once).
    if (!m_helper->GoToSetPosition(0))
      m_helper->Relayout(0);
    else if (m_helper->LoadsAtSetPosition())
      m_helper->FocusFirstBox(true);
    else
      m_helper->ShowRecord(m_helper->GetRecno(), m_helper->GetSetPosition(), true);
    // The frame takes the form's width (a kept placement wins when the
    // frame is first activated).
    m_helper->ComputeFormExtent();
  }
  CScrollView::OnInitialUpdate();
}

bool CFormWindowView::OnWidgetEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) m_helper->UpdateScrollSizes(0, 0);
  return CScrollView::OnWidgetEvent(event);
}

void CFormWindowView::OnViewportResized() { m_helper->UpdateScrollSizes(0, 0); }

void CFormWindowView::OnDestroy() {
  // The boxes go with the window; the form-close event was asked before.
  m_helper->RefreshForm();
}

void CFormWindowView::OnActivate(bool activating) { m_helper->OnActivate(activating); }

bool CFormWindowView::FormFailedToLoad() const { return (m_helper->m_helperFlags & HELPER_OPEN_FAILED) != 0; }

void CFormWindowView::FireFormClose() { m_helper->FireFormClose(); }

void CFormWindowView::UpdateScrollSizes() { m_helper->UpdateScrollSizes(0, 0); }

int CFormWindowView::FocusCurrentBox() { return m_helper->FocusCurrentBox(); }

bool CFormWindowView::QueryCloseForm() { return m_helper->QueryCloseForm() != 0; }
