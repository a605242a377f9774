// Engine utilities: the tagged-item writer and reader.
#include "engine/tagged.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes and reads a byte stream of tagged items: a tag byte, two bytes of value, and for the tags
// in kDataItems a block whose length is that value. CTagWriter appends to bytes_; CTagReader walks
// it in two steps, ReadTag for the header and then one of the block calls, with pos_ and pending_
// carrying the state between them. Both sides consult the same table, so they agree on which items
// have a block.
constexpr size_t kHeader = 3;

// Being listed here is what makes an item carry a block. Adding or removing a row changes how
// ReadTag steps over that tag in streams already written.
constexpr TagItemInfo kDataItems[] = {
    {TI_OLD_FORM, 0, "older form record"},
    {TI_OLD_BOX, 54, "older box record"},
    {TI_CONTENT_ITEM, 46, "content item"},
    {TI_PAGE_SETUP, 16, "page set-up"},
    {TI_MENU_LINE, 3601, "menu line"},
    {TI_HTML_OPTIONS, 23, "HTML options"},
    {TI_LEAD_LOGO, 0, "lead logo"},
    {TI_TRAIL_LOGO, 0, "trail logo"},
    {TI_FONT, 66, "font"},
    {TI_LABEL, 0, "label"},
    {TI_BEGIN_TEXT, 0, "begin text"},
    {TI_END_TEXT, 0, "end text"},
    {TI_PUNCTUATION, 0, "punctuation"},
    {TI_SEPARATOR, 0, "separator"},
    {TI_DEFAULT_TEXT, 0, "default text"},
    {TI_ITEM_TEXT, 0, "item text"},
    {TI_OLD_FILE_ALT, 0, "older file alternative text"},
    {TI_EXPRESSION, 0, "expression"},
    {TI_PROMPT, 0, "prompt"},
    {TI_WEB_SETTINGS, 2837, "web settings"},
    {TI_OLD_45, 0, "older item 45"},
    {TI_OLD_46, 0, "older item 46"},
    {TI_BACKGROUND_IMAGE, 0, "background image"},
    {TI_LABEL_COLOR, 4, "label colour"},
    {TI_BACKGROUND_COLOR, 4, "background colour"},
    {TI_MENU_REFERENCE, 284, "menu screen reference"},
    {TI_SORT, 74, "sort description"},
    {TI_FORM_COLOR, 4, "form colour"},
    {TI_SCRIPT, 0, "script"},
    {TI_BOX_NAME, 0, "box name"},
    {TI_FILE_ALT, 0, "file alternative text"},
    {TI_SCRIPT_MORE, 0, "script continued"},
    {TI_HEAD_TEXT, 0, "head text"},
    {TI_SEAM_TEXT, 0, "seam include text"},
};

}  // namespace

const TagItemInfo* uTagDataItem(uint8_t tag) {
  for (const auto& item : kDataItems)
    if (item.tag == tag) return &item;
  return nullptr;
}

// The value goes low byte first, whatever the machine: 300 (0x012C) is stored as 2C 01, and
// ReadTag puts it together as 0x2C | 0x01 << 8.
void CTagWriter::Header(uint8_t tag, uint16_t value) {
  bytes_.push_back(tag);
  bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void CTagWriter::WriteValue(uint8_t tag, uint16_t value) { Header(tag, value); }

// Refuses before appending anything, so a false return leaves the stream as it was.
bool CTagWriter::WriteData(uint8_t tag, std::span<const uint8_t> block) {
  if (block.size() > kTagMaxBlock || !uTagDataItem(tag)) return false;
  Header(tag, static_cast<uint16_t>(block.size()));
  bytes_.insert(bytes_.end(), block.begin(), block.end());
  return true;
}

bool CTagWriter::WriteString(uint8_t tag, std::string_view text) {
  return WriteData(tag, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Both tags must be in kDataItems, as the result of WriteString is not looked at. The do loop
// makes an empty text still write one empty item under firstTag.
void CTagWriter::WriteLongString(uint8_t firstTag, uint8_t moreTag, std::string_view text) {
  uint8_t tag = firstTag;
  do {
    size_t n = std::min(text.size(), kTagMaxBlock);
    // Back up to the start of a character when the piece would cut one. A
    // character is at most 4 bytes: text that is not UTF-8 is cut where it
    // must be rather than never (a piece of nothing would never end).
    if (n < text.size()) {
      size_t start = n;
      while (start > n - 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
      // With a three-byte character starting at n - 1, start stops there and the piece ends one
      // byte early.
      if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) n = start;
    }
    WriteString(tag, text.substr(0, n));
    text.remove_prefix(n);
    tag = moreTag;
  } while (!text.empty());
}

// False without failed_ is the plain end of the stream; a cut header or block sets failed_, which
// ends all later reads.
bool CTagReader::ReadTag(uint8_t& tag, uint16_t& value) {
  if (failed_ || pos_ >= bytes_.size()) return false;
  if (bytes_.size() - pos_ < kHeader) {
    failed_ = true;
    return false;
  }
  tag = bytes_[pos_];
  value = static_cast<uint16_t>(bytes_[pos_ + 1] | (bytes_[pos_ + 2] << 8));
  if (!uTagDataItem(tag)) {
    pos_ += kHeader;
    pending_ = false;
    return true;
  }
  // Cannot wrap below zero, since the header check above left at least kHeader bytes.
  if (bytes_.size() - pos_ - kHeader < value) {
    failed_ = true;
    return false;
  }
  // pos_ stays on the header until the block is taken or skipped; another ReadTag before that
  // returns the same item again.
  pending_ = true;
  pendingLength_ = value;
  return true;
}

std::span<const uint8_t> CTagReader::ReadBlock() {
  if (!pending_) return {};
  const auto block = bytes_.subspan(pos_ + kHeader, pendingLength_);
  pos_ += kHeader + pendingLength_;
  pending_ = false;
  return block;
}

// A block longer than dst is skipped whole; a shorter one is padded with zeros.
bool CTagReader::ReadData(std::span<uint8_t> dst) {
  if (!pending_) return false;
  if (pendingLength_ > dst.size()) {
    Skip();
    return false;
  }
  const auto block = ReadBlock();
  if (!block.empty()) std::memcpy(dst.data(), block.data(), block.size());
  std::fill(dst.begin() + static_cast<std::ptrdiff_t>(block.size()), dst.end(), uint8_t{0});
  return true;
}

std::string CTagReader::ReadString() {
  const auto block = ReadBlock();
  return std::string(block.begin(), block.end());
}

void CTagReader::Skip() { ReadBlock(); }
