// CFormDocument: what a form window asks of the textbase document it
// shows. The textbase document implements it; the form-window view helper
// finds it on its view's document.
#pragma once

#include <cstdint>
#include <string>

class CBox;
class CBrowserTarget;
class CDBCtx;
class CFormWindowViewHelper;
class CTBRSet;
struct TBOBJINFO;

// The modes of the choices browser (ShowChoicesBrowser).
enum : int {
  CHOICES_EDITING = 1,     // modeless "Editing Choices Browser" (2588), Paste by default
  CHOICES_VALIDATION = 2,  // modeless on 2589, Replace by default; it takes the focus once made
  CHOICES_MODAL = 3,       // "Validation Choices Browser" (2589) run modally: batch modify's
};

class CFormDocument {
 public:
  virtual ~CFormDocument() = default;

  // The engine context of the document's textbase.
  virtual CDBCtx* GetDBCtx() = 0;
  // The current record set; null when there is none.
  virtual CTBRSet* GetCurrentSet() = 0;
  // Takes a record out of the current set (it was found deleted).
  virtual void RemoveRecordFromSet(int32_t recno) = 0;
  // Closes the document's window of the kind.
  virtual void CloseWindowOfKind(unsigned kind) = 0;
  // Moves the other record windows to the record (and set position) that
  // the window of `source` just showed.
  virtual void SynchronizeWindows(CFormWindowViewHelper* source, int32_t recno, int32_t position) = 0;
  // The sub-id the window being made is made with (164 a print preview);
  // 0 for none.
  virtual unsigned GetWindowSubId() const { return 0; }
  // Brings the window of a kind to the front: 1 when there is one.
  virtual int ActivateView(unsigned kind, unsigned subId) { return 0; }
  // The form a print job uses, shown in the status bar (null: none).
  virtual void ShowPrintFormStatus(const TBOBJINFO* form) {}
  // The status bar's text of the current set, shown again after an output
  // changed the set.
  virtual void ShowSetStatus() {}

  // Makes a form the current form of a window kind and shows it in that
  // window (a form opened through the object dialogs); 0 when nothing
  // changed.
  virtual int ApplySelectedForm(unsigned kind, const TBOBJINFO& form) { return 0; }

  // What query windows and their boxes ask besides; a document without
  // query windows need not answer.
  // The connector word of the current query box in the status bar: on,
  // the word of the connector (0 AND, 1 OR, 2 NOT; another leaves it as it
  // is); off, none.
  virtual void ShowConnectorStatus(int connector, bool on) {}
  // The index browser: opened for the query window of `owner` with the
  // target (1 when shown); given a new target when it is open for that
  // window; closed when it serves `owner` (any owner for none).
  virtual int ShowIndexBrowser(CFormWindowViewHelper* owner, CBrowserTarget* target) { return 0; }
  virtual void RetargetIndexBrowser(CFormWindowViewHelper* owner, CBrowserTarget* target) {}
  virtual void CloseIndexBrowser(CFormWindowViewHelper* owner) {}
  // The choices browser of the edit windows: shown for `owner` in a mode
  // (CHOICES_*) with the entry (1 when shown); handed a new entry while
  // open (0 when it is not); its selection refreshed; closed when it
  // serves `owner` (any owner for none).
  virtual int ShowChoicesBrowser(CFormWindowViewHelper* owner, int mode, CBrowserTarget* entry) { return 0; }
  virtual int UpdateChoicesBrowser(CBrowserTarget* entry) { return 0; }
  virtual void ResetChoicesBrowser() {}
  virtual void CloseChoicesBrowser(CFormWindowViewHelper* owner) {}
  // The Rich Text Editor of the edit windows: shown for a rich-text box of
  // `owner` (retargeted when it is open for that window; 1 when shown);
  // handed another box while open (0 when it is not); closed when it
  // serves `owner` (any owner for none): through its Close (`close`, with
  // its question unless `saveWithoutAsking`), else its window destroyed
  // without saving. Its text written into `box` when it edits that box
  // (the box's commit); whether its text has changed.
  virtual int ShowRichTextEditor(CFormWindowViewHelper* owner, CBox* box) { return 0; }
  virtual int SetRichTextEditorText(CBox* box) { return 0; }
  virtual void CloseRichTextEditor(CFormWindowViewHelper* owner, bool close, bool saveWithoutAsking) {}
  virtual void ApplyRichTextEditor(CBox* box) {}
  virtual bool IsRichTextEditorModified() const { return false; }
  // The query a query window shows when it has none of its own: the one
  // that made the current set, until New Query clears it.
  virtual std::string GetCurrentQuery() { return {}; }
};
