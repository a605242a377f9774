// The program's menu and accelerator resources are text files compiled in
// as Qt resources (resources/menus/). This reads one into its lines, each
// with its depth: two spaces of indent per level. Comments ("#") and blank
// lines are dropped.
#pragma once

#include <QString>
#include <vector>

struct ResourceLine {
  int number = 0;   // line number in the file, from 1, for error reports
  int depth = 0;    // indent / 2
  QString text;     // the line without its indent and trailing blanks
};

// The lines of a resource text; `ok` is false when the text has a line
// whose indent is not a multiple of two (that line is dropped).
std::vector<ResourceLine> fwSplitResourceText(const QString& text, bool* ok = nullptr);
// The text of a resource file (":/menus/menus.txt"), or empty when it is
// missing.
QString fwReadResourceFile(const QString& path);
// Texts keep "&" as it is; "\t" becomes a tab and "\\" a backslash.
QString fwUnescapeResourceText(QStringView text);
