// Form boxes: CBoxes, the collection of a form's record-area boxes that
// form scripts reach as the form's `Boxes`. Count counts every box of the
// list, deleted and unnamed ones too; Item reaches only the named boxes
// that are not deleted, by exact name or by number among them, so with
// unnamed boxes the last numbers of Count reach nothing.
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
  // The first named box whose name equals `name` exactly (case counts;
  // names longer than 255 bytes find nothing); null when none.
  CBox* Item(std::string_view name) const;
  // The n-th named box (0 first); null past the end.
  CBox* Item(int32_t index) const;

 private:
  const CBoxList& m_records;
};
