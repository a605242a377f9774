// The widget of a modal or modeless dialog and of a property sheet: a
// QDialog whose Enter, Escape and close come to its window as the OK and
// Cancel commands, so the window decides how (and whether) it ends. It
// opens whole on its screen, wide enough for its title, at the size its
// layout asks, and grows within the screen when its layout later asks more
// (a page a property sheet adds, or fills, once the dialog is up).
// Private to the framework.
#pragma once

#include <QDialog>

namespace framework {

class DialogWidget : public QDialog {
 public:
  explicit DialogWidget(QWidget* parent) : QDialog(parent) {}

  // Ends the modal loop with `result` (the window's EndDialog).
  void Finish(int result) { QDialog::done(result); }

  void accept() override;  // IDOK to the window
  void reject() override;  // IDCANCEL to the window

 protected:
  // Shown where Qt places it, then kept whole on the screen (window_fit.h).
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QSize asked_;  // what the layout asked when the window last took it
};

}  // namespace framework
