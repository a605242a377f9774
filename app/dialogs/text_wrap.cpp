// How long lines of plain text break in the program's text windows.
#include "app/dialogs/text_wrap.h"

bool fwHasUnbrokenRun(QStringView text, int longest) {
  // A text no longer than the longest word cannot hold one longer.
  if (text.size() <= longest) return false;
  int run = 0;
  for (const QChar c : text) {
    if (c.isSpace() || c == u'-' || c == QChar(0x00AD) || c == QChar(0x200B)) run = 0;
    else if (++run > longest) return true;
  }
  return false;
}

QTextOption::WrapMode fwWrapModeFor(QStringView text) {
  return fwHasUnbrokenRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}
