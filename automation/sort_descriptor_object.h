// The sort descriptor as scripts hold it (Recordset.newSortDescriptor,
// Recordset.Sort): the descriptor of textbase/sort/sort_descriptor.h with
// its members by name. A list's name and flags are methods of the index:
// sortFieldName(0) reads the first sort field, sortFieldName(0, "Term")
// writes it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "textbase/sort/sort_descriptor.h"

class CSortDescriptorObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(int sortFlags READ sortFlags WRITE setSortFlags)
  Q_PROPERTY(int FieldFlagREVERSE READ FieldFlagREVERSE)
  Q_PROPERTY(int FieldFlagEXPLODE READ FieldFlagEXPLODE)
  Q_PROPERTY(int SortFlagTEXTBASESORT READ SortFlagTEXTBASESORT)
  Q_PROPERTY(int SortFlagNOSORT READ SortFlagNOSORT)

 public:
  const CSortDescriptor& Descriptor() const { return m_descriptor; }
  int sortFlags() const { return m_descriptor.sortFlags(); }
  void setSortFlags(int flags) { m_descriptor.setSortFlags(static_cast<int16_t>(flags)); }
  static int FieldFlagREVERSE() { return CSortDescriptor::FieldFlagREVERSE; }
  static int FieldFlagEXPLODE() { return CSortDescriptor::FieldFlagEXPLODE; }
  static int SortFlagTEXTBASESORT() { return CSortDescriptor::SortFlagTEXTBASESORT; }
  static int SortFlagNOSORT() { return CSortDescriptor::SortFlagNOSORT; }

  Q_INVOKABLE QString sortFieldName(int index) const;
  Q_INVOKABLE void sortFieldName(int index, const QString& name);
  Q_INVOKABLE int sortFieldFlags(int index) const;
  Q_INVOKABLE void sortFieldFlags(int index, int flags);
  Q_INVOKABLE QString alternateFieldName(int index) const;
  Q_INVOKABLE void alternateFieldName(int index, const QString& name);
  Q_INVOKABLE QString mergeFieldName(int index) const;
  Q_INVOKABLE void mergeFieldName(int index, const QString& name);

 private:
  CSortDescriptor m_descriptor;
};
