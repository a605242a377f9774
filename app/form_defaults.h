// FORMDEFAULTS: the defaults of new forms and their pages, kept in section
// [FormSettings] of the settings file, with the built-in U.S. and metric
// defaults that stand while the user has not chosen his own (UseDefaults).
//
// Units are those of XUnits and YUnits: 1 hundredths of an inch, 2 tenths of
// a millimetre, 3 points; vertical unit 4 is tenths of a text line. Colours
// are red in the low byte, then green, then blue. The record is copied
// whole by the preferences dialog and handed to new forms.
#pragma once

#include <cstdint>
#include <string>

class CTX;

struct FORMDEFAULTS {
  uint8_t UseDefaults = 1;          // nonzero: the built-in defaults stand, only the undo keys are read
  uint32_t RegFontColor = 0;        // regular font colour
  uint32_t BoldFontColor = 0;       // bold font colour
  uint8_t XUnits = 1;               // horizontal units (1 to 3)
  uint8_t YUnits = 1;               // vertical units (1 to 4)
  uint16_t FormFlags = 0;           // bit 0x2000: use the form background colour
  int16_t UndoLevels = 4;           // 0 to 50
  int32_t UndoBufferInitSize = 4096;
  uint32_t FormBkgColor = 0;        // form background colour
  uint8_t ApplyBkgOpt = 1;          // apply the background
  int16_t BoxXOffset = 0;           // new box: left and top offset, width, height
  int16_t BoxYOffset = 0;
  int16_t BoxWidth = 0;
  int16_t BoxHeight = 0;
  uint8_t BoxMinLines = 0;
  uint16_t BoxFlags = 0;
  uint32_t BoxBkgColor = 0;         // box background colour
  uint16_t BoxRecFlags = 0;         // record boxes: flags, label, maximum lines, label width
  uint16_t BoxRecLabel = 0;
  uint8_t BoxRecMaxLines = 0;
  int16_t BoxRecLabelWidth = 0;
  uint16_t BoxRptFlags = 0;         // report boxes
  uint16_t BoxRptLabel = 0;
  uint8_t BoxRptMaxLines = 0;
  int16_t BoxRptLabelWidth = 0;
  uint8_t YQBEUnits = 0;            // query screens: vertical units
  int16_t BoxQBEYOffset = 0;        // query boxes
  uint16_t BoxQBEFlags = 0;
  uint16_t BoxQBELabel = 0;
  uint8_t BoxQBEMaxLines = 0;
  int16_t BoxQBELabelWidth = 0;
  uint16_t PageFlags = 0;           // pages: flags, length, width and margins
  int16_t PageLength = 0;
  int16_t PageWidth = 0;
  int16_t PageTopMargin = 0;
  int16_t PageLeftMargin = 0;
  int16_t PageBottomMargin = 0;
  int16_t PageRightMargin = 0;
  uint16_t reserved = 0;

  bool operator==(const FORMDEFAULTS&) const = default;
};

// The printer's page as the printer set-up gives it: size in device pixels
// and the device's pixels per inch. Sizes of 0 mean no page.
struct PrinterPage {
  int width = 0;
  int height = 0;
  int pixelsPerInchX = 0;
  int pixelsPerInchY = 0;
};

// Fills the record with the built-in defaults of the context's measurement
// system (U.S. or metric); the page length and width come from the printer's
// page when one is given and converts to at most 24 inches.
void fwInitPageSetup(const CTX& ctx, FORMDEFAULTS& defaults, const PrinterPage* page);

// Reading and writing [FormSettings]: CTrlAppOptions::ReadFormSettings and
// WriteFormSettings (app_options.h).
