// The choosers over the framework's common dialogs.
#include "app/dialogs/choosers.h"

#include <algorithm>
#include <array>

#include "app/app_context.h"
#include "app/dialogs/file_dialogs.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/folder_dialog.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/message_box.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr char kDefaultFolderTitle[] = "Pick a folder";

}  // namespace

int fwChooseFont(CWnd* owner, CHOOSEFONT& choice) {
  if (!choice.lpLogFont) return -1;
  const DWORD flags = choice.Flags | CF_SCREENFONTS | CF_PRINTERFONTS | CF_SHOWHELP | CF_FORCEFONTEXIST;
  // Only with CF_INITTOLOGFONTSTRUCT does the dialog start from the caller's font; without it
  // lpLogFont serves as the place for the answer alone.
  CFontDialog dialog((flags & CF_INITTOLOGFONTSTRUCT) ? choice.lpLogFont : nullptr, flags, owner);
  dialog.m_cf.rgbColors = choice.rgbColors;
  INT_PTR result = IDCANCEL;
  {
    // The inner block ends the help scope as soon as the modal run returns, which is why result is
    // declared outside it.
    HelpContextScope help(HELP_FONT);
    result = dialog.DoModal();
  }
  if (result != IDOK) return -1;
  *choice.lpLogFont = dialog.m_lf;
  choice.rgbColors = dialog.GetColor();
  choice.iPointSize = dialog.GetSize();
  return 0;
}

int fwChooseColor(CWnd* owner, COLORREF& colour, DWORD flags) {
  CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  std::array<COLORREF, 16> custom{};
  if (!options || options->CustomColor[0] == 0) {
    custom.fill(kWhite);
    custom[0] = colour;
  } else {
    std::copy(options->CustomColor.begin(), options->CustomColor.end(), custom.begin());
  }
  CColorDialog dialog(colour, flags | CC_RGBINIT | CC_SHOWHELP, owner);
  // The dialog works on this local array, so it must outlive DoModal. The options receive it only
  // after OK, and cancelling leaves the kept colours as they were.
  dialog.m_cc.lpCustColors = custom.data();
  INT_PTR result = IDCANCEL;
  {
    HelpContextScope help(HELP_COLOUR);
    result = dialog.DoModal();
  }
  if (result != IDOK) return -1;
  colour = dialog.GetColor();
  if (options) std::copy(custom.begin(), custom.end(), options->CustomColor.begin());
  return 0;
}

bool fwBrowseForFolder(CWnd* owner, uint16_t titleId, std::string& folder) {
  // Cleared first so that each false return below leaves it empty.
  folder.clear();
  QString title;
  // Id 0 skips the lookup, and a string that fails to load falls back to the same default title.
  if (titleId == 0 || !AfxLoadString(titleId, title)) title = QLatin1String(kDefaultFolderTitle);
  CFolderDialog dialog(title, {}, owner);
  if (dialog.DoModal() != IDOK) return false;
  folder = dialog.GetFolderPath().toStdString();
  if (folder.empty()) return false;
  // back() needs the empty check above. "/data/in" becomes "/data/in/", while "/" stays as it is.
  if (folder.back() != '/') folder += '/';
  return true;
}
