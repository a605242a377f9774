// The keys of window placements and bar states.
#include "textbase/window_keys.h"

#include <vector>

#include "app/window_kinds.h"
#include "engine/files.h"
#include "engine/header.h"

namespace {


// The number is added for the secondary edit window only: kind 142 with 2 gives "142_2", while
// another kind ignores it.
std::string KindPart(UINT kind, int secondary) {
  std::string part = std::to_string(kind);
  if (kind == KIND_EDIT_SECONDARY) part += "_" + std::to_string(secondary);
  return part;
}

// Both members borrow their text from the header, so a reference must not outlive the call that
// built it.
struct TextbaseRef {
  std::string_view folder;
  std::string_view name;
};

}  // namespace

bool docKeepsWindowPlacement(UINT kind) {
  if (kind == KIND_MAIN) return false;
  const WindowKindRow* row = fwFindWindowKind(kind);
  // A kind without a row in the table does keep a placement.
  return !row || !(row->flags & KINDF_NO_PLACEMENT);
}

std::string docPlacementKey(UINT kind, int secondary) { return "ViewID" + KindPart(kind, secondary); }

QString docBarStateKey(UINT kind, int secondary) {
  return QStringLiteral("BarState\\BarID") + QString::fromStdString(KindPart(kind, secondary));
}

int docSecondaryIndex(const CDBHeader& primary, std::string_view folder, std::string_view name) {
  // An empty folder stands for the primary's on both sides of the comparison, so a link without a
  // folder equals one that names that folder.
  const auto folderOf = [&](std::string_view f) { return f.empty() ? std::string_view(primary.folder) : f; };
  std::vector<TextbaseRef> named;
  for (const FLDDEF& field : primary.fields) {
    const auto* link = std::get_if<LinkInfoEx>(&field.typeInfo);
    if (field.Gone() || field.type != FT_LINK || !link || link->textbase.empty()) continue;
    const TextbaseRef ref{folderOf(link->folder), link->textbase};
    bool seen = false;
    for (const TextbaseRef& other : named)
      seen = seen || tFileSpecsEqual(other.name, other.folder, ref.name, ref.folder, FK_TEXTBASE);
    if (!seen) named.push_back(ref);
  }
  // Links to A, B, A and C give the list A, B, C: B is 1, and an unlisted D or an empty name gives
  // 3.
  for (size_t i = 0; i < named.size(); ++i) {
    if (!name.empty() && tFileSpecsEqual(named[i].name, named[i].folder, name, folderOf(folder), FK_TEXTBASE))
      return static_cast<int>(i);
  }
  return static_cast<int>(named.size());
}
