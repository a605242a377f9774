// CPlaceholderView: the window that says which window it stands for.
#include "textbase/placeholder_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/frames/child_frame.h"
#include "app/window_kinds.h"
#include "engine/strings.h"
#include "platform/framework/string_lookup.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_WINDOW_NOT_BUILT = 62000;  // "The %s window is not part of the program yet."
// The room a placeholder asks of its frame when it has no placement kept,
// as a form would.
constexpr int kWidth = 480;
constexpr int kHeight = 240;

class PlaceholderWidget : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return {kWidth, kHeight}; }
};
// The form windows the user works in; the others only print, write or
// show pages.
constexpr UINT kInteractiveKinds[] = {130, 131, 132, 133, 134, 135, 140, 141, 142, 143, 147, 148, 153, 163, 164};

}  // namespace

UINT CPlaceholderView::GetWindowKind() const {
  if (m_nKind == KIND_MENU_SCREEN && m_nSubId != 0) return KIND_RUNTIME_MENU_SCREEN;
  if (m_nKind == KIND_PRINTING && m_nSubId == KIND_PRINT_PREVIEW) return KIND_PRINT_PREVIEW;
  return m_nKind;
}

bool CPlaceholderView::IsInteractive() const {
  const UINT kind = GetWindowKind();
  for (UINT interactive : kInteractiveKinds)
    if (interactive == kind) return true;
  return false;
}

QWidget* CPlaceholderView::CreateWidget(QWidget* parent) {
  auto* widget = new PlaceholderWidget(parent);
  widget->setFocusPolicy(Qt::StrongFocus);
  widget->setAutoFillBackground(true);
  PlaceInFrame(widget, parent);
  QString strings;
  QString title;
  AfxLoadString(m_nKind, strings);
  AfxExtractSubString(title, strings, 0);
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, IDS_WINDOW_NOT_BUILT, title.toStdString());
  auto* label = new QLabel(QString::fromStdString(text), widget);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(label);
  return widget;
}

void CPlaceholderView::OnInitialUpdate() {
  if (auto* document = dynamic_cast<CFvarTNGDoc*>(GetDocument())) m_nSubId = document->GetWindowSubId();
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    if (const WindowKindRow* row = fwFindWindowKind(m_nKind)) {
      if (row->menuBar) frame->SetMenuId(row->menuBar);
      if (row->statusLayout >= 0) frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    // A kind another's template serves is seen when that kind is not.
    const WindowKindRow* own = fwFindWindowKind(GetWindowKind());
    const bool hidden = own && (own->flags & KINDF_INVISIBLE);
    frame->SetHidden(hidden);
    frame->SetWindowKind(GetWindowKind());
    // The window opens at the room it asks for; a kept placement, applied
    // when the frame first shows, wins.
    QWidget* sub = frame->GetWidget() ? frame->GetWidget()->parentWidget() : nullptr;
    if (sub && !hidden) sub->resize(sub->sizeHint());

  }
  CView::OnInitialUpdate();
}
