// Engine objects: the packed form of TBOBJINFO (layout in objinfo.h).
#include "engine/objinfo.h"

#include "engine/bytes.h"
#include "engine/ctx.h"
#include "engine/intl.h"
#include "engine/src/utf8.h"

namespace {

constexpr size_t kName = 0, kNameWidth = 51;
constexpr size_t kDescription = 51, kDescriptionWidth = 201;
constexpr size_t kDate = 252, kTime = 264, kStampWidth = 12;
constexpr size_t kFlags = 276, kLabelSheet = 278, kNewLayout = 279, kStartCode = 280;

// A text that fits a zero-terminated field of `width` bytes, cut at a
// character boundary.
std::string fit(std::string_view text, size_t width) {
  size_t end = std::min(text.size(), width - 1);
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

std::string TBOBJINFO::FitName(std::string_view name, size_t room) {
  return fit(name.substr(0, engine::utf8Offset(name, room)), room + 1);
}

bool TBOBJINFO::Equal(const TBOBJINFO& other) const {
  return (flags & (OBJF_PUBLIC | OBJF_PRIVATE)) == (other.flags & (OBJF_PUBLIC | OBJF_PRIVATE)) &&
         intlLowerCase(name) == intlLowerCase(other.name);
}

std::vector<uint8_t> TBOBJINFO::Pack() const {
  CByteWriter w(kPackedSize);
  w.Text(kName, kNameWidth, fit(name, kNameWidth));
  w.Text(kDescription, kDescriptionWidth, fit(description, kDescriptionWidth));
  w.Text(kDate, kStampWidth, fit(createdDate, kStampWidth));
  w.Text(kTime, kStampWidth, fit(createdTime, kStampWidth));
  w.U16(kFlags, flags);
  w.U8(kLabelSheet, labelSheet);
  w.U8(kNewLayout, newLayout);
  w.U8(kStartCode, startCode);
  return w.Bytes();
}

bool TBOBJINFO::Unpack(std::span<const uint8_t> bytes) {
  Clear();
  if (bytes.size() < kPackedSize) return false;
  CByteReader r(bytes);
  name = r.Text(kName, kNameWidth);
  description = r.Text(kDescription, kDescriptionWidth);
  createdDate = r.Text(kDate, kStampWidth);
  createdTime = r.Text(kTime, kStampWidth);
  flags = r.U16(kFlags);
  labelSheet = r.U8(kLabelSheet);
  newLayout = r.U8(kNewLayout);
  startCode = r.U8(kStartCode);
  return true;
}

STATUS TBOBJINFO::SetFromFlags(const CTX& ctx, int element) {
  // The slot of CTX::stdObjectNames that names the Basic element of a code.
  size_t slot = 0;
  switch (element) {
    case 1: case 2: slot = 1; break;   // "Basic Record Form"
    case 3: case 4: slot = 3; break;   // "Basic Report Form"
    case 5: slot = 4; break;           // "Basic Query Screen"
    case 9: slot = 5; break;           // no record skeleton: "<none>"
    default: return ST_FAIL;
  }
  if (flags & OBJF_NONE) name = ctx.stdObjectNames[slot];
  return ST_OK;
}
