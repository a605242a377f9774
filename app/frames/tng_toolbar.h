// CTNGToolBar: the toolbar of the main frame (id 128) and of every child
// frame (id = the frame's window kind). Each toolbar offers a fixed set of
// buttons from one catalogue, shows a default subset, can be customised by
// the user, and keeps the user's layout in the registry
// (Software\Trellic\Trellic Archivon\ToolBars, value "TB_<id>"). Buttons
// are small (24 by 22, 16 by 16 pictures) or, with the large-buttons
// option, large (40 by 38, 32 by 32), as set when the bar is built.
#pragma once

#include <QIcon>
#include <QString>
#include <span>
#include <vector>

#include "platform/framework/tool_bar.h"

class CFrameWnd;

constexpr UINT IDR_MAIN_TOOLBAR = 128;
// Tools > Customize Toolbar > Main (the main frame's) and > Current Window
// (a child frame's).
constexpr UINT ID_TOOLS_CUSTOMIZE_MAIN_TOOLBAR = 32988;
constexpr UINT ID_TOOLS_CUSTOMIZE_WINDOW_TOOLBAR = 32780;
// The catalogue's separator: in default lists and saved layouts.
constexpr UINT ID_TOOLBAR_SEPARATOR = 33028;

// A row of the button catalogue.
struct ToolbarButton {
  UINT command;        // ID_TOOLBAR_SEPARATOR for the separator
  UINT unused;         // a flag of the catalogue that the program does not read
  UINT smallPicture;   // picture ids of the small and the large button
  UINT largePicture;
  const char* picture; // the drawing, ":/toolbar/<picture>.svg"; null for the separator
};

// The catalogue in its order.
std::span<const ToolbarButton> fwToolbarCatalogue();
// The drawing of a catalogue command (null icon when it has none).
QIcon fwToolbarIcon(UINT command);
// A toolbar picture by its name (resources/toolbar/<name>.svg).
QIcon fwToolbarPicture(const char* name);

class CTNGToolBar : public CToolBar {
 public:
  // One button the bar offers.
  struct Record {
    UINT command = 0;   // ID_TOOLBAR_SEPARATOR for the separator record
    UINT picture = 0;   // the small or large picture id, by the option
    QString toolTip;    // the command's string after its "\n"; empty when there is none
  };

  // Makes the bar in `frame` with its toolbar id, builds it with the saved
  // layout and, when dockable, lets it dock on every side and float. False
  // when the bar cannot be made.
  bool CreateBar(CFrameWnd* frame, UINT toolbarId, bool dockable);
  // Works out the offered buttons, shows the default ones and, with
  // `restore`, the saved layout instead when there is one.
  void Build(bool restore);
  // Keeps the current buttons as the bar's saved layout.
  void SaveLayout() const;
  // Shows the saved layout when there is one (buttons the bar does not
  // offer are left out), then sizes the buttons by the option.
  void RestoreLayout();
  // Runs the Customize Toolbar dialog on this bar; afterwards the saved
  // layout is shown and the bar repainted 1.5 seconds later.
  void Customize();
  // Sets the button sizes by the large-buttons option.
  void ApplyButtonSize();
  // Removes every button and builds the bar again with its saved layout.
  void Rebuild();

  // Hides the bar, and its floating window, for the rest of its frame's life.
  void HideForGood();
  bool IsHiddenForGood() const { return m_hiddenForGood; }
  // The frame became active or inactive: a bar hidden for good stays
  // hidden, a floating bar shows only while its frame is active.
  void OnFrameActivate(bool activating);
  // The bar's height when it shows, else 0.
  int GetVisibleHeight() const;
  void Repaint();

  UINT GetToolbarId() const { return m_toolbarId; }
  const std::vector<Record>& GetAvailable() const { return m_available; }
  // The offered record of a command (the separator record for
  // ID_TOOLBAR_SEPARATOR), or null.
  const Record* FindRecord(UINT command) const;
  // The buttons shown, ID_TOOLBAR_SEPARATOR for a separator.
  std::vector<UINT> GetLayout() const;
  // Shows these buttons; those the bar does not offer are left out.
  void SetLayout(const std::vector<UINT>& commands);

  // Whether toolbar `toolbarId` offers `command`: the main toolbar offers
  // every catalogue command but those of its exclusion list, the others
  // only those of their lists; the separator always.
  static bool IsButtonAllowed(UINT toolbarId, UINT command);
  // The buttons shown when there is no saved layout.
  static std::span<const UINT> GetDefaultButtons(UINT toolbarId);

 protected:
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CFrameWnd* m_pOwnerFrame = nullptr;
  UINT m_toolbarId = IDR_MAIN_TOOLBAR;
  std::vector<Record> m_available;  // in catalogue order
  bool m_hiddenForGood = false;
  UINT_PTR m_timerResult = 0;
};
