// Engine core: the state word of a textbase context (CDBCtx::TestState,
// CDBCtx::SetState), every bit and condition by name.
//
// Two kinds of codes share the calls. A plain code is a mask of state bits:
// TestState answers nonzero when any of its bits is set, SetState sets or
// clears all of them. A code with the top bit set is a condition: TestState
// answers whether it holds. Some conditions are kept as flags that their
// owner sets and clears (the engine sets COND_TEXTBASE_OPEN, the program
// the rest of the kept ones); the others are computed by the engine from
// the open textbase each time they are tested, and SetState does not change
// them.
#pragma once

#include <cstdint>

// State bits. Most are the program's own: the engine keeps them for it and
// sets only STATE_READ_ONLY.
enum : uint32_t {
  STATE_READ_ONLY = 0x00000001,        // engine: the textbase is open read-only for this user
  STATE_NO_SCRIPT_DELETE = 0x00000002, // scripts may not delete records
  STATE_NO_AUTO_EDIT_A = 0x00000008,   // no edit window opens by itself (with STATE_NO_AUTO_EDIT_B)
  STATE_MOVED_IN_WINDOW = 0x00000010,  // the last move was made in a record window
  STATE_LISTS_LOCKED = 0x00000100,     // lists may not be updated from the override dialog
  STATE_NO_AUTO_EDIT_B = 0x00000400,   // no edit window opens by itself
  STATE_SET_ENGINE = 0x00000800,       // the set machinery's; cleared for every new set
  STATE_NEW_RECORD = 0x00008000,       // a new record is being edited (document)
  STATE_REPORT_FORMATTING = 0x00080000,// a report is being formatted
  STATE_NEW_RECORD_FORM = 0x01000000,  // a new record is being edited (form windows)
  STATE_SEARCH_DISABLED = 0x02000000,  // searching and the commands that change the set are not offered
  STATE_SET_EMPTY = 0x10000000,        // the current set is empty
};

// Conditions.
enum : uint32_t {
  COND_FLAG = 0x80000000,              // marks a code as a condition
  // Kept: the engine sets it when a textbase opens, the program clears it at close.
  COND_TEXTBASE_OPEN = 0x80000001,
  // Computed by the engine from the open textbase and the current access.
  COND_MASTER_ACCESS = 0x80000002,     // full access: no master password, or the master password given
  COND_HAS_PASSWORDS = 0x80000003,     // the textbase has a master password (another password can be used)
  COND_EDIT_SUBST_LISTS = 0x80000007,  // the user may edit substitution lists, and a field has one
  COND_EDIT_VALID_LISTS = 0x80000008,  // the user may edit validation lists, and a field has one (not a thesaurus)
  COND_DEFERRED_PENDING = 0x80000009,  // updates made under deferred indexing wait to be posted
  COND_HAS_LINKS = 0x80000011,         // the structure names secondary (linked) textbases
  COND_MAY_ANNOTATE = 0x80000012,      // the user may annotate images
  // Kept for the program, which sets and clears them.
  COND_BROWSE_CHOICES = 0x80000004,    // Browse Choices is possible
  COND_BROWSE_THESAURUS = 0x80000005,  // Browse Thesaurus is possible
  COND_MARGIN_SHOWN = 0x8000000A,      // a designer shows the margin area
  COND_COPY_SPECIAL_1 = 0x8000000C,    // Copy Special application 1 is set up
  COND_EDIT_SECONDARY = 0x8000000F,    // Edit Secondary Record is possible
  COND_RICH_TEXT_BOX = 0x80000010,     // the box with the focus is a rich-text box
  COND_IMAGES_EDITABLE = 0x80000013,   // the image set is editable
  COND_SYNCHRONISING = 0x80000014,     // the record windows are being synchronised
  COND_COPY_SPECIAL_2 = 0x80000015,    // Copy Special application 2 is set up
  COND_LAST = 0x80000015,              // the highest condition code
};
