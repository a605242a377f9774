// CMenuDesignViewHelper: the menu-screen designer's helper (window kind
// 141), the menu-screen layout of CSearchMenuDesignViewHelper with what
// designing adds. Menu screens are files (".cbm"; older ".tbm" files are
// read and saved anew as ".cbm"), not textbase elements: no object lock is
// taken, the file is the unit.
//
// It keeps the file's extension and the title shown (at most 50
// characters), the Open Menu Screen request, and the run-time menu-screen
// window it was started from (by its kind and sub-id, so that a window
// closed meanwhile is simply gone). Open Menu Screen offers that window's
// file, else the start-up menu screen, as the current one; New asks the
// new file's name at once; Save checks the boxes first (16892, 16893,
// 16896), clears or fills the targets' folders, writes the file and has
// every run-time window showing it read it again. Closing asks 16894.
#pragma once

#include <string>

#include "forms/surface/search_menu_design_view_helper.h"
#include "textbase/menus/ask_tbm_file_dlg.h"

// Design kind of a menu screen.
constexpr uint8_t DESIGN_MENU_SCREEN = 5;
// The Add kind of a menu-screen box (a CSearchMenuBox of type 128).
constexpr uint16_t kAddMenuScreenBox = 32;

class CMenuDesignViewHelper : public CSearchMenuDesignViewHelper {
 public:
  CMenuDesignViewHelper();
  ~CMenuDesignViewHelper() override;

  // --- Lifecycle ------------------------------------------------------------------------

  // The surface starts and Open Menu Screen (32955) comes up at once.
  void StartDesign() override;
  bool JustStarted() const { return m_justStarted; }
  void SetMenuSource(UINT kind, UINT subId) override;
  // The run-time window the designer came from, while it is open.
  class CSearchMenu* SourceWindow() const;
  int QuerySaveChanges() override { return QuerySaveMenuChanges(); }
  int QueryCloseForm() override;
  int IsInDesign() const override { return 1; }
  uint8_t DesignKind() const { return m_designKind; }
  const std::string& Title() const { return m_title; }
  const std::string& Extension() const { return m_extension; }
  // The context's name of an untitled design.
  std::string UntitledName() const;

  // --- Files ------------------------------------------------------------------------------

  // Open Menu Screen: the current file, the dialog, then the choice. 0;
  // -1 when cancelled or failed (a designer just started then closes).
  int OpenMenuScreenCommand();
  // A new empty menu screen whose file is asked at once (Cancel: -1).
  int NewMenuScreen();
  // Reads the file into the designer: 0, or -1 with the engine error
  // pending (17222 when the reading left none).
  int OpenMenuScreenFile(const std::string& folder, const std::string& name,
                         const std::string& extension = {}) override;
  // Reloads the designer's file, or an empty menu screen without one.
  int ReloadNamedObject(const std::string& name) override;
  // Save and Save As: 0, or -1 when the check, the dialog or the writing
  // stopped it.
  int SaveMenuScreen(bool saveAs);
  // 16894 when the menu screen changed: Yes saves, No forgets; Cancel -1.
  int QuerySaveMenuChanges();
  // The boxes that open something: for saving every textbase and
  // menu-screen box must name its target and there must be one (16892,
  // 16893, 16896, said here); for an export some box must run a search
  // (nothing said).
  bool ValidateMenuScreen(bool forExport);
  // Every box's target folders emptied, or empty ones given `folder`.
  void ClearBoxPaths();
  void FillBoxPaths(const std::string& folder);

  // --- Boxes --------------------------------------------------------------------------------

  std::unique_ptr<CBox> CreateBox(uint16_t kind) override;
  std::unique_ptr<CBox> CreateBoxOfKind(uint16_t kind) override;
  // Pasted boxes: the kinds this designer takes from the copying window.
  std::unique_ptr<CBox> CreateClipboardBox(int32_t sourceKind, uint16_t kind, uint16_t area) override;
  // Add Textbase Box (BOXK_FIELD), Add Menu Screen Box (kAddMenuScreenBox)
  // and the other Add commands: the new box is made current.
  CBox* AddDesignBox(uint16_t kind) override;
  // The position text, and the menu-box slot naming the first selected
  // box's target.
  void UpdatePositionStatus() override;
  // The full name of a box's target (its folder left out when the menu
  // screen keeps no paths); empty for a box without one.
  std::string TargetName(const CBox& box) const;
  // The help topics of commands the menu-screen designer shows its own
  // pages for (Boundaries, Add Text Box, the Select All submenu, Delete Box).
  static uint16_t MapHelpId(uint16_t id);

  // Screen Script (33051) through the installed dialog: 0 when the script
  // changed, -1 otherwise.
  int EditMenuScreenScript();
  // Screen Properties (32967) through the installed sheet of the menu kind:
  // 0 when it stored changes (the screen laid out again), -1 otherwise.
  int EditMenuScreenProperties();
  // Print Definition (32958): the file's full name, then the readable
  // definition dump, into a plain-text print job. 0; -1 when cancelled.
  int PrintDefinition();

 private:
  // Takes the file chosen as the designer's: folder, name, title.
  void TakeFile(const std::string& folder, const std::string& name);
  void TakeUntitled();
  void CloseIfJustStarted();
  void ShowTitle();

  std::string m_extension;
  std::string m_title;
  MENUFILEREQUEST m_request;
  UINT m_sourceKind = 0;
  UINT m_sourceSubId = 0;
  uint8_t m_designKind = DESIGN_MENU_SCREEN;
  bool m_justStarted = false;
  bool m_adding = false;
};
