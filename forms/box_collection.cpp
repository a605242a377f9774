// Form boxes: the record-area box collection of form scripts.
#include "forms/box_collection.h"

#include <optional>
#include <string>

#include "forms/box.h"
#include "forms/box_list.h"

namespace {

constexpr size_t kMaxNameIndex = 255;

bool Reachable(const CBox& box) { return !box.IsDeleted(); }

}  // namespace

int32_t CBoxes::Count() const { return static_cast<int32_t>(m_records.Size()); }

CBox* CBoxes::Item(std::string_view name) const {
  if (name.size() > kMaxNameIndex || name.empty()) return nullptr;
  for (const auto& box : m_records.Boxes())
    if (Reachable(*box) && box->m_name == name) return box.get();
  // A box the designer made keeps no name of its own: it answers to the
  // name of the field it shows.
  for (const auto& box : m_records.Boxes()) {
    if (!Reachable(*box)) continue;
    const std::optional<std::string> field = box->GetLinkFieldNames(0);
    if (field && *field == name) return box.get();
  }
  return nullptr;
}

CBox* CBoxes::Item(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  CBox* box = m_records.At(static_cast<size_t>(index));
  return box && Reachable(*box) ? box : nullptr;
}
