// Form boxes: the record-area box collection of form scripts.
#include "forms/box_collection.h"

#include "forms/box_list.h"

namespace {

constexpr size_t kMaxNameIndex = 255;

bool Reachable(const CBox& box) { return !box.IsDeleted() && !box.m_name.empty(); }

}  // namespace

int32_t CBoxes::Count() const { return static_cast<int32_t>(m_records.Size()); }

CBox* CBoxes::Item(std::string_view name) const {
  if (name.size() > kMaxNameIndex) return nullptr;
  for (const auto& box : m_records.Boxes())
    if (Reachable(*box) && box->m_name == name) return box.get();
  return nullptr;
}

CBox* CBoxes::Item(int32_t index) const {
  if (index < 0) return nullptr;
  for (const auto& box : m_records.Boxes())
    if (Reachable(*box) && index-- == 0) return box.get();
  return nullptr;
}
