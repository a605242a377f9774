// Form definitions: checking a box list just read. Anchors that name no box
// of the list or close a circle are dropped; tops are put right; content items are checked
// against the textbase (when the reader was given one), rich-text boxes are
// put right, and boxes left empty are deleted with their dependants
// re-anchored. Private to the definition reader.
#pragma once

#include <cstdint>

#include "forms/form_definition.h"

// Checks list `code` of `def`, setting def.readFlags (FREAD_*) and the form
// options the fields call for.
void frmCheckBoxList(FORMDEF& def, uint8_t code, const FORMREADOPTS& opts);
