// CFormDocument: what a form window asks of the textbase document it
// shows. The textbase document implements it; the form-window view helper
// finds it on its view's document.
#pragma once

#include <cstdint>

class CDBCtx;
class CFormWindowViewHelper;
class CTBRSet;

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
};
