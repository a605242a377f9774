// Engine import: the document filter, which turns word-processor and PDF
// documents into plain text for an import of documents. It runs the
// office suite's converter headless ("soffice --headless --convert-to"),
// with a profile of its own in a temporary folder so that it neither
// touches nor waits for the user's running office program.
#pragma once

#include <string>

// Whether the converter is installed (on the PATH).
bool cvtIFiltersAvailable();
// Whether a document is read as it is: plain text needs no conversion.
bool cvtIsPlainText(const std::string& path);
// The document's text (UTF-8); false with the reason in `error` when the
// converter is missing, fails or writes nothing.
bool cvtConvertDocument(const std::string& path, std::string& text, std::string& error);
