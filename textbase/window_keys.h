// Where the textbase document keeps a window kind's placement and bar
// state: keys of the textbase's settings file ("ViewID%d") and of the
// registry ("BarState\BarID%d"). The secondary edit window (142) keeps one
// of each per secondary textbase ("ViewID142_%d"), numbered by the order in
// which the primary textbase's link fields name them.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/framework/types.h"

class CDBHeader;

// Whether a window kind keeps a placement and bar state (not the main
// template 129, nor the printing and write windows 155, 156, 159).
bool docKeepsWindowPlacement(UINT kind);
// The keys of a kind; `secondary` is used for kind 142 only.
std::string docPlacementKey(UINT kind, int secondary);
QString docBarStateKey(UINT kind, int secondary);

// The number of the secondary textbase `name` in `folder` (empty: the
// primary's folder) among the distinct textbases the link fields of
// `primary` name, in field order; their count when it is not among them.
int docSecondaryIndex(const CDBHeader& primary, std::string_view folder, std::string_view name);
