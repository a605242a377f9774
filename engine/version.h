// The engine's identity: the version the program reports and the schema
// version written into every textbase this engine creates.
#pragma once

namespace engine {

// Human-readable version of the engine library.
const char* versionText();

}  // namespace engine
