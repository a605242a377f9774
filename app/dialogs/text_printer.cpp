// CTextPrinter: spooled lines painted page by page.
#include "app/dialogs/text_printer.h"

#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>
#include <cstdio>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/textfile.h"

// Collects lines in a temporary file and paints them only when Finish runs. Open starts the print
// document before it makes the spool, and aborts the document if the spool fails. The caller then
// writes to the spool, and Finish rewinds it, paints it page by page and closes it, so a printer
// can be finished only once.
std::unique_ptr<CTextPrinter> CTextPrinter::Open(CTX& ctx, QPrinter* printer, const QFont& font,
                                                 const QString& docName) {
  std::unique_ptr<CTextPrinter> text(new CTextPrinter(ctx, printer, font));
  if (!printer || !text->m_job.StartDoc(docName)) {
    ctx.errorDesc.SetSysError(ERRT_OPEN, SYSCODE_ACCESS_DENIED,
                              printer ? (printer->outputFileName().isEmpty() ? printer->printerName()
                                                                             : printer->outputFileName())
                                            .toStdString()
                                      : std::string());
    return nullptr;
  }
  text->m_output = tTempFileOpen(ctx, FK_TEMP_LIST, TEMPF_DELETE_ON_CLOSE);
  if (!text->m_output || txtfInitOutput(text->m_output, TextFileEncodingOption::eUTF8, TXTBOM_NONE) != ST_OK) {
    text->m_job.AbortDoc();
    return nullptr;
  }
  return text;
}

CTextPrinter::~CTextPrinter() {
  if (m_output) tclose(m_output);
}

bool CTextPrinter::Finish() {
  if (!m_output) return false;
  // What was written must be flushed and the file rewound before it is set up for reading. On
  // failure the spool stays open for the destructor to close.
  if (tflush(m_output) != ST_OK || tseek(m_output, 0, SEEK_SET) != ST_OK || txtfInitInput(m_output) != ST_OK) {
    m_job.AbortDoc();
    return false;
  }
  // The page starts before the first read, so an empty spool still gives one blank page.
  m_job.StartPage();
  QPainter* painter = m_job.GetPainter();
  painter->setFont(m_font);
  const QFontMetrics metrics(m_font, painter->device());
  const int width = m_job.GetDeviceCaps(framework::HORZRES);
  const int height = m_job.GetDeviceCaps(framework::VERTRES);
  const int lineHeight = std::max(1, metrics.lineSpacing());
  int y = 0;
  std::string line;
  while (txtfReadS(line, 0, m_output) >= 0) {
    // With height 1000 and lines of 300, lines land at 0, 300 and 600; at 900 the next would end
    // at 1200, so a page starts. The test on y lets a line taller than the page print without a
    // blank page before it.
    if (y > 0 && y + lineHeight > height) {
      m_job.EndPage();
      m_job.StartPage();
      painter->setFont(m_font);
      y = 0;
    }
    painter->drawText(QRect(0, y, width, lineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                      QString::fromStdString(line));
    y += lineHeight;
  }
  tclose(m_output);
  m_output = nullptr;
  m_job.EndPage();
  if (!m_job.EndDoc()) {
    m_ctx.errorDesc.SetSysError(ERRT_WRITE, SYSCODE_WRITE_FAULT, std::string());
    return false;
  }
  return true;
}
