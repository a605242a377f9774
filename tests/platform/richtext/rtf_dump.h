// Test helpers for the RTF reader and writer: a document read from RTF, and
// a one-line description of a document's paragraphs and runs that a table of
// cases can compare.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QTextDocument>

#include <memory>

#include "platform/richtext/rtf_reader.h"

namespace richtext_test {

// A new document with the RTF read into it; `result` gets what the reader answered.
std::unique_ptr<QTextDocument> readDocument(QByteArrayView rtf, richtext::RtfReadResult* result = nullptr);

// Paragraphs joined by " | ", each "<format>" when it has one, then its runs;
// a run with formats is "[formats]text", the formats among: the family,
// "12pt", "b", "i", "u", "s", "fg#rrggbb", "bg#rrggbb", "sup", "sub",
// "link=href". Paragraph formats: "right", "center", "justify", and
// "li", "ri", "fi", "sb", "sa" with their twips.
QString describe(const QTextDocument& doc);

// The document's text as the engine's reader of RTF gives it: paragraph
// ends (the last one too), line breaks and tabs as blanks.
std::string engineText(const QTextDocument& doc);

}  // namespace richtext_test
