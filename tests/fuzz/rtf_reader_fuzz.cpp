// Fuzz target: the RTF reader on arbitrary bytes, as a rich-text value or
// another program's clipboard would give them. It must end without reading
// past its input (ASan watches); and what it read, written, read again and
// written again must give the same bytes and the same text: the writer and
// the reader agree on everything the reader can make of any input.
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QTextDocument first;
  QTextCursor into(&first);
  richtext::readRtf(QByteArrayView(data, static_cast<qsizetype>(size)), into);

  const QByteArray once = richtext::writeRtf(first);
  QTextDocument second;
  QTextCursor again(&second);
  if (!richtext::readRtf(once, again).ok) __builtin_trap();
  if (second.toPlainText() != first.toPlainText()) __builtin_trap();
  if (richtext::writeRtf(second) != once) __builtin_trap();
  return 0;
}
