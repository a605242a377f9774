// The import descriptor as scripts hold it: exchange/import_descriptor.h
// with its members by name. The field names are methods of the index:
// importFieldNames(0) reads the first (null outside 0..499),
// importFieldNames(0, "Title") writes it; matchFieldNames likewise over
// 0..4. The constants take a write and ignore it.
// Scripts get one from the command object's newImportDescriptor and run it with importDataEx
// (automation/command_object.h).
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "exchange/import_descriptor.h"

// Lets scripts fill in and read back the settings and counts of one import. Qt's meta-object finds
// the properties and invokable methods by name, and their accessors convert between Qt types and
// the fields of the single descriptor held by value, keeping no copy of their own. C++ code
// reaches that same descriptor through Descriptor(), so a change on either side is seen at once by
// the other. Text crosses as UTF-8, flags are narrowed to 16 bits, and the named constants are
// answered from CImportDescriptor's own values. No setter checks its value.
class CImportDescriptorObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString importFileName READ importFileName WRITE setImportFileName)
  Q_PROPERTY(QString logFileName READ logFileName WRITE setLogFileName)
  Q_PROPERTY(QString xslFileName READ xslFileName WRITE setXslFileName)
  Q_PROPERTY(QString recordSeparator READ recordSeparator WRITE setRecordSeparator)
  Q_PROPERTY(QString fieldSeparator READ fieldSeparator WRITE setFieldSeparator)
  Q_PROPERTY(QString entrySeparator READ entrySeparator WRITE setEntrySeparator)
  Q_PROPERTY(QString quoteCharacter READ quoteCharacter WRITE setQuoteCharacter)
  Q_PROPERTY(QString commentCharacter READ commentCharacter WRITE setCommentCharacter)
  Q_PROPERTY(bool logFlag READ logFlag WRITE setLogFlag)
  Q_PROPERTY(bool updateAllFlag READ updateAllFlag WRITE setUpdateAllFlag)
  Q_PROPERTY(int formatFlag READ formatFlag WRITE setFormatFlag)
  Q_PROPERTY(int methodFlag READ methodFlag WRITE setMethodFlag)
  Q_PROPERTY(int matchFlag READ matchFlag WRITE setMatchFlag)
  Q_PROPERTY(int noMatchFlag READ noMatchFlag WRITE setNoMatchFlag)
  Q_PROPERTY(int trimFlag READ trimFlag WRITE setTrimFlag)
  Q_PROPERTY(int fieldOrderFlag READ fieldOrderFlag WRITE setFieldOrderFlag)
  Q_PROPERTY(int validationFlag READ validationFlag WRITE setValidationFlag)
  Q_PROPERTY(int RecordCount READ RecordCount WRITE setRecordCount)
  Q_PROPERTY(int RejectedCount READ RejectedCount WRITE setRejectedCount)
  Q_PROPERTY(int ReplacedCount READ ReplacedCount WRITE setReplacedCount)
  Q_PROPERTY(int FormatFlagTAGGED READ FormatFlagTAGGED WRITE ignore)
  Q_PROPERTY(int FormatFlagDELIMITED READ FormatFlagDELIMITED WRITE ignore)
  Q_PROPERTY(int FormatFlagXML READ FormatFlagXML WRITE ignore)
  Q_PROPERTY(int MethodFlagINTERRUPTIBLE READ MethodFlagINTERRUPTIBLE WRITE ignore)
  Q_PROPERTY(int MethodFlagEXPRESS READ MethodFlagEXPRESS WRITE ignore)
  Q_PROPERTY(int MatchFlagNONE READ MatchFlagNONE WRITE ignore)
  Q_PROPERTY(int MatchFlagREJECT READ MatchFlagREJECT WRITE ignore)
  Q_PROPERTY(int MatchFlagAPPENDFIELD READ MatchFlagAPPENDFIELD WRITE ignore)
  Q_PROPERTY(int MatchFlagREPLACEFIELD READ MatchFlagREPLACEFIELD WRITE ignore)
  Q_PROPERTY(int MatchFlagREPLACERECORD READ MatchFlagREPLACERECORD WRITE ignore)
  Q_PROPERTY(int MatchFlagDELETERECORD READ MatchFlagDELETERECORD WRITE ignore)
  Q_PROPERTY(int NoMatchFlagADD READ NoMatchFlagADD WRITE ignore)
  Q_PROPERTY(int NoMatchFlagREJECT READ NoMatchFlagREJECT WRITE ignore)
  Q_PROPERTY(int ValidationFlagREJECT READ ValidationFlagREJECT WRITE ignore)
  Q_PROPERTY(int ValidationFlagACCEPT READ ValidationFlagACCEPT WRITE ignore)
  Q_PROPERTY(int ValidationFlagACCEPTANDUPDATE READ ValidationFlagACCEPTANDUPDATE WRITE ignore)
  Q_PROPERTY(int TrimFlagSTRIPLEADINGSPACES READ TrimFlagSTRIPLEADINGSPACES WRITE ignore)
  Q_PROPERTY(int FieldOrderFlagFIRSTROW READ FieldOrderFlagFIRSTROW WRITE ignore)
  Q_PROPERTY(int FieldOrderFlagTEXTBASE READ FieldOrderFlagTEXTBASE WRITE ignore)
  Q_PROPERTY(int FieldOrderFlagSPECIFY READ FieldOrderFlagSPECIFY WRITE ignore)
  Q_PROPERTY(int MaxMATCHFIELDS READ MaxMATCHFIELDS WRITE ignore)
  Q_PROPERTY(int MaxIMPORTFIELDS READ MaxIMPORTFIELDS WRITE ignore)

 public:
  // `current` goes straight to the descriptor's constructor, which decides what the fields hold
  // before a script sets any. `parent` only gives the object the usual QObject ownership: with the
  // default null, whoever receives the object has to see to its deletion.
  explicit CImportDescriptorObject(CDBCtx* current, QObject* parent = nullptr)
      : QObject(parent), m_descriptor(current) {}

  // Gives the live descriptor, not a copy: what the caller changes through it, such as the counts,
  // shows in the script's next property read. The reference is good only as long as this object
  // lives.
  CImportDescriptor& Descriptor() { return m_descriptor; }

  // The text properties all follow this pair: stored as UTF-8 in a std::string, converted on each
  // read and write. An empty text is stored as it is and gets no special meaning here.
  QString importFileName() const { return QString::fromStdString(m_descriptor.importFileName); }
  void setImportFileName(const QString& text) { m_descriptor.importFileName = text.toStdString(); }
  QString logFileName() const { return QString::fromStdString(m_descriptor.logFileName); }
  void setLogFileName(const QString& text) { m_descriptor.logFileName = text.toStdString(); }
  QString xslFileName() const { return QString::fromStdString(m_descriptor.xslFileName); }
  void setXslFileName(const QString& text) { m_descriptor.xslFileName = text.toStdString(); }
  // The separators, and the quote and comment characters below, are kept as whole strings. Nothing
  // here cuts them to one character or interprets them, so a script reads back exactly the text it
  // assigned.
  QString recordSeparator() const { return QString::fromStdString(m_descriptor.recordSeparator); }
  void setRecordSeparator(const QString& text) { m_descriptor.recordSeparator = text.toStdString(); }
  QString fieldSeparator() const { return QString::fromStdString(m_descriptor.fieldSeparator); }
  void setFieldSeparator(const QString& text) { m_descriptor.fieldSeparator = text.toStdString(); }
  QString entrySeparator() const { return QString::fromStdString(m_descriptor.entrySeparator); }
  void setEntrySeparator(const QString& text) { m_descriptor.entrySeparator = text.toStdString(); }
  QString quoteCharacter() const { return QString::fromStdString(m_descriptor.quoteCharacter); }
  void setQuoteCharacter(const QString& text) { m_descriptor.quoteCharacter = text.toStdString(); }
  QString commentCharacter() const { return QString::fromStdString(m_descriptor.commentCharacter); }
  void setCommentCharacter(const QString& text) { m_descriptor.commentCharacter = text.toStdString(); }
  bool logFlag() const { return m_descriptor.logFlag; }
  void setLogFlag(bool on) { m_descriptor.logFlag = on; }
  bool updateAllFlag() const { return m_descriptor.updateAllFlag; }
  void setUpdateAllFlag(bool on) { m_descriptor.updateAllFlag = on; }
  int formatFlag() const { return m_descriptor.formatFlag; }
  // The flag setters take the int a script gives and keep its low 16 bits. A value within
  // -32768..32767 is kept; 65537 is stored as 1 and read back as 1. No setter compares the value
  // with the named constants, so one that matches none of them is stored too.
  void setFormatFlag(int value) { m_descriptor.formatFlag = static_cast<int16_t>(value); }
  int methodFlag() const { return m_descriptor.methodFlag; }
  void setMethodFlag(int value) { m_descriptor.methodFlag = static_cast<int16_t>(value); }
  int matchFlag() const { return m_descriptor.matchFlag; }
  void setMatchFlag(int value) { m_descriptor.matchFlag = static_cast<int16_t>(value); }
  int noMatchFlag() const { return m_descriptor.noMatchFlag; }
  void setNoMatchFlag(int value) { m_descriptor.noMatchFlag = static_cast<int16_t>(value); }
  int trimFlag() const { return m_descriptor.trimFlag; }
  void setTrimFlag(int value) { m_descriptor.trimFlag = static_cast<int16_t>(value); }
  int fieldOrderFlag() const { return m_descriptor.fieldOrderFlag; }
  void setFieldOrderFlag(int value) { m_descriptor.fieldOrderFlag = static_cast<int16_t>(value); }
  int validationFlag() const { return m_descriptor.validationFlag; }
  void setValidationFlag(int value) { m_descriptor.validationFlag = static_cast<int16_t>(value); }
  int RecordCount() const { return m_descriptor.RecordCount; }
  // The three counts are kept in 32 bits, unlike the flags, so a count above 32767 survives. A
  // script may write them, for instance to set them to 0; the value lands in the descriptor that
  // C++ code sees through Descriptor().
  void setRecordCount(int value) { m_descriptor.RecordCount = static_cast<int32_t>(value); }
  int RejectedCount() const { return m_descriptor.RejectedCount; }
  void setRejectedCount(int value) { m_descriptor.RejectedCount = static_cast<int32_t>(value); }
  int ReplacedCount() const { return m_descriptor.ReplacedCount; }
  void setReplacedCount(int value) { m_descriptor.ReplacedCount = static_cast<int32_t>(value); }
  // The constants are static because they depend on no object's state, yet they are reached as
  // properties, so a script reads them from a descriptor it holds. Each is passed on from
  // CImportDescriptor rather than repeated as a number, which keeps the script's value and the C++
  // value the same.
  static int FormatFlagTAGGED() { return CImportDescriptor::FormatFlagTAGGED; }
  static int FormatFlagDELIMITED() { return CImportDescriptor::FormatFlagDELIMITED; }
  static int FormatFlagXML() { return CImportDescriptor::FormatFlagXML; }
  static int MethodFlagINTERRUPTIBLE() { return CImportDescriptor::MethodFlagINTERRUPTIBLE; }
  static int MethodFlagEXPRESS() { return CImportDescriptor::MethodFlagEXPRESS; }
  static int MatchFlagNONE() { return CImportDescriptor::MatchFlagNONE; }
  static int MatchFlagREJECT() { return CImportDescriptor::MatchFlagREJECT; }
  static int MatchFlagAPPENDFIELD() { return CImportDescriptor::MatchFlagAPPENDFIELD; }
  static int MatchFlagREPLACEFIELD() { return CImportDescriptor::MatchFlagREPLACEFIELD; }
  static int MatchFlagREPLACERECORD() { return CImportDescriptor::MatchFlagREPLACERECORD; }
  static int MatchFlagDELETERECORD() { return CImportDescriptor::MatchFlagDELETERECORD; }
  static int NoMatchFlagADD() { return CImportDescriptor::NoMatchFlagADD; }
  static int NoMatchFlagREJECT() { return CImportDescriptor::NoMatchFlagREJECT; }
  static int ValidationFlagREJECT() { return CImportDescriptor::ValidationFlagREJECT; }
  static int ValidationFlagACCEPT() { return CImportDescriptor::ValidationFlagACCEPT; }
  static int ValidationFlagACCEPTANDUPDATE() { return CImportDescriptor::ValidationFlagACCEPTANDUPDATE; }
  static int TrimFlagSTRIPLEADINGSPACES() { return CImportDescriptor::TrimFlagSTRIPLEADINGSPACES; }
  static int FieldOrderFlagFIRSTROW() { return CImportDescriptor::FieldOrderFlagFIRSTROW; }
  static int FieldOrderFlagTEXTBASE() { return CImportDescriptor::FieldOrderFlagTEXTBASE; }
  static int FieldOrderFlagSPECIFY() { return CImportDescriptor::FieldOrderFlagSPECIFY; }
  static int MaxMATCHFIELDS() { return CImportDescriptor::MaxMATCHFIELDS; }
  static int MaxIMPORTFIELDS() { return CImportDescriptor::MaxIMPORTFIELDS; }
  // The shared WRITE function of every constant property. All of them are int, so one function
  // fits them all; without a WRITE function the properties would be read-only, and an assignment
  // would be refused instead of passing without effect.
  void ignore(int) {}

  // The reading and writing forms share a name and are told apart by their arguments: one index
  // reads, an index and a text write. Both must stay Q_INVOKABLE, since the meta-object lists only
  // marked methods for a call by name. The result is a QVariant so that it can be null as well as
  // a text.
  Q_INVOKABLE QVariant importFieldNames(int index) const;
  Q_INVOKABLE void importFieldNames(int index, const QString& name);
  Q_INVOKABLE QVariant matchFieldNames(int index) const;
  Q_INVOKABLE void matchFieldNames(int index, const QString& name);

 private:
  // Held by value, so its lifetime is exactly that of this object, and two script descriptors
  // never share settings.
  CImportDescriptor m_descriptor;
};
