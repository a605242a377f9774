// CBigListBox: scrolling across the loaded part and beyond it, and the
// scroll bar that stands for the whole list.
#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

#include "app/dialogs/big_list_box.h"
#include "app/dialogs/big_list_source.h"

void CBigListBox::MakeScrollBar() {
  QListWidget* list = List();
  if (m_bar || !list || !list->parentWidget()) return;
  QWidget* parent = list->parentWidget();
  auto* bar = new QScrollBar(Qt::Vertical);
  if (QLayout* layout = parent->layout(); layout && layout->indexOf(list) >= 0) {
    // The list and its bar share the list's place in the layout.
    auto* pair = new QWidget;
    delete layout->replaceWidget(list, pair);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(list);
    row->addWidget(bar);
    // Taken into a new widget, the list would stay hidden.
    list->show();
    pair->show();
  } else {
    bar->setParent(parent);
    const QRect place = list->geometry();
    const int width = bar->sizeHint().width();
    list->resize(place.width() - width, place.height());
    bar->setGeometry(place.right() - width + 1, place.top(), width, place.height());
    bar->show();
  }
  m_bar = bar;
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: Scroll(SB_LINEUP); break;
      case QAbstractSlider::SliderSingleStepAdd: Scroll(SB_LINEDOWN); break;
      case QAbstractSlider::SliderPageStepSub: Scroll(SB_PAGEUP); break;
      case QAbstractSlider::SliderPageStepAdd: Scroll(SB_PAGEDOWN); break;
      case QAbstractSlider::SliderToMinimum: Scroll(SB_TOP); break;
      case QAbstractSlider::SliderToMaximum: Scroll(SB_BOTTOM); break;
      default: break;  // dragging the thumb moves nothing until it is let go
    }
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                   [this] { Scroll(SB_THUMBPOSITION, m_bar->sliderPosition()); });
}

void CBigListBox::UpdateScrollBar() {
  if (!m_bar || !m_list) return;
  // The bar's positions are those of the first row, as the whole list
  // counts them; a page is the rows that fit.
  const int32_t last = std::max(m_list->WholeCount() - 1, 0);
  m_bar->setRange(0, std::max(last - (m_lines - 1), 0));
  m_bar->setPageStep(m_lines);
  const int position = std::clamp(m_list->FirstPosition() + m_top, 0, m_bar->maximum());
  m_bar->setSliderPosition(position);
  m_bar->setValue(position);
  m_bar->setVisible(last >= m_lines);
}

bool CBigListBox::LoadBeyond(int direction, int32_t step) {
  const std::string text = m_list->EntryText(m_top);
  if (m_list->ScrollList(m_top, direction) != ST_OK) return false;
  const int32_t moved = m_list->FindEntryByStgEx(text, true);
  if (moved < 0) return false;
  if (m_current >= 0) {
    m_current += moved - m_top;
    if (m_current < 0 || m_current >= m_list->LoadedCount()) m_current = -1;
  }
  ScrollToTop(moved + step);
  return true;
}

void CBigListBox::ScrollUp(int32_t step) {
  if (m_top - step >= 0) {
    ScrollToTop(m_top - step);
  } else if (!(m_list->State() & CBigListSource::LIST_AT_START)) {
    LoadBeyond(0, -step);
  }
}

void CBigListBox::ScrollDown(int32_t step) {
  const int32_t limit = m_list->LoadedCount() - m_lines + 1;
  if (m_top + step < limit) {
    ScrollToTop(m_top + step);
  } else if (m_list->State() & CBigListSource::LIST_AT_END) {
    if (m_top + step == limit) ScrollToTop(m_top + step);
  } else {
    LoadBeyond(1, step);
  }
}

void CBigListBox::Scroll(int code, int32_t position) {
  if (IsPlain() || !m_list) return;
  const uint16_t state = m_list->State();
  const int32_t page = m_lines - 1;
  switch (code) {
    case SB_LINEUP:
      ScrollUp(1);
      break;
    case SB_PAGEUP:
      ScrollUp((state & CBigListSource::LIST_AT_START) ? std::min(page, m_top) : page);
      break;
    case SB_LINEDOWN:
      ScrollDown(1);
      break;
    case SB_PAGEDOWN:
      ScrollDown((state & CBigListSource::LIST_AT_END)
                     ? std::min(page, m_list->LoadedCount() - m_top - m_lines + 1)
                     : page);
      break;
    case SB_THUMBPOSITION: {
      const int32_t lastPosition = std::max(m_list->WholeCount() - 1, 0) - (m_lines - 1);
      std::string text;
      if (position <= 0) {
        Scroll(SB_TOP);
      } else if (position >= lastPosition) {
        Scroll(SB_BOTTOM);
      } else if (m_list->GetEstKeyString(position, text)) {
        const QString typed = QString::fromStdString(text);
        FindTyped(&typed);
      }
      break;
    }
    case SB_TOP:
      // A new loaded part: the current index would name another entry.
      if (!(state & CBigListSource::LIST_WHOLE) && m_list->LoadFromStart() == ST_OK) m_current = -1;
      ScrollToTop(0);
      break;
    case SB_BOTTOM:
      if (!(state & CBigListSource::LIST_WHOLE) && m_list->LoadEnd() == ST_OK) m_current = -1;
      ScrollToTop(m_list->LoadedCount() - m_lines);
      break;
    default:  // SB_THUMBTRACK: the window moves when the thumb is let go
      break;
  }
  UpdateScrollBar();
}

void CBigListBox::OnWheel(int delta) { Scroll(delta > 0 ? SB_PAGEUP : SB_PAGEDOWN); }
