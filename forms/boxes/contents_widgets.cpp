// Form boxes: the contents control's editor and light view.
#include "forms/boxes/contents_widgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QWheelEvent>

#include "forms/boxes/box_contents.h"

namespace forms {

namespace {

// Further than this from where the button went down, a press is a drag
// (a selection), not a click on a link.
constexpr int kDragDistance = 3;

// Qt reports Shift+Tab as Key_Backtab, so both keys count. The type is tested before the cast,
// because only key events are a QKeyEvent.
bool IsTabKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

}  // namespace

// --- The editor ---------------------------------------------------------------------

ContentsEditor::ContentsEditor(CBoxContents* contents, QWidget* parent) : QTextEdit(parent), contents_(contents) {
  // Pasted text comes in plain. A Tab the box declines is typed into the text, since
  // tabChangesFocus is off.
  setAcceptRichText(false);
  setTabChangesFocus(false);
  setFrameShape(QFrame::NoFrame);
}

bool ContentsEditor::event(QEvent* event) {
  // Tab reaches the box before Qt moves the focus along its own chain.
  if (IsTabKey(event) && contents_->RouteKeyDown(static_cast<QKeyEvent*>(event))) return true;
  return QTextEdit::event(event);
}

void ContentsEditor::keyPressEvent(QKeyEvent* event) {
  if (contents_->RouteKeyDown(event)) return;
  // A key that would bring a character past the text limit beeps.
  const bool adds = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                    (!event->text().isEmpty() && event->text().at(0).isPrint());
  // Backspace, Delete and the arrows have no printable text, so they still work when the text is
  // full. Return and Enter are named above because their text is a control character.
  if (adds && !isReadOnly() && contents_->RoomLeft() < 1) {
    QApplication::beep();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

// Handles pasted and dropped text. Without a limit (TextLimit() of 0 or less) Qt inserts it as
// usual.
void ContentsEditor::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText() || contents_->TextLimit() <= 0) {
    QTextEdit::insertFromMimeData(source);
    return;
  }
  QString text = source->text();
  // With room for 5 characters, a text of 8 goes in as its first 5, with a beep.
  if (text.size() > contents_->RoomLeft()) {
    text.truncate(contents_->RoomLeft());
    QApplication::beep();
  }
  // textCursor() returns a copy, but it edits the same document and replaces the selected text.
  textCursor().insertText(text);
}

void ContentsEditor::keyReleaseEvent(QKeyEvent* event) {
  if (contents_->RouteKeyUp(event)) return;
  QTextEdit::keyReleaseEvent(event);
}

void ContentsEditor::mousePressEvent(QMouseEvent* event) {
  // Set before routing, so that the release finds fresh values even when the control takes the
  // press and QTextEdit never sees it.
  pressed_ = event->pos();
  dragged_ = false;
  if (contents_->RouteMouseDown(event)) return;
  QTextEdit::mousePressEvent(event);
}

void ContentsEditor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (contents_->RouteMouseDown(event)) return;
  QTextEdit::mouseDoubleClickEvent(event);
}

void ContentsEditor::mouseMoveEvent(QMouseEvent* event) {
  // manhattanLength adds both distances: 2 across and 1 down is 3, still a click; 2 and 2 is 4, a
  // drag. The flag stays set until the next press, even if the pointer comes back.
  if ((event->pos() - pressed_).manhattanLength() > kDragDistance) dragged_ = true;
  QTextEdit::mouseMoveEvent(event);
}

void ContentsEditor::mouseReleaseEvent(QMouseEvent* event) {
  // Read before the control and QTextEdit handle the release, so it is the place under the pointer
  // at that moment.
  const int position = cursorForPosition(event->pos()).position();
  if (contents_->RouteMouseUp(event)) return;
  QTextEdit::mouseReleaseEvent(event);
  // Comes after QTextEdit has finished the selection, so the control sees its final state.
  contents_->AfterMouseUp(event, position, !dragged_);
}

void ContentsEditor::contextMenuEvent(QContextMenuEvent* event) {
  // On a layout surface the designer's menu, not the text's.
  if (contents_->RouteContextMenu(event)) return;
  QTextEdit::contextMenuEvent(event);
}

void ContentsEditor::wheelEvent(QWheelEvent* event) {
  if (contents_->RouteWheel(event)) return;
  QTextEdit::wheelEvent(event);
}

// --- The light view ------------------------------------------------------------------

ContentsView::ContentsView(CBoxContents* contents, QWidget* parent) : QWidget(parent), contents_(contents) {
  setFocusPolicy(Qt::ClickFocus);
  // Qt does not clear the background for this widget, so Paint has to cover the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ContentsView::event(QEvent* event) {
  if (IsTabKey(event) && contents_->RouteKeyDown(static_cast<QKeyEvent*>(event))) return true;
  return QWidget::event(event);
}

void ContentsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Focus decides here whether a hideable selection shows, which is why both focus handlers ask
  // for a repaint.
  contents_->Paint(painter, rect(), hasFocus() || !contents_->SelectionHidden());
}

void ContentsView::keyPressEvent(QKeyEvent* event) {
  // The view has no text control of its own, so Copy and Select All are done here once the control
  // has declined the key.
  if (contents_->RouteKeyDown(event)) return;
  if (event->matches(QKeySequence::Copy)) {
    contents_->CopyToClipboard();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    contents_->SetSelection(0, -1);
    return;
  }
  QWidget::keyPressEvent(event);
}

void ContentsView::keyReleaseEvent(QKeyEvent* event) {
  if (contents_->RouteKeyUp(event)) return;
  QWidget::keyReleaseEvent(event);
}

void ContentsView::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->pos();
  dragged_ = false;
  if (contents_->RouteMouseDown(event)) return;
  if (event->button() != Qt::LeftButton) return;
  const int position = contents_->HitTest(event->pos());
  if (position < 0) return;
  int start = 0;
  int end = 0;
  contents_->GetSelection(start, end);
  // Shift keeps the end away from the caret. With 4 to 9 selected and the caret at 9, a
  // Shift+click at 12 anchors at 4 and selects 4 to 12; with the caret at 4 it anchors at 9.
  anchor_ = (event->modifiers() & Qt::ShiftModifier) ? (contents_->GetCaretIndex() == end ? start : end) : position;
  contents_->SetSelection(anchor_, position);
  update();
}

void ContentsView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (contents_->RouteMouseDown(event)) return;
  const int position = contents_->HitTest(event->pos());
  if (position < 0) return;
  // This cursor only finds the word's edges; in "open file", position 6 gives 5 to 9. Anchoring at
  // the word's start lets a move with the button still down go on selecting from there.
  QTextCursor word(&contents_->Document());
  word.setPosition(position);
  word.select(QTextCursor::WordUnderCursor);
  anchor_ = word.selectionStart();
  contents_->SetSelection(word.selectionStart(), word.selectionEnd());
  dragged_ = true;  // a double click selects; it opens no link
  update();
}

void ContentsView::mouseMoveEvent(QMouseEvent* event) {
  // An anchor of -1 means that no mouse selection is running, for instance when the press missed
  // the text or was taken by the control.
  if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0) return;
  if ((event->pos() - pressed_).manhattanLength() > kDragDistance) dragged_ = true;
  const int position = contents_->HitTest(event->pos());
  if (position < 0) return;
  contents_->SetSelection(anchor_, position);
  update();
}

void ContentsView::mouseReleaseEvent(QMouseEvent* event) {
  const int position = contents_->HitTest(event->pos());
  // Cleared before routing, so that a release the control takes also ends the selection.
  anchor_ = -1;
  if (contents_->RouteMouseUp(event)) return;
  contents_->AfterMouseUp(event, position, !dragged_);
}

void ContentsView::wheelEvent(QWheelEvent* event) {
  // An ignored wheel event goes on to the parent widget.
  if (!contents_->RouteWheel(event)) event->ignore();
}

void ContentsView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void ContentsView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace forms
