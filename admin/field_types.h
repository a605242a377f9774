// The fifteen field types as the field dialog offers them: their order in
// the type list (which the Field Type sort of the field list follows too),
// what each allows, and the page of the field sheet that belongs to each.
// The long names are strings 20480 + code, the short names 21248 + code.
#pragma once

#include <cstdint>

class CDBHeader;

// The type codes in type-list order, ended by 0.
extern const uint8_t admFieldTypeCodes[];

// What a type allows (admTypeAllows).
enum : int {
  TYPECAP_STRICT = 0,           // require strictly correct type
  TYPECAP_TRAILING = 1,         // allow trailing text
  TYPECAP_SUBSTITUTION = 2,     // a substitution list
  TYPECAP_VALIDATION_LIST = 3,  // a validation list
  TYPECAP_RANGE_MASK = 4,       // a range and a mask
};

// Whether type `code` (0 to 16; other codes allow nothing) allows the
// capability.
bool admTypeAllows(uint8_t code, int capability);
// The template of the type's own page of the field sheet: 2799 Text
// Options, 2783 Computed Number, 2782 Computed Date, 2784 Link, 2781
// Automatic Number, 2780 Automatic Date; 0 for the types without one.
unsigned admTypePageTemplate(uint8_t code);
// The type's position in the type list, -1 for a code that is none.
int admFieldTypePosition(uint8_t code);
// Whether the Validation page offers anything for the type (not for the
// computed and automatic types nor Image).
bool admTypeHasValidation(uint8_t code);

// Whether the type offers the filing options of its indexes (word by
// word, leading articles, numeric filing, stop words).
bool admTypeOffersFiling(uint8_t code);
// The index choices (IF_*) a field keeps when its type becomes `code`: its
// term and word indexes (a term index the type makes itself, for Link,
// Automatic ID and Access Control, filed as the type's default), word by
// word and numeric filing, leading articles where the type offers them and
// stop words but for Image. A type changed and back keeps the field's
// indexes as they were, but for what the type between did not allow.
uint16_t admIndexFlagsForType(uint16_t old, uint8_t code);
// The index choices of `before` a change of type left out in `after`
// that the user made: the term and word indexes, leading articles and
// stop words.
uint16_t admIndexChoicesDropped(uint16_t before, uint16_t after);

// Whether field `fno` of the edited header has no entry in its list of
// `kind` (XLIST_SUBSTITUTION, XLIST_VALIDATION). Only that field's list is
// read.
bool admFieldListEmpty(CDBHeader& header, int kind, uint16_t fno);
