// The maker of the automation server, as the composition folder installs it.
#include "app/automation_server.h"

namespace {

std::function<std::unique_ptr<CAutomationServer>()>& Maker() {
  static std::function<std::unique_ptr<CAutomationServer>()> maker;
  return maker;
}

}  // namespace

void fwSetAutomationServerMaker(std::function<std::unique_ptr<CAutomationServer>()> maker) {
  Maker() = std::move(maker);
}

std::unique_ptr<CAutomationServer> fwMakeAutomationServer() { return Maker() ? Maker()() : nullptr; }
