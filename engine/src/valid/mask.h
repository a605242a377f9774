// Engine validation (internal): masks of fields, the pattern an entry must
// fit (VALIDVAL::mask; the syntax is in engine/README.md, "Validation").
#pragma once

#include <string_view>

namespace engine {

// Whether the whole entry fits the mask.
bool maskMatches(std::string_view mask, std::string_view entry);

}  // namespace engine
