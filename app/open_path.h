// What a name given to open a textbase stands for. The name is taken as
// the user gave it: a file that exists is opened as it is named, and only a
// name that does not exist gets the textbase extension added (the engine
// adds it), so that "notes.txt" is never looked for as "notes.txt.cba".
#pragma once

#include <QString>
#include <cstdint>

// The message that refuses a path before the engine is asked: a folder
// (IDS_OPEN_FOLDER) or an existing file that is no textbase file
// (IDS_OPEN_NOT_TEXTBASE); 0 for a path the engine may open.
uint16_t fwTextbasePathRefusal(const QString& path);

constexpr uint16_t IDS_OPEN_FOLDER = 62100;        // "Cannot open %s: it is a folder, not a textbase."
constexpr uint16_t IDS_OPEN_NOT_TEXTBASE = 62101;  // "Cannot open %s: it is not a textbase ..."
