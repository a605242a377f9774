// Rich text: reading RTF into a QTextDocument.
//
// The one RTF reader of the program: the box contents control, the clipboard
// and the rich-text editor all read through it. It reads the subset that
// rich-text values and other programs' clipboards use (see README.md) and
// passes over the rest, naming what it passed over so that a caller can warn
// before it writes a value back without it. It never fails on bad input:
// deep nesting, huge numbers and truncated text are read as far as they make
// sense.
#pragma once

#include <QByteArrayView>
#include <QStringList>

class QTextCursor;

namespace richtext {

struct RtfReadResult {
  bool ok = true;       // false only when the input is not RTF at all (nothing is inserted then)
  QStringList skipped;  // destinations and features passed over, each once, in the order met
                        // (e.g. "\\pict", "\\object", "\\stylesheet", "\\v" for hidden text)
};

// The document property under which a document read whole keeps the
// header groups it does not read (a style sheet, the document information,
// list tables, "\*" destinations before the text), as they were; the
// writer of the whole document writes them back after its colour table.
inline constexpr const char* kRtfKeptGroups = "rtfKeptGroups";

// Inserts the RTF at the cursor's position with its character and block
// formats; the cursor ends after the inserted text. A final "\par" is the
// end of the last paragraph, not the start of an empty one, as rich-text
// values have always been written.
RtfReadResult readRtf(QByteArrayView rtf, QTextCursor& cursor);

}  // namespace richtext
