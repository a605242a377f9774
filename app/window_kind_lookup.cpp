// Looking up the window kinds of the table, and the composition's hooks
// (the composition folder, program/window_kinds.cpp, installs them).
#include "app/window_kinds.h"

namespace {

// Constant-initialised: the composition installs itself while the
// program's objects are being initialised, in any order.
constinit PROGRAMCOMPOSITION g_composition;

}  // namespace

void fwSetComposition(const PROGRAMCOMPOSITION& composition) { g_composition = composition; }

std::span<const WindowKindRow> fwWindowKinds() {
  return g_composition.windowKinds ? g_composition.windowKinds() : std::span<const WindowKindRow>();
}

void fwInstallSubsystemServices() {
  if (g_composition.installServices) g_composition.installServices();
}

void fwInstallSubsystemCommands() {
  if (g_composition.installCommands) g_composition.installCommands();
}

void fwRemoveSubsystemCommands() {
  if (g_composition.removeCommands) g_composition.removeCommands();
}

UINT fwTemplateKindOf(UINT kind) {
  switch (kind) {
    case 163: return 140;
    case 164: return 155;
    case 173: return 170;
    default: return kind;
  }
}

const char* fwWindowKindIcon(UINT kind) {
  const WindowKindRow* row = fwFindWindowKind(fwTemplateKindOf(kind));
  return row && row->icon ? row->icon : "";
}

const WindowKindRow* fwFindWindowKind(UINT kind) {
  for (const WindowKindRow& row : fwWindowKinds())
    if (row.kind == kind) return &row;
  return nullptr;
}
