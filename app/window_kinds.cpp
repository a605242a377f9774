// The table of window kinds and their templates' classes.
#include "app/window_kinds.h"

namespace {

// The classes of each kind come with the windows of their subsystems.
const WindowKindRow kWindowKinds[] = {
    {129, {}, {}, {}},  // main template: the textbase document
    {138, {}, {}, {}}, {146, {}, {}, {}}, {139, {}, {}, {}}, {145, {}, {}, {}}, {130, {}, {}, {}},
    {131, {}, {}, {}}, {132, {}, {}, {}}, {155, {}, {}, {}}, {133, {}, {}, {}}, {142, {}, {}, {}},
    {134, {}, {}, {}}, {135, {}, {}, {}}, {143, {}, {}, {}}, {136, {}, {}, {}}, {137, {}, {}, {}},
    {144, {}, {}, {}}, {140, {}, {}, {}}, {147, {}, {}, {}}, {148, {}, {}, {}}, {141, {}, {}, {}},
    {153, {}, {}, {}}, {156, {}, {}, {}}, {159, {}, {}, {}}, {152, {}, {}, {}}, {166, {}, {}, {}},
    {167, {}, {}, {}}, {168, {}, {}, {}}, {170, {}, {}, {}}, {171, {}, {}, {}}, {174, {}, {}, {}},
    {175, {}, {}, {}},
};

}  // namespace

std::span<const WindowKindRow> fwWindowKinds() { return kWindowKinds; }

UINT fwTemplateKindOf(UINT kind) {
  switch (kind) {
    case 163: return 140;
    case 164: return 155;
    case 173: return 170;
    default: return kind;
  }
}
