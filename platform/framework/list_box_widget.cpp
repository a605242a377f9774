// The list box that knows the user's changes from code's.
#include "platform/framework/list_box_widget.h"

namespace framework {

// Marks the changes made while it lives as the user's.
class ListBoxWidget::UserChange {
 public:
  // Counts the user actions in progress on the list: the input handlers and SelectAsUser each hold
  // a guard while the selection changes, so signals sent meanwhile find InUserChange() true.
  explicit UserChange(ListBoxWidget* list) : list_(list) { ++list_->userChange_; }
  // A depth taken by TakeUserChange must be restored before this runs. Otherwise the count falls
  // to -1, and the next user change only brings it back to 0 and goes unnoticed.
  ~UserChange() { --list_->userChange_; }
  UserChange(const UserChange&) = delete;
  UserChange& operator=(const UserChange&) = delete;

 private:
  ListBoxWidget* list_;
};

void ListBoxWidget::SelectAsUser(int row) {
  UserChange user(this);
  if (row < 0) {
    // Clearing the selection leaves the current row set, so that is reset too.
    clearSelection();
    setCurrentRow(-1);
  } else {
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
}

void ListBoxWidget::mousePressEvent(QMouseEvent* event) {
  UserChange user(this);
  QListWidget::mousePressEvent(event);
}

void ListBoxWidget::mouseMoveEvent(QMouseEvent* event) {
  UserChange user(this);
  QListWidget::mouseMoveEvent(event);
}

void ListBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  UserChange user(this);
  QListWidget::mouseReleaseEvent(event);
}

void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  UserChange user(this);
  QListWidget::mouseDoubleClickEvent(event);
}

void ListBoxWidget::keyPressEvent(QKeyEvent* event) {
  UserChange user(this);
  QListWidget::keyPressEvent(event);
}

}  // namespace framework
