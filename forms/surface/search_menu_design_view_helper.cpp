// CSearchMenuDesignViewHelper: a menu-screen file opened into its window,
// and the menu screen's boxes.
#include "forms/surface/search_menu_design_view_helper.h"

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/files.h"
#include "forms/box_codes.h"
#include "forms/boxes/search_menu_box.h"
#include "platform/framework/scroll_view.h"

namespace {

constexpr uint16_t IDS_FAILED_TO_ACTIVATE = 17222;  // "Failed to activate form window."

}  // namespace

CSearchMenuDesignViewHelper::CSearchMenuDesignViewHelper(uint32_t windowKind) : CDesignUtilViewHelper(windowKind) {
  m_objectKind = FORMOBJ_MENU_SCREEN;
}

CSearchMenuDesignViewHelper::~CSearchMenuDesignViewHelper() = default;

std::unique_ptr<CBox> CSearchMenuDesignViewHelper::CreateBox(uint16_t kind) {
  if (kind != BOXK_FIELD) return CDesignUtilViewHelper::CreateBox(kind);
  auto box = std::make_unique<CSearchMenuBox>();
  box->AttachToView(m_dbctx, this, m_view);
  return box;
}

int CSearchMenuDesignViewHelper::OpenMenuScreenFile(const std::string& folder, const std::string& name,
                                                     const std::string&) {
  if (name.empty()) return -1;
  CTX& ctx = m_ctx ? *m_ctx : *g_engineCtx;
  std::string shownFolder = folder;
  if (!shownFolder.empty() && shownFolder.back() != '/') shownFolder += '/';
  // The boxes look for their icons and targets beside the file while they
  // are made, so the file is known first.
  m_menuFolder = shownFolder;
  m_menuName = name;
  if (LoadMenuScreenFile(shownFolder, name, std::string(), false) != 0 || StartForm() != 0) {
    fwCheckCtxError(ctx);
    fwReportMessage(ctx, FWMB_ERROR, IDS_FAILED_TO_ACTIVATE);
    m_menuFolder.clear();
    m_menuName.clear();
    return 1;
  }
  OnBoxesChanged();
  RecalcExtent();
  UpdateScrollSizes(0, 0);
  // The menu screen's own title, else its file.
  const std::string own = MenuScreenTitle();
  SetTitleSuffix(QString::fromStdString(own.empty() ? uFormatFileName(name, shownFolder, FK_MENU_SCREEN) : own));
  ShowView(true);
  return 0;
}
