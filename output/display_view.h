// The display window (kind 130): one record of the current set at a time,
// shown through the textbase's current display form. CDisplayViewHelper is
// its form logic (and the base the editing helpers build on); CDisplayView
// is the window, its commands and its Find host.
#pragma once

#include <cstdint>

#include "app/frames/find_replace_handler.h"
#include "forms/form_window_view.h"
#include "forms/persistent_view_helper.h"

class CCmdUI;
class CFvarTNGDoc;

// Record flags (command enabling): the textbase-context states that
// disable each record command of the display and report windows.
enum : uint32_t {
  DISABLE_IMAGES = 0x2040000,
  DISABLE_PRINT_RECORD = 0x11000800,
  DISABLE_PRINT_SET = 0x10000800,
  DISABLE_DUPLICATE = 0x409,
  DISABLE_DELETE = 0x80003,
  DISABLE_OMIT = 0x12080800,
  DISABLE_COPY_RECORD = 0x2000000,
};

class CDisplayViewHelper : public CPersistentViewHelper {
 public:
  CDisplayViewHelper();

  // Boxes switch their redrawing and scroll into view only in windows the
  // user works in.
  int IsInteractive() const override { return 1; }
  // The record, then whether any record-area box shows a search hit.
  int LoadRecord(int flags) override;
  // The record shown left the set: its pending state goes and the window
  // takes the place of the records removed; other records change nothing.
  int OnRecordRemoved(int32_t recno) override;
  // Moves to the position and shows its record: 1 when it moved.
  int GoToSetPosition(int32_t position) override;
  bool LoadsAtSetPosition() const override { return true; }
  // A display form has no margin: only the record area is read.
  int IsBoxListCode(uint8_t code) const override { return code == BOXLIST_RECORD ? 1 : 0; }
  // A form without a record-area box says 17214 and gives way to the
  // Basic form (-1).
  int CheckFormUsable() override;

 protected:
  // The base of the editing helpers, for windows of another kind.
  explicit CDisplayViewHelper(uint32_t windowKind);
};

class CDisplayView : public CFormWindowView, public CSRHandler {
 public:
  CDisplayView();
  ~CDisplayView() override;

  CDisplayViewHelper& DisplayHelper();

  void OnInitialUpdate() override;
  // Records written elsewhere (HINT_RECORDS_CHANGED): the record shown is
  // loaded again when it is among them.
  void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) override;
  void OnActivate(bool activating) override;

  // Find: the request goes to the form search.
  void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                     const QString& replaceText) override;

 protected:
  CFvarTNGDoc* Document() const;
  // The textbase context has none of the bits (always false without one).
  bool NoneOf(uint32_t mask) const;

  void OnShowImages();
  void OnUpdateShowImages(CCmdUI* pCmdUI);
  void OnRefresh();
  void OnUpdateAlways(CCmdUI* pCmdUI);
  void OnPrint(UINT id);
  void OnUpdatePrint(CCmdUI* pCmdUI);
  void OnFind();
  void OnDuplicate();
  void OnUpdateDuplicate(CCmdUI* pCmdUI);
  void OnDelete();
  void OnUpdateDelete(CCmdUI* pCmdUI);
  void OnOmit();
  void OnUpdateOmit(CCmdUI* pCmdUI);
  void OnCopyRecord();
  void OnUpdateCopyRecord(CCmdUI* pCmdUI);
  void OnHighlight(UINT id);
  void OnUpdateHighlight(CCmdUI* pCmdUI);
  void OnGoToBox();
  void OnSelectWindowForm();
  void OnEditCommand(UINT id);
  void OnUpdateEditCommand(CCmdUI* pCmdUI);
  void OnFitWindow();
  void OnUpdateFitWindow(CCmdUI* pCmdUI);
  void OnPageCommand(UINT id);
  void OnUpdatePageCommand(CCmdUI* pCmdUI);
  LRESULT OnSizeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};
