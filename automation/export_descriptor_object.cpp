// The export descriptor's members by name.
#include "automation/export_descriptor_object.h"

QVariant CExportDescriptorObject::exportFieldNames(int index) const {
  const std::optional<std::string> name = m_descriptor.exportFieldNames.Get(index);
  return name ? QVariant(QString::fromStdString(*name)) : QVariant::fromValue(nullptr);
}

void CExportDescriptorObject::exportFieldNames(int index, const QString& name) {
  m_descriptor.exportFieldNames.Set(index, name.toStdString());
}
