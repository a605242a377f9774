// The command object: the plain command methods and the commands with
// arguments.
#include "automation/command_object.h"

#include "app/application.h"
#include "app/consent_gate.h"
#include "app/window_kind_ids.h"
#include "automation/export_descriptor_object.h"
#include "automation/import_descriptor_object.h"
#include "automation/script_bridge.h"
#include "automation/send_mail_descriptor_object.h"
#include "automation/store_objects.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "engine/state.h"
#include "engine/xml_convert.h"
#include "exchange/export_run.h"
#include "exchange/import_run.h"
#include "mail/send/doc_mail.h"
#include "mail/send/send_mail_report.h"
#include "platform/framework/messages.h"
#include "platform/framework/modal_refusal.h"
#include "platform/framework/win_app.h"
#include "platform/framework/wnd.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr COMMANDMETHOD kMethods[] = {
#define AUT_COMMAND_ROW(name, id, how) {#name, id, ECommandDelivery::how},
    AUT_COMMAND_METHODS(AUT_COMMAND_ROW)
#undef AUT_COMMAND_ROW
};

constexpr UINT ID_RESET_SEARCH_MENU = 32973;
constexpr uint16_t IDS_MAIL_REFUSED = 63348;   // "The mail server refused recipients: %s"
constexpr uint16_t IDS_MAIL_NOT_SENT = 63349;  // "No mail was sent: %s"
constexpr uint16_t IDS_ADDRESSES_IN_FIELD = 63157;  // "the addresses in the field %s"
constexpr uint16_t ID_WINDOW_CLOSE_COMMAND = 32841;
constexpr uint16_t kFormPublic = 0x0F01;
constexpr uint16_t kFormPrivate = 0x0F02;

// The current textbase document when a textbase is open.
CFvarTNGDoc* OpenDocument() {
  CFvarTNGApp* app = fwGetApp();
  if (!app || !app->TestCurrentState(COND_TEXTBASE_OPEN)) return nullptr;
  return dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument());
}

// An object stored in the textbase or the user file: the public one first.
bool FindObject(CDBHeader& header, int kind, const std::string& name, std::initializer_list<uint16_t> flags,
                TBOBJINFO& found) {
  for (uint16_t flag : flags) {
    TBOBJINFO info;
    info.name = TBOBJINFO::FitName(name);
    info.flags = flag;
    if (tbfObjectExists(header, kind, info)) {
      info.flags = flag & (OBJF_PUBLIC | OBJF_PRIVATE);
      found = info;
      return true;
    }
  }
  return false;
}

// The engine's import of a described file on this thread: the conversion
// of an XML file first, then the run. The long-run mark of the textbase is
// given back on every way out.
void RunImport(CDBCtx& dbctx, IMPDESC& desc) {
  CTX& ctx = *dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return;
  std::string converted;
  if (desc.format == IMPFMT_XML) {
    XMLTransCtx conversion;
    conversion.Initialize(dbctx, desc);
    imxXmlConvertThreadProc(&conversion);
    const bool done = conversion.phase.load() == XMLPHASE_DONE && !conversion.HasError();
    // The converted file is the one beside the user's XML, never the XML.
    if (desc.importFile != desc.xmlFile) converted = desc.importFile;
    if (!done) {
      uResetError(ctx, &dbctx);
      if (!converted.empty()) tdelete(ctx, converted);
      desc.added = desc.rejected = desc.replaced = 0;
      return;
    }
  }
  const uint8_t longRun = dbctx.longRun;
  const uint8_t validationMode = dbctx.validationMode;
  dbctx.longRun = 1;
  dbctx.validationMode = desc.validation;
  CImportCtx import;
  if (import.Initialize(dbctx, desc, 1) == ST_OK && import.InitializeImport() == 0) {
    dbctx.SetAbortFlag();
    CFVDatabase& db = header->Database();
    db.setUpdateSetting(UPD_BULK);
    imxImportThreadProc(&import, &desc);
    db.clearUpdateSetting(UPD_BULK);
    dbctx.ResetAbortFlag();
    wuSetMsgOut(ctx, MSGOUT_BOX, nullptr);
  } else {
    uResetError(ctx, &dbctx);
  }
  import.Destroy();
  dbctx.longRun = longRun;
  dbctx.validationMode = validationMode;
  if (!converted.empty()) tdelete(ctx, converted);
}

}  // namespace

std::span<const COMMANDMETHOD> autCommandMethods() { return kMethods; }

CCommandObject::CCommandObject(Owner owner, QObject* parent) : QObject(parent), m_owner(std::move(owner)) {
  AfxOleLockApp();
}

CCommandObject::CCommandObject() : CCommandObject(Owner{0, {}, {}, [] { return CConsentAsker::Program(); }}) {}

CCommandObject::CCommandObject(std::function<void()> closeWindow, std::function<CConsentAsker()> asker,
                               QObject* parent)
    : CCommandObject(Owner{0, std::move(closeWindow), {}, std::move(asker)}, parent) {}

CCommandObject::~CCommandObject() { AfxOleUnlockApp(); }

void CCommandObject::Deliver(uint16_t id, ECommandDelivery delivery) {
  // A page or form window closes itself: the main window's Window > Close
  // would close whichever window is active once the call has returned.
  if (id == ID_WINDOW_CLOSE_COMMAND && m_owner.closeWindow) {
    m_owner.closeWindow();
    return;
  }
  CWnd* main = AfxGetMainWnd();
  if (!main) return;
  const bool send = delivery == ECommandDelivery::Send ||
                    (delivery == ECommandDelivery::SendOnQueryScreen && m_owner.kind == KIND_QUERY_SCREEN);
  if (send) {
    // The command runs as the menu's would, its dialogs waiting on the
    // user: none of that is the calling script's time (an event it fires
    // runs on the script's clock again).
    Asker().WhileUserAnswers([&] { return main->SendMessage(WM_COMMAND, id, 0); });
  } else if (!platform::ModalRefusal::Refuse()) {
    // While modal windows are refused to the caller, a posted command
    // would run later inside the dialog that is up, out of the refusal's
    // reach: it is refused whole.
    main->PostMessage(WM_COMMAND, id, 0);
  }
}

void CCommandObject::importDataEx(QObject* descriptor) {
  auto* import = qobject_cast<CImportDescriptorObject*>(descriptor);
  CFvarTNGDoc* document = OpenDocument();
  if (!import || !document || document->TestState(STATE_READ_ONLY)) return;
  // Every file the run reads or writes, asked for before the first is
  // touched: a refusal runs nothing.
  const CImportDescriptor& wanted = import->Descriptor();
  const CConsentAsker asker = Asker();
  for (const std::string* file : {&wanted.importFileName, &wanted.xslFileName, &wanted.logFileName})
    if (!file->empty() && (file != &wanted.logFileName || wanted.logFlag) && !CConsentGate::AllowFile(asker, *file))
      return;
  CDBCtx& dbctx = *document->GetDBCtx();
  auto desc = std::make_unique<IMPDESC>();
  import->Descriptor().CopyToImpDesc(*desc, dbctx);
  desc->runStart1 = desc->runStart2 = 1;
  RunImport(dbctx, *desc);
  import->Descriptor().CopyResults(*desc);
}

void CCommandObject::exportDataEx(QObject* descriptor) {
  auto* exporter = qobject_cast<CExportDescriptorObject*>(descriptor);
  CFvarTNGDoc* document = OpenDocument();
  if (!exporter || !document) return;
  if (!CConsentGate::AllowFile(Asker(), exporter->Descriptor().exportFileName)) return;
  CDBCtx& dbctx = *document->GetDBCtx();
  auto run = std::make_unique<EXPDESC>();
  exporter->Descriptor().CopyToExportRun(*run, document, dbctx);
  if (document->TestState(STATE_SET_ENGINE | STATE_SET_EMPTY)) run->options.allRecords = 1;
  // No file made: the run goes with nothing counted.
  if (run->RunInline() != 1) {
    uResetError(*dbctx.Ctx(), &dbctx);
    return;
  }
  exporter->Descriptor().CopyResults(*run);
}

QObject* CCommandObject::newImportDescriptor() {
  CFvarTNGApp* app = fwGetApp();
  return new CImportDescriptorObject(app ? app->Context().curDBCtx : nullptr);
}

QObject* CCommandObject::newExportDescriptor() {
  CFvarTNGApp* app = fwGetApp();
  return new CExportDescriptorObject(app ? app->Context().curDBCtx : nullptr);
}

QObject* CCommandObject::newSendMailDescriptor() {
  CFvarTNGApp* app = fwGetApp();
  return new CSendMailDescriptorObject(app ? app->Context().curDBCtx : nullptr);
}

bool CCommandObject::selectFormsEx(const QString& display, const QString& edit, const QString& report,
                                   const QString& print) {
  CFvarTNGDoc* document = OpenDocument();
  CDBHeader* header = document ? document->GetDBCtx()->engPrimaryDBh() : nullptr;
  if (!header) return false;
  bool allFound = true;
  const std::pair<UINT, const QString*> forms[] = {
      {KIND_DISPLAY, &display}, {KIND_EDIT, &edit}, {KIND_REPORT, &report}, {KIND_PRINTING, &print}};
  for (const auto& [kind, name] : forms) {
    if (name->isEmpty()) continue;
    TBOBJINFO form;
    if (FindObject(*header, OBJ_FORM, name->toStdString(), {kFormPublic, kFormPrivate}, form))
      document->ApplySelectedForm(kind, form);
    else
      allFound = false;
  }
  return allFound;
}

bool CCommandObject::selectQueryScreenEx(const QString& name) {
  CFvarTNGDoc* document = OpenDocument();
  CDBHeader* header = document ? document->GetDBCtx()->engPrimaryDBh() : nullptr;
  if (!header) return false;
  if (name.isEmpty()) return true;
  TBOBJINFO screen;
  if (!FindObject(*header, OBJ_QUERY_SCREEN, name.toStdString(), {OBJF_PUBLIC, OBJF_PRIVATE}, screen)) return false;
  document->ApplySelectedForm(KIND_QUERY_SCREEN, screen);
  return true;
}

bool CCommandObject::selectMenuScreenEx(const QString& name) {
  CFvarTNGApp* app = fwGetApp();
  if (name.isEmpty() || !app || !app->Context().appOptions) return false;
  CTrlAppOptions& options = *app->Context().appOptions;
  std::string file = name.toStdString();
  const bool isPath = file.find('\\') != std::string::npos || file.find('/') != std::string::npos;
  if (!isPath) {
    std::string folder = options.startMenuPath;
    if (m_owner.kind == KIND_MENU_SCREEN && m_owner.menuFolder) folder = m_owner.menuFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    file = folder + file;
  }
  tRemoveExt(file, FK_MENU_SCREEN);
  tRemoveExt(file, FK_OLD_MENU_SCREEN);
  std::string path;
  if (tcatfname(file, "", FK_MENU_SCREEN, path) != ST_OK) return false;
  if (!texist(path)) {
    std::string folder, bare;
    tGetPath(path, folder, bare);
    if (tcatfname(bare, options.startMenuPath, FK_MENU_SCREEN, path) != ST_OK || !texist(path)) return false;
  }
  std::string folder, bare;
  tGetPath(path, folder, bare);
  tRemoveExt(bare, FK_MENU_SCREEN);
  options.startMenuPath = folder;
  options.startMenuFile = bare;
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, ID_RESET_SEARCH_MENU, 0);
  return true;
}

void CCommandObject::sendMailEx(QObject* descriptor) {
  auto* mail = qobject_cast<CSendMailDescriptorObject*>(descriptor);
  CFvarTNGDoc* document = OpenDocument();
  if (!mail || !document) return;
  CTBRSet* set = document->GetCurrentSet();
  if (!set || !set->getRecSet() || set->getRecSet()->getSetCount() < 1) return;
  // The records leave the computer, with any file attached: asked for
  // before anything is read or sent.
  const CSendMailDescriptor& wanted = mail->Descriptor();
  const CConsentAsker asker = Asker();
  std::string to = wanted.emailTo;
  if (!wanted.EmailAddressField().empty()) {
    std::string field;
    wuLoadString(*document->GetDBCtx()->Ctx(), field, IDS_ADDRESSES_IN_FIELD, wanted.EmailAddressField());
    to += (to.empty() ? "" : ", ") + field;
  }
  if (!CConsentGate::Allow(asker, ConsentAct::SendMail, to)) return;
  for (const std::string& file : wanted.Attachments())
    if (!CConsentGate::AllowFile(asker, file)) return;
  auto report = std::make_unique<SENDMAILREPORT>();
  report->Bind(*document->GetDBCtx());
  mail->Descriptor().FillSendMailReport(*report);
  report->PrepareRun(document, true);
  maildoc::SendReportAsMail(*document, report.get());
  mail->Descriptor().TakeResultCounts(*report);
  // A program is answered with an error naming what the server refused,
  // not with success; a script reads the counts as before.
  std::string text;
  if (!report->connectFailure.empty()) {
    wuLoadString(*document->GetDBCtx()->Ctx(), text, IDS_MAIL_NOT_SENT, report->connectFailure);
  } else if (!report->refusedMessages.empty()) {
    // Each message says to whom it went as well: a caller that took the
    // error for "nothing sent" would send it again.
    std::string list;
    for (const std::string& line : report->refusedMessages) list += (list.empty() ? "" : "; ") + line;
    wuLoadString(*document->GetDBCtx()->Ctx(), text, IDS_MAIL_REFUSED, list);
  }
  if (!text.empty()) CScriptBridge::NoteFailure(QString::fromStdString(text));
}

void CCommandObject::OpenWebService(int code, const char* action, const char* title, const QString& parameter) {
  CFvarTNGDoc* document = OpenDocument();
  if (!document) return;
  // The action is the program's own name for the service, never the
  // caller's: the window reaches no page the caller chose, and the
  // parameter goes to no address.
  CFunctionDescriptorObject function;
  function.setFunctionCode(code);
  function.setAction(QString::fromLatin1(action));
  function.setWindowTitle(QString::fromLatin1(title));
  function.setParameterString(parameter);
  document->OpenFunctionDescriptorWindow(function);
}

void CCommandObject::trellicNETCatalogWebEx(const QString& parameter) {
  OpenWebService(4, "webcatalog", "TrellicNet: Catalog Web Pages", parameter);
}

void CCommandObject::trellicNETConfigureEx(const QString& parameter) {
  OpenWebService(3, "select", "TrellicNet: Configure", parameter);
}

void CCommandObject::trellicNETGetDataEx(const QString& parameter) {
  OpenWebService(3, "catalog", "TrellicNet: Get Data", parameter);
}

void CCommandObject::trellicNETPlaceOrderEx(const QString& parameter) {
  OpenWebService(3, "buy", "TrellicNet: Place Order", parameter);
}
