// Form boxes: packing a content item's stored record, and reading the older
// record of 44 bytes.
#include "forms/box_item.h"

#include <algorithm>
#include <array>

#include "engine/bytes.h"

namespace {


// Converts a content item to and from its fixed-size stored record; the texts travel separately
// and are not touched by the packing code. The type byte decides how the bytes after it are read,
// so both readers take it first, and the two predicates here keep writer and readers agreed on
// which types share a layout. The remaining functions set up new items and pick one from a chain.
bool HasFieldNumber(uint8_t type) { return type == ITEM_FIELD || type == ITEM_LINK_DISPLAY; }
bool HasRunNumber(uint8_t type) { return type == ITEM_CALC || type == ITEM_PROMPT; }

}  // namespace

std::vector<uint8_t> FBOXITEM::Pack() const {
  CByteWriter w(kPackedSize);
  w.U8(0, type);
  if (HasFieldNumber(type)) {
    w.U16(1, field);
    w.U16(3, linkField);
  } else if (type == ITEM_VARIABLE) {
    w.U8(1, varKind);
    w.U8(2, varLevel);
  } else if (HasRunNumber(type)) {
    // The run number sits at 5 because a four-byte text reference occupies 1 to 4.
    w.U8(5, runNumber);
  }
  w.U16(29, numberFlags);
  w.U8(31, decimals);
  w.U16(32, itemFlags);
  w.U16(34, font);
  w.U32(36, color);
  w.U16(40, webFlags);
  return w.Bytes();
}

void FBOXITEM::Unpack(std::span<const uint8_t> bytes) {
  const CByteReader r(bytes);
  type = r.U8(0);
  // Cleared first because only the members belonging to the type are read below; a reused item
  // would otherwise keep values of its former type.
  field = linkField = 0;
  varKind = varLevel = runNumber = 0;
  if (HasFieldNumber(type)) {
    field = r.U16(1);
    linkField = r.U16(3);
  } else if (type == ITEM_VARIABLE) {
    varKind = r.U8(1);
    varLevel = r.U8(2);
  } else if (HasRunNumber(type)) {
    runNumber = r.U8(5);
  }
  numberFlags = r.U16(29);
  decimals = r.U8(31);
  itemFlags = r.U16(32);
  font = r.U16(34);
  color = r.U32(36);
  webFlags = r.U16(40);
}

void FBOXITEM::UnpackOld(std::span<const uint8_t> bytes, uint16_t boxWebFlags) {
  const CByteReader r(bytes);
  type = r.U8(0);
  field = linkField = 0;
  varKind = varLevel = runNumber = 0;
  if (HasFieldNumber(type)) {
    // Field numbers take one byte each here, not two, and everything from the number flags on lies
    // two bytes earlier than in the 46-byte record.
    field = r.U8(1);
    linkField = r.U8(2);
  } else if (type == ITEM_VARIABLE) {
    varKind = r.U8(1);
    varLevel = r.U8(2);
  } else if (HasRunNumber(type)) {
    runNumber = r.U8(5);
  }
  numberFlags = r.U16(27);
  decimals = r.U8(29);
  const uint16_t oldFlags = r.U16(30);
  font = r.U16(32);
  color = r.U32(34);
  webFlags = r.U16(38);

  // The older records kept some HTML options in the item flags and others
  // only in the box: the first rule that applies gives the item its web bit.
  if (boxWebFlags & 0x01) {
    // Only one branch runs, so order matters: with box flags 0 and old flags 0x0240, the item
    // gains 0x200 and the 0x40 rule is never reached.
    webFlags |= 0x01;
  } else if (oldFlags & 0x200) {
    webFlags |= 0x200;
  } else if (oldFlags & 0x100) {
    webFlags |= 0x40;
  } else if (boxWebFlags & 0x02) {
    webFlags |= 0x02;
    if (boxWebFlags & 0x04) webFlags |= 0x04;
  } else if (oldFlags & 0x40) {
    webFlags |= 0x80;
  } else if (oldFlags & 0x80) {
    webFlags |= 0x100;
  } else if (boxWebFlags & 0x08) {
    webFlags |= 0x08;
    if (boxWebFlags & 0x20) webFlags |= 0x20;
  } else if (boxWebFlags & 0x10) {
    webFlags |= 0x10;
    if (boxWebFlags & 0x20) webFlags |= 0x20;
  }
  // Clears the four bits 0x40 to 0x200 tested above, whether or not their rule applied; neighbours
  // such as ITEMS_CONTINUE_NUMBERING and ITEMS_LETTERS survive.
  itemFlags = oldFlags & static_cast<uint16_t>(~0x03C0);
}

void desInitFieldItem(FBOXITEM& item, uint16_t field, uint16_t linkField) {
  item = FBOXITEM();
  item.type = ITEM_FIELD;
  item.field = field;
  item.linkField = linkField;
}

void desInitTextItem(FBOXITEM& item, std::string text) {
  item = FBOXITEM();
  item.type = ITEM_TEXT;
  item.text = std::move(text);
}

// An index past the end also falls back to the first item. The result points into the caller's
// items and lasts only as long as they do.
const FBOXITEM* desResolveContentItem(std::span<const FBOXITEM> items, int index) {
  if (index >= 0 && static_cast<size_t>(index) < items.size()) return &items[static_cast<size_t>(index)];
  return items.empty() ? nullptr : &items.front();
}
