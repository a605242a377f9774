// CEditView: the plain-text edit view and its printing.
#include "platform/framework/edit_view.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/framework/document.h"
#include "platform/framework/message_box.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/print_preview_dialog.h"
#include "platform/framework/win_app.h"

// Makes one QPlainTextEdit serve as the whole view. CreateWidget builds the control, and the text,
// selection and printing methods reach it again through GetEditCtrl. While there is no control,
// the getters answer empty text, zero or false, and the setters do nothing. Both menu commands end
// in PrintText: File > Print hands it the printer from the print dialog, and the preview hands it
// the printer it draws on, so the two show the same pages for the same settings.
BEGIN_MESSAGE_MAP(CEditView, CView)
  ON_COMMAND(CEditView::ID_FILE_PRINT, &CEditView::OnFilePrint)
  ON_COMMAND(CEditView::ID_FILE_PRINT_PREVIEW, &CEditView::OnFilePrintPreview)
END_MESSAGE_MAP()

QWidget* CEditView::CreateWidget(QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  // StrongFocus takes the focus by Tab and by click, but not by the mouse wheel.
  edit->setFocusPolicy(Qt::StrongFocus);
  // Lines as they are, wrapped at the window's edge like the text they
  // show; no undo stack to fill with text the program set.
  edit->setUndoRedoEnabled(false);
  PlaceInFrame(edit, parent);
  return edit;
}

QPlainTextEdit* CEditView::GetEditCtrl() const { return qobject_cast<QPlainTextEdit*>(GetWidget()); }

QString CEditView::GetText() const {
  const QPlainTextEdit* edit = GetEditCtrl();
  return edit ? edit->toPlainText() : QString();
}

void CEditView::SetText(const QString& text) {
  if (QPlainTextEdit* edit = GetEditCtrl()) edit->setPlainText(text);
}

// A line break counts as one character: "ab" and "cd" on two lines give 6 - 1 = 5, and an empty
// document gives 1 - 1 = 0.
int CEditView::GetTextLength() const {
  const QPlainTextEdit* edit = GetEditCtrl();
  // The document counts one paragraph separator past the last character.
  return edit ? edit->document()->characterCount() - 1 : 0;
}

// Both ends are brought into 0..length first, because QTextCursor ignores a position outside the
// document. With 10 characters, (4, -1) selects 4..10 and (20, 50) puts the caret at 10. The ends
// are not swapped: (6, 2) anchors at 6 and leaves the caret at 2.
void CEditView::SetSel(int start, int end, bool noScroll) {
  QPlainTextEdit* edit = GetEditCtrl();
  if (!edit) return;
  const int length = GetTextLength();
  if (end < 0 || end > length) end = length;
  start = std::clamp(start, 0, length);
  QTextCursor cursor(edit->document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  if (!noScroll) edit->ensureCursorVisible();
}

// The result is ordered whichever way the selection was made: after SetSel(6, 2) it is 2 and 6.
// With no selection both are the caret's position.
void CEditView::GetSel(int& start, int& end) const {
  start = end = 0;
  if (const QPlainTextEdit* edit = GetEditCtrl()) {
    const QTextCursor cursor = edit->textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
  }
}

void CEditView::SetReadOnly(bool readOnly) {
  if (QPlainTextEdit* edit = GetEditCtrl()) edit->setReadOnly(readOnly);
}

bool CEditView::IsReadOnly() const {
  const QPlainTextEdit* edit = GetEditCtrl();
  return edit && edit->isReadOnly();
}

QString CEditView::GetPrintJobName() const {
  const CDocument* document = GetDocument();
  return document ? document->GetTitle() : QString();
}

void CEditView::PrintText(QPrinter* printer, const QString& jobName) const {
  const QPlainTextEdit* edit = GetEditCtrl();
  if (!edit || !printer) return;
  // The name must be set before print() starts the job, which takes it from the printer.
  printer->setDocName(jobName);
  edit->print(printer);
}

void CEditView::OnFilePrint() {
  CPrintDialog dialog(false, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION, this);
  CWinApp* app = AfxGetApp();
  const INT_PTR answer = app ? app->DoPrintDialog(&dialog) : dialog.DoModal();
  if (answer != IDOK) return;
  PrintText(dialog.GetPrinter(), GetPrintJobName());
}

void CEditView::OnFilePrintPreview() {
  // The pages are laid out for the machine's default printer, else for a
  // PDF page of the default size.
  CPrintDialog defaults(false);
  QPrinter printer(QPrinter::HighResolution);
  if (defaults.GetDefaults()) framework::ApplyPrinterSettings(defaults.GetSettings(), &printer);
  const QString name = GetPrintJobName();
  // The job name is captured by value, so it stays the same however often the preview asks for the
  // pages. The printer is a local that lives until DoModal returns.
  CPrintPreviewDialog preview(&printer, [this, name](QPrinter* target) { PrintText(target, name); }, this);
  preview.DoModal();
}
