// Reading back the PDF files that print tests make, with poppler's tools
// (found by the build, so that the package list is checked for them).
#pragma once

#include <QString>

namespace testing_support {

// The text of a PDF file, laid out as on the page, pages separated by form
// feeds; "<pdftotext failed>" when the file can't be read.
QString PdfText(const QString& file);
// pdfinfo's report of a PDF file ("Pages:", "Page size:", ...); "" on failure.
QString PdfInfo(const QString& file);

}  // namespace testing_support
