// Rich text: writing a QTextDocument as RTF.
//
// The one RTF writer of the program. Its output is 7-bit RTF (characters
// beyond Windows-1252 as "\uN?"), with font and colour tables made from the
// document and every character and paragraph format that the reader reads.
// What it writes, read back and written again, gives the same bytes.
#pragma once

#include <QByteArray>

class QTextCursor;
class QTextDocument;

namespace richtext {

// 7-bit RTF of the whole document (or of the cursor's selection when given).
QByteArray writeRtf(const QTextDocument& doc);
QByteArray writeRtf(const QTextCursor& selection);

}  // namespace richtext
