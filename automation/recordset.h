// Recordsets of scripts and pages (CTextbaseRecordset): a textbase opened
// for the script (Application.newRecordset), a set found with the query
// language, a current record moved through the set, field values read and
// assigned, records added, updated and deleted, the set sorted. Every
// failure is recorded in the recordset's error list (Errors) instead of
// being raised; a member call that can fail empties the list first.
//
// With it: the field collection and its fields (CTextbaseFields,
// CTextbaseField), the error collection and its errors (CTextbaseErrors,
// CTextbaseError) and the textbase object (CTextbaseObject), over its
// recordset. The collections, the fields and the textbase object are made
// once per recordset (scripts read them after every call); an error object
// is a copy made at each read.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

class CDBCtx;
class CStoreBase;
class CTextbaseStore;
class CDBHeader;
class CFvarTNGDoc;
class CFValueList;
class CTBRSet;
class CTX;

// Positions of the current record besides 1 to N.
enum : int32_t {
  RSPOS_NONE = -1,  // no current record
  RSPOS_BOF = -2,   // before the first record
  RSPOS_EOF = -3,   // after the last record
};

class CTextbaseRecordset : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* Fields READ Fields)
  Q_PROPERTY(bool BOF READ BOF)
  // EOF is a macro of the C library: the property is AtEnd, which scripts
  // reach as EOF.
  Q_CLASSINFO("alias:EOF", "AtEnd")
  Q_PROPERTY(bool AtEnd READ AtEnd)
  Q_PROPERTY(int RecordCount READ RecordCount)
  Q_PROPERTY(int AbsolutePosition READ AbsolutePosition WRITE SetAbsolutePosition)
  Q_PROPERTY(QObject* Errors READ Errors)
  Q_PROPERTY(bool isThesaurus READ isThesaurus)
  Q_PROPERTY(bool isOpen READ isOpen)
  Q_PROPERTY(QObject* textbase READ textbase)
  // How Update validates: 1 normally, 2 overriding failed checks, 3 also
  // adding the values to the validation lists; another value is ignored.
  Q_PROPERTY(int validationFlag READ validationFlag WRITE setValidationFlag)
  Q_PROPERTY(int ValidationFlagNORMAL READ ValidationFlagNORMAL WRITE ignore)
  Q_PROPERTY(int ValidationFlagOVERRIDE READ ValidationFlagOVERRIDE WRITE ignore)
  Q_PROPERTY(int ValidationFlagOVERRIDEUPDATE READ ValidationFlagOVERRIDEUPDATE WRITE ignore)

 public:
  CTextbaseRecordset();
  ~CTextbaseRecordset() override;

  // Opens a textbase of the recordset's own (Application.newRecordset):
  // the textbase `name` in `folder`, with the password when it has one.
  // False with the reason recorded (the caller then drops the recordset).
  bool OpenOwn(const CTX& appCtx, const std::string& folder, const std::string& name, const std::string& password);
  // Works on the document's textbase and current set (a textbase's
  // currentRecordset): open from the start, never closed by Close; once the
  // document or its textbase closed it answers as closed.
  void AttachToDocument(CFvarTNGDoc& document);
  // Attached to a document that has closed its textbase (or gone): the
  // recordset answers as closed from then on.
  bool TextbaseClosed() const { return m_attached && !DocumentAlive(); }

  QObject* Fields();
  bool BOF();
  bool AtEnd();
  int RecordCount();
  int AbsolutePosition();
  void SetAbsolutePosition(int position);
  QObject* Errors();
  bool isThesaurus() const;
  bool isOpen() const;
  QObject* textbase();
  int validationFlag() const { return m_validation; }
  void setValidationFlag(int flag) {
    if (flag >= 1 && flag <= 3) m_validation = static_cast<int16_t>(flag);
  }
  static int ValidationFlagNORMAL() { return 1; }
  static int ValidationFlagOVERRIDE() { return 2; }
  static int ValidationFlagOVERRIDEUPDATE() { return 3; }
  void ignore(int) {}

  Q_INVOKABLE void Open(const QString& query);
  Q_INVOKABLE void Close();
  Q_INVOKABLE void AddNew();
  Q_INVOKABLE void Update();
  Q_INVOKABLE void Delete();
  Q_INVOKABLE void Move(int offset);
  Q_INVOKABLE void MoveFirst();
  Q_INVOKABLE void MoveLast();
  Q_INVOKABLE void MoveNext();
  Q_INVOKABLE void MovePrevious();
  Q_INVOKABLE QObject* newSortDescriptor();
  Q_INVOKABLE void Sort(QObject* descriptor);
  // Takes the current record out of the set (the textbase keeps it); the
  // record after it becomes current (EOF after the last).
  Q_INVOKABLE void OmitCurrentRecord();

  // What the field and error objects reach.
  struct ErrorRecord {
    int32_t number = 0;
    QString source;
    QString first;   // the field's name, or the detail
    QString second;  // the detail when a field is named
  };
  const std::vector<ErrorRecord>& ErrorList() const { return m_errors; }
  void ClearErrors() { m_errors.clear(); }
  // Records an error; a field number names the field.
  void RecordError(int32_t number, const QString& source, uint16_t field = 0, const QString& text = QString());
  CDBCtx* DbCtx() const { return Db(); }
  CDBHeader* Header() const;
  int32_t CurrentRecord() const { return m_recno; }
  // AddNew was called and no move has ended it.
  bool Adding() const { return m_addNew; }
  CFValueList* PendingValues() const { return m_pending.get(); }
  CFValueList& MakePendingValues();
  // The store of a textbase the recordset opened itself: loaded at the
  // open, saved when the recordset goes.
  CStoreBase* Store() const;
  // The error's text as Description reads it.
  QString ErrorText(const ErrorRecord& error) const;

 private:
  bool RequireOpen(const char* source);
  // The textbase context, the program context and the set worked on: the
  // recordset's own, or its document's while that is open (else none).
  CDBCtx* Db() const;
  CTX& Ctx() const;
  CTBRSet* Set() const;
  bool DocumentAlive() const;
  int32_t SetCount() const;
  void MoveTo(int move, int32_t index);
  void MoveToPosition(int32_t target);
  // The relative moves from an empty set or from no position: none, and
  // no current record. True when that is the case.
  bool NoCurrentToMoveFrom(int32_t count);
  // The engine error pending in the textbase context, recorded.
  void RecordEngineError(const char* source, int32_t fallback);

  std::unique_ptr<CTX> m_ctx;
  std::unique_ptr<CDBCtx> m_db;
  std::unique_ptr<CTBRSet> m_set;
  std::unique_ptr<CFValueList> m_pending;
  std::unique_ptr<CStoreBase> m_store;
  // Attached: the document (checked among the open ones at each use).
  bool m_attached = false;
  CFvarTNGDoc* m_document = nullptr;
  CTX* m_attachedCtx = nullptr;
  std::string m_storeName;
  std::vector<ErrorRecord> m_errors;
  // The collections and the textbase object: made once, the recordset's
  // (each read of the model gives the same one).
  QObject* m_fields = nullptr;
  QObject* m_errorsObject = nullptr;
  QObject* m_textbaseObject = nullptr;
  bool m_open = false;
  bool m_addNew = false;
  int32_t m_position = RSPOS_NONE;
  int32_t m_recno = -1;
  int16_t m_validation = 1;
};

class CTextbaseFields : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)

 public:
  explicit CTextbaseFields(CTextbaseRecordset& recordset);
  int Count() const;
  // A field by name (any field of the textbase) or by 0-based index among
  // those Count counts; nothing for an unknown one.
  Q_INVOKABLE QObject* Item(const QVariant& index);

 private:
  CTextbaseRecordset& m_recordset;
};

class CTextbaseField : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Value")
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
  Q_PROPERTY(QString thesaurusTBName READ thesaurusTBName)
  Q_PROPERTY(QString thesaurusTBPath READ thesaurusTBPath)
  Q_PROPERTY(QString type READ type)
  Q_PROPERTY(bool isTermIndexed READ isTermIndexed)
  Q_PROPERTY(bool isWordIndexed READ isWordIndexed)
  Q_PROPERTY(bool isWriteable READ isWriteable)
  Q_PROPERTY(bool isValidList READ isValidList)
  Q_PROPERTY(bool isValidMask READ isValidMask)
  Q_PROPERTY(bool isValidRange READ isValidRange)
  Q_PROPERTY(bool isValidUnique READ isValidUnique)
  Q_PROPERTY(bool isValidRequired READ isValidRequired)
  Q_PROPERTY(bool isValidSingle READ isValidSingle)
  Q_PROPERTY(bool isValidOverride READ isValidOverride)
  Q_PROPERTY(bool isValidListUpdate READ isValidListUpdate)

 public:
  CTextbaseField(CTextbaseRecordset& recordset, uint16_t fno);
  QString Name() const;
  // The value of the current record with what was assigned since the last
  // Update; entries separated by 0x1F. Nothing when the recordset is
  // closed.
  QVariant Value();
  void SetValue(const QVariant& value);
  QString thesaurusTBName() const;
  QString thesaurusTBPath() const;
  // The type's name ("Text", "Number", ... "Rich Text"; "unknown").
  QString type() const;
  static QString TypeName(int type);
  bool isTermIndexed() const;
  bool isWordIndexed() const;
  bool isWriteable() const;
  bool isValidList() const { return HasCheck(0x0010); }
  bool isValidMask() const { return HasCheck(0x0008); }
  bool isValidRange() const { return HasCheck(0x0006); }
  bool isValidUnique() const { return HasCheck(0x0080); }
  bool isValidRequired() const { return HasCheck(0x0020); }
  bool isValidSingle() const { return HasCheck(0x0040); }
  bool isValidOverride() const { return HasCheck(0x0001); }
  bool isValidListUpdate() const { return HasCheck(0x0400); }

 private:
  // Whether the field's validation has any of the VF_* bits.
  bool HasCheck(uint16_t bits) const;

  CTextbaseRecordset& m_recordset;
  uint16_t m_fno;
};

class CTextbaseErrors : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)

 public:
  explicit CTextbaseErrors(CTextbaseRecordset& recordset);
  int Count() const;
  Q_INVOKABLE QObject* Item(const QVariant& index);
  Q_INVOKABLE void Clear();

 private:
  CTextbaseRecordset& m_recordset;
};

class CTextbaseError : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Description READ Description)
  Q_PROPERTY(int Number READ Number)
  Q_PROPERTY(QString Source READ Source)

 public:
  CTextbaseError(const CTextbaseRecordset& recordset, CTextbaseRecordset::ErrorRecord error);
  QString Description() const { return m_description; }
  int Number() const { return m_error.number; }
  QString Source() const { return m_error.source; }

 private:
  CTextbaseRecordset::ErrorRecord m_error;
  QString m_description;
};

// A textbase as scripts see it: of a recordset, or (made with none) the
// current document's (Application.activeTextbase).
class CTextbaseObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name)
  Q_PROPERTY(QString path READ path)
  Q_PROPERTY(int recordCount READ recordCount)
  Q_PROPERTY(QObject* textbaseStore READ textbaseStore)
  Q_PROPERTY(bool isThesaurus READ isThesaurus)
  Q_PROPERTY(QObject* currentRecordset READ currentRecordset)
  Q_PROPERTY(QObject* trlTextbaseStore READ trlTextbaseStore)

 public:
  explicit CTextbaseObject(CDBCtx* dbctx);
  // A recordset's own textbase (a child of the recordset).
  explicit CTextbaseObject(CTextbaseRecordset& recordset);
  // New dictionaries over the textbase store's two maps; none when there
  // is no store.
  QObject* textbaseStore() const;
  QObject* trlTextbaseStore() const;
  // The document's textbase: a new recordset on its current set; a
  // recordset's textbase: none.
  QObject* currentRecordset() const;
  // Prints the current document's set with the report printing form;
  // a recordset's textbase prints nothing (false).
  Q_INVOKABLE bool printReport(const QString& formName);
  QString name() const;
  QString path() const;
  int recordCount() const;
  bool isThesaurus() const;

 private:
  CDBCtx* Db() const;
  // The textbase store: the recordset's, or the current document's.
  CTextbaseStore* Store() const;
  CDBCtx* m_db;
  CTextbaseRecordset* m_recordset = nullptr;
};
