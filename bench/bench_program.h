// What a benchmark of windows and forms needs around it: the offscreen
// platform and the string tables found before the application starts, and
// a program context (strings loaded, options, a scratch user folder that
// goes when the run ends) installed as the engine's context.
#pragma once

#include <string>

#include "app/app_context.h"

namespace bench {

// Before the QApplication: the offscreen platform and the built string
// tables, unless the environment names others.
void prepareProgramEnvironment();

class ProgramContext {
 public:
  // The user folder is a new scratch folder named by `what`.
  explicit ProgramContext(const std::string& what);
  ~ProgramContext();
  ProgramContext(const ProgramContext&) = delete;
  ProgramContext& operator=(const ProgramContext&) = delete;

  CAppContext& context() { return context_; }

 private:
  CAppContext context_;
};

}  // namespace bench
