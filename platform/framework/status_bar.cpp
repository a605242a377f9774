// CStatusBar: panes as labels on a QStatusBar, sized by their indicator
// strings.
#include "platform/framework/status_bar.h"

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <algorithm>

#include "platform/framework/command_items.h"
#include "platform/framework/string_lookup.h"

namespace {

constexpr char kPaneProperty[] = "quillonPaneStyle";
constexpr char kWidthProperty[] = "quillonPaneWidth";
constexpr int kPaneMargin = 4;  // pixels on each side of a pane's text

// A pane whose text shows only while it is enabled: a disabled pane (a
// lock key that is off, or whose state cannot be read) is blank. A
// transparent text colour is not enough: styles that etch or dither
// disabled text draw it once more in colours of their own.
class StatusPane : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (isEnabled()) {
      QLabel::paintEvent(event);
    } else {
      QFrame::paintEvent(event);
    }
  }
};

}  // namespace

bool CStatusBar::Create(CWnd* parent, UINT id) {
  m_nID = id;
  if (!parent || !CWnd::Create(parent)) return false;
  QStatusBar* bar = GetStatusBarCtrl();
  bar->setObjectName(QStringLiteral("Bar%1").arg(id));
  if (auto* window = qobject_cast<QMainWindow*>(parent->GetWidget())) window->setStatusBar(bar);
  return true;
}

QWidget* CStatusBar::CreateWidget(QWidget* parent) { return new QStatusBar(parent); }

QStatusBar* CStatusBar::GetStatusBarCtrl() const { return qobject_cast<QStatusBar*>(GetWidget()); }

QLabel* CStatusBar::Pane(int index) const {
  QStatusBar* bar = GetStatusBarCtrl();
  if (!bar || index < 0) return nullptr;
  int i = 0;
  for (QLabel* label : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (!label->property(kPaneProperty).isValid()) continue;
    if (i++ == index) return label;
  }
  return nullptr;
}

int CStatusBar::GetCount() const {
  int count = 0;
  while (Pane(count)) ++count;
  return count;
}

bool CStatusBar::SetIndicators(const UINT* ids, int count) {
  QStatusBar* bar = GetStatusBarCtrl();
  if (!bar || count < 0) return false;
  // The panes from the first on are kept for the new layout while they hold
  // nothing of their own (a progress bar or a button put in one goes with
  // it): the status bar lays itself out again at every pane put in or
  // taken out, which a short progress changing the layout twice would pay
  // for each pane.
  const int existing = GetCount();
  int kept = 0;
  while (kept < std::min(existing, count)) {
    const QLabel* pane = Pane(kept);
    if (pane->layout() || !pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) break;
    ++kept;
  }
  for (int i = existing - 1; i >= kept; --i) {
    QLabel* old = Pane(i);
    bar->removeWidget(old);
    delete old;
  }
  const QFontMetrics metrics(bar->font());
  for (int i = 0; i < count; ++i) {
    QLabel* pane = i < kept ? Pane(i) : new StatusPane(bar);
    if (i >= kept) {
      // A disabled pane shows no text (StatusPane): the lock-key
      // indicators vanish rather than turn grey.
      QPalette palette = pane->palette();
      palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::transparent);
      pane->setPalette(palette);
      pane->setProperty(kPaneProperty, SBPS_NORMAL);
      bar->addWidget(pane);
    }
    if (ids[i] == ID_SEPARATOR) {
      SetPaneInfo(i, ID_SEPARATOR, SBPS_STRETCH | SBPS_NOBORDERS, 0);
      pane->clear();
      continue;
    }
    QString text;
    const bool found = AfxLoadString(ids[i], text);
    const int width = found ? metrics.horizontalAdvance(text) : 4 * metrics.averageCharWidth();
    SetPaneInfo(i, ids[i], SBPS_NORMAL, width);
    pane->setText(text);
  }
  return true;
}

UINT CStatusBar::GetItemID(int index) const {
  QLabel* pane = Pane(index);
  return pane ? framework::GetCommandId(pane) : ID_SEPARATOR;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; QLabel* pane = Pane(i); ++i) {
    if (framework::GetCommandId(pane) == id) return i;
  }
  return -1;
}

bool CStatusBar::SetPaneText(int index, const QString& text) {
  QLabel* pane = Pane(index);
  if (!pane) return false;
  pane->setText(text);
  return true;
}

QString CStatusBar::GetPaneText(int index) const {
  QLabel* pane = Pane(index);
  return pane ? pane->text() : QString();
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  QLabel* pane = Pane(index);
  if (!pane) return;
  framework::SetCommandId(pane, id);
  ApplyStyle(pane, style, width);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  QLabel* pane = Pane(index);
  id = pane ? framework::GetCommandId(pane) : ID_SEPARATOR;
  style = pane ? pane->property(kPaneProperty).toUInt() : SBPS_NORMAL;
  width = pane ? pane->property(kWidthProperty).toInt() : 0;
}

void CStatusBar::ApplyStyle(QLabel* pane, UINT style, int width) {
  QStatusBar* bar = GetStatusBarCtrl();
  const UINT old = pane->property(kPaneProperty).toUInt();
  pane->setProperty(kPaneProperty, style);
  pane->setProperty(kWidthProperty, width);
  pane->setFrameShape((style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel);
  pane->setFrameShadow((style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken);
  // The text gets the width: margins and border come on top.
  const int outer = width + 2 * kPaneMargin + 2 * pane->frameWidth();
  if (style & SBPS_STRETCH) {
    pane->setMinimumWidth(outer);
    pane->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    pane->setFixedWidth(outer);
  }
  if ((old & SBPS_STRETCH) != (style & SBPS_STRETCH)) {
    // The stretch of a widget in a status bar is fixed when it is put in.
    int index = 0;
    while (Pane(index) && Pane(index) != pane) ++index;
    bar->removeWidget(pane);
    bar->insertWidget(index, pane, (style & SBPS_STRETCH) ? 1 : 0);
    pane->show();
  }
  pane->setContentsMargins(kPaneMargin, 0, kPaneMargin, 0);
  pane->setEnabled(!(style & SBPS_DISABLED));
}

QRect CStatusBar::GetItemRect(int index) const {
  QLabel* pane = Pane(index);
  return pane ? pane->geometry() : QRect();
}
