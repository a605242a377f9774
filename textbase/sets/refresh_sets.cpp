// Saved sets: the refresh worker.
#include "textbase/sets/refresh_sets.h"

#include <QCoreApplication>
#include <QThread>


namespace {

constexpr int16_t kQueryCannotRun = -14;

// Prints the refreshed set when it has records: the first such set at once,
// a later one only when its prompted texts were answered. Answers whether
// the first print is still to come.
bool PrintRefreshedSet(REFRESHSETSJOB& job, bool firstPrint) {
  if (!job.document->CurrentSetHasRecords()) return firstPrint;
  CRefreshSetsPrinter& printer = *job.printView;
  docRunOnUserInterfaceThread([&printer, firstPrint] {
    if (firstPrint || printer.AskPromptedText() == 0) printer.PrintReport();
  });
  return false;
}

}  // namespace

void docRunOnUserInterfaceThread(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(app, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void RefreshSetsWorker(REFRESHSETSJOB& job) {
  job.refreshed.store(0);
  job.index.store(0);
  bool firstPrint = true;
  const size_t count = job.selection.entries.size();
  for (size_t index = 0; index < count; job.index.store(static_cast<uint16_t>(++index))) {
    if (job.status.WaitWhilePaused()) return;
    TBOBJINFO& entry = job.selection.entries[index];
    if (!(entry.flags & OBJF_MARKED)) continue;
    const int16_t result = job.document->RefreshSavedSet(entry, job.selection.option);
    if (result == kQueryCannotRun) {
      job.index.store(static_cast<uint16_t>(count));
      return;
    }
    if (result != 0) continue;
    const uint16_t refreshed = static_cast<uint16_t>(job.refreshed.fetch_add(1) + 1);
    docRunOnUserInterfaceThread([&job] { job.document->ShowSetStatus(); });
    if (job.printView) {
      if (job.status.WaitWhilePaused()) return;
      firstPrint = PrintRefreshedSet(job, firstPrint);
    }
    if (job.chosen > 0)
      job.status.fraction.store(static_cast<float>(refreshed) / static_cast<float>(job.chosen));
  }
}

int docRefreshSetsThreadProc(REFRESHSETSJOB* job) {
  RefreshSetsWorker(*job);
  job->status.Finish();
  return 0;
}
