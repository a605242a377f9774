// CTextPrinter: plain lines to a printer. The caller writes its lines with
// the engine's text-file functions to the printer's output (a scratch file
// of the engine), as it would to a text file; Finish prints them, one line
// a line in the given font, a new page whenever one is full, and removes
// the scratch file. The device is opened at once, so that a printer that
// cannot print is known before anything is written.
#pragma once

#include <QFont>
#include <QString>
#include <memory>

#include "platform/framework/print_job.h"

class CTX;
class QPrinter;
struct tagTFILE;

class CTextPrinter {
 public:
  // Opens the printer (not owned; it outlives the printer) for a document
  // and the scratch output. Null when either fails, with the error pending
  // in the context.
  static std::unique_ptr<CTextPrinter> Open(CTX& ctx, QPrinter* printer, const QFont& font, const QString& docName);
  ~CTextPrinter();
  CTextPrinter(const CTextPrinter&) = delete;
  CTextPrinter& operator=(const CTextPrinter&) = delete;

  // Where the caller writes its lines (UTF-8 text, lines ended by CR LF or LF).
  tagTFILE* Output() const { return m_output; }
  // Prints what was written and ends the document. False, with the error
  // pending in the context, when the lines cannot be read back or the
  // printer fails; nothing printed is then kept.
  bool Finish();

 private:
  CTextPrinter(CTX& ctx, QPrinter* printer, const QFont& font) : m_ctx(ctx), m_job(printer), m_font(font) {}

  CTX& m_ctx;
  framework::PrintJob m_job;
  QFont m_font;
  tagTFILE* m_output = nullptr;
};
