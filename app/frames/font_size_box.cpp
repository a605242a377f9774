// CSizeComboBox: the point sizes offered, and choosing one by number.
#include "app/frames/font_size_box.h"

namespace {

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

}  // namespace

void CSizeComboBox::FillSizes() {
  for (int size : kSizes) addItem(QString::number(size));
}

void CSizeComboBox::SelectSize(int size) {
  const int index = findText(QString::number(size), Qt::MatchExactly);
  if (index >= 0) setCurrentIndex(index);
}
