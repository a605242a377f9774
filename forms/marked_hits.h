// Form boxes: an entry's text with its search hits marked, in parts
// (frmAppendMarkedHits, forms/content_assembly.h, is the text in a
// string): the entries loop writes the parts straight into the box's
// value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/display.h"
#include "engine/util.h"

// `text` with each of its hits (characters; a whole-entry hit ends the
// list) between the sequences `start` and `end`, an overlapping hit marked
// once, handed in order to `put` (a std::string_view each). `ascii`: the
// text is plain ASCII, its characters its bytes. The parts come to at most
// text.size() + hits.size() * (start.size() + end.size()) bytes.
template <class Put>
void frmEachMarkedPart(std::string_view text, const std::vector<DISPHIT>& hits, std::string_view start,
                       std::string_view end, bool ascii, Put&& put) {
  size_t byte = 0, chars = 0;
  // Moves to character `to` (never back), handing on what is passed.
  const auto copyTo = [&](size_t to) {
    const size_t from = byte, count = to > chars ? to - chars : 0;
    byte += ascii ? std::min(count, text.size() - byte) : uCharOffset(text.substr(byte), count);
    chars = std::max(chars, to);
    put(text.substr(from, byte - from));
  };
  for (const DISPHIT& hit : hits) {
    if (hit.length == kWholeEntryHit) break;
    if (hit.offset < chars) continue;  // overlapping hits are marked once
    copyTo(hit.offset);
    put(start);
    copyTo(static_cast<size_t>(hit.offset) + hit.length);
    put(end);
  }
  put(text.substr(byte));
}
