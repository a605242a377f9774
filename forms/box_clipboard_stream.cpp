// The box clipboard stream: writing it, and reading it with every part
// checked before anything is taken from it.
#include "forms/box_clipboard_stream.h"

#include <algorithm>

#include "engine/bytes.h"
#include "engine/tagged.h"

namespace {

constexpr size_t kFixedPart = 16 + 4 + 2;   // rectangle, current lines, pixel width
constexpr size_t kEndItem = 3;              // tag 6, value 0
constexpr uint16_t kLongCount = 0xFFFF;     // the anchor table's count goes on in 32 bits

// Appends little-endian values.
class CStreamWriter {
 public:
  void U16(uint16_t v) { Put(v, 2); }
  void U32(uint32_t v) { Put(v, 4); }
  void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  void Put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> out_;
};

// Reads little-endian values from the front; a read past the end fails
// the reader and answers 0.
class CStreamReader {
 public:
  explicit CStreamReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Failed() const { return failed_; }
  size_t Left() const { return bytes_.size() - pos_; }
  uint16_t U16() { return static_cast<uint16_t>(Get(2)); }
  uint32_t U32() { return Get(4); }
  std::span<const uint8_t> Bytes(size_t n) {
    if (failed_ || n > Left()) {
      failed_ = true;
      return {};
    }
    const auto part = bytes_.subspan(pos_, n);
    pos_ += n;
    return part;
  }

 private:
  uint32_t Get(size_t n) {
    const auto part = Bytes(n);
    uint32_t v = 0;
    for (size_t i = 0; i < part.size(); ++i) v |= static_cast<uint32_t>(part[i]) << (8 * i);
    return v;
  }
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Whether following the anchors from some record comes back to it.
// Each record names at most one anchor, so the walks are chains: every
// record is walked once, and a walk that meets its own path has circled.
bool AnchorsCircle(const std::vector<BOXCLIPENTRY>& boxes) {
  enum : uint8_t { kNew, kOnPath, kDone };
  std::vector<uint8_t> mark(boxes.size(), kNew);
  std::vector<size_t> path;
  for (size_t start = 0; start < boxes.size(); ++start) {
    path.clear();
    size_t at = start;
    while (mark[at] == kNew) {
      mark[at] = kOnPath;
      path.push_back(at);
      if (boxes[at].anchor < 0) break;
      at = static_cast<size_t>(boxes[at].anchor);
      if (mark[at] == kOnPath) return true;
    }
    for (size_t visited : path) mark[visited] = kDone;
  }
  return false;
}

}  // namespace

bool frmClipRecordHasHeight(uint16_t kind) { return kind == BOXK_RICH_TEXT || kind == BOXK_PICTURE; }

std::vector<uint8_t> frmPackClipRecord(uint16_t kind, const BOXCLIPRECORD& record) {
  CTagWriter definition;
  frmWriteBox(definition, record.box, record.box.anchors);
  definition.WriteValue(TI_LIST_END, 0);
  CStreamWriter w;
  for (int32_t v : {record.rect.left, record.rect.top, record.rect.right, record.rect.bottom})
    w.U32(static_cast<uint32_t>(v));
  w.U32(record.currentLines);
  w.U16(static_cast<uint16_t>(record.pixelWidth));
  if (frmClipRecordHasHeight(kind)) w.U16(static_cast<uint16_t>(record.pixelHeight));
  w.Bytes(definition.Bytes());
  return w.Take();
}

bool frmUnpackClipRecord(std::span<const uint8_t> bytes, uint16_t kind, BOXCLIPRECORD& record) {
  const bool height = frmClipRecordHasHeight(kind);
  const size_t fixed = kFixedPart + (height ? 2 : 0);
  if (bytes.size() < fixed + kEndItem) return false;
  const CByteReader r(bytes);
  record.rect = RECT{r.S32(0), r.S32(4), r.S32(8), r.S32(12)};
  record.currentLines = r.U32(16);
  record.pixelWidth = r.S16(20);
  record.pixelHeight = height ? r.S16(22) : 0;
  size_t consumed = 0;
  if (!frmParseBox(bytes.subspan(fixed), record.box, consumed)) return false;
  // The definition names the kind the stream says.
  return record.box.m_kind == kind;
}

std::vector<uint8_t> frmWriteBoxClipboard(const BOXCLIPBOARD& clip, int screenDpiY) {
  const size_t n = std::min<size_t>(clip.boxes.size(), 0xFFFF);
  CStreamWriter w;
  w.U32(static_cast<uint32_t>(clip.sourceKind));
  w.U16(static_cast<uint16_t>(n));
  if (n >= kLongCount) {
    w.U16(kLongCount);
    w.U32(static_cast<uint32_t>(n));
  } else {
    w.U16(static_cast<uint16_t>(n));
  }
  for (size_t i = 0; i < n; ++i) w.U16(static_cast<uint16_t>(clip.boxes[i].anchor));
  for (size_t i = 0; i < n; ++i) {
    const BOXCLIPENTRY& entry = clip.boxes[i];
    const std::vector<uint8_t> record = frmPackClipRecord(entry.kind, entry.record);
    w.U16(entry.kind);
    w.U16(entry.area);
    w.U32(static_cast<uint32_t>(record.size()));
    w.Bytes(record);
  }
  CTagWriter fonts;
  frmWriteFontTable(fonts, clip.fonts, screenDpiY);
  w.U32(static_cast<uint32_t>(fonts.Bytes().size()));
  w.Bytes(fonts.Bytes());
  return w.Take();
}

std::optional<BOXCLIPBOARD> frmReadBoxClipboard(std::span<const uint8_t> bytes, int screenDpiY) {
  CStreamReader r(bytes);
  BOXCLIPBOARD clip;
  clip.sourceKind = static_cast<int32_t>(r.U32());
  const size_t n = r.U16();
  size_t tableCount = r.U16();
  if (tableCount == kLongCount) tableCount = r.U32();
  // Each record takes more than its two anchor-table bytes, so a count the
  // bytes left cannot hold is refused before anything is made for it.
  if (r.Failed() || tableCount != n || n * 2 > r.Left()) return std::nullopt;
  clip.boxes.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const int16_t anchor = static_cast<int16_t>(r.U16());
    if (anchor < -1 || anchor >= static_cast<int32_t>(n) || anchor == static_cast<int32_t>(i)) return std::nullopt;
    clip.boxes[i].anchor = anchor;
  }
  if (AnchorsCircle(clip.boxes)) return std::nullopt;
  for (BOXCLIPENTRY& entry : clip.boxes) {
    entry.kind = r.U16();
    entry.area = r.U16();
    const uint32_t size = r.U32();
    if (r.Failed() || size > r.Left()) return std::nullopt;
    if (!frmUnpackClipRecord(r.Bytes(size), entry.kind, entry.record)) return std::nullopt;
  }
  const uint32_t fontBytes = r.U32();
  if (r.Failed() || fontBytes > r.Left()) return std::nullopt;
  if (!frmParseFontTable(r.Bytes(fontBytes), screenDpiY, clip.fonts)) return std::nullopt;
  return clip;
}
