// Query execution: what running a query asks of the textbase document
// (CFvarTNGDoc) and of the query window whose query runs. The document
// implements CQueryDocument over its windows of each kind; query execution
// (query_execution.h) is written against it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/framework/types.h"

class CDBCtx;
class CTBRSet;

class CQueryDocument {
 public:
  virtual ~CQueryDocument() = default;

  // The document's textbase context; null while no textbase is open.
  virtual CDBCtx* GetDBCtx() = 0;
  // The current set (null when none); the new one replaces it.
  virtual CTBRSet* GetCurrentSet() = 0;
  virtual void SetCurrentSet(std::unique_ptr<CTBRSet> set) = 0;
  // The current set's text on the status bar.
  virtual void ShowSetStatus() = 0;

  // Windows by kind.
  virtual bool HasWindowOfKind(UINT kind) = 0;
  virtual void CloseWindowOfKind(UINT kind) = 0;
  // Whether the document may leave the record of the window of the kind
  // (an edit window asks to save its changes); false refuses.
  virtual bool ConfirmLeaveRecord(UINT kind) = 0;
  // The query screen's title suffix ("all records", "partial") is taken
  // away when it is the query window of the document.
  virtual void ClearQueryTitleSuffix() = 0;

  // The record windows.
  // Stops a report being formatted or written, without asking.
  virtual void StopReportOutput() = 0;
  // Display > Display Report.
  virtual void DisplayReport() = 0;
  // The edit window on the record of the move (MOVE_AT: the current one,
  // MOVE_FIRST), with locking and confirmation; 0 when it shows.
  virtual int EditRecord(int move) = 0;
  // Shows the display window on the set's first record, loaded once: one
  // open already is moved there itself, whichever window is active; false
  // when it cannot be shown.
  virtual bool ShowDisplayWindow() = 0;
  // The display window lays its form out again.
  virtual void RelayoutDisplayWindow() = 0;
  // The display window, opened before, moves to a record and loads it.
  virtual void MoveDisplayWindow(int move) = 0;
  // Makes the window of the kind the active one, in front of the others
  // (restored when minimised); nothing when there is none.
  virtual void BringWindowToFront(UINT kind) = 0;
};

// The query window whose query the document runs (query screen, command
// query).
class CQueryWindow {
 public:
  virtual ~CQueryWindow() = default;
  // The window's query text; none or empty when it holds none.
  virtual std::optional<std::string> BuildQueryText() = 0;
  // The form's script events "onQueryExecute" (false refuses the run) and
  // "onQueryExecuted".
  virtual bool FireQueryExecute() = 0;
  virtual void FireQueryExecuted() = 0;
};
