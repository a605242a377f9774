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

// The contract every box-properties dialog keeps with the surface. The ten
// operations come first, in the order the dialogs define them; the window
// calls after them are what the surface needs to make and drop the window.
class CDesignerDlg {
 public:
  virtual ~CDesignerDlg() = default;

  // Applies every page's changes to the selection: 1 when all was applied
  // (or nothing was pending), 0 when a page refused a value (the dialog
  // stays pending; pages before it have sent theirs).
  virtual int Apply() = 0;
  // Drops the pending flag and turns page validation off (changes are being
  // thrown away).
  virtual void Reset() = 0;
  // The active page's data exchange: false (the user told) when a control
  // does not hold a value the page can take.
  virtual bool ValidateActivePage() = 0;
  // Reloads every page from the selection and sets the title; keepRow keeps
  // the content row shown.
  virtual void Retarget(bool keepRow) = 0;
  virtual void SetPending(bool pending) = 0;
  virtual void Show(bool show) = 0;
  // Typed content-item text not yet added: 1 none, 2 the user keeps editing
  // it, 6 it was discarded.
  virtual int CheckItemPending() = 0;
  // Called before the surface tests for pending changes.
  virtual void PrepareApply() = 0;
  // The shared page that is active (SHAREDPAGE_*), 0 for another.
  virtual int GetSharedPage() const = 0;
  // Turns to a shared page when the dialog has it; other codes do nothing.
  virtual void ActivateSharedPage(int page) = 0;

  // The surface the dialog edits; set each time the dialog is shown.
  virtual void SetSurface(CDesignUtilViewHelper* surface) = 0;
  // Makes the modeless window from the dialog's template (no parent):
  // false when it cannot be made. DestroyDialogWindow leaves the object.
  virtual bool CreateDialogWindow() = 0;
  virtual void DestroyDialogWindow() = 0;
  virtual bool HasWindow() const = 0;
};

// The pages every kind's dialog may share, kept in front when the
// selection moves to another kind.
enum : int {
  SHAREDPAGE_NONE = 0,
  SHAREDPAGE_POSITION = 1,
  SHAREDPAGE_LABELS = 2,
  SHAREDPAGE_FONT = 3,
  SHAREDPAGE_ICON = 4,
};

// Makes the dialog of a selection kind with its page templates.
using PROPERTIESDIALOGFACTORY = std::function<std::unique_ptr<CDesignerDlg>(const PROPERTYPAGES& pages)>;

// The property sheets install their factory; without one no dialog is
// made and OpenPropertiesDialog answers 0.
void desSetPropertiesDialogFactory(PROPERTIESDIALOGFACTORY factory);
const PROPERTIESDIALOGFACTORY& desPropertiesDialogFactory();
