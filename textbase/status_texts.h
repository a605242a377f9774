// Textbase document: the texts it puts on the main frame's status bar (the
// current set, field validation, the designers' readouts of the selected
// box) and into its idle message (the report printing form). Each is
// formatted from the string table; an empty text empties the slot.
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
// "Min = 3" and "Max = 3" ("Max = UNL" for 0: no limit); empty for a
// negative value (nothing selected).
std::string docDesignMinText(const CTX& ctx, int32_t value);
std::string docDesignMaxText(const CTX& ctx, int32_t value);
// "X = 1.50" and "Y = 1.50"; a negative value leaves the number out.
std::string docDesignXText(const CTX& ctx, double value);
std::string docDesignYText(const CTX& ctx, double value);
// The form section of the selected box: "Report Header", "Record Box",
// "Sort Header: 2" (the number given), ...; empty for an id that names no
// section.
std::string docDesignSectionText(const CTX& ctx, uint16_t sectionId, int number);
// "Report Printing Form: <name>", " (public)" added for a public form and
// the standard name for the built-in basic form; empty for none.
std::string docPrintFormText(const CTX& ctx, const TBOBJINFO* form);
