// The import descriptor's members by name.
#include "automation/import_descriptor_object.h"

namespace {

// Turns a name that Get does not supply into a script null, so a script can tell it from a stored
// empty name, which stays "". Both readers answer through here; the two writers store UTF-8 text
// and test no index themselves.
QVariant NameOrNull(const std::optional<std::string>& name) {
  return name ? QVariant(QString::fromStdString(*name)) : QVariant::fromValue(nullptr);
}

}  // namespace

QVariant CImportDescriptorObject::importFieldNames(int index) const {
  return NameOrNull(m_descriptor.importFieldNames.Get(index));
}

void CImportDescriptorObject::importFieldNames(int index, const QString& name) {
  m_descriptor.importFieldNames.Set(index, name.toStdString());
}

QVariant CImportDescriptorObject::matchFieldNames(int index) const {
  return NameOrNull(m_descriptor.matchFieldNames.Get(index));
}

void CImportDescriptorObject::matchFieldNames(int index, const QString& name) {
  m_descriptor.matchFieldNames.Set(index, name.toStdString());
}
