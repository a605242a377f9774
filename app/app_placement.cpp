// CFvarTNGApp: the program-wide window placements in the settings file.
#include "app/application.h"
#include "app/profile_values.h"
#include "app/window_kinds.h"
#include "platform/framework/wnd.h"

#include <algorithm>

namespace {

constexpr size_t kPlacementChars = 1000;

std::string PlacementKey(UINT kind) { return "ViewID" + std::to_string(kind); }

// A kept placement as the frames take it: never off by more than the
// border, and with no maximised position of its own.
bool PlacementFromText(const std::string& text, WINDOWPLACEMENT& placement) {
  WINDOWPLACEMENT read = placement;
  if (text.empty() || !framework::PlacementFromText(QString::fromStdString(text), &read)) return false;
  read.ptMinPosition.setX(std::max(read.ptMinPosition.x(), -1));
  read.ptMinPosition.setY(std::max(read.ptMinPosition.y(), -1));
  read.ptMaxPosition = QPoint(-1, -1);
  placement = read;
  return true;
}

}  // namespace

void CFvarTNGApp::SaveWindowPlacement(const WINDOWPLACEMENT& placement, UINT kind) {
  // A window of a run that never finished starting was never shown.
  if (kind == KIND_MAIN || m_nState == APPSTATE_CONSTRUCTED) return;
  std::string file;
  m_ctx.GetSettingsFilePath(1, file);
  fwprofile::WriteText(file, kWindowPlacementSection, PlacementKey(kind),
                       framework::PlacementToText(placement).toStdString());
}

bool CFvarTNGApp::LoadWindowPlacement(WINDOWPLACEMENT& placement, UINT kind) {
  if (kind == KIND_MAIN) return false;
  std::string file;
  m_ctx.GetSettingsFilePath(0, file);
  const std::string text = fwprofile::ReadText(file, kWindowPlacementSection, PlacementKey(kind), "", kPlacementChars);
  if (PlacementFromText(text, placement)) return true;
  // A menu screen that never kept a placement opens maximised.
  if (kind != KIND_MENU_SCREEN || !text.empty()) return false;
  placement.showCmd = SW_SHOWMAXIMIZED;
  return true;
}

bool fwReadWindowPlacement(const std::string& file, const std::string& key, WINDOWPLACEMENT& placement) {
  return PlacementFromText(fwprofile::ReadText(file, kWindowPlacementSection, key, "", kPlacementChars), placement);
}
