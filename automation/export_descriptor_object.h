// The export descriptor as scripts hold it: exchange/export_descriptor.h
// with its members by name. The field names are a method of the index:
// exportFieldNames(0) reads the first (null outside the list's bounds),
// exportFieldNames(0, "Title") writes it. The constants take a write and
// ignore it.
// Scripts get one from the command object's newExportDescriptor and run it with exportDataEx
// (automation/command_object.h).
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "exchange/export_descriptor.h"

class CExportDescriptorObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString exportFileName READ exportFileName WRITE setExportFileName)
  Q_PROPERTY(bool exportAllRecs READ exportAllRecs WRITE setExportAllRecs)
  Q_PROPERTY(bool sortRecs READ sortRecs WRITE setSortRecs)
  Q_PROPERTY(bool storeFieldNames READ storeFieldNames WRITE setStoreFieldNames)
  Q_PROPERTY(int formatFlag READ formatFlag WRITE setFormatFlag)
  Q_PROPERTY(int RecordCount READ RecordCount WRITE setRecordCount)
  Q_PROPERTY(int RejectedCount READ RejectedCount WRITE setRejectedCount)
  Q_PROPERTY(QString recordSeparator READ recordSeparator WRITE setRecordSeparator)
  Q_PROPERTY(QString fieldSeparator READ fieldSeparator WRITE setFieldSeparator)
  Q_PROPERTY(QString entrySeparator READ entrySeparator WRITE setEntrySeparator)
  Q_PROPERTY(QString quoteCharacter READ quoteCharacter WRITE setQuoteCharacter)
  Q_PROPERTY(int FormatFlagTAGGED READ FormatFlagTAGGED WRITE ignore)
  Q_PROPERTY(int FormatFlagDELIMITED READ FormatFlagDELIMITED WRITE ignore)
  Q_PROPERTY(int FormatFlagXML READ FormatFlagXML WRITE ignore)
  Q_PROPERTY(int MaxEXPORTFIELDS READ MaxEXPORTFIELDS WRITE ignore)

 public:
  explicit CExportDescriptorObject(CDBCtx* current, QObject* parent = nullptr)
      : QObject(parent), m_descriptor(current) {}

  CExportDescriptor& Descriptor() { return m_descriptor; }

  QString exportFileName() const { return QString::fromStdString(m_descriptor.exportFileName); }
  void setExportFileName(const QString& name) { m_descriptor.exportFileName = name.toStdString(); }
  bool exportAllRecs() const { return m_descriptor.exportAllRecs; }
  void setExportAllRecs(bool all) { m_descriptor.exportAllRecs = all; }
  bool sortRecs() const { return m_descriptor.sortRecs; }
  void setSortRecs(bool sort) { m_descriptor.sortRecs = sort; }
  bool storeFieldNames() const { return m_descriptor.storeFieldNames; }
  void setStoreFieldNames(bool store) { m_descriptor.storeFieldNames = store; }
  int formatFlag() const { return m_descriptor.formatFlag; }
  void setFormatFlag(int flag) { m_descriptor.formatFlag = static_cast<int16_t>(flag); }
  int RecordCount() const { return m_descriptor.RecordCount; }
  void setRecordCount(int count) { m_descriptor.RecordCount = count; }
  int RejectedCount() const { return m_descriptor.RejectedCount; }
  void setRejectedCount(int count) { m_descriptor.RejectedCount = count; }
  QString recordSeparator() const { return QString::fromStdString(m_descriptor.recordSeparator); }
  void setRecordSeparator(const QString& text) { m_descriptor.recordSeparator = text.toStdString(); }
  QString fieldSeparator() const { return QString::fromStdString(m_descriptor.fieldSeparator); }
  void setFieldSeparator(const QString& text) { m_descriptor.fieldSeparator = text.toStdString(); }
  QString entrySeparator() const { return QString::fromStdString(m_descriptor.entrySeparator); }
  void setEntrySeparator(const QString& text) { m_descriptor.entrySeparator = text.toStdString(); }
  QString quoteCharacter() const { return QString::fromStdString(m_descriptor.quoteCharacter); }
  void setQuoteCharacter(const QString& text) { m_descriptor.quoteCharacter = text.toStdString(); }
  static int FormatFlagTAGGED() { return CExportDescriptor::FormatFlagTAGGED; }
  static int FormatFlagDELIMITED() { return CExportDescriptor::FormatFlagDELIMITED; }
  static int FormatFlagXML() { return CExportDescriptor::FormatFlagXML; }
  int MaxEXPORTFIELDS() const { return m_descriptor.MaxEXPORTFIELDS; }
  void ignore(int) {}

  Q_INVOKABLE QVariant exportFieldNames(int index) const;
  Q_INVOKABLE void exportFieldNames(int index, const QString& name);

 private:
  CExportDescriptor m_descriptor;
};
