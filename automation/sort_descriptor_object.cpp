// The sort descriptor's members by name.
#include "automation/sort_descriptor_object.h"

namespace {
// Forwards script calls to the wrapped descriptor, turning QString into UTF-8 std::string and back
// and narrowing the int index to 16 bits. The overloads without a value read and those with one
// write, and nothing is kept here besides the descriptor itself. An index must fit in int16_t to
// reach the descriptor unchanged.
int16_t Index(int index) { return static_cast<int16_t>(index); }
}  // namespace

QString CSortDescriptorObject::sortFieldName(int index) const {
  return QString::fromStdString(m_descriptor.sortFieldName(Index(index)));
}
void CSortDescriptorObject::sortFieldName(int index, const QString& name) {
  m_descriptor.setSortFieldName(Index(index), name.toStdString());
}
int CSortDescriptorObject::sortFieldFlags(int index) const { return m_descriptor.sortFieldFlags(Index(index)); }
// Flags are narrowed like the index, so a combination of flags has to fit in 16 bits.
void CSortDescriptorObject::sortFieldFlags(int index, int flags) {
  m_descriptor.setSortFieldFlags(Index(index), static_cast<int16_t>(flags));
}
QString CSortDescriptorObject::alternateFieldName(int index) const {
  return QString::fromStdString(m_descriptor.alternateFieldName(Index(index)));
}
void CSortDescriptorObject::alternateFieldName(int index, const QString& name) {
  m_descriptor.setAlternateFieldName(Index(index), name.toStdString());
}
QString CSortDescriptorObject::mergeFieldName(int index) const {
  return QString::fromStdString(m_descriptor.mergeFieldName(Index(index)));
}
void CSortDescriptorObject::mergeFieldName(int index, const QString& name) {
  m_descriptor.setMergeFieldName(Index(index), name.toStdString());
}
