// The scripts' store services as scripting installs them.
#include "app/script_stores.h"

namespace {

ScriptStoreServices& Services() {
  static ScriptStoreServices services;
  return services;
}

}  // namespace

void fwInstallScriptStores(ScriptStoreServices services) { Services() = std::move(services); }

const ScriptStoreServices& fwScriptStores() { return Services(); }
