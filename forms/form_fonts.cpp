// Form fonts: the font chain, the font-use table and the highlight modes.
#include "forms/form_fonts.h"

#include <algorithm>

#include "engine/intl.h"
#include "forms/window_kinds.h"

namespace {

// Keeps a form's fonts and the font and colour combinations they are used in, converts between the
// two font descriptions, and chooses how highlighted text is shown. The chain numbers fonts by
// position and reuses the number of an equal description; the use table indexes entries by font,
// text colour and background in the same way. Fonts are equal when height, weight, italic,
// underline, strikeout and face name agree; character set, width and the other fields are not
// compared.
bool SameFont(const LOGFONT& a, const LOGFONT& b) {
  return a.lfHeight == b.lfHeight && a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfWeight == b.lfWeight && w32StrCmp(a.lfFaceName, b.lfFaceName) == 2;
}

}  // namespace

// --- Font chain ------------------------------------------------------------------

FORMFONT* CFormFontChain::Entry(uint16_t number) { return number < fonts_.size() ? &fonts_[number] : nullptr; }

// Null for a number past the end of the chain, so a number from elsewhere needs a check.
const FORMFONT* CFormFontChain::Entry(uint16_t number) const {
  return number < fonts_.size() ? &fonts_[number] : nullptr;
}

// Gives the lowest matching number. A description that differs only in an uncompared field, such
// as the character set, gets the existing entry with that entry's own values.
uint16_t CFormFontChain::FindFont(const LOGFONT& description) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (SameFont(fonts_[i].description, description)) return static_cast<uint16_t>(i);
  return Append(description);
}

// Adds without looking for an equal entry; FindFont does that first. The entry starts with a
// default QFont, not one made from the description.
uint16_t CFormFontChain::Append(const LOGFONT& description) {
  fonts_.push_back(FORMFONT{description, QFont(), false});
  return static_cast<uint16_t>(fonts_.size() - 1);
}

// Compares addresses, not fonts: the pointer must be to an entry's own font member, and an equal
// copy of it is not found.
const FORMFONT* CFormFontChain::FindByFont(const QFont* font) const {
  for (const FORMFONT& entry : fonts_)
    if (&entry.font == font) return &entry;
  return nullptr;
}

// --- Font uses -------------------------------------------------------------------

void CFontUseTable::Reset() {
  entries_.clear();
  entries_.reserve(kGrowth);
  capacity_ = kGrowth;
}

const FONTUSE* CFontUseTable::Get(uint16_t index) const {
  return index < entries_.size() ? &entries_[index] : nullptr;
}

// All three values must match, so one font in two text colours takes two entries.
uint16_t CFontUseTable::Find(uint16_t fontNumber, COLORREF text, COLORREF background) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const FONTUSE& e = entries_[i];
    if (e.fontNumber == fontNumber && e.textColor == text && e.background == background)
      return static_cast<uint16_t>(i);
  }
  return kNoFontUseIndex;
}

// As with FindByFont in the chain, the font matches by address only.
uint16_t CFontUseTable::FindByFont(const QFont* font, COLORREF text, COLORREF background) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const FONTUSE& e = entries_[i];
    if (e.font == font && e.textColor == text && e.background == background) return static_cast<uint16_t>(i);
  }
  return kNoFontUseIndex;
}

uint16_t CFontUseTable::Append(const FONTUSE& entry) {
  // The last index is kept free: it is the "none" index.
  if (entries_.size() >= kNoFontUseIndex) return kNoFontUseIndex;
  if (entries_.size() >= capacity_) {
    // The sum is made as an int and capped before it is narrowed, so it cannot wrap around.
    // Growing may move the entries, which makes pointers given out by Get stale.
    capacity_ = static_cast<uint16_t>(std::min<int>(capacity_ + kGrowth, kNoFontUseIndex));
    entries_.reserve(capacity_);
  }
  entries_.push_back(entry);
  return static_cast<uint16_t>(entries_.size() - 1);
}

// --- Conversions -----------------------------------------------------------------

namespace {

// The two descriptions differ only in how they hold the face name.
template <class To, class From>
To CopyFontFields(const From& font) {
  // The face name is left for the caller to fill in, as one type holds a QString and the other a
  // std::string.
  To out;
  out.lfHeight = font.lfHeight;
  out.lfWidth = font.lfWidth;
  out.lfEscapement = font.lfEscapement;
  out.lfOrientation = font.lfOrientation;
  out.lfWeight = font.lfWeight;
  out.lfItalic = font.lfItalic;
  out.lfUnderline = font.lfUnderline;
  out.lfStrikeOut = font.lfStrikeOut;
  out.lfCharSet = font.lfCharSet;
  out.lfOutPrecision = font.lfOutPrecision;
  out.lfClipPrecision = font.lfClipPrecision;
  out.lfQuality = font.lfQuality;
  out.lfPitchAndFamily = font.lfPitchAndFamily;
  return out;
}

}  // namespace

LOGFONT frmToLOGFONT(const LogFont& font) {
  LOGFONT out = CopyFontFields<LOGFONT>(font);
  // Both directions carry the name as UTF-8.
  out.lfFaceName = font.lfFaceName.toStdString();
  return out;
}

LogFont frmToLogFont(const LOGFONT& font) {
  LogFont out = CopyFontFields<LogFont>(font);
  out.lfFaceName = QString::fromStdString(font.lfFaceName);
  return out;
}

// --- Highlighting ----------------------------------------------------------------

int frmHighlightMode(uint32_t windowKind, bool writeJob, uint8_t objectKind, uint8_t displayOption,
                     uint8_t printOption) {
  // A form written to HTML by a write job highlights by the display
  // setting, except that reverse video becomes bold.
  const bool htmlJob = windowKind == KIND_WRITE_TO_HTML && writeJob && objectKind == 1;
  if (htmlJob && displayOption == 1) return HILITE_BOLD;
  // Output windows go by the print option alone: printing with 4 underlines whatever the display
  // option says, and an unlisted value gives bold. An HTML window that is not writing a form by a
  // write job comes here too.
  if (!htmlJob && (windowKind == KIND_WRITE_TO_HTML || windowKind == KIND_PRINTING || windowKind == KIND_WRITE_TO_FILE)) {
    switch (printOption) {
      case 2: return HILITE_ITALIC;
      case 3: return HILITE_BOLD_ITALIC;
      case 4: return HILITE_UNDERLINE;
      case 5: return HILITE_NONE;
      default: return HILITE_BOLD;
    }
  }
  // Reached by the remaining window kinds and by HTML form jobs with a display option other than
  // 1; with 2, such a job highlights in colour.
  switch (displayOption) {
    case 2: return HILITE_COLOR;
    case 3: return HILITE_NONE;
    default: return HILITE_REVERSE;
  }
}
