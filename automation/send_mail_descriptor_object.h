// The send-mail descriptor as scripts hold it: mail/send/send_mail_descriptor.h
// with its members by name. Setting emailAddressField reads a field
// reference ("Email" or "Email@Company") into both field numbers; the
// constants take a write and ignore it; SetMailToField does nothing.
// Scripts get one from the command object's newSendMailDescriptor and run it with sendMailEx
// (automation/command_object.h).
#pragma once

#include <QObject>
#include <QString>

#include "mail/send/send_mail_descriptor.h"

// Wraps one mail descriptor so that scripts can set it up through Qt properties. Reads and writes
// go straight to the wrapped descriptor, with conversion between Qt and standard types on the way,
// so this object keeps no second copy that could differ. C++ code takes the filled descriptor
// through Descriptor() and sees whatever the script has set by then. There are no change signals,
// so a binding would not notice a new value.
class CSendMailDescriptorObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(int SpamAddressFldNo READ SpamAddressFldNo WRITE setSpamAddressFldNo)
  Q_PROPERTY(int SpamAddressLnkFldNo READ SpamAddressLnkFldNo WRITE setSpamAddressLnkFldNo)
  Q_PROPERTY(int SendCnt READ SendCnt WRITE setSendCnt)
  Q_PROPERTY(int SendFailCnt READ SendFailCnt WRITE setSendFailCnt)
  Q_PROPERTY(int SendEmptyCnt READ SendEmptyCnt WRITE setSendEmptyCnt)
  Q_PROPERTY(bool sendMessagePerGroup READ sendMessagePerGroup WRITE setSendMessagePerGroup)
  Q_PROPERTY(bool sendMessagePerRecord READ sendMessagePerRecord WRITE setSendMessagePerRecord)
  Q_PROPERTY(QString emailBCC READ emailBCC WRITE setEmailBCC)
  Q_PROPERTY(QString emailCC READ emailCC WRITE setEmailCC)
  Q_PROPERTY(QString emailFrom READ emailFrom WRITE setEmailFrom)
  Q_PROPERTY(QString emailSubject READ emailSubject WRITE setEmailSubject)
  Q_PROPERTY(QString emailTo READ emailTo WRITE setEmailTo)
  Q_PROPERTY(int formatOpt READ formatOpt WRITE setFormatOpt)
  Q_PROPERTY(int reportFormFlag READ reportFormFlag WRITE setReportFormFlag)
  Q_PROPERTY(QString reportFormName READ reportFormName WRITE setReportFormName)
  Q_PROPERTY(QString emailAddressField READ emailAddressField WRITE setEmailAddressField)
  Q_PROPERTY(int FormatOptBODYTEXT READ FormatOptBODYTEXT WRITE ignore)
  Q_PROPERTY(int FormatOptBODYHTML READ FormatOptBODYHTML WRITE ignore)
  Q_PROPERTY(int FormatOptATTTEXT READ FormatOptATTTEXT WRITE ignore)
  Q_PROPERTY(int FormatOptATTRTF READ FormatOptATTRTF WRITE ignore)
  Q_PROPERTY(int FormatOptATTHTML READ FormatOptATTHTML WRITE ignore)
  Q_PROPERTY(int ReportFormFlagPUBLIC READ ReportFormFlagPUBLIC WRITE ignore)
  Q_PROPERTY(int ReportFormFlagPRIVATE READ ReportFormFlagPRIVATE WRITE ignore)

 public:
  // The context is only passed on to the descriptor. Each object starts its own descriptor, so two
  // of them share no settings through this class.
  explicit CSendMailDescriptorObject(CDBCtx* current, QObject* parent = nullptr)
      : QObject(parent), m_descriptor(current) {}

  // A reference to the member, not a copy: changes made through it show in the properties, and it
  // must not be used after this object is deleted.
  CSendMailDescriptor& Descriptor() { return m_descriptor; }

  int SpamAddressFldNo() const { return m_descriptor.SpamAddressFldNo; }
  // Scripts hand over an int but only 16 bits are kept, so values belong in -32768 to 32767; 70000
  // would read back as 4464.
  void setSpamAddressFldNo(int value) { m_descriptor.SpamAddressFldNo = static_cast<int16_t>(value); }
  int SpamAddressLnkFldNo() const { return m_descriptor.SpamAddressLnkFldNo; }
  void setSpamAddressLnkFldNo(int value) { m_descriptor.SpamAddressLnkFldNo = static_cast<int16_t>(value); }
  int SendCnt() const { return m_descriptor.SendCnt; }
  // The counters are writable as well as readable, so a script can put them back to 0 itself.
  void setSendCnt(int value) { m_descriptor.SendCnt = value; }
  int SendFailCnt() const { return m_descriptor.SendFailCnt; }
  void setSendFailCnt(int value) { m_descriptor.SendFailCnt = value; }
  int SendEmptyCnt() const { return m_descriptor.SendEmptyCnt; }
  void setSendEmptyCnt(int value) { m_descriptor.SendEmptyCnt = value; }
  bool sendMessagePerGroup() const { return m_descriptor.sendMessagePerGroup; }
  void setSendMessagePerGroup(bool on) { m_descriptor.sendMessagePerGroup = on; }
  bool sendMessagePerRecord() const { return m_descriptor.sendMessagePerRecord; }
  void setSendMessagePerRecord(bool on) { m_descriptor.sendMessagePerRecord = on; }
  QString emailBCC() const { return QString::fromStdString(m_descriptor.emailBCC); }
  // Text passes as UTF-8 in both directions here and in the other string properties, so non-ASCII
  // names survive the round trip. No address syntax is checked at this point.
  void setEmailBCC(const QString& text) { m_descriptor.emailBCC = text.toStdString(); }
  QString emailCC() const { return QString::fromStdString(m_descriptor.emailCC); }
  void setEmailCC(const QString& text) { m_descriptor.emailCC = text.toStdString(); }
  QString emailFrom() const { return QString::fromStdString(m_descriptor.emailFrom); }
  void setEmailFrom(const QString& text) { m_descriptor.emailFrom = text.toStdString(); }
  QString emailSubject() const { return QString::fromStdString(m_descriptor.emailSubject); }
  void setEmailSubject(const QString& text) { m_descriptor.emailSubject = text.toStdString(); }
  QString emailTo() const { return QString::fromStdString(m_descriptor.emailTo); }
  void setEmailTo(const QString& text) { m_descriptor.emailTo = text.toStdString(); }
  int formatOpt() const { return m_descriptor.formatOpt; }
  // Narrowed to 16 bits like the field numbers. The value is not compared with the FormatOpt
  // constants, so an unknown one is stored as it is.
  void setFormatOpt(int value) { m_descriptor.formatOpt = static_cast<int16_t>(value); }
  int reportFormFlag() const { return m_descriptor.reportFormFlag; }
  void setReportFormFlag(int value) { m_descriptor.reportFormFlag = static_cast<int16_t>(value); }
  QString reportFormName() const { return QString::fromStdString(m_descriptor.reportFormName); }
  void setReportFormName(const QString& text) { m_descriptor.reportFormName = text.toStdString(); }
  // The text comes from the descriptor on each read; what a script assigned is not kept here, so
  // the two need not be spelled alike.
  QString emailAddressField() const { return QString::fromStdString(m_descriptor.EmailAddressField()); }
  void setEmailAddressField(const QString& text) { m_descriptor.SetEmailAddressField(text.toStdString()); }
  // These getters are static because the constants do not depend on the object; scripts still read
  // them as properties of an instance.
  static int FormatOptBODYTEXT() { return CSendMailDescriptor::FormatOptBODYTEXT; }
  static int FormatOptBODYHTML() { return CSendMailDescriptor::FormatOptBODYHTML; }
  static int FormatOptATTTEXT() { return CSendMailDescriptor::FormatOptATTTEXT; }
  static int FormatOptATTRTF() { return CSendMailDescriptor::FormatOptATTRTF; }
  static int FormatOptATTHTML() { return CSendMailDescriptor::FormatOptATTHTML; }
  static int ReportFormFlagPUBLIC() { return CSendMailDescriptor::ReportFormFlagPUBLIC; }
  static int ReportFormFlagPRIVATE() { return CSendMailDescriptor::ReportFormFlagPRIVATE; }
  // One setter serves all seven constants. Without a WRITE function Qt would treat them as
  // read-only and refuse the assignment instead of passing over it. It is not invokable, so
  // scripts cannot call it by name.
  void ignore(int) {}

  // Kept invokable with an empty body so that a script calling it runs on; without it the call
  // would fail as an unknown method.
  Q_INVOKABLE void SetMailToField(const QString&) {}
  // Each call hands one path to the descriptor. Scripts have no property or method here to list or
  // remove attachments, so a different set needs a new descriptor object.
  Q_INVOKABLE void addAttachment(const QString& path) { m_descriptor.AddAttachment(path.toStdString()); }

 private:
  // Held by value, so it lives and dies with this object.
  CSendMailDescriptor m_descriptor;
};
