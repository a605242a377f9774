// Reading the program's text resources line by line.
#include "app/frames/resource_text.h"

#include <QFile>

// Reads a resource file, cuts its text into numbered lines with depths, and resolves the escapes
// in a piece of such a line. Splitting leaves escapes untouched, so the caller unescapes only the
// part that is a caption.
std::vector<ResourceLine> fwSplitResourceText(const QString& text, bool* ok) {
  std::vector<ResourceLine> lines;
  bool good = true;
  int number = 0;
  for (QStringView line : QStringView(text).split(u'\n')) {
    ++number;
    const QStringView content = line.trimmed();
    if (content.isEmpty() || content.startsWith(u'#')) continue;
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == u' ') ++indent;
    // Four spaces give depth 2, three drop the line. Only spaces count as indent, not tabs.
    if (indent % 2 != 0) {
      good = false;
      continue;
    }
    lines.push_back({number, static_cast<int>(indent / 2), content.toString()});
  }
  if (ok) *ok = good;
  return lines;
}

QString fwReadResourceFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString fwUnescapeResourceText(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Pairs are consumed from left to right, so two backslashes and a "t" give one backslash and a
    // "t". A backslash before another character, or at the end, stays.
    if (text[i] == u'\\' && i + 1 < text.size()) {
      const QChar next = text[i + 1];
      if (next == u't') {
        out += u'\t';
        ++i;
        continue;
      }
      if (next == u'\\') {
        out += u'\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
