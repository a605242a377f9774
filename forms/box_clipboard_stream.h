// The box clipboard: the private stream in which the layout surface copies
// boxes from one design window to another (clipboard format
// "_Trellic FLVR DesFObject"). Any program can put data under that name,
// so the reader takes the stream as data from outside: every count, size,
// anchor and definition is checked, and a stream that fails any check is
// refused whole. No Qt here: the codec is fuzzed on its own.
//
// The stream, little-endian:
//
//   i32  source window kind
//   u16  n, the number of box records
//   u16  anchor table count (0xFFFF: a u32 count follows), which is n
//   n x i16  per record, the position in the stream of the box its first
//            anchor names, or -1
//   n x  u16 kind, u16 area, u32 S, then S bytes of the record:
//          4 x i32 box rectangle (view pixels), u32 current lines,
//          i16 pixel width, [i16 pixel height: kinds made with a fixed
//          height, rich text and picture], the box's stored definition
//          (items 85 to 116), the end item (tag 6, value 0)
//   u32  F, then F bytes: the copying form's font table (items 14, 5, 21)
//
// S is exactly the bytes the record holds, and n the records written. The
// reader allows bytes after a record's end item and after the font table
// (clipboards may round a block up), nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "forms/form_definition.h"
#include "platform/gdi.h"

// One box record.
struct BOXCLIPRECORD {
  RECT rect;                  // view pixels of the copying window
  uint32_t currentLines = 0;
  int16_t pixelWidth = 0;
  int16_t pixelHeight = 0;    // carried for kinds made with a fixed height only
  BOXDEF box;                 // the stored definition (its anchors as the copying list had them)

  bool operator==(const BOXCLIPRECORD&) const = default;
};

struct BOXCLIPENTRY {
  uint16_t kind = 0;
  uint16_t area = 0;
  int16_t anchor = -1;        // stream position of the box its first anchor names; -1 none
  BOXCLIPRECORD record;

  bool operator==(const BOXCLIPENTRY&) const = default;
};

struct BOXCLIPBOARD {
  int32_t sourceKind = 0;     // window kind of the surface that copied
  std::vector<BOXCLIPENTRY> boxes;
  std::vector<LOGFONT> fonts; // the copying form's fonts, heights in screen pixels

  bool operator==(const BOXCLIPBOARD&) const = default;
};

// Whether records of the kind carry the pixel height (the kinds a window
// makes with a fixed height: rich text and picture boxes).
bool frmClipRecordHasHeight(uint16_t kind);

// The S bytes of one record of the kind.
std::vector<uint8_t> frmPackClipRecord(uint16_t kind, const BOXCLIPRECORD& record);
// Reads the S bytes of a record of the kind: false unless they hold the
// fixed part, a whole box definition of that kind and its end item.
bool frmUnpackClipRecord(std::span<const uint8_t> bytes, uint16_t kind, BOXCLIPRECORD& record);

// The whole stream (font heights stored in points with the screen's
// pixels per inch).
std::vector<uint8_t> frmWriteBoxClipboard(const BOXCLIPBOARD& clip, int screenDpiY);
// Reads a stream; none when anything in it is malformed: a count that the
// bytes cannot hold, an anchor table of another length than the records,
// an anchor naming no record, the record itself or closing a circle, a
// record size or font-table size past the end, a record or font table
// that does not parse.
std::optional<BOXCLIPBOARD> frmReadBoxClipboard(std::span<const uint8_t> bytes, int screenDpiY);
