// Sort orders: their readable texts. A key's name with its flags
// ("Author (Rev)") shows in the sort dialogs' lists; a sort order's
// sentence ("Sort by Title, subsorting by Author") in their summary, the
// textbase information and the definition dump.
#pragma once

#include <string>

#include "engine/sortdesc.h"

class CDBHeader;

// The key's field name (a linked field's "Name@Link"; "<hidden>" for a
// field the user may not see, hidden or deleted), then " (Rev)", " (Exp)"
// and " (MT Last)" for its flags 1, 2 and 4. Answers the length in bytes.
size_t admFormatSortKeyName(CDBHeader& header, const SORTFLDID& key, std::string& out);

// The sentence that describes a sort order: the textbase's order,
// relevance-ranked, unsorted, or its keys with their alternate and
// interfile keys, omitted empties and subsorts; "No sort specified." when
// it has no keys (and then whether the textbase's own order applies).
std::string admDescribeSortSpec(CDBHeader& header, const SORTDESC& sortOrder);
