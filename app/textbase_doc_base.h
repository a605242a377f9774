// CTextbaseDocBase: what the application object and the frames ask of the
// textbase document (CFvarTNGDoc, one per open textbase). The document
// class derives from it; the application opens documents through the
// framework's templates and keeps a pointer to the current one.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/structure_edit.h"
#include "platform/framework/document.h"
#include "platform/framework/window_placement.h"

class CDBCtx;

// What Tools > Options changed, as the document is told (ApplyFormOptions,
// ApplyViewOptions).
enum : uint32_t {
  PREFCHG_FORMS = 0x01,           // fonts, form defaults, entry delimiter or 3-D borders: forms are laid out anew
  PREFCHG_EDGE3D = 0x02,          // 3-D box borders
  PREFCHG_DELIMITER = 0x04,       // the entry delimiter
  PREFCHG_FORM_BKG_FLAG = 0x08,   // bit 0x2000 of the form defaults' FormFlags
  PREFCHG_FORM_BKG_COLOUR = 0x10, // the form background colour
  PREFCHG_APPLY_BKG = 0x20,       // ApplyBkgOpt
  PREFCHG_BOX_FLAG = 0x40,        // bit 8 of the form defaults' BoxFlags
  PREFCHG_BOX_BKG_COLOUR = 0x80,  // the box background colour
};

class CTextbaseDocBase : public CDocument {
 public:
  // The engine context of the document's textbase.
  virtual CDBCtx* GetDBCtx() = 0;
  // Whether the document is the menu-screen pseudo document ("<Search
  // Menu>", open mode 11) rather than a textbase.
  virtual bool IsMenuScreenDocument() const = 0;
  // Whether the user files of the textbase and its secondary textbases must
  // be upgraded now that it opened.
  virtual bool UserFilesNeedUpgrade() const = 0;
  // Closes every window of the document (the document stays).
  virtual void CloseAllWindows() = 0;
  // Opens the first window after an open: `choice` is the after-open
  // value (0: as the textbase and the options say).
  virtual void OpenInitialWindow(int choice) = 0;
  // One idle slice of the report and write-to-file windows; true while one
  // of them has records left to format or write.
  virtual bool DoIdleWork() = 0;

  // --- what the main frame asks ---
  // The menu bar shown while the document has no window: 153, or 188 for
  // the menu-screen pseudo document.
  UINT GetMenuBarId() const { return IsMenuScreenDocument() ? 188 : 153; }
  // Whether every window may close: the records may be left and the active
  // record window's set position is valid.
  virtual bool CanCloseAll() = 0;
  // File > Close: closes the textbase and the document.
  virtual void OnFileClose() = 0;
  // Asks about pending edits of the window of `kind` (128: all windows)
  // before an operation that leaves the current record; false stops it.
  virtual bool ConfirmLeaveRecord(UINT kind) = 0;
  // Closes the document's window of the kind (private message 0x538).
  virtual void CloseWindowOfKind(UINT kind) = 0;
  // Closes a document whose open failed (private message 0x539).
  virtual void CloseOnRequest() = 0;
  // The open actions of the textbase (command 32994).
  virtual void RunOpenActions() = 0;
  // Every form window keeps its placement (before the windows are
  // arranged).
  virtual void RememberWindowPlacements() = 0;
  // Re-checks the textbase's network connection (every 30 seconds).
  virtual void CheckNetworkConnection() = 0;
  // Gives the active window its focus again after an engine error.
  virtual void RefreshActiveView() = 0;
  // Whether the active record window is in overtype mode (the OVR pane).
  virtual bool QueryActiveViewIndicator() = 0;
  // Window > Synchronize Windows turned on: the active form window's record
  // is shown in the other record windows at once.
  virtual void SynchronizeWindows() = 0;

  // --- what the child frames ask: per-kind placements and bar states ---
  // False when none is kept for the kind.
  virtual bool LoadWindowPlacement(WINDOWPLACEMENT& placement, UINT kind) = 0;
  virtual void SaveWindowPlacement(const WINDOWPLACEMENT& placement, UINT kind) = 0;
  // The registry key of the kind's bar state; false for kinds without one.
  virtual bool GetBarStateKey(QString& key, UINT kind) = 0;

  // Menu Screens > Display Current in the menu-screen pseudo document: the
  // start-up menu screen in its window (kind 140), loaded when the window
  // is new. 1 when it shows.
  virtual int ShowStartupMenuScreen() { return 0; }

  // --- what Tools > Options tells ---
  // After OK, with the PREFCHG_ bits of what changed: the form windows take
  // the new form options, then every window the new view options. The
  // defaults have no windows to tell.
  virtual void ApplyFormOptions(uint32_t changes) {}
  virtual void ApplyViewOptions(uint32_t changes) {}
  // Then the record windows show their records again.
  virtual void RefreshRecordViews() {}

  // --- what File > New asks of the document it opened in the new-textbase
  // mode (open mode 2) ---
  // Runs the structure dialogs of the new textbase: the request to make, or
  // null when the user gave up (a request whose result is 2 was given up
  // at its copy options). `definitionFile` skips the dialogs: the request
  // makes the textbase from a definition file the caller names.
  virtual std::unique_ptr<DBEDIT> DefineNewTextbase(const std::string& server, int32_t databaseId,
                                                    bool definitionFile) {
    return nullptr;
  }
  // Makes the textbase's files from the request: 0, or -1 after the
  // engine's error was reported.
  virtual int16_t CreateTextbaseFiles(DBEDIT& request) { return -1; }
};
