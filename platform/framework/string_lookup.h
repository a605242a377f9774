// The framework's way to the program's string table. Frame titles, template
// document strings, status-bar indicator texts, fly-by prompts and tooltips
// are string-table entries looked up by id; the table itself is loaded by the
// engine, which the framework does not depend on. The program installs a
// lookup once at start-up; until then every lookup finds nothing.
#pragma once

#include <QString>
#include <functional>

#include "platform/framework/types.h"

namespace framework {

// Answers the entry with the id, or a null QString when there is none.
using StringLookup = std::function<QString(UINT id)>;

// Installs the lookup (an empty function removes it).
void SetStringLookup(StringLookup lookup);

}  // namespace framework

// Copies entry `id` into `out`; false (and `out` emptied) when the entry is
// missing or no lookup is installed.
bool AfxLoadString(UINT id, QString& out);

// Copies the part number `index` (from 0) of `full`, parts being separated
// by `separator`, into `out`; false (and `out` emptied) when `full` has fewer
// parts. "prompt\ntooltip" has the prompt at 0 and the tooltip at 1.
bool AfxExtractSubString(QString& out, const QString& full, int index, QChar separator = u'\n');
