// Form fonts: the numbered fonts of an open form and its font-use table.
//
// The font chain holds the form's fonts in number order: font 0 the box
// font, font 1 the title (label) font, then the fonts of the stored font
// table and those asked for later (FindFont). Descriptions keep their
// heights in screen pixels; the font made from one (on demand, for the
// output device) stays at the same address while the form is open, so that
// font-use entries can point at it.
//
// The font-use table gives each (font, text colour, background) in use one
// 16-bit index; boxes, content items and the embedded formatting sequences
// refer to fonts by that index. Entries 0 and 1 are always font 0 and font
// 1 in the form defaults' regular and bold colours.
#pragma once

#include <QFont>
#include <cstdint>
#include <deque>
#include <vector>

#include "forms/form_device.h"
#include "platform/framework/log_font.h"
#include "platform/gdi.h"

struct FORMFONT {
  LOGFONT description;   // height in screen pixels
  QFont font;            // made for the output device
  FONTMETRICS metrics;   // of `font` on the output device, measured when it is made
  bool made = false;     // whether `font` has been made yet
};

class CFormFontChain {
 public:
  uint16_t Count() const { return static_cast<uint16_t>(fonts_.size()); }
  // The font of that number; null past the end.
  FORMFONT* Entry(uint16_t number);
  const FORMFONT* Entry(uint16_t number) const;
  // The number of the first font equal to the description in height,
  // italic, underline, strike-out, weight and face name (charset and width
  // are not compared); a new font appended when there is none.
  uint16_t FindFont(const LOGFONT& description);
  // Appends a font and answers its number.
  uint16_t Append(const LOGFONT& description);
  // The font whose made font is `font`; null when none.
  const FORMFONT* FindByFont(const QFont* font) const;
  void Clear() { fonts_.clear(); }

 private:
  std::deque<FORMFONT> fonts_;  // a deque keeps every entry where it is as the chain grows
};

// No font-use entry.
constexpr uint16_t kNoFontUseIndex = 0xFFFF;

struct FONTUSE {
  uint16_t fontNumber = 0;
  const QFont* font = nullptr;  // the chain's font (not owned)
  COLORREF textColor = 0;
  COLORREF background = 0;
};

class CFontUseTable {
 public:
  static constexpr uint16_t kGrowth = 10;

  // Empties the table; its capacity goes back to 10.
  void Reset();
  uint16_t Count() const { return static_cast<uint16_t>(entries_.size()); }
  uint16_t Capacity() const { return capacity_; }
  // The entry; null when the index is not below the count.
  const FONTUSE* Get(uint16_t index) const;
  // The first matching entry, or kNoFontUseIndex.
  uint16_t Find(uint16_t fontNumber, COLORREF text, COLORREF background) const;
  uint16_t FindByFont(const QFont* font, COLORREF text, COLORREF background) const;
  // Appends an entry (the capacity grows by 10 when full); its index.
  uint16_t Append(const FONTUSE& entry);
  const std::vector<FONTUSE>& Entries() const { return entries_; }

 private:
  std::vector<FONTUSE> entries_;
  uint16_t capacity_ = kGrowth;
};

// Conversions between the stored font description and the application's.
LOGFONT frmToLOGFONT(const LogFont& font);
LogFont frmToLogFont(const LOGFONT& font);

// Search-hit highlighting (CFormWindowViewHelper::GetHighlightMode).
enum : int {
  HILITE_REVERSE = 1,      // text and background colours exchanged
  HILITE_COLOR = 2,        // text in the highlight colour
  HILITE_BOLD = 3,
  HILITE_ITALIC = 4,
  HILITE_BOLD_ITALIC = 5,
  HILITE_UNDERLINE = 6,
  HILITE_NONE = 7,
};

// The highlight mode of a window: `displayOption` and `printOption` are
// the application's display and print highlighting settings; a write job
// counts only in write-to-HTML windows of forms (object kind 1).
int frmHighlightMode(uint32_t windowKind, bool writeJob, uint8_t objectKind, uint8_t displayOption,
                     uint8_t printOption);
