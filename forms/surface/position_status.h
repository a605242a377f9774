// The texts of the layout surface's position status: the kind and area of
// the selected box, its minimum and maximum lines and its X and Y in the
// form's units, for status slots 16, 13, 11, 12, 14 and 15 of the main
// frame.
#pragma once

#include <QString>
#include <array>

class CTX;
struct POSITIONSTATUS;

enum : int {
  POSSTAT_KIND = 0,    // slot 16
  POSSTAT_AREA = 1,    // slot 13
  POSSTAT_MIN = 2,     // slot 11
  POSSTAT_MAX = 3,     // slot 12
  POSSTAT_X = 4,       // slot 14
  POSSTAT_Y = 5,       // slot 15
};

std::array<QString, 6> desPositionStatusTexts(const CTX& ctx, const POSITIONSTATUS& status);
// Shows the texts in the main frame's status bar (nothing without one).
void desShowPositionStatus(const CTX& ctx, const POSITIONSTATUS& status);
