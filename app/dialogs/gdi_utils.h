// Small font, text and file utilities of the dialogs: font heights and
// points, font descriptions, menu texts without their marks, paths
// shortened in the middle, and free disk space.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "platform/framework/log_font.h"

class QFontMetrics;

// A font height of the Windows convention (negative: the character height
// in pixels of the screen) as points, and back, rounded half away from
// zero: fwHeightToPoints(-16) is 12 at 96 pixels per inch. `pixelsPerInch`
// 0 takes the screen's.
int fwHeightToPoints(int height, int pixelsPerInch = 0);
int fwPointsToHeight(int points, int pixelsPerInch = 0);

// "Face size" and the weight's name for the exact weights 100 to 900
// (" Bold"; other weights add nothing), then " Italic" and " Underline":
// a 12-point bold italic Arial is "Arial 12 Bold Italic".
QString fwFormatFontDesc(const LogFont& font, int pixelsPerInch = 0);

// A menu or caption text without its "&" and "." characters, up to its
// first backslash: "&Save As..." gives "Save As".
QString fwStripMenuText(const QString& text);

// The path as it fits `width` pixels: unchanged when it fits, else with
// the end of its folder part replaced by "..." so that the file name stays
// whole as long as it can ("/home/ann/.../report.txt").
QString fwPathEllipsis(const QString& path, const QFontMetrics& metrics, int width);

// Free space, in kilobytes, for the user on the disk holding the path's
// folder (the path up to its last separator); an empty path measures the
// configuration root (the original's Windows directory). 0 for a path
// without a separator or a disk that cannot be read.
int64_t fwGetFreeDiskSpace(const std::string& path);
