// The edit windows: CEditRecordView (kind 131), in which a record of the
// open textbase is edited through its edit form, and CEditLinkedRecordView
// (kind 142), in which the record of a secondary textbase that a link box
// of the edit window names is edited. Both are scrolling form views over
// an editing helper that carry the edit windows' commands; CEditingView is
// what they share with the record skeleton editor, CRecordEditingView what
// they share besides (saving the record, Browse Files). The document opens
// them on a record (EditRecord, EditSecondaryRecord) and runs their saves.
#pragma once

#include <memory>

#include "app/frames/find_replace_handler.h"
#include "editing/edit_linked_view_helper.h"
#include "editing/editing_view_helper.h"
#include "forms/form_window_view.h"

class CFvarTNGDoc;

class CEditingView : public CFormWindowView, public CSRHandler {
 public:
  CEditingViewHelper& EditingHelper() { return *m_editing; }
  CFvarTNGDoc* Doc();

  void OnInitialUpdate() override;
  void OnActivate(bool activating) override;
  bool IsOverwriteModeActive() const override;
  // Find and Replace: the request goes to the form search.
  void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                     const QString& replaceText) override;

 protected:
  explicit CEditingView(std::unique_ptr<CEditingViewHelper> helper);
  // Opens the window's form; the secondary edit window reads its
  // textbase's current choices first.
  virtual int OpenWindowForm();

  void OnDestroy();
  void OnTimer(UINT_PTR id);
  LRESULT OnSizeChanged(WPARAM, LPARAM);
  void OnUpdateAlways(CCmdUI* pCmdUI);
  void OnPasteEntry();
  void OnUpdatePasteEntry(CCmdUI* pCmdUI);
  void OnNewEntry();
  void OnDeleteEntry();
  void OnEntryMark();
  void OnUpdateEntryCommand(CCmdUI* pCmdUI);
  void OnUpdateDeleteEntry(CCmdUI* pCmdUI);
  void OnSelectEntry();
  void OnUpdateSelectEntry(CCmdUI* pCmdUI);
  void OnInsertDate();
  void OnInsertTime();
  void OnInsertSeries();
  void OnUpdateInsert(CCmdUI* pCmdUI);
  void OnRefresh();
  void OnUpdateRefresh(CCmdUI* pCmdUI);
  void OnSpellCheck();
  void OnRichTextEditor();
  void OnUpdateRichTextEditor(CCmdUI* pCmdUI);
  void OnBrowseChoices();
  void OnUpdateBrowseChoices(CCmdUI* pCmdUI);
  void OnFind();
  void OnReplace();
  void OnGoToBox();
  void OnEditCommand(UINT id);
  void OnUpdateEditCommand(CCmdUI* pCmdUI);
  void OnFitWindow();
  void OnUpdateFitWindow(CCmdUI* pCmdUI);
  void OnPageCommand(UINT id);
  void OnUpdatePageCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  CEditingViewHelper* m_editing;  // the helper the form view owns
  bool m_timerStarted = false;
};

class CRecordEditingView : public CEditingView {
 protected:
  explicit CRecordEditingView(std::unique_ptr<CEditingViewHelper> helper) : CEditingView(std::move(helper)) {}
  void OnSaveRecord();
  void OnUpdateSaveRecord(CCmdUI* pCmdUI);
  void OnBrowseFiles();
  void OnUpdateBrowseFiles(CCmdUI* pCmdUI);
  // Browse Thesaurus (33067): the thesaurus browse window on the edit box.
  void OnBrowseThesaurus();
  void OnUpdateBrowseThesaurus(CCmdUI* pCmdUI);
  // Print (and the edit window's Print Preview) asks to save changes
  // first (17992); the record number to print, 0 for a new record.
  int32_t RecordToPrint();
  void OnPrint();
  void OnUpdatePrint(CCmdUI* pCmdUI);
  void OnSelectWindowForm();
  // Show Record Images (32812): the image window on the record edited,
  // the caret's image first.
  void OnShowImages();
  void OnUpdateShowImages(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

class CEditRecordView : public CRecordEditingView {
 public:
  CEditRecordView();
  // Records written elsewhere (HINT_RECORDS_CHANGED): the record shown,
  // when it is among them, is shown again or asked about.
  void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) override;

 protected:
  void OnEditSecondary();
  void OnUpdateEditSecondary(CCmdUI* pCmdUI);
  void OnDuplicate();
  void OnUpdateDuplicate(CCmdUI* pCmdUI);
  void OnDeleteRecord();
  void OnUpdateDeleteRecord(CCmdUI* pCmdUI);
  void OnPrintPreview();
  void OnUpdatePrintPreview(CCmdUI* pCmdUI);
  void OnCopyRecord();
  void OnUpdateCopyRecord(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

class CEditLinkedRecordView : public CRecordEditingView {
 public:
  CEditLinkedRecordView();

 protected:
  int OpenWindowForm() override;
  void OnDestroy();
  void OnSpellCheckSetup();
  DECLARE_MESSAGE_MAP()
};

// Browse Files: the files the user picks in "Select Files" (string 12291,
// filter 12419), each inserted at the caret of the edit box; nothing for
// another box.
void edtBrowseFilesIntoBox(CWnd* owner, CBox* box);
