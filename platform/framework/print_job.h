// A print job on a QPrinter (a printer, or a PDF file in tests): start the
// document, pages, draw with the job's QPainter, end or abort. The painter
// draws in device pixels with its origin at the top left of the printable
// area, as the program's page layout expects; GetDeviceCaps answers the
// device measures the program asks for.
#pragma once

#include <QPainter>
#include <QString>

class QPrinter;

namespace framework {

// Device measures (GetDeviceCaps indexes), in device pixels unless said.
enum : int {
  HORZRES = 8,           // printable width
  VERTRES = 10,          // printable height
  LOGPIXELSX = 88,       // pixels per inch, across
  LOGPIXELSY = 90,       // pixels per inch, down
  PHYSICALWIDTH = 110,   // the whole sheet's width
  PHYSICALHEIGHT = 111,  // the whole sheet's height
  PHYSICALOFFSETX = 112, // from the sheet's left edge to the printable area
  PHYSICALOFFSETY = 113, // from the sheet's top edge to the printable area
};

// A measure of the printer's device with its current page settings; 0 for
// an index not listed above.
int GetDeviceCaps(const QPrinter& printer, int index);

class PrintJob {
 public:
  explicit PrintJob(QPrinter* printer);  // not owned; outlives the job
  ~PrintJob();                           // aborts a job not ended
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Opens the device for a document named docName (the printer's queue
  // shows it); the first page is open at once. False when the device cannot
  // be opened (no printer, a file that cannot be written).
  bool StartDoc(const QString& docName);
  // Begins the next page (the first StartPage takes the page the document
  // opened with). False outside a document.
  bool StartPage();
  // Ends the page drawn.
  bool EndPage();
  // Ends the document: the printer gets it, the file is complete. False
  // when the device failed.
  bool EndDoc();
  // Drops the document; a file being written is removed, so no partial
  // output is left behind.
  void AbortDoc();

  bool IsPrinting() const { return m_painter.isActive(); }
  // Pages begun so far.
  int GetPageCount() const { return m_pages; }
  // The painter of the open document.
  QPainter* GetPainter() { return &m_painter; }
  int GetDeviceCaps(int index) const;

 private:
  QPrinter* m_printer;
  QPainter m_painter;
  int m_pages = 0;  // pages begun by StartPage
};

}  // namespace framework
