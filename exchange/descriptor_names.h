// What the export and import descriptors of scripts share: a bounded list
// of names read and written by index, and the copy of a script's
// separator into a delimiter token.
//
// Their read-only constants (FormatFlagXML and the like) accept a write
// and ignore it, as scripts written for the program expect: the script
// objects give each such property a setter that does nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/impexp.h"

class CDescriptorNameList {
 public:
  // Indexes 0 to capacity - 1.
  explicit CDescriptorNameList(int capacity) : m_names(capacity > 0 ? static_cast<size_t>(capacity) : 0) {}

  // The name at an index; none (a script's null) outside the bounds. An
  // index within them that was never set reads as "".
  std::optional<std::string> Get(int index) const;
  // Sets the name and raises the count to index + 1; outside the bounds
  // nothing happens.
  void Set(int index, const std::string& name);
  // One more than the highest index set.
  int Count() const { return m_count; }
  int Capacity() const { return static_cast<int>(m_names.size()); }

 private:
  std::vector<std::string> m_names;
  int m_count = 0;
};

// Copies a script's separator into its token when it differs from the
// token's text ignoring letter case (a longer one is cut as every token
// is). The opening quote (IETOK_QUOTE_OPEN) goes into the closing one too.
void imxCopySeparator(IMPEXP_TOKEN_TABLE& tokens, uint16_t id, const std::string& text);
