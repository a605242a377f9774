// The checks of typed positions, sizes, line counts and label widths, the
// label-flag words, the font chooser and colour sample, and the help
// topics of the shared box pages.
#include "designer/properties/box_validators.h"

#include <QPalette>
#include <QWidget>
#include <limits>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "forms/form_definition.h"
#include "forms/form_fonts.h"
#include "forms/form_units.h"
#include "engine/strings.h"
#include "forms/surface/unit_format.h"
#include "platform/framework/wnd.h"

namespace {

// Checks what is typed into the shared box pages and translates between page values, label bits
// and help topics. The two validators parse a text, test it against the limits of its control and
// write the result only when everything passes. A refusal goes through Fail, which reports, moves
// the focus and gives the 0 that the validator returns. Limits are kept in hundredths of an inch
// and converted to the unit in use, so the comparison and the message show the same figure. The
// help functions pick a topic number and hand it to desShowHelp, which ignores 0.
enum : uint16_t {
  IDS_NOT_A_NUMBER = 16802,
  IDS_NOT_NEGATIVE = 16720,
  IDS_MAX_LINES_POSITIVE = 16805,
  IDS_MIN_LINES_POSITIVE = 16808,
  IDS_MAX_LINES_255 = 16824,
  IDS_MIN_LINES_255 = 16825,
  IDS_WIDTH_AT_LEAST = 16834,
  IDS_LABEL_WIDTH_POSITIVE = 16845,
  IDS_TOP_AT_MOST = 16881,
  IDS_Y_BELOW = 16888,
  IDS_UNLIMITED = 20705,
};

// The limits, in hundredths of an inch.
constexpr int32_t kMostY = 30000;     // 300 inches
constexpr int32_t kMostTop = 2400;    // 24 inches
constexpr int32_t kLeastWidth = 40;   // 0.4 inch

// Answers 0 so that a check can report and leave in one statement. Without an engine context the
// message is dropped, but the focus still moves to the control.
int Fail(CWnd* dialog, int controlId, uint16_t id, const std::string& arg = {}) {
  if (g_engineCtx) {
    if (arg.empty()) fwReportMessage(*g_engineCtx, FWMB_ERROR, id);
    else fwReportMessage(*g_engineCtx, FWMB_ERROR, id, arg);
  }
  if (dialog) fwFocusDlgItem(dialog, controlId);
  return 0;
}

// The limit is passed by value because the conversion overwrites its argument in place.
int32_t Horizontal(int32_t limit, uint8_t unit) {
  frmConvertUnits(limit, UNIT_INCH_100, unit);
  return limit;
}

// Heights need the line metrics as well, since a vertical unit can be based on text lines.
int32_t Vertical(int32_t limit, uint8_t unit, const DESLINEMETRICS& lines) {
  desConvertUnitsY(limit, UNIT_INCH_100, unit, lines.pixelsPerInch, lines.lineHeight);
  return limit;
}

std::string Shown(int32_t value, uint8_t unit) { return g_engineCtx ? desFormatUnitValue(*g_engineCtx, value, unit) : std::to_string(value); }

}  // namespace

int desValidateUnitValue(CWnd* dialog, int controlId, const QString& text, int32_t& out, uint8_t unit,
                         bool allowNegative, const DESLINEMETRICS& lines) {
  // Parsing needs the engine context. Without it the answer is 0 before any message or change of
  // focus.
  if (!g_engineCtx) return 0;
  bool valid = false;
  const int32_t value = desParseUnitValue(*g_engineCtx, text.toStdString(), valid, true, unit);
  if (!valid) return Fail(dialog, controlId, IDS_NOT_A_NUMBER);
  if (value < 0 && !allowNegative) return Fail(dialog, controlId, IDS_NOT_NEGATIVE);
  // The limits include their end values: in hundredths of an inch a width of 39 is refused and 40
  // passes. Y and the top offset have only an upper limit here, so a negative value that got past
  // the sign check is accepted.
  switch (controlId) {
    case IDC_DES_Y:
      if (const int32_t most = Vertical(kMostY, unit, lines); value > most)
        return Fail(dialog, controlId, IDS_Y_BELOW, Shown(most, unit));
      break;
    case IDC_DES_TOP:
      if (const int32_t most = Vertical(kMostTop, unit, lines); value > most)
        return Fail(dialog, controlId, IDS_TOP_AT_MOST, Shown(most, unit));
      break;
    case IDC_DES_WIDTH:
      if (const int32_t least = Horizontal(kLeastWidth, unit); value < least)
        return Fail(dialog, controlId, IDS_WIDTH_AT_LEAST, Shown(least, unit));
      break;
    case IDC_DES_LABEL_WIDTH:
      if (value <= 0) return Fail(dialog, controlId, IDS_LABEL_WIDTH_POSITIVE);
      break;
    default:
      break;
  }
  // X and Y are placed through pixels; every other length is a 16-bit
  // field of the box, which must not wrap.
  if (controlId != IDC_DES_X && controlId != IDC_DES_Y &&
      (value > std::numeric_limits<int16_t>::max() || value < std::numeric_limits<int16_t>::min()))
    return Fail(dialog, controlId, IDS_NOT_A_NUMBER);
  // Written only after every check, so a refused text leaves the caller's old value in place.
  out = value;
  return 1;
}

int desValidateLineCount(CWnd* dialog, int controlId, const QString& text, uint8_t& out) {
  const QString trimmed = text.trimmed();
  // The word has to be tested before the digits, which would refuse it. It is the way to get a
  // stored maximum of 0, because a typed 0 is refused further down.
  if (controlId == IDC_DES_MAX_LINES && trimmed.compare(desString(IDS_UNLIMITED), Qt::CaseInsensitive) == 0) {
    out = 0;
    return 1;
  }
  // Digits only, counted without wrapping: beyond 32 bits is beyond every
  // limit.
  if (trimmed.isEmpty()) return Fail(dialog, controlId, IDS_NOT_A_NUMBER);
  uint64_t value = 0;
  for (QChar c : trimmed) {
    if (c < u'0' || c > u'9') return Fail(dialog, controlId, IDS_NOT_A_NUMBER);
    // The cap of 2^40 is applied after each digit, so the next multiplication by ten stays far
    // inside 64 bits. Twenty nines stop at 2^40 and are still recognised as too large.
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c.unicode() - u'0'), uint64_t{1} << 40);
  }
  // This only selects the message: 3000000000 is reported as not positive, while 300 is reported
  // as above 255.
  const bool negative = value >= (uint64_t{1} << 31);  // as the stored count reads it
  if (controlId == IDC_DES_MIN_LINES) {
    if (negative) return Fail(dialog, controlId, IDS_MIN_LINES_POSITIVE);
    if (value > 255) return Fail(dialog, controlId, IDS_MIN_LINES_255);
  } else {
    // Zero is refused for the maximum only; a minimum of 0 lines passes.
    if (negative || value == 0) return Fail(dialog, controlId, IDS_MAX_LINES_POSITIVE);
    if (value > 255) return Fail(dialog, controlId, IDS_MAX_LINES_255);
  }
  out = static_cast<uint8_t>(value);
  return 1;
}

uint16_t desLabelPositionFlags(int index) {
  switch (index) {
    case 0: return LABEL_TOP_LEFT;
    case 1: return LABEL_TOP_CENTER;
    case 2: return LABEL_TOP_RIGHT;
    case 3: return LABEL_LEFT;
    default: return 0;
  }
}

uint16_t desLabelJustifyFlags(int justify, uint16_t flags) {
  // Both justification bits are cleared first, so an old choice never mixes with the new one. From
  // 0x48 (left, justified right) with justify 1, plain is 0x08 and the result 0x28. From 0x41 the
  // result is 0x01, as a top label keeps no justification.
  const uint16_t plain = flags & static_cast<uint16_t>(~(LABEL_JUSTIFY_LEFT | LABEL_JUSTIFY_RIGHT));
  if (plain == LABEL_LEFT) {
    if (justify == 1) return LABEL_LEFT | LABEL_JUSTIFY_LEFT;
    if (justify == 2) return LABEL_LEFT | LABEL_JUSTIFY_RIGHT;
  }
  return plain;
}

// The bits are tested in a fixed order, so with several set the first match wins: 0x09 gives 0.
// Justification bits do not matter: 0x28 gives 3.
int desLabelPositionIndex(uint16_t flags) {
  if (flags & LABEL_TOP_LEFT) return 0;
  if (flags & LABEL_TOP_CENTER) return 1;
  if (flags & LABEL_TOP_RIGHT) return 2;
  if (flags & LABEL_LEFT) return 3;
  return -1;
}

int desChooseDesignFont(CWnd* page, int& fontState, uint32_t flags, LOGFONT& font, COLORREF& colour) {
  LogFont chosen;
  CHOOSEFONT choice;
  choice.lpLogFont = &chosen;
  choice.Flags = flags;
  // With state 0 the font is not known, or differs between the boxes, so the dialog opens without
  // a preset font or colour.
  if (fontState != 0) {
    chosen = frmToLogFont(font);
    choice.Flags |= CF_INITTOLOGFONTSTRUCT;
    if (flags & CF_EFFECTS) choice.rgbColors = colour;
  }
  // Any answer but 0 means no choice was made. The dialog worked on local copies, so the caller's
  // font, colour and state are still untouched.
  if (fwChooseFont(page, choice) != 0) return 0;
  font = frmToLOGFONT(chosen);
  if (flags & CF_EFFECTS) colour = choice.rgbColors;
  // 2 is the "changed by the user" state of the pages, which marks the font to be sent on Apply.
  fontState = 2;
  return 1;
}

void desSetColorSample(CWnd* dialog, int on, COLORREF colour, int controlId) {
  CWnd* control = dialog ? dialog->GetDlgItem(controlId) : nullptr;
  QWidget* widget = control ? control->GetWidget() : nullptr;
  if (!widget) return;
  QPalette palette = widget->palette();
  // Any value of `on` other than 1 shows the normal base colour of the control.
  const QColor fill = on == 1 ? ToQColor(colour) : widget->palette().color(QPalette::Base);
  palette.setColor(QPalette::Window, fill);
  widget->setPalette(palette);
  // Qt paints a widget's background from the Window role only with this switched on; without it
  // the new palette colour could stay unseen.
  widget->setAutoFillBackground(true);
  widget->update();
}

int desPositionHelpTopic(int kind, unsigned templ, uint32_t windowKind) {
  const bool query = windowKind == KIND_QUERY_DESIGNER;
  const bool menu = windowKind == KIND_MENU_DESIGNER;
  // The template is tested before the window kind. For kind 4, template 2673 gives 2743 even in
  // the query designer; only a template not named in the line falls through to 2748 for a query or
  // 2737 otherwise.
  switch (kind) {
    case 1: case 10: case 11: return templ == 2716 ? 2756 : 2736;
    case 2: return 2747;
    case 3: return 2741;
    case 6: return 2751;
    case 8: return 2742;
    case 4: return templ == 2673 ? 2743 : templ == 2718 ? 2757 : query ? 2748 : 2737;
    case 5: return templ == 2703 ? 2744 : templ == 2719 ? 2758 : query ? 2749 : 2738;
    case 7: return templ == 2699 ? 2745 : templ == 2720 ? 2759 : query ? 2750 : 2739;
    case 9: return menu ? 2846 : query ? 2849 : 2852;
    case 12: return templ == 2673 ? 2746 : templ == 2718 ? 2760 : query ? 2752 : 2740;
    default: return 0;
  }
}

int desTextAttrHelpTopic(int kind, uint32_t windowKind, int designKind) {
  const bool query = windowKind == KIND_QUERY_DESIGNER;
  const bool menu = windowKind == KIND_MENU_DESIGNER;
  auto byDesign = [designKind](int tabular, int labels, int other) {
    return designKind == LAYOUT_TABULAR ? tabular : designKind == LAYOUT_LABELS ? labels : other;
  };
  // Where a line tests the window kind, it goes before the design kind: kind 4 gives 2791 in the
  // query designer whatever the design, and 2782 for a labels layout outside the menu and query
  // designers. Unlisted kinds get the general topic 2715, not 0.
  switch (kind) {
    case 1: return byDesign(2778, 2779, 2777);
    case 2: return 2790;
    case 3: return 2786;
    case 4: return menu ? 2788 : query ? 2791 : byDesign(2781, 2782, 2780);
    case 6: return 2792;
    case 8: return 2787;
    case 9: return menu ? 2848 : query ? 2851 : 2854;
    case 12: return menu ? 2789 : query ? 2793 : byDesign(2784, 2785, 2783);
    default: return 2715;
  }
}

QString desString(uint16_t id) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
  return QString::fromStdString(text);
}

void desShowHelp(int topic) {
  if (topic <= 0) return;
  if (CFvarTNGApp* app = fwGetApp()) app->ShowHelp(static_cast<uint16_t>(topic));
}

void desShowPositionHelp(int kind, unsigned templ, uint32_t windowKind) {
  desShowHelp(desPositionHelpTopic(kind, templ, windowKind));
}

void desShowTextAttrHelp(int kind, uint32_t windowKind, int designKind) {
  desShowHelp(desTextAttrHelpTopic(kind, windowKind, designKind));
}
