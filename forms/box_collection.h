// Form boxes: CBoxes, the collection of a form's record-area boxes that
// form scripts reach as the form's `Boxes`. Count counts every box of the
// list; Item reaches a box by its number in the list (0 to Count - 1), or
// by name: the box of that exact name, else the first whose field has that
// name (the designer's boxes have no names of their own). A deleted box is
// reached by neither.
//
// The automation's form object makes a new collection for each read of its
// `Boxes` and hands it to scripts (CBoxesObject,
// automation/external_object.h).
#pragma once

#include <cstdint>
#include <string_view>

class CBox;
class CBoxList;

class CBoxes {
 public:
  explicit CBoxes(const CBoxList& records) : m_records(records) {}

  int32_t Count() const;
  // No enumerator is offered.
  void* NewEnum() const { return nullptr; }
  // The first box whose name equals `name` exactly, else the first whose
  // first field is so named (case counts; names longer than 255 bytes find
  // nothing); null when none.
  CBox* Item(std::string_view name) const;
  // The n-th box of the list (0 first); null past the end or deleted.
  CBox* Item(int32_t index) const;

 private:
  const CBoxList& m_records;
};
