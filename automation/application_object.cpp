// The Application object's members that pages call.
#include "automation/application_object.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QUrl>
#include <filesystem>

#include "app/app_context.h"
#include "app/about/program_identity.h"
#include "app/application.h"
#include "app/dialogs/large_text_editor_dlg.h"
#include "app/window_kind_ids.h"
#include "automation/script_stores.h"
#include "automation/store_objects.h"
#include "automation/prompt_for_input_dlg.h"
#include "automation/recordset.h"
#include "automation/script_bridge.h"
#include "engine/files.h"
#include "engine/strings.h"
#include "output/html_preview_view.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"

namespace {

// Serves scripts and pages with the program's messages, stores, recordsets, windows and settings.
// Calls look up the application, the current document or the engine context at the time they run,
// and mostly answer null or empty when it is not there. What opens another textbase, a program or
// a page goes through the consent gate in the name of the asker the callback gives at that moment.
// Dialogs of the script's own pass through MayOpenOwnDialog instead, and then run inside the
// asker's WhileUserAnswers.
constexpr uint16_t kUseFormBackground = 0x2000;
constexpr UINT IDS_DEBUGGING_STRING = 21371;
constexpr int kMaxInitials = 9;

QString Caption() {
  return QString::fromStdString(g_engineCtx ? g_engineCtx->appTitle : std::string());
}

// Null also when the current document is of another class, so callers need just one test.
CFvarTNGDoc* CurrentDocument() {
  CFvarTNGApp* app = fwGetApp();
  return app ? dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument()) : nullptr;
}

CUserStore* UserStore() {
  CFvarTNGApp* app = fwGetApp();
  return app ? dynamic_cast<CUserStore*>(app->GetUserStore()) : nullptr;
}

// Makes a new object without a parent at each call, so reading the same store property twice gives
// two objects handed the same map.
QObject* Dictionary(const std::shared_ptr<StoreMap>& map) { return map ? new CDictionaryObject(map) : nullptr; }

const CTrlAppOptions* Options() { return g_engineCtx ? g_engineCtx->appOptions.get() : nullptr; }

// Whether `path` (folder and name) is the asker's own textbase.
bool SameTextbase(const CConsentAsker& asker, const std::string& path) {
  // An asker of another kind has no textbase of its own, so its path is not looked at and the gate
  // decides.
  if (asker.kind != CConsentAsker::Kind::Textbase) return false;
  std::error_code ignored;
  // Resolves links and ".." in the part of each path that exists; the rest need not exist, which
  // matters because the name arrives here after tRemoveExt.
  return std::filesystem::weakly_canonical(asker.textbase, ignored) == std::filesystem::weakly_canonical(path, ignored);
}

}  // namespace

CApplicationObject::CApplicationObject(AskerFn asker, QObject* parent) : QObject(parent), m_asker(std::move(asker)) {}

CApplicationObject::CApplicationObject(QObject* parent)
    : QObject(parent), m_asker([] { return CConsentAsker::Program(); }) {}

int CApplicationObject::defaultBackgroundColor() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  // The stored colour counts only with the flag set; otherwise the palette decides.
  if (options && (options->formDefaults.FormFlags & kUseFormBackground))
    return static_cast<int>(options->formDefaults.FormBkgColor);
  // White stays when the running application is not a graphical one, as the palette is read only
  // under a QGuiApplication.
  QColor window(Qt::white);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    window = QGuiApplication::palette().color(QPalette::Base);
  // Red goes in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
  return window.red() | (window.green() << 8) | (window.blue() << 16);
}

QObject* CApplicationObject::activeTextbase() {
  CFvarTNGDoc* document = CurrentDocument();
  if (!document || !document->TestState(COND_TEXTBASE_OPEN)) return nullptr;
  // One object follows whichever textbase is current.
  if (!m_active) m_active = new CTextbaseObject(nullptr);
  // With this object as parent it is deleted together with it, so m_active needs no delete of its
  // own.
  m_active->setParent(this);
  return m_active;
}

void CApplicationObject::message(const QString& text) { Ask(text, MB_OK | MB_ICONEXCLAMATION); }

// Any answer but Yes is false, including the IDCANCEL that Ask gives when the dialog was not
// allowed.
bool CApplicationObject::messageYesNo(const QString& text) { return Ask(text, MB_YESNO | MB_ICONQUESTION) == IDYES; }

void CApplicationObject::statusMessage(const QString& text) {
  if (CurrentDocument()) docShowStatusSlot1(text.toStdString());
}

QObject* CApplicationObject::newRecordset(const QString& name, const QString& path, const QString& password) {
  if (!g_engineCtx) return nullptr;
  // Held by a unique_ptr so that each early return below frees it; only a successful open releases
  // it to the caller.
  auto recordset = std::make_unique<CTextbaseRecordset>();
  std::string folder = path.toStdString();
  // An empty path stays empty; adding the slash there would turn it into the root folder.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string base = name.toStdString();
  tRemoveExt(base, FK_TEXTBASE);
  // Its own textbase a script opens freely; another only with consent.
  const CConsentAsker asker = Asker();
  // The path is normalised for the comparison and the question: "/data/x/../lib" with "books" is
  // asked for as "/data/lib/books".
  const std::string wanted = (std::filesystem::path(folder) / base).lexically_normal().string();
  // The asker's own textbase never reaches the gate, and a refusal returns before OpenOwn touches
  // the other one.
  if (!SameTextbase(asker, wanted) && !CConsentGate::Allow(asker, ConsentAct::OpenTextbase, wanted)) return nullptr;
  if (!recordset->OpenOwn(*g_engineCtx, folder, base, password.toStdString())) {
    // Nothing, as the model answers; the recordset noted why for a program
    // (it goes with the recordset).
    return nullptr;
  }
  return recordset.release();
}

QString CApplicationObject::applicationTitle() { return QString::fromStdString(appProgramName()); }

QString CApplicationObject::organizationName() {
  const std::string name = fwInstallationOrganization();
  return name.empty() ? QStringLiteral("<organization name>") : QString::fromStdString(name);
}

QString CApplicationObject::userName() {
  const std::string name = fwInstallationUser();
  // The result is not empty even with no recorded name, so userInitials then yields "<n".
  return name.empty() ? QStringLiteral("<user name>") : QString::fromStdString(name);
}

QString CApplicationObject::InitialsOf(const QString& name) {
  QString initials;
  // The limit counts collected characters, not those read. "ab  cd e" gives "ace": the second
  // blank follows a blank but is one itself. A leading blank is taken as the first character.
  for (qsizetype i = 0; i < name.size() && initials.size() < kMaxInitials; ++i)
    if (i == 0 || (name[i - 1] == u' ' && name[i] != u' ')) initials += name[i];
  return initials;
}

QObject* CApplicationObject::sessionStore() {
  CFvarTNGApp* app = fwGetApp();
  return app ? Dictionary(app->SessionStore()) : nullptr;
}

QObject* CApplicationObject::trlSessionStore() {
  CFvarTNGApp* app = fwGetApp();
  return app ? Dictionary(app->TrlSessionStore()) : nullptr;
}

QObject* CApplicationObject::userStore() {
  CUserStore* store = UserStore();
  return store ? Dictionary(store->DictUser()) : nullptr;
}

QObject* CApplicationObject::trlUserStore() {
  CUserStore* store = UserStore();
  return store ? Dictionary(store->TrlDictUser()) : nullptr;
}

QObject* CApplicationObject::trellicNETStore() {
  CUserStore* store = UserStore();
  return store ? Dictionary(store->DictTrellicNET()) : nullptr;
}

QObject* CApplicationObject::menuArray() {
  CUserStore* store = UserStore();
  return store ? store->MenuArray() : nullptr;
}

QString CApplicationObject::userPath() {
  return g_engineCtx ? QString::fromStdString(g_engineCtx->userFilePath) : QString();
}

QString CApplicationObject::currentMenuName() {
  const CTrlAppOptions* options = Options();
  return options ? QString::fromStdString(options->startMenuFile) : QString();
}

QString CApplicationObject::currentMenuPath() {
  const CTrlAppOptions* options = Options();
  return options ? QString::fromStdString(options->startMenuPath) : QString();
}

bool CApplicationObject::messageOkCancel(const QString& text) {
  return Ask(text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

int CApplicationObject::messageYesNoCancel(const QString& text) {
  switch (Ask(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return 1;
    case IDNO: return 0;
    // Covers Cancel, Escape and a dialog that was not allowed to open.
    default: return -1;
  }
}

bool CApplicationObject::shellExecute(const QString& file, const QString& parameters) {
  if (file.isEmpty()) return false;
  // Asked before anything starts: a refusal leaves nothing started.
  const QString what = parameters.trimmed().isEmpty() ? file : file + u' ' + parameters;
  if (!CConsentGate::Allow(Asker(), ConsentAct::StartProgram, what.toStdString())) return false;
  // Blank parameters count as none, as in the text shown to the gate. splitCommand keeps a
  // double-quoted part together, so -t "a b" makes two arguments.
  if (!parameters.trimmed().isEmpty())
    return QProcess::startDetached(file, QProcess::splitCommand(parameters));
  // AssumeLocalFile makes a bare "name.pdf" a local file rather than a host name.
  return QDesktopServices::openUrl(QUrl::fromUserInput(file, QString(), QUrl::AssumeLocalFile));
}

QObject* CApplicationObject::appWindow(const QString& page) {
  CFvarTNGDoc* document = CurrentDocument();
  if (!document || !document->TestState(COND_TEXTBASE_OPEN)) return nullptr;
  const std::string address = page.toStdString();
  // Without a database context the page is resolved against an empty folder.
  const CDBCtx* db = document->GetDBCtx();
  if (!CConsentGate::AllowPage(Asker(), address,
                               outResolveAppPage(address, db ? db->TextbaseFolder() : std::string())))
    return nullptr;
  // The window gets the address as the page gave it; the resolved form serves only the consent
  // question.
  document->OpenAppWindow(KIND_HTML_169, &address, APPWINDOWPARAM{});
  // Null here too, so the caller cannot tell an opened window from a refused one.
  return nullptr;
}

void CApplicationObject::showDebugString(const QString& text) {
  if (!MayOpenOwnDialog()) return;
  QString shown = text;
  CLargeTextEditorDlg dialog;
  dialog.SetText(IDS_DEBUGGING_STRING, shown, -1);
  Asker().WhileUserAnswers([&] { return dialog.DoModal(); });
}

QObject* CApplicationObject::newFunctionDescriptor() { return new CFunctionDescriptorObject; }

void CApplicationObject::doFunction(QObject* function) {
  // The cast gives null for a null pointer or an object of another class, and the call then does
  // nothing.
  auto* descriptor = qobject_cast<CFunctionDescriptorObject*>(function);
  CFvarTNGDoc* document = CurrentDocument();
  if (!descriptor || !document || !document->TestState(COND_TEXTBASE_OPEN)) return;
  autOpenFunctionWindow(*document, *descriptor, Asker());
}

bool autOpenFunctionWindow(CFvarTNGDoc& document, CFunctionDescriptor& function, const CConsentAsker& asker) {
  // Only these open a window: another asks nothing.
  switch (function.FunctionCode()) {
    case FUNCTION_HTML_APPLICATION: case FUNCTION_WEB_SERVICE: case FUNCTION_CATALOG: break;
    default: return false;
  }
  const std::string page = function.Action();
  const CDBCtx* db = document.GetDBCtx();
  // A function without a page skips the question and goes straight to the document.
  if (!page.empty() &&
      !CConsentGate::AllowPage(asker, page, outResolveAppPage(page, db ? db->TextbaseFolder() : std::string())))
    return false;
  return document.OpenFunctionDescriptorWindow(function) != nullptr;
}

void CApplicationObject::refreshMenus() {
  if (CUserStore* store = UserStore()) autRebuildScriptMenus(*store);
}

QString CApplicationObject::promptForInput(const QString& prompt) {
  // A dialog that was not allowed gives the same empty text as one the user cancelled.
  if (!MayOpenOwnDialog()) return QString();
  return Asker().WhileUserAnswers([&] { return autPromptForInput(prompt); });
}

int CApplicationObject::Ask(const QString& text, unsigned flags) const {
  // The gate can count its calls, so ask it once per dialog; the message methods leave that to
  // this line. IDCANCEL becomes false in the yes/no and OK/Cancel forms and -1 in the three-way
  // one.
  if (!MayOpenOwnDialog()) return IDCANCEL;
  // The user's time on the script's own question is not the script's.
  return Asker().WhileUserAnswers([&] { return ::MessageBox(nullptr, text, Caption(), flags); });
}
