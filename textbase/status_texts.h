// Textbase document: the texts it puts on the main frame's status bar (the
// current set, field validation) and into its idle message (the report
// printing form); the designers' readouts of the selected box are the
// layout surface's (forms/surface/position_status.h). Each is formatted
// from the string table; an empty text empties the slot.
#pragma once

#include <cstdint>
#include <string>

class CTBRSet;
class CTX;
struct TBOBJINFO;

// "Current Set: none", "Current Set: unnamed set contains %ld records" or
// "Current Set: '%s' contains %ld records"; empty for a set without its
// record list.
std::string docSetStatusText(const CTX& ctx, const CTBRSet* set);
// "Validation: none", for a field without validation.
std::string docNoValidationText(const CTX& ctx);
// "Report Printing Form: <name>", " (public)" added for a public form and
// the standard name for the built-in basic form; empty for none.
std::string docPrintFormText(const CTX& ctx, const TBOBJINFO* form);
