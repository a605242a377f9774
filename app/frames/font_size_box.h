// CSizeComboBox: the font-size list of the rich-text formatting toolbar.
#pragma once

#include <QComboBox>

class CSizeComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

  // Adds the sizes "8" to "72" in their order.
  void FillSizes();
  // Selects the entry that reads `size`; with none, the selection stays.
  void SelectSize(int size);
};
