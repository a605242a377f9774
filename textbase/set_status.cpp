// Textbase document: the current set's status text.
#include "textbase/set_status.h"

#include "engine/recset.h"
#include "engine/strings.h"

namespace {

// Chooses one of three messages by the set's state: no set, a set with an empty name, or a named
// one. The last two also take the record count, read when the text is built.
constexpr uint16_t IDS_SET_NONE = 17524;
constexpr uint16_t IDS_SET_UNNAMED = 17525;
constexpr uint16_t IDS_SET_NAMED = 17526;

}  // namespace

std::string docSetStatusText(const CTX& ctx, const CTBRSet* set) {
  std::string text;
  if (!set) {
    wuLoadString(ctx, text, IDS_SET_NONE);
  } else if (const CRecSet* records = set->getRecSet()) {
    if (set->info.name.empty()) {
      wuLoadString(ctx, text, IDS_SET_UNNAMED, records->getSetCount());
    } else {
      wuLoadString(ctx, text, IDS_SET_NAMED, set->info.name, records->getSetCount());
    }
  }
  return text;
}
