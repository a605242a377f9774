// The scripts' stores as the application object and the textbase document
// keep them. A store holds named string values that scripts keep between
// runs (and the user's script menu functions); its classes, its file and
// its objects are scripting's (automation/script_stores.h), which installs
// the services below at start-up. The maps scripts reach are shared, so
// that an object wrapping one can tell when its store has gone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class CTX;

// One store map: UTF-8 keys and values. Keys are compared exactly (case
// counts) and kept in byte order, so a written store file is the same for
// the same contents.
using StoreMap = std::map<std::string, std::string>;

// A store (scripting's CUserStore or CTextbaseStore); opaque here.
class CScriptStore {
 public:
  virtual ~CScriptStore() = default;
};

struct ScriptStoreServices {
  // The store of the textbase named (empty: the user's store) as its file
  // in the user file directory holds it; an empty store when the file is
  // missing, empty or cannot be read.
  std::function<std::unique_ptr<CScriptStore>(CTX& ctx, std::string_view textbase)> load;
  // Writes the store to its file (nothing when it cannot be written).
  std::function<void(CTX& ctx, std::string_view textbase, const CScriptStore& store)> save;
  // Puts the user store's menu functions on the main frame's menus.
  std::function<void(CScriptStore& user)> buildMenus;
};

// Installed by scripting; empty services load and save nothing.
void fwInstallScriptStores(ScriptStoreServices services);
const ScriptStoreServices& fwScriptStores();
