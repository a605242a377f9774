// Pictures come to their boxes and windows by queued calls once the
// loading thread has them: tests run the window's events until they are
// taken.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

#include "imaging/image_services.h"

namespace imgtest {

// Runs the events until no picture asked for is on its way and `until`
// (when given) holds, for at most 30 s.
inline void RunUntilPicturesTaken(const std::function<bool()>& until = {}) {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QElapsedTimer waited;
  waited.start();
  while ((imgPendingRequests() > 0 || (until && !until())) && waited.elapsed() < 30000) {
    QThread::msleep(2);
    QCoreApplication::processEvents();
  }
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The same, and then what was deleted later (a closed window) is gone.
inline void SettlePictures(const std::function<bool()>& until = {}) {
  RunUntilPicturesTaken(until);
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace imgtest
