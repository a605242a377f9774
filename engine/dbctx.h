// Engine core: CDBCtx, the engine context of one open textbase.
//
// Each open textbase (a document, a script recordset, an administrative run)
// has its own CDBCtx, bound to the program's CTX with Init. It keeps the
// error pending for calls on that textbase and the abort flag that long
// engine operations poll. A CDBCtx is used by one thread at a time; only the
// abort flag may be set from another thread while a long operation runs.
//
// This is the core of the class: opening a textbase, its header, state word
// and record access are added by the storage layer.
#pragma once

#include <atomic>

#include "engine/errors.h"

class CTX;

class CDBCtx {
 public:
  CDBCtx() = default;
  CDBCtx(const CDBCtx&) = delete;
  CDBCtx& operator=(const CDBCtx&) = delete;
  virtual ~CDBCtx() = default;

  // Binds the textbase context to the program's context.
  void Init(CTX& ctx) { ctx_ = &ctx; }
  CTX* Ctx() const { return ctx_; }

  // The error pending for calls on this textbase.
  ERRORDESC& ErrorDesc() { return error_; }
  const ERRORDESC& ErrorDesc() const { return error_; }

  // Asks a long engine operation on this textbase to stop at its next unit
  // boundary. Any thread may set it; the operation's thread polls it.
  void SetAbortFlag() { abort_.store(true, std::memory_order_relaxed); }
  void ResetAbortFlag() { abort_.store(false, std::memory_order_relaxed); }
  bool TestAbortFlag() const { return abort_.load(std::memory_order_relaxed); }

  // True when the last failure on this textbase was a write that found the
  // disk full; message output then falls back to a message box.
  bool NoSpace() const {
    return error_.Pending() && error_.errType == ERRT_WRITE && error_.sysCode == SYSCODE_OUT_OF_SPACE;
  }

 private:
  CTX* ctx_ = nullptr;
  ERRORDESC error_;
  std::atomic<bool> abort_{false};
};
