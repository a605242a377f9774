// A list box of tab-separated lines shown in columns, each as wide as its
// widest cell. A plain list expands tabs to fixed stops, so that a long
// first cell pushes the cells after it into the next column.
#pragma once

#include <QStyledItemDelegate>
#include <vector>

class QListWidget;

namespace framework {

class TabColumnsDelegate : public QStyledItemDelegate {
 public:
  explicit TabColumnsDelegate(QListWidget* list);
  // Measures the columns again from the list's lines.
  void Measure();
  // Where each column after the first starts, from the left of the text.
  const std::vector<int>& Starts() const { return m_starts; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QListWidget* m_list;
  std::vector<int> m_starts;
};

// Shows the list's lines in columns (installing the delegate the first
// time) and measures them; call after each fill.
void ShowTabColumns(QListWidget* list);

}  // namespace framework
