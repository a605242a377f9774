// The script descriptors' name lists and separators.
#include "exchange/descriptor_names.h"

#include <QString>

// Keeps names in a fixed number of slots, where an index out of bounds is ignored rather than
// reported, and writes separators straight into the caller's token table.
std::optional<std::string> CDescriptorNameList::Get(int index) const {
  if (index < 0 || index >= Capacity()) return std::nullopt;
  return m_names[static_cast<size_t>(index)];
}

void CDescriptorNameList::Set(int index, const std::string& name) {
  if (index < 0 || index >= Capacity()) return;
  m_names[static_cast<size_t>(index)] = name;
  // Setting index 4 first makes the count 5, with slots 0 to 3 still empty; a later write to slot
  // 1 leaves it at 5.
  if (index + 1 > m_count) m_count = index + 1;
}

void imxCopySeparator(IMPEXP_TOKEN_TABLE& tokens, uint16_t id, const std::string& text) {
  IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(tokens, id);
  if (!token) return;
  if (QString::fromStdString(text).compare(QString::fromStdString(token->text), Qt::CaseInsensitive) == 0) return;
  token->Set(text);
  if (id == IETOK_QUOTE_OPEN)
    if (IMPEXP_ASC_TOKEN* closing = ieFindImpExpCommaDLToken(tokens, IETOK_QUOTE_CLOSE)) closing->Set(text);
}
