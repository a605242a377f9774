/*
 * Runs the two PDF programs as child processes and hands back their standard output as text, with
 * a failed run turned into a marker text or an empty string.
 */
#include "tests/support/pdf_tools.h"

#include <QProcess>

namespace testing_support {

namespace {

QString Run(const char* program, const QStringList& args, bool* ok) {
  QProcess process;
  // Program and arguments go separately, without a shell, so blanks in a file name need no
  // quoting.
  process.start(QString::fromUtf8(program), args);
  *ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0;
  return *ok ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

}  // namespace

QString PdfText(const QString& file) {
  bool ok = false;
  const QString text = Run(QUILLON_PDFTOTEXT, {"-layout", file, "-"}, &ok);
  return ok ? text : QStringLiteral("<pdftotext failed>");
}

QString PdfInfo(const QString& file) {
  bool ok = false;
  return Run(QUILLON_PDFINFO, {file}, &ok);
}

}  // namespace testing_support
