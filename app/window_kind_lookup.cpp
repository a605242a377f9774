// Looking up the window kinds of the table (the composition folder,
// program/window_kinds.cpp, fills it).
#include "app/window_kinds.h"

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
