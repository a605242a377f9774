// The layout surface's position status: what it shows for the selection,
// and the texts of its status slots.
#include "forms/surface/position_status.h"

#include <cstdio>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Reports where the selected boxes stand in the main frame's status bar. UpdatePositionStatus
// fills a POSITIONSTATUS from the selection, setting a field only when its property is uniform,
// keeps it in m_positionStatus and hands it to desShowPositionStatus. That function has
// desPositionStatusTexts turn the fields into strings and writes them to the slots. Fields not set
// keep the struct's defaults, and negative numbers come out as missing values.
constexpr uint16_t IDS_X = 21029;          // "X = %s"
constexpr uint16_t IDS_Y = 21030;          // "Y = %s"
constexpr uint16_t IDS_MIN = 21031;        // "Min = %s"
constexpr uint16_t IDS_MAX = 21032;        // "Max = %s"
constexpr uint16_t IDS_UNLIMITED = 21033;  // "UNL"
constexpr uint16_t IDS_SORT_HEADER = 20699;
constexpr uint16_t IDS_SORT_FOOTER = 20700;
// The kinds whose lines the status shows: query and sets boxes, form boxes
// and script input boxes.
constexpr uint16_t kLinedKinds[] = {20698, 20701, 33173, 33185};
// Indexed by the POSSTAT_ values, so the two orders must change together: texts[POSSTAT_X], index
// 4, goes to slot 14.
constexpr int kSlots[] = {16, 13, 11, 12, 14, 15};

QString Load(const CTX& ctx, uint16_t id, const std::string& argument) {
  std::string text;
  wuLoadString(ctx, text, id, argument);
  return QString::fromStdString(text);
}

QString Position(const CTX& ctx, uint16_t id, double value) {
  char number[32] = "";
  // A negative value leaves the number empty while the caption is still loaded; 3.5 becomes 3.50.
  if (value >= 0) std::snprintf(number, sizeof number, "%1.2f", value);
  return Load(ctx, id, number);
}

// The stored offset divided down to the unit's whole numbers.
double InUnits(int32_t value, uint8_t unit, bool vertical) {
  // A stored 250 gives 2.5 in unit 1 and 25 in unit 2. Unit 4 is divided by 10 only vertically: 45
  // gives 4.5 there and 45 horizontally.
  const int divisor = unit == 1 ? 100 : unit == 2 || (vertical && unit == 4) ? 10 : 1;
  return static_cast<double>(value) / divisor;
}

}  // namespace

std::array<QString, 6> desPositionStatusTexts(const CTX& ctx, const POSITIONSTATUS& status) {
  std::array<QString, 6> texts;
  if (status.kindNameId) {
    std::string kind;
    wuLoadString(ctx, kind, status.kindNameId);
    texts[POSSTAT_KIND] = QString::fromStdString(kind);
  }
  if (status.areaNameId) {
    std::string area;
    if (status.areaNameId == IDS_SORT_HEADER || status.areaNameId == IDS_SORT_FOOTER)
      wuLoadString(ctx, area, status.areaNameId, status.areaLevel);
    else
      wuLoadString(ctx, area, status.areaNameId);
    texts[POSSTAT_AREA] = QString::fromStdString(area);
  }
  if (status.minLines >= 0) texts[POSSTAT_MIN] = Load(ctx, IDS_MIN, std::to_string(status.minLines));
  // Zero stands for no maximum and shows the unlimited text; a negative value leaves the slot
  // blank.
  if (status.maxLines == 0) {
    std::string unlimited;
    wuLoadString(ctx, unlimited, IDS_UNLIMITED);
    texts[POSSTAT_MAX] = Load(ctx, IDS_MAX, unlimited);
  } else if (status.maxLines > 0) {
    texts[POSSTAT_MAX] = Load(ctx, IDS_MAX, std::to_string(status.maxLines));
  }
  texts[POSSTAT_X] = Position(ctx, IDS_X, status.x);
  texts[POSSTAT_Y] = Position(ctx, IDS_Y, status.y);
  return texts;
}

void desShowPositionStatus(const CTX& ctx, const POSITIONSTATUS& status) {
  CFvarTNGApp* app = fwGetApp();
  CMainFrame* main = app ? app->GetMainFrame() : nullptr;
  if (!main) return;
  const std::array<QString, 6> texts = desPositionStatusTexts(ctx, status);
  // Empty texts are written too, which clears what an earlier selection left in a slot.
  for (size_t i = 0; i < texts.size(); ++i) main->SetStatusText(kSlots[i], texts[i]);
}

void CDesignUtilViewHelper::UpdatePositionStatus() {
  POSITIONSTATUS status;
  if (!m_selection.empty()) {
    // The last entry of m_selection supplies the values for the whole selection.
    const CBox& first = *m_selection.back();
    if (IsPropertyUniform(3576)) {
      status.kindNameId = first.GetKindNameId();
      status.areaNameId = first.GetAreaNameId(&status.areaLevel);
      if (std::find(std::begin(kLinedKinds), std::end(kLinedKinds), status.kindNameId) != std::end(kLinedKinds)) {
        if (IsPropertyUniform(3516)) status.minLines = first.m_minLines;
        if (IsPropertyUniform(3517)) status.maxLines = first.m_maxLines;
      }
    }
    if (IsPropertyUniform(3507)) {
      int32_t left = first.m_left;
      // A box anchored to others is measured from its laid-out rectangle: left 150 with an area
      // origin of 30 gives 120 pixels, which are then converted to units in place.
      if (first.m_anchorMode == ANCHOR_BOXES) {
        left = first.m_boxRect.left - GetAreaOriginX(first.m_area);
        PixelsToUnitsX(left);
      }
      status.x = InUnits(left, m_horizontalUnits, false);
    }
    if (IsPropertyUniform(3508)) {
      int32_t top = first.m_top;
      if (!first.Anchors().empty() || (first.m_state & BOXS_BELOW_PAGE)) {
        top = first.m_boxRect.top - GetAreaOriginY(first.m_area);
        // The shift is taken off while top is still in pixels, before the conversion below.
        if (first.m_state & BOXS_BELOW_PAGE) top -= m_marginShift;
        PixelsToUnitsY(top, &first);
      }
      status.y = InUnits(top, m_verticalUnits, true);
    }
  }
  m_positionStatus = status;
  if (m_ctx) desShowPositionStatus(*m_ctx, status);
}
