// The checks of what the user types into the box-properties pages
// (positions, sizes, line counts, label widths), the label-flag words of
// the Labels page, the font chooser and colour sample of the design pages,
// and the help topics of the shared Position and Font, Color pages.
//
// Every check that fails has told the user (error icon; nothing shown while
// message output is silent) and put the focus on the control; it answers 0.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/framework/colorref.h"
#include "platform/gdi.h"

class CWnd;
struct LogFont;

// Property ids that are also control ids of the shared pages.
enum : int {
  IDC_DES_X = 3507,
  IDC_DES_Y = 3508,
  IDC_DES_TOP = 3514,
  IDC_DES_LEFT = 3515,
  IDC_DES_MIN_LINES = 3516,
  IDC_DES_MAX_LINES = 3517,
  IDC_DES_WIDTH = 3518,
  IDC_DES_HEIGHT = 3543,
  IDC_DES_INDENT = 3584,
  IDC_DES_LABEL_WIDTH = 3585,
  IDC_DES_DECIMALS = 3561,
};

// How a vertical limit in hundredths of an inch becomes tenths of a text
// line: the line height in pixels at the screen's resolution.
struct DESLINEMETRICS {
  int pixelsPerInch = 96;
  int lineHeight = 0;
};

// `text` as a length in `unit` (unit 0: a plain number). Not a number
// 16802, negative without `allowNegative` 16720; by control: Y (3508) at
// most 300 inches (16888), top offset (3514) at most 24 inches (16881),
// width (3518) at least 0.4 inch (16834), label width (3585) above 0
// (16845), each limit shown in the unit. A value for a stored 16-bit field
// (every id but X and Y) that does not fit one is no number (16802), never
// wrapped. 1 with the value in `out`.
int desValidateUnitValue(CWnd* dialog, int controlId, const QString& text, int32_t& out, uint8_t unit,
                         bool allowNegative, const DESLINEMETRICS& lines = {});

// A line count of minimum (3516) or maximum (3517) lines, 0 to 255:
// "unlimited" (any case) is 0 for the maximum; a text that is not a whole
// number without sign 16802; a value of 2^31 or more counts as negative
// (16808 minimum, 16805 maximum), as does no value for the maximum (0:
// 16805); 256 or more 16825 / 16824. 1 with the count in `out`.
int desValidateLineCount(CWnd* dialog, int controlId, const QString& text, uint8_t& out);

// Label flags: 1 top left, 2 top centre, 4 top right, 8 left; a left label
// justified left 0x20 or right 0x40.
enum : uint16_t {
  LABEL_TOP_LEFT = 0x01,
  LABEL_TOP_CENTER = 0x02,
  LABEL_TOP_RIGHT = 0x04,
  LABEL_LEFT = 0x08,
  LABEL_JUSTIFY_LEFT = 0x20,
  LABEL_JUSTIFY_RIGHT = 0x40,
};
// The combo index (0 to 3) as flags; 0 for any other.
uint16_t desLabelPositionFlags(int index);
// A left label's flags with justification 1 (Left) or 2 (Right); other
// labels and justifications lose both justification bits.
uint16_t desLabelJustifyFlags(int justify, uint16_t flags);
// The combo index of the flags, -1 when no position bit is set.
int desLabelPositionIndex(uint16_t flags);

// The font dialog from the font (when its state is known) and, with
// CF_EFFECTS in `flags`, the colour. 1 on OK with both written back and the
// state 2; 0 on Cancel (nothing changed).
int desChooseDesignFont(CWnd* page, int& fontState, uint32_t flags, LOGFONT& font, COLORREF& colour);

// Paints a colour sample control with the colour (`on` 1) or the window
// colour.
void desSetColorSample(CWnd* dialog, int on, COLORREF colour, int controlId);

// The help topics of the Position and Font, Color pages by the kind of the
// dialog (1 to 12), the Position page's template, the surface's window kind
// and design kind; 0 when there is none.
int desPositionHelpTopic(int kind, unsigned positionTemplate, uint32_t windowKind);
int desTextAttrHelpTopic(int kind, uint32_t windowKind, int designKind);
void desShowPositionHelp(int kind, unsigned positionTemplate, uint32_t windowKind);
void desShowTextAttrHelp(int kind, uint32_t windowKind, int designKind);
// The text of a string-table entry (empty when there is none).
QString desString(uint16_t id);
// Shows a help topic (nothing for 0).
void desShowHelp(int topic);
