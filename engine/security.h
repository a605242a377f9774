// Engine header: record-level security. A textbase with an Access Control
// field files each record in a class (an entry of that field's class list,
// known by its access-control index); each password other than the master
// has a group that gives each class full, read-only or hidden access, and a
// default for the classes it does not name (and for records of no class).
// The silent password's group is CDBHeader::silentGroup; the access
// passwords' groups are CDBHeader::acGroups, one per password in the same
// order. dbSetDBAccess applies the current password's group; the engine
// then enforces it on every read, write and query (engine/README.md,
// "Record-level security").
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/records.h"

// Item flags of a group: RAC_WRITE, RAC_READ_ONLY, RAC_NONE (records.h),
// or this one: the class takes the group's default.
enum : uint8_t { RAC_DEFAULT = 1 };

// The record-level settings of one password: the default access and the
// classes given another one, by access-control index.
class AccCtrlGroup {
 public:
  void Copy(const AccCtrlGroup& src) { *this = src; }
  // Full access by default and no class named.
  void Clear() { *this = AccCtrlGroup(); }
  // The flag of a class: RAC_DEFAULT when the group does not name it.
  uint8_t getItem(int32_t acIndex) const;
  // Gives a class its flag (RAC_WRITE, RAC_READ_ONLY, RAC_NONE);
  // RAC_DEFAULT or any other value lets it take the default again.
  void setItemACFlag(int32_t acIndex, uint8_t flag);
  // The default for classes the group does not name (RAC_WRITE,
  // RAC_READ_ONLY or RAC_NONE; another value sets RAC_WRITE).
  void setDefaultPermission(uint8_t flag = RAC_WRITE);
  uint8_t getDefaultPermission() const { return defaultAccess_; }
  // The access a record of that class gets (the default when not named).
  uint8_t levelOf(int32_t acIndex) const;
  // The named classes in index order (access-control index, flag).
  const std::map<int32_t, uint8_t>& Items() const { return items_; }
  bool NamesClass() const { return !items_.empty(); }
  // Anything else than full access to every record.
  bool Restricts() const;
  bool operator==(const AccCtrlGroup&) const = default;

 private:
  uint8_t defaultAccess_ = RAC_WRITE;
  std::map<int32_t, uint8_t> items_;
};

// The groups of the access passwords, one per password in the same order.
class AccCtrlGroupList {
 public:
  void Copy(const AccCtrlGroupList& src) { *this = src; }
  void Clear() { groups_.clear(); }
  // Appends a group of full access (a new password's); its index.
  size_t addGroup();
  // Removes the group of that password; nothing for an index past the end.
  void delGroup(size_t index);
  size_t Count() const { return groups_.size(); }
  AccCtrlGroup* Group(size_t index) { return index < groups_.size() ? &groups_[index] : nullptr; }
  const AccCtrlGroup* Group(size_t index) const { return index < groups_.size() ? &groups_[index] : nullptr; }
  void Resize(size_t count) { groups_.resize(count); }
  // Some group names a class.
  bool NamesClass() const;
  bool operator==(const AccCtrlGroupList&) const = default;

 private:
  std::vector<AccCtrlGroup> groups_;
};
