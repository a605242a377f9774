// CSearchMenuDesignViewHelper: the menu-screen layout logic on the layout
// surface, which the run-time menu screen and the menu-screen designer
// share. It keeps the folder and name of the menu file shown, opens a
// menu-screen file into its window (OpenMenuScreenFile), and makes the
// menu screen's boxes (CSearchMenuBox). The run-time window's helper runs
// the boxes (RunMenuBox); the designer's lays them out.
#pragma once

#include <memory>
#include <string>

#include "forms/surface/design_util_view_helper.h"

class CSearchMenuBox;

// Form options of a menu screen.
enum : uint16_t {
  FORMO_MENU_FILE_FOLDER = 0x0004,  // "Do not retain path": targets lie in the menu file's folder
  FORMO_MENU_ICONS = 0x0200,        // "Show menu icons"
};

class CSearchMenuDesignViewHelper : public CDesignUtilViewHelper {
 public:
  explicit CSearchMenuDesignViewHelper(uint32_t windowKind);
  ~CSearchMenuDesignViewHelper() override;

  // The menu file shown: its folder (with its trailing separator) and its
  // name without the extension; empty before one is opened.
  const std::string& GetMenuFileDirectory() const { return m_menuFolder; }
  const std::string& GetMenuFileName() const { return m_menuName; }
  // Loads a menu-screen file into the window: its boxes made, laid out
  // and shown, the frame titled. 0; -1 when no name is given; 1 when the
  // file cannot be read or shown, after 17222 "Failed to activate form
  // window." (the file's own error reported first).
  // The menu-screen designer reads its file its own way.
  virtual int OpenMenuScreenFile(const std::string& folder, const std::string& name, const std::string& extra = {});
  // The run-time menu-screen window (kind and sub-id) a designer was
  // started from; the run-time window keeps none.
  virtual void SetMenuSource(UINT kind, UINT subId) {}

  bool ShowsMenuIcons() const { return (m_formOptions & FORMO_MENU_ICONS) != 0; }
  // Whether the window runs its boxes (the run-time menu screen).
  virtual bool IsRunTimeMenu() const { return false; }
  // Runs a clicked box (the run-time menu screen's); nothing here.
  virtual void RunMenuBox(CSearchMenuBox& box) {}

  // Boxes of kind 1 are menu boxes here.
  std::unique_ptr<CBox> CreateBox(uint16_t kind) override;
  int GetObjectKind() const override { return FORMOBJ_MENU_SCREEN; }

 protected:
  void SetMenuFile(const std::string& folder, const std::string& name) {
    m_menuFolder = folder;
    m_menuName = name;
  }

 private:
  std::string m_menuFolder;
  std::string m_menuName;
};
