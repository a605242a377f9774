// WINDOWPLACEMENT: how a window is shown and where it goes when neither
// minimised nor maximised, as frames save and restore it between runs. The
// stored text is eight decimal integers separated by blanks, "%d %d %d %d
// %d %d %d %d": flags, show command, minimised x and y, then the normal
// rectangle's left, top, right and bottom (right and bottom one past the
// last pixel).
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include "platform/framework/types.h"

enum : UINT {
  WPF_SETMINPOSITION = 0x0001,      // ptMinPosition places the minimised window
  WPF_RESTORETOMAXIMIZED = 0x0002,  // the minimised window comes back maximised
};

struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;                   // WPF_...
  UINT showCmd = 1;                 // SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, ...
  QPoint ptMinPosition{-1, -1};     // the minimised window's top-left; -1, -1 for none
  QPoint ptMaxPosition{-1, -1};     // the maximised window's top-left; -1, -1 for none
  QRect rcNormalPosition;           // the normal geometry, in the parent's coordinates
};

namespace framework {

// The eight-number text of a placement.
QString PlacementToText(const WINDOWPLACEMENT& placement);
// Reads the eight numbers at the start of the text into the placement
// (anything after them is ignored); false, leaving it unchanged, when the
// text holds fewer. The maximised position is left as it was.
bool PlacementFromText(const QString& text, WINDOWPLACEMENT* placement);

}  // namespace framework
