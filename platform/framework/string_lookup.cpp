// The installed string-table lookup and the splitting of multi-part texts.
#include "platform/framework/string_lookup.h"

namespace {

// Keeps one lookup function for the whole program, empty until one is installed, and answers
// string-table requests through it. Apart from that, it cuts single parts out of separated texts.
framework::StringLookup& Lookup() {
  static framework::StringLookup lookup;
  return lookup;
}

}  // namespace

namespace framework {

void SetStringLookup(StringLookup lookup) { Lookup() = std::move(lookup); }

}  // namespace framework

bool AfxLoadString(UINT id, QString& out) {
  out = Lookup() ? Lookup()(id) : QString();
  // Only a null string means missing; an entry that is empty but not null counts as found.
  if (out.isNull()) {
    out = QString();
    return false;
  }
  return true;
}

bool AfxExtractSubString(QString& out, const QString& full, int index, QChar separator) {
  out.clear();
  if (index < 0) return false;
  qsizetype start = 0;
  for (int i = 0; i < index; ++i) {
    start = full.indexOf(separator, start);
    if (start < 0) return false;
    ++start;
  }
  // For part 1 of "prompt\ntooltip" the loop has moved start to 7; no separator follows, so the
  // part runs to the end at 14.
  qsizetype end = full.indexOf(separator, start);
  if (end < 0) end = full.size();
  out = full.mid(start, end - start);
  return true;
}
