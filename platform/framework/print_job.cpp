// Print jobs and device measures on QPrinter.
#include "platform/framework/print_job.h"

#include <QFile>
#include <QPrinter>

namespace framework {

// Measures the printer's page and runs a print job whose state is that of its painter: a document
// is open while the painter is active. StartDoc opens it, StartPage is called for each page, and
// EndDoc or AbortDoc closes it; outside a document these page and end calls answer false or do
// nothing.
int GetDeviceCaps(const QPrinter& printer, int index) {
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  switch (index) {
    case HORZRES: return page.width();
    case VERTRES: return page.height();
    case LOGPIXELSX: return printer.logicalDpiX();
    case LOGPIXELSY: return printer.logicalDpiY();
    case PHYSICALWIDTH: return paper.width();
    case PHYSICALHEIGHT: return paper.height();
    case PHYSICALOFFSETX: return page.left() - paper.left();
    case PHYSICALOFFSETY: return page.top() - paper.top();
    default: return 0;
  }
}

PrintJob::PrintJob(QPrinter* printer) : m_printer(printer) {}

PrintJob::~PrintJob() {
  if (IsPrinting()) AbortDoc();
}

bool PrintJob::StartDoc(const QString& docName) {
  if (IsPrinting()) return false;
  // Keeps the painter's origin at the printable area's corner, not the sheet's.
  m_printer->setFullPage(false);
  m_printer->setDocName(docName);
  m_pages = 0;
  return m_painter.begin(m_printer);
}

bool PrintJob::StartPage() {
  if (!IsPrinting()) return false;
  // The device opened the first page with the document.
  if (m_pages > 0 && !m_printer->newPage()) return false;
  ++m_pages;
  return true;
}

bool PrintJob::EndPage() { return IsPrinting(); }

bool PrintJob::EndDoc() {
  if (!IsPrinting()) return false;
  return m_painter.end() && m_printer->printerState() != QPrinter::Error;
}

void PrintJob::AbortDoc() {
  if (!IsPrinting()) return;
  // Abort precedes end, which would otherwise finish the document normally; the file goes last,
  // once the painter has released it.
  m_printer->abort();
  m_painter.end();
  const QString file = m_printer->outputFileName();
  if (!file.isEmpty()) QFile::remove(file);
}

int PrintJob::GetDeviceCaps(int index) const { return framework::GetDeviceCaps(*m_printer, index); }

}  // namespace framework
