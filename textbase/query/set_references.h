// Query execution: the saved sets a parsed query names ({name} in a sets
// clause or among the terms of a field clause).
#pragma once

#include <functional>
#include <string_view>

struct QTERM;
struct STATEMENT;

// Whether the query names the saved set (names compared without regard to
// case). The set commands refuse to save a set under a name its own query
// uses.
bool docQueryReferencesSet(const STATEMENT* statement, std::string_view name);

// One pass of the refresh of the sets a query refers to: walks the
// statement and offers each set reference not offered before (the node's
// visited mark stays set, so repeated passes never offer it again) to
// `refresh`, which answers whether it refreshed the set; the pass ends at
// the first that did and answers true. The right side of a NOT is not
// walked, nor the right side of anything once its left side refreshed.
bool docRefreshSetReferences(STATEMENT& statement, const std::function<bool(QTERM& reference)>& refresh);
