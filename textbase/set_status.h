// Textbase document: the text of the current set on the status bar.
#pragma once

#include <string>

class CTBRSet;
class CTX;

// "Current Set: none", "Current Set: unnamed set contains %ld records" or
// "Current Set: '%s' contains %ld records"; empty for a set without its
// record list.
std::string docSetStatusText(const CTX& ctx, const CTBRSet* set);
