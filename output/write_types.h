// Write Report to File: what each kind of output file is written with.
#pragma once

#include <cstdint>

struct WRITETYPE {
  int type;             // the dialog's answer (REPORTFILE_*)
  uint32_t writerKind;  // the write window: 156 text and RTF, 159 HTML
  uint8_t outputKind;   // OUTKIND_*
  int encoding;         // txtfInitOutput's encoding option
  int bomOption;        // and its byte-order-mark option
  uint16_t family;      // the Save As dialog's string family
};

// The row of a type (1 HTML, 2 RTF, 3 plain text, 4 positioned HTML); null
// for another.
const WRITETYPE* docWriteType(int type);
