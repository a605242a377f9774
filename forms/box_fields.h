// Form boxes: BOXFIELDS, the part of a box that form definitions store. A
// live box (CBox, box.h) is built on it; the definition reader and writer
// (form_definition.h) work on it alone, without windows, so that reading
// stored or outside definitions can be tested and fuzzed on its own.
//
// Positions and sizes are in the form's units (horizontal or vertical, set
// by the form). Codes and bits are named in box_codes.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/menuline.h"
#include "forms/box_codes.h"
#include "forms/box_item.h"
#include "platform/gdi.h"

// A value kept on the heap but copied and compared as a value: the menu
// line is large and few boxes have one.
template <class T>
class HeapValue {
 public:
  HeapValue() = default;
  HeapValue(const HeapValue& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  HeapValue(HeapValue&&) noexcept = default;
  HeapValue& operator=(const HeapValue& other) {
    if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
    return *this;
  }
  HeapValue& operator=(HeapValue&&) noexcept = default;

  explicit operator bool() const { return p_ != nullptr; }
  T* operator->() const { return p_.get(); }
  T& operator*() const { return *p_; }
  // The value, made when missing.
  T& Make() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  void Reset() { p_.reset(); }
  bool operator==(const HeapValue& other) const {
    return p_ && other.p_ ? *p_ == *other.p_ : p_ == other.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

// The system window colour, the default background of a new box. Painting
// uses the palette's own colour; this is the stored stand-in.
constexpr COLORREF kWindowColor = RGB(255, 255, 255);

struct BOXFIELDS {
  uint16_t m_kind = BOXK_FIELD;     // BOXK_*
  // What the box record holds after its common items (KINDPART_*). Not an
  // item of its own: the reader tells it from the record, and it travels
  // with the box so that whatever class stands for the kind writes back
  // what was read.
  uint8_t m_kindPart = KINDPART_DISPLAY;
  uint16_t m_type = 0;              // BOXT_*
  uint16_t m_area = 0;              // BOXA_*
  int16_t m_left = 0;
  int16_t m_top = 0;                // may be negative while anchored to another box
  int16_t m_width = 0;
  int16_t m_height = 0;             // stored only with m_fixedHeight
  uint8_t m_fixedHeight = 0;
  uint8_t m_minLines = 0;
  uint8_t m_maxLines = 0;
  uint16_t m_labelFlags = 0;        // LBL_*
  uint16_t m_labelWidth = 0;        // horizontal units
  uint16_t m_flags = 0;             // BOXF_*
  uint16_t m_lineBreakFlags = 0;    // LBRK_*
  uint8_t m_anchorMode = ANCHOR_FLOAT;  // ANCHOR_*
  uint16_t m_indent = 0;            // continuation lines, horizontal units
  uint16_t m_labelFont = 1;         // form font number of the label
  COLORREF m_labelColor = 0;        // 0 = default
  uint16_t m_tabOrder = 0;
  uint8_t m_tabSkip = 0;            // non-zero: Tab passes the box by
  uint16_t m_webFlags = 0;          // BOXW_*
  uint16_t m_dropListCount = 0;     // rows of an HTML drop-down list
  COLORREF m_backgroundColor = kWindowColor;  // used with BOXF_OWN_BACKGROUND

  std::vector<FBOXITEM> m_items;    // content items, in order
  std::string m_label;              // empty: no label
  std::string m_name;               // the box name: script procedures and the automation name
  HeapValue<MenuLineEx> m_menuLine;  // menu-screen boxes only

  bool operator==(const BOXFIELDS&) const = default;
};
