// CScriptHost: the host that runs a form's script (its event procedures,
// with the named objects Application, Form, Command and Window). The host
// itself comes with scripting, which installs its maker here; until a
// maker is installed no form script runs, and every event answers as an
// event of a form without a script does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CFormWindowViewHelper;

class CScriptHost {
 public:
  // Host states.
  enum : int {
    HOST_IDLE = 1,      // not started
    HOST_STARTED = 2,
    HOST_RUNNING = 3,   // a procedure runs now
    HOST_STOPPING = 4,
  };

  virtual ~CScriptHost() = default;
  virtual int State() const = 0;
  // Starts the script engine for the helper's form; 0 on success. The
  // language is the form's (1 JScript, 2 VBScript).
  virtual int Start(CFormWindowViewHelper& helper, uint8_t language, const std::string& script) = 0;
  // -1: no time-out.
  virtual void SetTimeout(int milliseconds) = 0;
  // Makes the named object ("Application", "Form", "Command", "Window")
  // for the helper and hands it to the script, without its members; 0 on
  // success.
  virtual int AddNamedObject(const std::string& name, CFormWindowViewHelper& helper) = 0;
  virtual int AddScriptCode(const std::string& code) = 0;
  // Runs a procedure: its answer (0 false, 1 true); 1 when the script has
  // no such procedure.
  virtual int RunProcedure(const std::string& name) = 0;
  // Whether the host can stop now: not while a procedure runs; a started
  // host is marked stopping.
  virtual bool RequestStop() = 0;
  // Back to idle: the script and its objects are released.
  virtual void Reset() = 0;
  // What went wrong in the last failed call, for the user.
  virtual std::string ErrorText() const = 0;
};

using SCRIPTHOSTMAKER = std::function<std::unique_ptr<CScriptHost>()>;

// Installs (or, with an empty maker, removes) the maker of script hosts.
void frmSetScriptHostMaker(SCRIPTHOSTMAKER maker);
// A new host; null while no maker is installed.
std::unique_ptr<CScriptHost> frmMakeScriptHost();
