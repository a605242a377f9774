// Structure headers of other textbases and the secondary link check.
#include "admin/structure_header.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/links.h"
#include "engine/records.h"
#include "engine/structure_edit.h"
#include "engine/textbase.h"

namespace {

// Finds the structure header of a textbase other than the primary one and decides whether a Link
// field may name it. A header request first looks through the linked textbases the context already
// has open and copies a match; otherwise it loads the header from the engine. The link check works
// on the edited definition instead: it refuses the primary itself, then collects the distinct
// secondaries of the other Link fields and holds them to the limit.
constexpr uint16_t IDS_LINK_TO_SELF = 16734;     // "You cannot link the primary textbase to itself."
constexpr uint16_t IDS_TOO_MANY_LINKS = 16758;   // "... linked to %d different secondary textbases ..."

bool SameIgnoringCase(std::string_view a, std::string_view b) { return intlLowerCase(a) == intlLowerCase(b); }

// A secondary textbase as the link check compares it: its name and its
// folder, empty when it is the primary's.
struct Secondary {
  std::string name;
  std::string folder;
  // The link check finds duplicates with this, so links that differ only in letter case count as
  // one secondary textbase.
  bool operator==(const Secondary& other) const {
    return SameIgnoringCase(name, other.name) && SameIgnoringCase(folder, other.folder);
  }
};

// An empty folder and the primary's own folder written out both become empty. With the primary in
// C:\data, links to NOTES in "" and in C:\data therefore compare equal and take one place, not
// two.
Secondary SecondaryOf(std::string_view name, std::string_view folder, std::string_view primaryFolder) {
  const bool primarys = folder.empty() || tFilePathsEqual(folder, primaryFolder);
  return {std::string(name), primarys ? std::string() : std::string(folder)};
}

}  // namespace

std::unique_ptr<CDBHeader> admOpenStructureHeader(CDBCtx& db, std::string_view folder, std::string_view,
                                                  std::string_view name, int32_t extra) {
  if (!db.Ctx()) return nullptr;
  // The engine keeps the maximum of users with the structure, so the header
  // carries it as loaded; there is no separate file to consult.
  const int mode = db.OpenMode() == OPENMODE_UPGRADE ? DBH_UPGRADE : DBH_READ;
  return dbGetDBh(*db.Ctx(), folder, name, extra, mode);
}

std::unique_ptr<CDBHeader> admOpenLinkedStructureHeader(CDBCtx& db, std::string_view folder,
                                                        std::string_view secondFolder, std::string_view name) {
  if (db.engPrimaryDBh() && db.Ctx()) {
    const uint16_t links = lnkGetLinkCount(db);
    for (uint16_t link = 1; link <= links; ++link) {
      const CDBHeader* linked = lnkGetOpenLinkedTB(db, link);
      if (!linked || !SameIgnoringCase(linked->name, name)) continue;
      if (!SameIgnoringCase(linked->folder, folder) && !SameIgnoringCase(linked->folder, secondFolder)) continue;
      auto copy = std::make_unique<CDBHeader>();
      // The linked header stays with the context, while the caller owns and deletes what it gets,
      // hence a copy and not the pointer itself.
      copy->Copy(*linked, *db.Ctx(), 1);
      copy->Database().BindDBFSpec(*db.Ctx(), linked->folder, linked->name);
      return copy;
    }
  }
  return admOpenStructureHeader(db, folder, secondFolder, name, 0);
}

int admCheckSecondaryLink(CDBCtx& db, const DBEDIT& edit, uint16_t fno, std::string_view folder,
                          std::string_view name) {
  CTX* ctx = db.Ctx();
  const std::string_view primaryFolder = edit.path;
  const std::string_view givenFolder = folder.empty() ? primaryFolder : folder;
  if (tFileSpecsEqual(edit.name, primaryFolder, name, givenFolder, FK_TEXTBASE)) {
    if (ctx) fwReportMessage(*ctx, FWMB_ERROR, IDS_LINK_TO_SELF);
    return 0;
  }
  std::vector<Secondary> used;
  if (edit.header) {
    for (uint16_t other = 1; other <= edit.header->FieldCount(); ++other) {
      const FLDDEF& field = *edit.header->Field(other);
      // The field being checked is left out because its present link is about to be replaced;
      // counting it would refuse a change of the tenth link to another textbase.
      if (other == fno || field.type != FT_LINK) continue;
      const auto* link = std::get_if<LinkInfoEx>(&field.typeInfo);
      if (!link || link->textbase.empty()) continue;
      Secondary secondary = SecondaryOf(link->textbase, link->folder, primaryFolder);
      if (std::find(used.begin(), used.end(), secondary) == used.end()) used.push_back(std::move(secondary));
    }
  }
  // With nine others in use, a new name becomes the tenth and passes. With ten, only a textbase
  // already among them does.
  if (used.size() < static_cast<size_t>(kMaxSecondaryTextbases)) return 1;
  const Secondary given = SecondaryOf(name, folder, primaryFolder);
  if (std::find(used.begin(), used.end(), given) != used.end()) return 1;
  if (ctx) fwReportMessage(*ctx, FWMB_ERROR, IDS_TOO_MANY_LINKS, kMaxSecondaryTextbases);
  return 0;
}
