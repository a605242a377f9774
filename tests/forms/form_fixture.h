// A form that uses every part of a stored definition, and the box factory
// that makes its boxes again.
#pragma once

#include <memory>

#include "forms/box_list.h"
#include "forms/form_definition.h"

namespace forms_test {

constexpr int kDpi = 96;

// Form-level fields: seams, sort, fonts, page set-up, HTML options with
// logos, web settings, a script of `scriptLength` characters, head text.
FORMFIELDS SampleFormFields(size_t scriptLength);

// The structure the sample form's fields belong to: Title, Author, Year,
// Notes, Review (rich text), Publisher (a link field).
extern const char* const kFormFieldsDefinition;

// Boxes of both lists: anchors (one across a deleted box), items of every
// kind with all their texts, a menu-screen box with its menu line, a
// picture box, and a deleted box in each list.
void SampleBoxes(CBoxList& records, CBoxList& margin);

// Makes the class each read box asks for: picture boxes without a kind
// part, menu-screen boxes, display boxes.
std::unique_ptr<CBox> MakeBox(const BOXDEF& def);

// The stored fields of the boxes of a list that are not deleted.
std::vector<BOXFIELDS> LiveFields(const CBoxList& list);

}  // namespace forms_test
