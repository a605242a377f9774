// CPrintPreviewDialog: shows the pages a job would print, over
// QPrintPreviewDialog. The caller gives the printer (its page settings
// shape the pages) and a function that draws the whole document on a
// printer; the preview calls it whenever it needs the pages, and the
// user may print from it (then the function draws on the real printer and
// DoModal answers IDOK).
#pragma once

#include <functional>

#include "platform/framework/common_dialog.h"

class QPrinter;

class CPrintPreviewDialog : public CCommonDialog {
 public:
  using PaintDocument = std::function<void(QPrinter* printer)>;

  CPrintPreviewDialog(QPrinter* printer, PaintDocument paint, CWnd* pParentWnd = nullptr);

  const char* Kind() const override { return "print preview"; }

  QPrinter* GetPrinter() const { return m_printer; }
  // Draws the document on `printer`, as the preview does (a test's
  // responder renders it to look at the pages).
  void Render(QPrinter* printer) const { m_paint(printer); }

 protected:
  INT_PTR ShowDialog(QWidget* owner) override;

 private:
  QPrinter* m_printer;
  PaintDocument m_paint;
};
