// Bitmap files as the program reads them for menu-screen icons: one packed
// device-independent bitmap (information header, colour table, pixels),
// checked against the file before anything is allocated, and its picture
// with the built-in picture 5432 in place of a file that cannot be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

class CTX;

// The built-in picture shown for a bitmap that cannot be read.
constexpr int IDB_MISSING_BITMAP = 5432;

// Reads a Windows bitmap file ("BM", an information header of 40 bytes or
// more) into one packed bitmap; empty when the file is missing, is no such
// bitmap (a core header included), or its header does not agree with
// itself or with the file's length: bit counts other than 1, 4, 8, 16, 24
// and 32, more colours than the bit count allows (at most 256 for deeper
// bitmaps), sizes beyond 65535 pixels, pixels or a colour table beyond the
// file's end. Bitmaps stored top-down (negative height) are read. A colour
// count of 0 in the header is replaced by the count of the colour table:
// 1 << bits up to 8 bits, none above.
std::vector<uint8_t> fwLoadDibFile(CTX& ctx, const std::string& path);

// The picture of a bitmap file; a null image for an empty path, and the
// built-in picture 5432 when fwLoadDibFile refuses the file.
QImage fwLoadBitmapFile(CTX& ctx, const std::string& path);
// The built-in picture 5432.
QImage fwMissingBitmap();
