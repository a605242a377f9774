// Structure headers of textbases other than the open one, and the check of
// a Link field's secondary textbase. Copying a structure, recovering,
// upgrading, making a thesaurus and the link definition read another
// textbase's structure without opening it as a document; the header they
// get is theirs to delete.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class CDBCtx;
class CDBHeader;
struct DBEDIT;

// The most secondary textbases the Link fields of one textbase may name.
constexpr int kMaxSecondaryTextbases = 10;

// The structure header of the textbase `name` in `folder`, with its maximum
// of users; null with the error pending in the program's context. Opened
// for an upgrade when the textbase context runs in the upgrade open mode,
// else for reading. `secondFolder` is not used (the callers pass it).
std::unique_ptr<CDBHeader> admOpenStructureHeader(CDBCtx& db, std::string_view folder, std::string_view secondFolder,
                                                  std::string_view name, int32_t extra);

// The same for a secondary textbase: when the context's textbase already
// has it open as a linked textbase (same name, folder equal to either given
// one, letter case ignored), a copy of that header bound to it; otherwise
// admOpenStructureHeader with the first folder.
std::unique_ptr<CDBHeader> admOpenLinkedStructureHeader(CDBCtx& db, std::string_view folder,
                                                        std::string_view secondFolder, std::string_view name);

// Whether Link field `fno` of the edited structure may name the textbase
// `name` in `folder` (empty: the primary's folder): 1, or 0 after telling
// the user why not (the primary textbase itself, under whatever spelling of
// its folder; an eleventh distinct secondary textbase).
int admCheckSecondaryLink(CDBCtx& db, const DBEDIT& edit, uint16_t fno, std::string_view folder,
                          std::string_view name);
