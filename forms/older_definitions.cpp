// Form definitions: converting the records of older definitions.
#include "forms/older_definitions.h"

#include "engine/bytes.h"
#include "engine/objinfo_old.h"

namespace {

// Copies older form, box and font records into the current structures, field by field from fixed
// byte offsets. The form and box readers also set values of their own, such as the version and the
// box kind. The readers are independent of each other, except that the font reader hands its
// one-byte fields to frmReadFontBytes.
constexpr size_t kOldReferenceAt = 4;
constexpr size_t kOldSortAt = 150;
// The sort descriptor runs up to the first grid value: 196 - 150 = 46 bytes.
constexpr size_t kOldSortSize = 196 - kOldSortAt;

}  // namespace

void frmReadOldFormRecord(std::span<const uint8_t> bytes, FORMDEF& def) {
  const CByteReader r(bytes);
  FORMFIELDS& form = def.form;
  form.menuReference = tbfObjInfoFromOld(r.Bytes(kOldReferenceAt, kObjInfoOldSize));
  SORTDESC_old::CopyNew(r.Bytes(kOldSortAt, kOldSortSize), form.sort);
  form.horizontalGrid = r.U16(196);
  form.verticalGrid = r.U16(198);
  form.options = r.U16(200);
  form.horizontalUnits = r.U8(203);
  form.verticalUnits = r.U8(204);
  form.layoutKind = r.U8(205);
  form.recordSpacing = r.U16(206);
  // A version other than 0 matters: CPersistentViewHelper::ParseDefinition treats 0 as a failed
  // read.
  def.version = 1;
  def.olderVersion = true;
}

void frmReadOldBoxRecord(std::span<const uint8_t> bytes, BOXFIELDS& box) {
  const CByteReader r(bytes);
  // No kind is read from these records; each one becomes a field box.
  box.m_kind = BOXK_FIELD;
  box.m_area = r.U16(4);
  box.m_left = r.S16(6);
  box.m_top = r.S16(8);
  box.m_width = r.S16(10);
  box.m_minLines = r.U8(12);
  box.m_maxLines = r.U8(13);
  box.m_labelFlags = r.U16(14);
  box.m_labelWidth = r.U16(16);
  box.m_flags = r.U16(18);
  box.m_lineBreakFlags = r.U16(20);
  box.m_anchorMode = r.U8(22);
  box.m_indent = r.U16(23);
  box.m_labelFont = r.U16(33);
  box.m_labelColor = r.U32(35);
  box.m_tabOrder = r.U16(39);
  box.m_tabSkip = r.U8(41);
  box.m_webFlags = r.U16(46);
  box.m_dropListCount = r.U16(52);
}

LOGFONT frmReadOldFont(std::span<const uint8_t> bytes) {
  const CByteReader r(bytes);
  LOGFONT f;
  f.lfHeight = r.S16(0);
  f.lfWidth = r.S16(2);
  f.lfEscapement = r.S16(4);
  f.lfOrientation = r.S16(6);
  f.lfWeight = r.S16(8);
  // Fills bytes 10 to 17, between the weight and the face name at 18.
  frmReadFontBytes(bytes, 10, f);
  f.lfFaceName = r.Text(18, 32);
  return f;
}

void frmReadFontBytes(std::span<const uint8_t> record, size_t at, LOGFONT& f) {
  const CByteReader r(record);
  f.lfItalic = r.U8(at);
  f.lfUnderline = r.U8(at + 1);
  f.lfStrikeOut = r.U8(at + 2);
  f.lfCharSet = r.U8(at + 3);
  f.lfOutPrecision = r.U8(at + 4);
  f.lfClipPrecision = r.U8(at + 5);
  f.lfQuality = r.U8(at + 6);
  f.lfPitchAndFamily = r.U8(at + 7);
}
