// The engine's identity.
#include "engine/version.h"

namespace engine {

const char* versionText() { return "1.0"; }

}  // namespace engine
