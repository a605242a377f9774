#include "bench/bench_program.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/bench_records.h"

namespace bench {

void prepareProgramEnvironment() {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("QUILLON_STRINGS")) setenv("QUILLON_STRINGS", QUILLON_STRINGS_DIR, 1);
}

ProgramContext::ProgramContext(const std::string& what) {
  context_.userFilePath = scratchFolder(what);
  context_.LoadLangDLL();
  context_.appOptions = std::make_unique<CTrlAppOptions>(&context_);
  g_engineCtx = &context_;
}

ProgramContext::~ProgramContext() {
  g_engineCtx = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(context_.userFilePath, ignored);
}

}  // namespace bench
