// CPrintPreviewDialog over QPrintPreviewDialog.
#include "platform/framework/print_preview_dialog.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <utility>

#include "platform/framework/message_box.h"

// Runs a modal Qt preview that calls the stored paint function for every paintRequested signal and
// turns the dialog's result into IDOK or IDCANCEL; the printer is only borrowed, so it must
// outlive the preview.
CPrintPreviewDialog::CPrintPreviewDialog(QPrinter* printer, PaintDocument paint, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_printer(printer), m_paint(std::move(paint)) {}

INT_PTR CPrintPreviewDialog::ShowDialog(QWidget* owner) {
  QPrintPreviewDialog dialog(m_printer, owner);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [this](QPrinter* printer) { m_paint(printer); });
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
