// The menu bars of the main frame. Each popup is loaded once from a
// one-popup submenu resource; every bar is assembled from a bar resource
// whose popups only name the submenus to take, so all bars share the same
// popups: a check mark, a new text or an added item set in one popup shows
// in every bar that holds it. On top of the resources come the script menu
// items, the Applications popup of the textbase's HTML applications and
// the two-state texts of nine commands.
//
// The bars, popups and the two-state texts are QMenus whose parent is the
// frame's widget; they live until DestroyMenus or the frame goes.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/framework/types.h"

class CMDIFrameWnd;
class QAction;
class QMenu;

// Menu resources of the program's frames.
enum : UINT {
  IDR_FLVR_SUBM_WINDOW = 140,        // the Window popup: the list of open windows goes into it
  IDR_FLVR_SUBM_TOOLS = 183,         // the textbase windows' Tools popup: Applications goes after it
  IDR_FLVR_SUBM_APPLICATIONS = 197,  // the Applications popup
  IDR_TOGGLE_TEXTS = 181,            // the two-state texts: popup 0 variant 0, popup 1 variant 1
  IDR_BAR_STANDARD = 153,            // the bar of the record windows and of a textbase with no window
  IDR_BAR_PREVIEW = 158,
  IDR_BAR_EDIT_SECONDARY = 159,
  IDR_BAR_NO_TEXTBASE = 188,         // no textbase open; also a frame whose view sets no bar
};

// Commands of the menus' run-time items.
enum : UINT {
  ID_SCRIPT_MENU_FIRST = 33139,  // the user's script items: 33139 to 33158
  ID_SCRIPT_MENU_LAST = 33158,
  ID_APPLICATION_FIRST = 33008,  // the textbase's HTML applications: 33008 to 33017
  ID_APPLICATION_LAST = 33017,
};

// What a script menu entry of the user store asks for. The store comes
// with the automation; it hands its menu array over as these.
enum ScriptFunctionCode : int {
  FunctionCodeNONE = 0,       // nothing on the menu
  FunctionCodeSEPARATOR = 1,  // a separator
  // any other code: an item that runs the entry's function
};

struct ScriptMenuEntry {
  int functionCode = FunctionCodeNONE;
  QString menuText;
  bool disabled = false;  // the item is shown grayed
  UINT menuID = 0;        // the submenu it goes in (131 File, 134 Edit, ...)
  UINT commandId = 0;     // given by RebuildScriptMenus and kept from one rebuild to the next; 0: none yet
};

class CMenuBars {
 public:
  // `frame`: the frame whose menu bar shows the bars; it owns the menus.
  explicit CMenuBars(CMDIFrameWnd* frame);
  ~CMenuBars();
  CMenuBars(const CMenuBars&) = delete;
  CMenuBars& operator=(const CMenuBars&) = delete;

  // Loads every submenu, assembles every bar and keeps the two-state texts,
  // in the program's order (the order decides only list order).
  void LoadAll();
  // Loads a submenu resource and keeps its first popup without the commands
  // that are never offered and without leading and doubled separators.
  // False when the resource cannot be loaded (nothing is kept).
  bool LoadSubmenu(UINT id);
  // Assembles bar `id` from its resource: each placeholder's submenu popup,
  // shared, under that submenu's caption; placeholders of submenus not
  // loaded are skipped. A bar that cannot be loaded is kept without a menu.
  // 181 loads the two-state texts instead.
  void AssembleMenuBar(UINT id);

  // The assembled bar, or null (never assembled, or its resource missing).
  QMenu* GetMenuBar(UINT id) const;
  // The popup of a loaded submenu, or null.
  QMenu* FindSubmenu(UINT id) const;
  // The id of the submenu whose popup that is, or 0.
  UINT FindSubmenuOfPopup(const QMenu* popup) const;
  // The popup that lists the open windows (submenu 140's), or null.
  QMenu* GetWindowPopup() const;
  // Where the Applications popup was put into bar `id`, or -1.
  int GetApplicationsPosition(UINT id) const;

  // Checks or unchecks the command's items in every bar, nested popups
  // included.
  void CheckMenuItemAll(UINT command, bool on);
  // Gives the command's items in every bar a new text: `text` when given,
  // else the command's text of variant 0 or 1 in the two-state texts. A
  // command the two-state texts do not hold, without a text, keeps its text.
  void RenameMenuItemAll(UINT command, int variant, const QString* text = nullptr);

  // Puts the script entries into their submenus afresh. Entries without a
  // command get the lowest of 33139-33158 that no entry holds; when none is
  // left the entry is not shown. Separators end no popup.
  void RebuildScriptMenus(std::vector<ScriptMenuEntry>& entries);
  // Fills the Applications popup with one item per name (at most ten,
  // commands 33008 on) and puts it right after Tools in every bar that has
  // the textbase windows' Tools popup, except the preview and edit
  // secondary record bars. No names: nothing changes.
  void BuildApplicationsMenu(const QStringList& names);
  // Takes the Applications popup out of the bars again.
  void RemoveApplicationsMenu();

  // Deletes the bars (their popups stay until the submenus go), then the
  // submenus and the two-state texts.
  void DestroyMenus();

 private:
  struct Submenu {
    UINT id;
    QPointer<QMenu> resource;  // the loaded resource; its first popup is what the bars show
    QMenu* popup;
  };
  struct Bar {
    UINT id;
    QPointer<QMenu> menu;           // null when the resource could not be loaded
    int applicationsPosition = -1;  // where the Applications popup was inserted
  };

  // Shows a bar again after its popups changed, when it is the one shown.
  void RefreshShownBar();

  CMDIFrameWnd* m_frame;
  std::vector<Submenu> m_submenus;  // in loading order
  std::vector<Bar> m_bars;          // in loading order
  QPointer<QMenu> m_windowPopup;
  QPointer<QMenu> m_toggleTexts;
};

// The menu bar a window of `kind` shows while it is active; 188 for kinds
// that set none.
UINT fwMenuBarOfKind(UINT kind);

// The item for `command` in `menu` or its nested popups, or null.
QAction* fwFindMenuCommand(const QMenu* menu, UINT command);
