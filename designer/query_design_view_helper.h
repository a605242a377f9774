// CQBEDesignViewHelper: the query-screen designer's helper (window kind
// 148), a CDesignViewHelper whose objects are query screens. What differs
// from the form designer: how a screen is started (Basic or Blank, a saved
// screen, the query window's changed screen with its connectors, or a
// display or edit form turned into a query screen), its boxes (query boxes
// whose connector lives in their flags), the check that the record area
// has a box with contents before a save, and the query operators shown at
// design time as the screen asks.
#pragma once

#include "designer/design_view_helper.h"

// Design kind of a query screen.
constexpr uint8_t DESIGN_QUERY_SCREEN = 4;

class CQBEDesignViewHelper : public CDesignViewHelper {
 public:
  CQBEDesignViewHelper();
  ~CQBEDesignViewHelper() override;

  void StartDesign() override;
  // Open Query Screen: the open dialog, then the start chosen. 0, or -1
  // when cancelled (a designer just started then closes) or failed.
  int OpenDesignCommand() override;
  int StartNewObject(const TBOBJINFO& reference) override;
  // A display or edit form is read as a form and turned into an unnamed
  // query screen whose vertical unit is the text line.
  int LoadDesignForm(const TBOBJINFO& reference) override;
  // The record-area check first (16854): a screen without a box that has
  // contents is not saved.
  int SaveObject(bool saveAs) override;
  // Whether some record-area box has contents; says 16854 when not.
  bool CheckRecordArea();
  // Copies the query window's screen (its boxes' connectors in list
  // order) as a new untitled, modified screen.
  int CopyCurrentQueryScreen();

  // The Basic screen: a query box for every searchable field, made as
  // the query window makes them.
  int CreateDefaultBoxes(int options) override;
  int GetObjectKind() const override;
  int PrepareRunTimeValues() override;
  int CheckRecordBeforeLeave() override;
  std::unique_ptr<CBox> CreateBox(uint16_t kind) override;
  std::unique_ptr<CBox> CreateBoxOfKind(uint16_t kind) override;
  // Pasted boxes: the kinds this designer takes from the copying window.
  std::unique_ptr<CBox> CreateClipboardBox(int32_t sourceKind, uint16_t kind, uint16_t area) override;
  // Add Query Box, Add Sets Box and the other Add commands: a new query
  // box carries the designer's new-box state.
  CBox* AddDesignBox(uint16_t kind) override;

  // Screen Script (33051) through the installed dialog: 0 when the script
  // changed, -1 otherwise.
  int EditScreenScript();
  // The screen as a web search page (design_html_export.cpp): into the
  // open file of the HTML preview, or, without one, into a file the user
  // chooses (family 12297), reported by 17201. 0 written; -1 declined,
  // cancelled or failed (the engine's error reported).
  int ExportQueryScreenToHtml(tagTFILE* file = nullptr);
  // Screen Properties (33029) through the installed sheet: 0 when it
  // stored changes (the screen laid out again), -1 otherwise.
  int EditScreenProperties();

  static constexpr uint32_t kNewQueryBoxState = 0x00040000;

 private:
  enum : uint8_t { LOAD_RECORD_FORM = 1, LOAD_QUERY_SCREEN = 2 };
  uint8_t m_loadMode = LOAD_QUERY_SCREEN;
};
