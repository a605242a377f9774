// Query execution: the road from a query text to the current set. The
// document has the engine parse the text and runs it on a worker thread;
// the user-interface thread waits up to half a second and then shows
// "Executing Query..." until the run is done. The set found becomes the
// document's current set; an empty one is reported and the record windows
// close, otherwise the records go to the window the user chooses (or has
// preset) in "Select Search Results Window".
//
// These are the document's operations (CFvarTNGDoc's members call them
// with itself as the CQueryDocument). A CQueryExecution is cheap: make one
// per call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/window_kinds.h"
#include "platform/framework/types.h"

class CDBCtx;
class CQEvalCtx;
class CQueryDocument;
class CQueryWindow;
class CRecSet;
class CTBRSet;
class CTrlAppOptions;
class CTX;
struct STATEMENT;
struct TBOBJINFO;

// Flag of RefreshSavedSet: refresh the saved sets the query names first.
enum : uint16_t { REFRESH_REFERENCED_SETS = 0x200 };

class CQueryExecution {
 public:
  explicit CQueryExecution(CQueryDocument& doc) : doc_(doc) {}

  // Execute Query of a query window: the edit window's record is left, the
  // form's "onQueryExecute" may refuse, and an empty query runs nothing.
  // The new set keeps the current set's object information.
  void ExecuteQueryOfView(CQueryWindow* window);
  // Evaluates the text and shows the result (ShowQueryResult). 0, or -1
  // when no set came of it (a text that does not parse, a run that failed,
  // was stopped: the current set stays).
  int16_t RunQuery(std::string_view text, const TBOBJINFO* info, bool noWindow);
  // Parses the text (into `statement`) and runs it on a worker; the
  // records found, or null (the statement freed) when the text does not
  // parse, the run failed (both reported) or was stopped.
  std::unique_ptr<CRecSet> EvaluateQuery(std::string_view text, std::unique_ptr<STATEMENT>& statement);
  // Makes the set current and shows it; -1 for no set. With `noWindow`
  // (a refresh) no window opens or closes and nothing is reported.
  int ShowQueryResult(std::unique_ptr<CTBRSet> set, bool noWindow);
  // Runs a saved set's query (the user's set of that name, else the public
  // one); -1 when there is none.
  int16_t RunSavedQuery(std::string_view name);
  // Runs a saved set's query again and saves the new records with it (the
  // set's date becomes today's). With REFRESH_REFERENCED_SETS the saved sets
  // its query names are refreshed first when their date is not today's.
  // The engine's save status; -1 when the set cannot be locked or read,
  // -14 when its query does not run. The set is locked while it is
  // refreshed and always unlocked again.
  int16_t RefreshSavedSet(TBOBJINFO& info, uint16_t flags);

 private:
  void RefreshReferencedSets(CDBCtx& db, const std::string& query);
  int16_t SaveCurrentSet(CDBCtx& db, TBOBJINFO& info);
  void ShowRecords(CDBCtx& db, const CTBRSet& set);

  CQueryDocument& doc_;
};

// The results window for a set that has records (RESULTS_*): the preset
// choice AutoReportOpt (the display window for the edit window on a
// read-only textbase) when AutoReport says to use it without asking;
// otherwise the user's choice in "Select Search Results Window", which
// becomes the preset with its "always" flag; Cancel is no window.
int docChooseResultsWindow(CTX& ctx, CTrlAppOptions& options, bool readOnly, const CTBRSet& set);

// What GetQueryView needs to know of a query window.
struct QUERYWINDOWSTATE {
  bool exists = false;
  bool iconic = false;
};
// The kind of the query window searches use (0 none): the active window
// when it is a query window; else the first of query screen, command query
// and saved queries that is open and not iconic; else the first that
// exists.
UINT docChooseQueryWindow(UINT activeKind, const std::function<QUERYWINDOWSTATE(UINT kind)>& window);

// The evaluation run on the worker thread: quDoQuery, unless a test puts
// another in its place (null puts quDoQuery back). It must end like
// quDoQuery: the done flag set as its last act.
void docSetQueryEvaluator(std::function<void(CQEvalCtx*)> evaluator);
