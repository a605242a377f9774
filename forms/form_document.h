// CFormDocument: what a form window asks of the textbase document it
// shows. The textbase document implements it; the form-window view helper
// finds it on its view's document.
#pragma once

#include <cstdint>
#include <string>

class CBrowserTarget;
class CDBCtx;
class CFormWindowViewHelper;
class CTBRSet;
struct TBOBJINFO;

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
  // Editing's modeless dialogs: the choices browser closed when it serves
  // `owner` (any owner for none); the rich-text editor likewise, through
  // its own Close command with the value when `close` is set.
  virtual void CloseChoicesBrowser(CFormWindowViewHelper* owner) {}
  virtual void CloseRichTextEditor(CFormWindowViewHelper* owner, bool close, int value) {}
  // The query a query window shows when it has none of its own: the one
  // that made the current set, until New Query clears it.
  virtual std::string GetCurrentQuery() { return {}; }
};
