// Engine core: the status record shared by a long operation's worker thread
// and the status dialog that polls it.
//
// The two sides share this record and nothing else. Each member has one
// writer; nothing is locked. The worker writes the done flag as its very
// last access to the record (release), so a dialog that sees it set (acquire)
// sees every count and result the worker wrote before.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Values of the state word.
enum : int32_t {
  WS_RUNNING = 1,  // the worker goes on
  WS_PAUSED = 2,   // the worker sleeps 250 ms per turn until the state changes
  WS_STOP = 3,     // the worker leaves its loop at the next unit boundary
};

struct WORKSTATUS {
  std::atomic<int32_t> state{WS_RUNNING};   // written by the starter (1) and the dialog
  std::atomic<int32_t> done{0};             // set to 1 by the worker as its last act
  std::atomic<uint32_t> processed{0};       // units finished so far (worker)
  std::atomic<uint32_t> total{0};           // units the run expects (worker)
  std::atomic<float> fraction{0.0f};        // processed / total, 0.0 to 1.0 (worker)
  std::atomic<int32_t> interrupted{0};      // 1 when the user confirmed stopping (dialog)

  // Question handshake: the worker posts a Yes/No question (string id and
  // two arguments) and waits; the dialog asks it, writes the answer and then
  // clears the id. The worker relies on that order.
  std::atomic<int32_t> askInDialog{0};      // the dialog answers questions (starter)
  std::atomic<uint16_t> questionId{0};      // 0 = no question pending (worker sets, dialog clears)
  std::atomic<int32_t> questionArg1{0};     // (worker)
  std::atomic<int32_t> questionArg2{0};     // (worker)
  std::atomic<int32_t> answer{0};           // 6 Yes, 7 No (dialog)

  // Worker side, at a unit boundary: sleeps while paused; answers true when
  // the run is to stop.
  bool WaitWhilePaused() const {
    while (state.load(std::memory_order_acquire) == WS_PAUSED)
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return state.load(std::memory_order_acquire) == WS_STOP;
  }

  // Worker side: one more unit done (or `units` more: a tight loop tells
  // its progress every so many units rather than paying for each).
  void Advance(uint32_t units = 1) {
    const uint32_t n = processed.fetch_add(units, std::memory_order_relaxed) + units;
    const uint32_t t = total.load(std::memory_order_relaxed);
    fraction.store(t ? static_cast<float>(n) / static_cast<float>(t) : 0.0f, std::memory_order_relaxed);
  }

  // Worker side: posts a question and waits for its answer (polling every
  // 5 ms: the answer is there as soon as the box closes). A stop request
  // while waiting answers 7 (No).
  int32_t Ask(uint16_t id, int32_t a1, int32_t a2) {
    questionArg1.store(a1, std::memory_order_relaxed);
    questionArg2.store(a2, std::memory_order_relaxed);
    answer.store(0, std::memory_order_relaxed);
    questionId.store(id, std::memory_order_release);
    while (questionId.load(std::memory_order_acquire) != 0) {
      if (state.load(std::memory_order_acquire) == WS_STOP) return 7;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return answer.load(std::memory_order_acquire);
  }

  // Worker side: the last access of the run.
  void Finish() { done.store(1, std::memory_order_release); }
  // Dialog side.
  bool Done() const { return done.load(std::memory_order_acquire) != 0; }
};
