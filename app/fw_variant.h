// FWVARIANT: the value of a content item as the designers and the query
// screen carry it: a kind and two numbers, or a text.
#pragma once

#include <cstdint>
#include <string>

enum : uint8_t {
  FWV_NONE = 0,
  FWV_FIELD = 1,  // value: the field number (low 16 bits) and a second number (high 16 bits)
  FWV_TEXT = 3,   // text kinds: the value is `text`
  FWV_TEXT_4 = 4,
  FWV_TEXT_5 = 5,
};

struct FWVARIANT {
  uint8_t kind = FWV_NONE;
  uint32_t value = 0;
  uint32_t value2 = 0;
  std::string text;  // kinds 3, 4 and 5; the variant owns it
};

inline void fwVariantInit(FWVARIANT& v) { v = FWVARIANT(); }
// Frees the text and sets everything to zero.
inline void fwVariantClear(FWVARIANT& v) { v = FWVARIANT(); }
