// Saved-element lists: a list box of the saved elements of one kind
// (forms, query screens, sets, record skeletons), one row per element in
// the list's order: its name, " (public)" for a public one and, for a set,
// its record count ("Cats (public)  [12]"). Each row's item data is the
// element's index in the list.
#pragma once

#include "engine/objects.h"

class CTX;
class CWnd;

// Fills the list box (emptied first) and selects the row of the element
// equal to `select` (same name and owner), else the first row. An element
// the list's purpose leaves out (purpose 6 with option 0x10: forms of
// neither display nor edit use) gets no row.
void admFillElementListBox(const CTX& ctx, CWnd* listBox, const TBSELOBJ& list, const TBOBJINFO* select);
