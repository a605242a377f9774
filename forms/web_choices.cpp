// The web settings' choices of display, edit and report forms, kept as
// packed element references (apart from the record packing so that the
// definition readers need no element-reference code).
#include <algorithm>

#include "engine/objects.h"
#include "forms/form_records.h"

namespace {

size_t WebReferenceAt(size_t i) { return i < 6 ? 533 + WEBPUBSETTINGS::kReferenceRecord * i : 2243; }
constexpr size_t kChoiceReferences[] = {WEBPUBSETTINGS::kDisplayForm, WEBPUBSETTINGS::kEditForm,
                                        WEBPUBSETTINGS::kReportForm};

}  // namespace

void WEBPUBSETTINGS::GetChoices(FSELEDIT& choices) const {
  choices.cls = bytes[kChoiceClassAt];
  for (size_t e = 0; e < std::size(kChoiceReferences); ++e) {
    choices.entries[e].chosen = bytes[WebReferenceAt(kChoiceReferences[e])];
    choices.entries[e].info.Unpack(Reference(kChoiceReferences[e]));
  }
}

void WEBPUBSETTINGS::SetChoices(const FSELEDIT& choices) {
  bytes[kChoiceClassAt] = choices.cls;
  for (size_t e = 0; e < std::size(kChoiceReferences); ++e) {
    const size_t at = WebReferenceAt(kChoiceReferences[e]);
    bytes[at] = choices.entries[e].chosen;
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), kReferenceRecord - 1, uint8_t{0});
    const std::vector<uint8_t> packed = choices.entries[e].info.Pack();
    std::copy_n(packed.begin(), std::min(packed.size(), kReferenceRecord - 1), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
  }
}
