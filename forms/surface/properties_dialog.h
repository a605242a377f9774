// The box-properties dialogs as the layout surface sees them. The surface
// keeps one modeless dialog per selection kind (1 to 12), made the first
// time that kind is shown; the dialogs themselves (their pages, controls
// and checks) belong to the property sheets, which install a factory. The
// surface talks to a dialog only through this interface, and a dialog
// talks back through the surface's property calls (SetProperty,
// IsPropertyUniform, ...).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class CDesignUtilViewHelper;

// The templates the surface picks for a kind's dialog and its pages, set
// before the dialog is made (0: the page is not used).
struct PROPERTYPAGES {
  int kind = 0;               // the selection kind (1 to 12)
  uint16_t dialog = 0;        // the dialog's template ("Form Box Properties" 2648, ...)
  uint16_t position = 0;
  uint16_t labels = 0;
  uint16_t font = 0;
  uint16_t contents = 0;
  uint16_t html = 0;
  uint16_t names = 0;
  int dialogKind = 0;         // query and sets boxes share a dialog class: 2 or 6
  int menuBoxKind = 0;        // textbase and menu-screen boxes share one: 3 or 8
  bool marginArea = false;    // the Position page offers the margin area
  bool operator==(const PROPERTYPAGES&) const = default;
};

class CBoxPropertiesDialog {
 public:
  virtual ~CBoxPropertiesDialog() = default;

  // The surface the dialog edits; set each time the dialog is shown.
  virtual void SetSurface(CDesignUtilViewHelper* surface) = 0;
  // Makes the modeless window from the dialog's template (no parent):
  // false when it cannot be made. DestroyWindow leaves the object.
  virtual bool CreateDialogWindow() = 0;
  virtual void DestroyDialogWindow() = 0;
  virtual bool HasWindow() const = 0;
  virtual void Show(bool show) = 0;
  // The page's data exchange: false (the user told) when a control does
  // not hold a value the page can take.
  virtual bool Validate() = 0;
  // Applies the page's changes to the selection: 0 when applied.
  virtual int Apply() = 0;
  // Shows the selection's values again, dropping the page's changes.
  virtual void Revert() = 0;
  // Takes the selection anew (after it changed).
  virtual void Refresh() = 0;
  virtual int GetPageIndex() const = 0;
  // Turns to the page when the dialog has it.
  virtual void SetPageIndex(int index) = 0;
};

// Makes the dialog of a selection kind with its page templates.
using PROPERTIESDIALOGFACTORY = std::function<std::unique_ptr<CBoxPropertiesDialog>(const PROPERTYPAGES& pages)>;

// The property sheets install their factory; without one no dialog is
// made and OpenPropertiesDialog answers 0.
void desSetPropertiesDialogFactory(PROPERTIESDIALOGFACTORY factory);
const PROPERTIESDIALOGFACTORY& desPropertiesDialogFactory();
