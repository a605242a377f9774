// Engine strings (internal): a loaded string table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CLangResources : public std::enable_shared_from_this<CLangResources> {
 public:
  // Loads every "*.txt" file of `folder` (in name order). Null when the
  // folder holds no table; `problems` then says why. Lines that cannot be
  // read, and ids that appear twice (the first one is kept), are listed in
  // Problems() and otherwise passed over.
  static std::shared_ptr<const CLangResources> Load(const std::string& folder, std::string& problem);
  // A table from the text of one string-table file; `name` stands for the
  // file in Problems().
  static std::shared_ptr<const CLangResources> Parse(std::string_view text, const std::string& name);

  // The raw text of an entry (escapes resolved), or null.
  const std::string* Find(uint16_t id) const;

  const std::string& Folder() const { return folder_; }
  size_t Size() const { return texts_.size(); }
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  void LoadFile(const std::string& path);
  void ParseText(std::string_view text, const std::string& name);

  std::string folder_;
  std::unordered_map<uint16_t, std::string> texts_;
  std::vector<std::string> problems_;
};
