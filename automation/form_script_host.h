// CScriptCtlCtx: the script host of one form window (the runtime's
// CScriptHost, forms/script_host.h). It runs the form's script in a
// QJSEngine of its own, gives it the named objects Application, Form,
// Command and Window (reached by name only, through the script bridge as a
// page reaches them, so default members and collections work the same),
// and runs the script's event procedures by name.
//
// States: 1 idle, 2 ready, 3 running a procedure, 4 stop requested. A
// procedure that fires another event runs that one nested: the host stays
// in state 3 until the outermost run ends, so the window cannot be closed
// under a running script.
//
// Languages: 1 JScript (ECMAScript in the engine), 2 VBScript; a text
// beginning with "*" is encoded ("JScript.Encode", "VBScript.Encode"),
// recorded without the "*" and decoded to run (encoded_script.h). Only
// JScript runs here: VBScript has no engine, and an encoded script that
// cannot be read fails to start; either way the start fails with the
// reason, and the form opens without its script.
#pragma once

#include <QJSManagedValue>
#include <QJSValue>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "forms/script_host.h"

class QJSEngine;
class QObject;
class CExternalObject;
class CBridgeTransport;
class CScriptBridge;

class CScriptCtlCtx : public CScriptHost {
 public:
  // Results in the manner of COM statuses.
  static constexpr int S_OK_ = 0;
  static constexpr int E_FAIL_ = static_cast<int>(0x80004005u);
  static constexpr int E_POINTER_ = static_cast<int>(0x80004003u);

  CScriptCtlCtx();
  ~CScriptCtlCtx() override;
  CScriptCtlCtx(const CScriptCtlCtx&) = delete;
  CScriptCtlCtx& operator=(const CScriptCtlCtx&) = delete;

  // --- CScriptHost ---
  int State() const override { return m_state; }
  // 0 and nothing when active; else records the owner and starts the
  // engine (StartEngine).
  int Start(CFormWindowViewHelper& owner, uint8_t language, const std::string& script) override;
  // -1: no limit; a positive time interrupts a run (or the script's own
  // code) that takes longer. An event procedure so interrupted asks the
  // user whether the form's script goes on: Yes to stop it leaves the host
  // stopping (no event runs again in the window), and the form goes on.
  void SetTimeout(int milliseconds) override;
  // "Application", "Form", "Command" or "Window" for the owner's window.
  int AddNamedObject(const std::string& name, CFormWindowViewHelper& helper) override;
  // Adds the script recorded by SetLanguage, decoded when encoded (the
  // argument is the form's text as stored); a syntax or run error fails
  // with the engine's message and line.
  int AddScriptCode(const std::string& code) override;
  // 1 when inactive, when the script has no such function, when it
  // returns nothing or raises; false 0, true -1, a number its low 16 bits.
  int RunProcedure(const std::string& name) override;
  bool RequestStop() override;
  void Reset() override { Shutdown(); }
  std::string ErrorText() const override { return m_error; }

  // States 2 and 3.
  bool IsActive() const { return m_state == HOST_STARTED || m_state == HOST_RUNNING; }
  // Makes the engine, enters state 2 and sets the language.
  int StartEngine(uint8_t language, const std::string& script);
  int SetLanguage(uint8_t language, const std::string& script);
  // Back to idle (not while a procedure runs).
  void Shutdown();

  uint8_t LanguageCode() const { return m_languageCode; }
  const QString& LanguageName() const { return m_languageName; }
  const std::string& ScriptText() const { return m_scriptText; }
  const std::string& ProcedureName() const { return m_procedureName; }

 protected:
  // The engine while the host is started (a derived host may give the
  // script more).
  QJSEngine* Engine() const { return m_engine.get(); }

 private:
  bool HasEngine() const { return m_engine != nullptr; }
  // Runs `work` under the time-out; false when the engine raised (the
  // error's text kept).
  template <class F>
  bool Guarded(F work);
  // Arms the watchdog for a run (making its thread at the first), and
  // disarms it; EndWatch ends the thread.
  void StartWatch();
  void StopWatch();
  void EndWatch();
  // Stops the armed run's clock while the user answers a question or a
  // dialog the script opened (true), and runs it on with the time it had
  // left once the last such wait ends (false). Waits may nest.
  void HoldWatch(bool hold);
  // An event that a waiting dialog or command fires runs on the script's
  // clock: SuspendHolds runs the clock again and answers the holds it
  // lifted, RestoreHolds puts them back once the event's run has ended.
  int SuspendHolds();
  void RestoreHolds(int holds);
  // Under m_watchMutex: the run's clock stopped, and running again.
  void PauseClockLocked(std::chrono::steady_clock::time_point now);
  void ResumeClockLocked(std::chrono::steady_clock::time_point now);
  // After a run the time-out interrupted: asks whether to stop the script.
  void OfferToStop();
  // Before each dialog the script opens itself: past a few in one run each
  // offers to stop the script, whose own dialogs stop its clock, so that an
  // endless run of them can be left. False opens nothing: the script is
  // stopping, its run interrupted.
  bool MayOpenOwnDialog();
  // Keeps the engine's heap blocks for a script that runs once a record
  // (form_script_host.cpp says why).
  void KeepReserve();

  int m_state = HOST_IDLE;
  int m_depth = 0;                       // runs in progress (nested events)
  CFormWindowViewHelper* m_owner = nullptr;
  uint8_t m_languageCode = 0;
  QString m_languageName;
  std::string m_scriptText;
  std::string m_source;  // what the engine runs: the script text, decoded
  std::string m_procedureName;
  std::string m_error;
  int m_timeout = -1;

  std::unique_ptr<CExternalObject> m_external;  // the named objects, the bridge's root
  std::unique_ptr<CScriptBridge> m_bridge;
  std::unique_ptr<CBridgeTransport> m_transport;
  std::unique_ptr<QJSEngine> m_engine;
  QJSValue m_externalScript;  // window.external as the bridge's page side made it
  QJSManagedValue m_global;   // the engine's global object, where procedures are looked up
  QJSValue m_reserve;         // KeepReserve's objects, out of every script's reach
  int m_runs = 0;             // procedures run by this engine
  int m_runDialogs = 0;       // dialogs the script opened in the outermost run under way

  // The watchdog of a positive time-out.
  std::thread m_watch;
  std::mutex m_watchMutex;
  std::condition_variable m_watchWake;
  bool m_watchDone = false;                             // the thread is to end
  bool m_watchArmed = false;                            // a run is under way
  bool m_watchIdle = false;                             // the thread waits for a run
  uint64_t m_watchRun = 0;                              // the runs armed so far
  std::chrono::steady_clock::time_point m_watchDeadline;  // the armed run's
  bool m_watchHeld = false;                             // HoldWatch stopped the run's clock
  int m_watchHolds = 0;                                 // waits on the user under way (nested)
  std::chrono::steady_clock::duration m_watchLeft{};    // the held run's time left
  std::atomic<bool> m_timedOut{false};                  // the watchdog interrupted the run
};

// Installs the maker of form script hosts into the form runtime.
void autInstallFormScriptHost();
