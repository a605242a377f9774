// A list box of tab-separated lines in measured columns.
#include "platform/framework/tab_columns.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <algorithm>

namespace framework {

namespace {

// Lays out tab-separated lines in columns by measuring first and painting afterwards.
// ShowTabColumns puts the delegate on the list and calls Measure, which turns the widest cell of
// each column into the offsets in m_starts; paint and sizeHint split each line again and read
// those offsets. Neither of them measures the columns, so a changed list needs another Measure
// before its columns fit.
constexpr int kColumnGap = 12;  // between a column's widest cell and the next column

}  // namespace

TabColumnsDelegate::TabColumnsDelegate(QListWidget* list) : QStyledItemDelegate(list), m_list(list) {}

void TabColumnsDelegate::Measure() {
  std::vector<int> widths;
  const QFontMetrics metrics(m_list->font());
  for (int row = 0; row < m_list->count(); ++row) {
    const QStringList cells = m_list->item(row)->text().split('\t');
    if (widths.size() < static_cast<size_t>(cells.size())) widths.resize(static_cast<size_t>(cells.size()), 0);
    for (int c = 0; c < cells.size(); ++c)
      widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], metrics.horizontalAdvance(cells[c]));
  }
  m_starts.clear();
  int at = 0;
  // The last column's width is left out because nothing starts after it: widths of 40, 30 and 20
  // give the starts 52 and 94.
  for (size_t c = 0; c + 1 < widths.size(); ++c) {
    at += widths[c] + kColumnGap;
    m_starts.push_back(at);
  }
  m_list->viewport()->update();
}

void TabColumnsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QStringList cells = item.text.split('\t');
  // With its text emptied, the style draws only the rest of the item, such as the background and
  // the selection; the cells are drawn over that below.
  item.text.clear();
  const QWidget* widget = item.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  painter->save();
  const bool selected = item.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(item.font);
  for (int c = 0; c < cells.size(); ++c) {
    // Column c starts at entry c - 1. For column 0 this wraps to the largest size_t, but the test
    // for c == 0 below comes first, so the value is not used.
    const size_t start = static_cast<size_t>(c) - 1;
    const int left = text.left() + (c == 0 ? 0 : start < m_starts.size() ? m_starts[start] : m_starts.empty() ? 0 : m_starts.back());
    painter->drawText(QRect(left, text.top(), std::max(0, text.right() - left), text.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cells[c]);
  }
  painter->restore();
}

QSize TabColumnsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const QStringList cells = index.data().toString().split('\t');
  // Where the line's last cell starts: with starts of 52 and 94, a line of two cells takes 52 and
  // one of three takes 94, while a single cell starts at 0. The min keeps the index in range for a
  // line with more cells than were measured.
  const int last = m_starts.empty() || cells.size() < 2 ? 0 : m_starts[std::min(m_starts.size(), static_cast<size_t>(cells.size()) - 1) - 1];
  size.setWidth(std::max(size.width(), last + option.fontMetrics.horizontalAdvance(cells.back()) + kColumnGap));
  return size;
}

void ShowTabColumns(QListWidget* list) {
  if (!list) return;
  auto* delegate = dynamic_cast<TabColumnsDelegate*>(list->itemDelegate());
  if (!delegate) {
    // The list is the delegate's parent and so deletes it; setItemDelegate does not take
    // ownership.
    delegate = new TabColumnsDelegate(list);
    list->setItemDelegate(delegate);
  }
  delegate->Measure();
}

}  // namespace framework
