// Saved sets: the refresh worker. Refresh Sets (the document's command)
// fills a job with the saved sets the user chose and runs the worker on a
// thread of its own while "Refresh Sets Status" polls the job. The worker
// runs each chosen set's query again and saves its records: a set whose
// refresh fails is skipped, a query that cannot be run (-14) ends the whole
// run. The document silences the context's message output on its own
// thread before the worker starts and restores it after the worker ends,
// so that the refreshes' messages are dropped; the worker never sets it. With a print view,
// the first refreshed set that has records is printed at once and each
// later one only when its prompted texts were asked again and answered.
//
// The worker does engine work only. Showing the set status, printing and
// asking the prompted texts are the user-interface thread's: the worker
// posts them there and waits for them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/objects.h"
#include "engine/worker.h"

class CTX;
class CView;

// What the worker asks of the document.
class CRefreshSetsHost {
 public:
  virtual ~CRefreshSetsHost() = default;
  // Runs the saved set's query again and saves its records; the result
  // becomes the current set. 0, -14 when the query cannot be run, another
  // nonzero value for another failure. Called on the worker's thread.
  virtual int16_t RefreshSavedSet(TBOBJINFO& info, uint16_t flags) = 0;
  // Whether the current set holds records. Called on the worker's thread
  // between refreshes.
  virtual bool CurrentSetHasRecords() = 0;
  // The current set on the status bar (user-interface thread).
  virtual void ShowSetStatus() = 0;
};

// The print view that prints the refreshed sets (user-interface thread).
class CRefreshSetsPrinter {
 public:
  virtual ~CRefreshSetsPrinter() = default;
  // Prints the current set with the textbase's report printing form.
  virtual void PrintReport() = 0;
  // Asks the form's prompted texts again; 0 when every one was answered.
  virtual int AskPromptedText() = 0;
};

// The printer of the refreshed sets on `view`, the printing window (155)
// made for them; null when it is none. Output answers it through the
// service it registers (textbase/doc_commands.h), as it knows the printing
// window (output/refreshed_sets_printer.cpp).
std::unique_ptr<CRefreshSetsPrinter> docRefreshedSetsPrinter(CView* view);

struct REFRESHSETSJOB {
  CRefreshSetsHost* document = nullptr;     // the textbase document
  TBSELOBJ selection;                       // the saved sets; OBJF_MARKED on those to refresh
  CRefreshSetsPrinter* printView = nullptr; // null: the refreshed sets are not printed
  std::atomic<uint16_t> index{0};           // the entry in work (worker)
  uint16_t chosen = 0;                      // entries to refresh (set before the run)
  std::atomic<uint16_t> refreshed{0};       // entries refreshed (worker)
  WORKSTATUS status;                        // state (dialog), done and progress (worker)
};

// The worker's loop; ends early when the state becomes WS_STOP (checked
// before each set and, when printing, after each refreshed set).
void RefreshSetsWorker(REFRESHSETSJOB& job);
// The thread's procedure: the worker, then the done flag, whatever the
// way out. Answers 0.
int docRefreshSetsThreadProc(REFRESHSETSJOB* job);

// Runs `work` on the user-interface thread and waits until it is done; at
// once when called there. That thread must be running an event loop (the
// status dialog's) or be about to.
void docRunOnUserInterfaceThread(const std::function<void()>& work);
