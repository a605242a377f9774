// CTNGToolBar: building the offered buttons, the saved layout, sizes,
// customisation and the bar's showing with its frame.
#include "app/frames/tng_toolbar.h"

#include <QToolBar>
#include <algorithm>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/frames/customize_toolbar_dlg.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/string_lookup.h"
#include "platform/registry/registry_store.h"

namespace {

// Where the layouts are kept, one value "TB_<id>" per toolbar: the
// buttons in order, separated by commas.
constexpr char kLayoutKey[] = "SOFTWARE\\Trellic\\Trellic Archivon\\ToolBars";
// Toolbar 128 gets the value name "TB_128".
std::string LayoutValue(UINT toolbarId) { return "TB_" + std::to_string(toolbarId); }
// OnDestroy compares this text with the saved one character by character, so a change of format
// makes every saved layout count as changed.
std::string LayoutText(const std::vector<UINT>& layout) {
  std::string text;
  for (UINT command : layout) {
    if (!text.empty()) text += ',';
    text += std::to_string(command);
  }
  return text;
}

// The repaint after customising: once, 1.5 seconds later.
constexpr UINT_PTR kRepaintTimer = 5;
constexpr UINT kRepaintDelay = 1500;

constexpr QSize kSmallButton(24, 22), kSmallPicture(16, 16);
constexpr QSize kLargeButton(40, 38), kLargePicture(32, 32);

// While the context or its options do not exist yet, the buttons are small.
bool LargeButtons() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->LargeButtons != 0;
}

QString ToolTipOf(UINT command) {
  QString full;
  QString tip;
  // The part after the first line break is the tip; a string without a break gives none.
  if (AfxLoadString(command, full) && full.contains(u'\n')) AfxExtractSubString(tip, full, 1);
  return tip;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTNGToolBar, CToolBar)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

bool CTNGToolBar::CreateBar(CFrameWnd* frame, UINT toolbarId, bool dockable) {
  m_pOwnerFrame = frame;
  if (!frame || !Create(frame)) return false;
  // The id must be set before Build, which uses it to filter the catalogue and to find the
  // defaults and the saved value.
  m_toolbarId = toolbarId;
  EnableDocking(dockable);
  Build(true);
  return true;
}

void CTNGToolBar::Build(bool restore) {
  const bool large = LargeButtons();
  // The offered records must be complete before SetLayout runs below, since it drops each command
  // that has no record here.
  m_available.clear();
  for (const ToolbarButton& button : fwToolbarCatalogue()) {
    if (!IsButtonAllowed(m_toolbarId, button.command)) continue;
    Record record;
    record.command = button.command;
    if (button.command != ID_TOOLBAR_SEPARATOR) {
      record.picture = large ? button.largePicture : button.smallPicture;
      record.toolTip = ToolTipOf(button.command);
    }
    m_available.push_back(record);
  }
  const std::span<const UINT> defaults = GetDefaultButtons(m_toolbarId);
  // The defaults go in first, so they remain when there is no saved layout to replace them.
  SetLayout(std::vector<UINT>(defaults.begin(), defaults.end()));
  if (restore) {
    RestoreLayout();
  } else {
    ApplyButtonSize();
  }
}

// The pointer goes into m_available and is valid only until the next Build.
const CTNGToolBar::Record* CTNGToolBar::FindRecord(UINT command) const {
  for (const Record& record : m_available) {
    if (record.command == command) return &record;
  }
  return nullptr;
}

std::vector<UINT> CTNGToolBar::GetLayout() const {
  std::vector<UINT> layout;
  for (int i = 0; i < GetCount(); ++i) {
    const UINT id = GetItemID(i);
    // The bar itself marks separators with ID_SEPARATOR, while layouts use the catalogue's
    // ID_TOOLBAR_SEPARATOR. SetLayout translates the other way, so a layout read here can be given
    // back to it.
    layout.push_back(id == ID_SEPARATOR ? ID_TOOLBAR_SEPARATOR : id);
  }
  return layout;
}

void CTNGToolBar::SetLayout(const std::vector<UINT>& commands) {
  std::vector<UINT> ids;
  for (UINT command : commands) {
    // Order and repeats are kept, which lets a layout hold several separators.
    if (!FindRecord(command)) continue;
    ids.push_back(command == ID_TOOLBAR_SEPARATOR ? ID_SEPARATOR : command);
  }
  SetButtons(ids.data(), static_cast<int>(ids.size()));
  // Icons are set by position, so this has to follow SetButtons. Separators have no drawing and
  // are passed over.
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemID(i) != ID_SEPARATOR) SetButtonIcon(i, fwToolbarIcon(GetItemID(i)));
  }
  ApplyButtonSize();
}

void CTNGToolBar::SaveLayout() const {
  platform::RegistryStore::currentUser().setValue(kLayoutKey, LayoutValue(m_toolbarId), LayoutText(GetLayout()));
}

void CTNGToolBar::RestoreLayout() {
  const auto saved = platform::RegistryStore::currentUser().readString(kLayoutKey, LayoutValue(m_toolbarId));
  // The test is whether a value exists, not whether it has content: an empty one is a layout
  // without buttons, and the defaults do not come back.
  if (saved) {
    std::vector<UINT> layout;
    for (QStringView part : QStringView(QString::fromStdString(*saved)).split(u',', Qt::SkipEmptyParts)) {
      bool ok = false;
      const uint command = part.trimmed().toUInt(&ok);
      if (ok) layout.push_back(command);
    }
    SetLayout(layout);
  }
  ApplyButtonSize();
}

void CTNGToolBar::ApplyButtonSize() {
  if (LargeButtons()) {
    SetSizes(kLargeButton, kLargePicture);
  } else {
    SetSizes(kSmallButton, kSmallPicture);
  }
  // The new sizes change the room the bar takes, so the frame arranges its contents again.
  if (m_pOwnerFrame) m_pOwnerFrame->RecalcLayout();
}

// The buttons come back from the registry, not from the bar: a layout that was not saved
// beforehand is lost. Build also reads the large-buttons option again, so this puts a change of it
// into effect.
void CTNGToolBar::Rebuild() {
  SetButtons(nullptr, 0);
  Build(true);
}

void CTNGToolBar::Customize() {
  QToolBar* bar = GetToolBarCtrl();
  // Whether the bar floats, and where, is noted before the dialog can change the bar.
  const bool floating = bar && bar->isFloating();
  const QPoint corner = floating ? bar->window()->pos() : QPoint();

  // The dialog changes the bar as the user works and keeps the layout as
  // it closes: the bar already shows what was kept.
  CCustomizeToolbarDlg dialog(this);
  dialog.DoModal();

  if (floating && bar) {
    // The floating window fits the new buttons and stays where it was.
    bar->adjustSize();
    bar->window()->move(corner);
  }
  m_timerResult = SetTimer(kRepaintTimer, kRepaintDelay);
}

void CTNGToolBar::OnTimer(UINT_PTR id) {
  if (id != kRepaintTimer) return;
  // The timer would go on firing every 1.5 seconds; stopping it makes the repaint happen once.
  KillTimer(kRepaintTimer);
  Repaint();
}

void CTNGToolBar::OnDestroy() {
  // Only a layout that is not kept already is written: a bar that was never
  // changed leaves the registry alone (a start that ends at once writes
  // nothing).
  const std::vector<UINT> layout = GetLayout();
  const auto saved = platform::RegistryStore::currentUser().readString(kLayoutKey, LayoutValue(m_toolbarId));
  const std::span<const UINT> defaults = GetDefaultButtons(m_toolbarId);
  // With a saved value the texts must match exactly, so one that names buttons the bar left out is
  // written again. Without one, the buttons are compared with the defaults; this form of
  // std::equal also compares the lengths.
  const bool kept = saved ? *saved == LayoutText(layout) : std::equal(layout.begin(), layout.end(), defaults.begin(), defaults.end());
  if (!kept) SaveLayout();
}

void CTNGToolBar::HideForGood() {
  // The flag lasts beyond this one hide: OnFrameActivate reads it and hides the bar again each
  // time the frame changes state.
  m_hiddenForGood = true;
  if (QToolBar* bar = GetToolBarCtrl()) bar->hide();
}

void CTNGToolBar::OnFrameActivate(bool activating) {
  QToolBar* bar = GetToolBarCtrl();
  if (!bar) return;
  if (m_hiddenForGood) {
    bar->hide();
  } else if (bar->isFloating()) {
    bar->setVisible(activating);
  }
}

int CTNGToolBar::GetVisibleHeight() const {
  QToolBar* bar = GetToolBarCtrl();
  // In Qt a bar inside a hidden frame is not visible either, so it too counts as 0.
  return bar && bar->isVisible() ? bar->height() : 0;
}

void CTNGToolBar::Repaint() {
  if (QToolBar* bar = GetToolBarCtrl()) bar->repaint();
}
