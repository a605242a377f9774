// CDesignViewHelper: what every designer of a stored design object needs,
// on top of the layout surface: opening an object under the object lock
// (or read-only, when someone else holds it or the user may not change
// public objects), starting a new one, choosing a name, saving (the open
// windows of the same form reconciled and reloaded), printing the
// definition, the layout checks after a save, the design-time tab order,
// and asking to save on close. The form designer derives from it
// (form_design_view_helper.h); the query-screen designer will.
//
// The object being designed is the helper's m_reference: its name (the
// context's untitled name for a new or read-only object), flags and
// layout. Results: 0 success, -1 failure or cancel, kDesignCancelled where
// a caller must tell a user's cancel apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/state.h"
#include "forms/surface/design_util_view_helper.h"

// Designer state bits, kept in the document's state word.
enum : uint32_t {
  DSTATE_TABULAR = 0x00000020,         // tabular design
  DSTATE_CONTENT_SHOWN = 0x00000080,   // the boxes show their content descriptions
  DSTATE_READ_ONLY = 0x00000200,       // the object must be saved under a new name
  DSTATE_WORK_IN_MARGIN = 0x00100000,  // working in the margin area
  DSTATE_LABEL = 0x20000000,           // label design
  DSTATE_MARGIN_SHOWN = COND_MARGIN_SHOWN,  // the margin area is shown
};

// Design kinds (stored with the form as its layout kind).
enum : uint8_t {
  DESIGN_FREE_FORM = 1,
  DESIGN_TABULAR = 2,
  DESIGN_LABEL = 3,
};

// Layouts of a new object (the Open dialog's start codes).
enum : uint8_t {
  NEWLAYOUT_BASIC = 1,
  NEWLAYOUT_BLANK = 2,
  NEWLAYOUT_TABULAR = 3,
  NEWLAYOUT_LABEL = 4,
};

// The context's name of an untitled design (a new object, a read-only one
// to be saved under a name, a menu screen without its file).
std::string desUntitledName(const CTX* ctx);

// The answer of an operation the user cancelled, where the caller must
// tell it from a failure.
constexpr int kDesignCancelled = -14;

class CDesignViewHelper : public CDesignUtilViewHelper {
 public:
  explicit CDesignViewHelper(uint32_t windowKind);
  ~CDesignViewHelper() override;

  // --- The designers' operations, in this order ---------------------------

  virtual int ApplyLabelSheet(const TBOBJINFO& reference) { return 0; }
  virtual int OpenDesignCommand() { return -1; }
  // Clears the selection, lets go of the object held, and starts an
  // untitled private object of the reference's layout.
  virtual int StartNewObject(const TBOBJINFO& reference);
  // Opens a stored object, locked for this user or read-only (asked or
  // told); -1 when the user declined (a designer just started then closes).
  virtual int OpenExistingObject(const TBOBJINFO& reference);
  // Save (a new, read-only or untitled object asks for a name) and Save
  // As. 0; -1 failed or cancelled; kDesignCancelled when a window of the
  // form kept its record changes.
  virtual int SaveObject(bool saveAs);
  // The Save As dialog: 0 with the chosen reference, -1 on Cancel.
  virtual int ChooseObjectName(TBOBJINFO& chosen);
  virtual int PrintDefinition();
  virtual int ToggleViewRecords(bool onlyIfOn) { return 0; }
  virtual int AfterObjectOpened();
  virtual int ToggleMarginArea() { return -1; }

  // --- Lifecycle --------------------------------------------------------------

  void StartDesign() override;
  void EndDesign() override;
  bool JustStarted() const { return m_justStarted; }
  void ClearJustStarted() { m_justStarted = false; }
  // Reads the object into the helper (new ones are made empty): 0 or -1.
  virtual int LoadDesignForm(const TBOBJINFO& reference);
  // Reloads the helper's form from `reference` and starts it.
  int ReloadDesignObject(const TBOBJINFO& reference);
  // Asks 16801 (or the query-screen designer's question) when the form
  // changed: Cancel -1, Yes saves (-1 when that failed), No forgets the
  // changes. 0 otherwise.
  int QuerySaveChanges() override;
  int QueryCloseForm() override;
  int IsInDesign() const override { return 1; }
  uint8_t DesignKind() const { return m_designKind; }
  void ResetForm() override;

  // --- Names and locks ----------------------------------------------------------

  std::string UntitledName() const;
  bool IsUntitledName(const std::string& name) const;
  bool HoldsLock() const { return m_locked; }
  const TBOBJINFO& LockedObject() const { return m_lockedObject; }
  void UnlockObject();
  void LockObject();

  // --- Saving -------------------------------------------------------------------------

  // The windows showing the form of this name: 0, kDesignCancelled when an
  // edit window's record changes were kept or a record skeleton has
  // changes, -1 when saving a record failed.
  int ReconcileOpenWindows(const std::string& name);
  // The checks after a save, each an information message: the page width
  // (16830, 16835), the margin boxes (16839, 16885, 16886) and the label
  // height (16838). Each answers the message shown, 0 for none.
  uint16_t CheckPageWidth();
  uint16_t CheckMarginBoxes();
  uint16_t CheckLabelHeight();
  void RunLayoutChecks();
  // The printer's unprintable offsets (left, top) in screen pixels; 0
  // without a printer.
  virtual QPoint UnprintableOffsets() const;

  // --- The design-time tab order --------------------------------------------------

  void BuildTabOrder() override;
  CBox* GetFirstTabBox(bool includeSkipped) const override;
  CBox* GetLastTabBox(bool includeSkipped) const override;
  CBox* GetNextTabBox(CBox* box, bool forward, bool includeSkipped) const override;
  const std::vector<CBox*>& DesignTabOrder() const { return m_designTabOrder; }

  int OnRecordRemoved(int32_t recno) override;

 protected:
  // Resets what the designer shows: title, display flags, the two-state
  // command texts, the margin, label and tabular states.
  void ResetDesignDisplay();
  // Brings the stored definition's read-only option (0x400) to bear.
  static constexpr uint16_t kOpenReadOnlyOption = 0x0400;

  uint8_t m_designKind = DESIGN_FREE_FORM;
  bool m_justStarted = false;
  bool m_locked = false;
  TBOBJINFO m_lockedObject;
  std::vector<CBox*> m_designTabOrder;
};
