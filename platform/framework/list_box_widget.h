// The list box of a dialog template: a QListWidget that tells a change of
// its selection made by the user (mouse or keys) from one made by code, so
// that only the user's choices are reported to the dialog as selection
// changes, and code can make a change on the user's behalf.
#pragma once

#include <QListWidget>
#include <utility>

namespace framework {

class ListBoxWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;

  // True while the user's input (or SelectAsUser) is changing the list.
  bool InUserChange() const { return userChange_ > 0; }
  // Makes row the current and only selected row, reported as the user's
  // choice; -1 clears the selection.
  void SelectAsUser(int row);
  // While the dialog handles the user's change, changes its handler makes
  // are code's: the mark is taken away and given back afterwards.
  int TakeUserChange() { return std::exchange(userChange_, 0); }
  void RestoreUserChange(int depth) { userChange_ = depth; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class UserChange;
  int userChange_ = 0;
};

}  // namespace framework
