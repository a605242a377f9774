// The form script host.
#include "automation/form_script_host.h"

#include <QFile>
#include <QJSEngine>
#include <QJSManagedValue>
#include <QJSValue>
#include <QStringList>
#include <chrono>
#include <cmath>

#include "app/app_context.h"
#include "app/frames/child_frame.h"
#include "automation/application_object.h"
#include "automation/bridge_page.h"
#include "automation/encoded_script.h"
#include "automation/external_object.h"
#include "automation/script_bridge.h"
#include "automation/store_objects.h"
#include "engine/header.h"
#include "engine/strings.h"
#include "forms/form_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"
#include "platform/framework/string_lookup.h"

namespace {

constexpr uint16_t IDS_NO_VBSCRIPT = 63080;       // "VBScript is not available on this system; ..."
constexpr uint16_t IDS_NO_ENCODED_SCRIPT = 63081; // "The form's encoded script cannot be read: %s; ..."
constexpr uint16_t IDS_UNKNOWN_LANGUAGE = 63082;  // "The form's script language is not known; ..."
constexpr uint16_t IDS_SCRIPT_TOO_LONG = 63085;   // "The form's script ran for more than %d seconds in %s ..."
constexpr uint16_t IDS_SCRIPT_DIALOGS = 63701;    // "The form's script has opened its dialogs (%d so far) in %s ..."
// Why an encoded script cannot be read, by ScriptBlockFault.
constexpr uint16_t IDS_ENCODED_NO_BLOCK = 63089;     // "it holds no encoded block"
constexpr uint16_t IDS_ENCODED_CUT_SHORT = 63090;    // "it ends inside its encoded block"
constexpr uint16_t IDS_ENCODED_BAD_LENGTH = 63091;   // "its length does not match its text"
constexpr uint16_t IDS_ENCODED_BAD_ESCAPE = 63092;   // "it holds an '@' that escapes nothing"
constexpr uint16_t IDS_ENCODED_BAD_CHECKSUM = 63093; // "its checksum does not match its text"

// The objects scripts of the old kind walk collections and arrays with,
// given to every form script: Enumerator over a collection of the program
// (its Count and Item, skipping the indexes that reach nothing, as a box
// collection counts its unnamed boxes) or over an array; VBArray over an
// array, its dimensions nested arrays, each with lower bound 0.
constexpr char kScriptPrelude[] = R"js(
(function (global) {
  function itemsOf(collection) {
    if (collection === null || collection === undefined) return [];
    if (Array.isArray(collection)) return collection.slice();
    if (collection instanceof VBArray) return collection.toArray();
    var items = [];
    var count = Number(collection.Count);
    for (var i = 0; i < count; ++i) {
      var item = collection.Item(i);
      if (item !== null && item !== undefined) items.push(item);
    }
    return items;
  }
  function Enumerator(collection) {
    if (!(this instanceof Enumerator)) return new Enumerator(collection);
    var items = itemsOf(collection);
    var at = 0;
    this.atEnd = function () { return at >= items.length; };
    this.item = function () { return at < items.length ? items[at] : undefined; };
    this.moveFirst = function () { at = 0; };
    this.moveNext = function () { if (at < items.length) ++at; };
  }
  function VBArray(values) {
    if (!(this instanceof VBArray)) return new VBArray(values);
    if (values instanceof VBArray) values = values.toArray();
    if (!Array.isArray(values)) throw new TypeError("VBArray expected");
    var dims = 0;
    for (var level = values; Array.isArray(level); level = level[0]) ++dims;
    function bounds(dimension) {
      var d = dimension === undefined ? 1 : Number(dimension);
      if (!(d >= 1 && d <= dims)) throw new RangeError("Subscript out of range");
      var level = values;
      for (var i = 1; i < d; ++i) level = level[0];
      return level.length;
    }
    // The elements in the order the old arrays kept them: the first
    // subscript running fastest.
    this.toArray = function () {
      var flat = [];
      (function walk(level, path) {
        if (path.length === dims) { flat.push(level); return; }
        for (var i = 0; i < level.length; ++i) walk(level[i], path.concat(i));
      })(values, []);
      if (dims < 2) return flat;
      var sizes = [];
      for (var d = 1; d <= dims; ++d) sizes.push(bounds(d));
      var out = new Array(flat.length);
      for (var index = 0; index < flat.length; ++index) {
        var rest = index, offset = 0, stride = 1;
        var subscripts = [];
        for (var k = dims - 1; k >= 0; --k) { subscripts[k] = rest % sizes[k]; rest = Math.floor(rest / sizes[k]); }
        for (var m = 0; m < dims; ++m) { offset += subscripts[m] * stride; stride *= sizes[m]; }
        out[offset] = flat[index];
      }
      return out;
    };
    this.lbound = function (dimension) { bounds(dimension); return 0; };
    this.ubound = function (dimension) { return bounds(dimension) - 1; };
    this.dimensions = function () { return dims; };
    this.getItem = function () {
      if (arguments.length !== dims) throw new RangeError("Subscript out of range");
      var level = values;
      for (var i = 0; i < arguments.length; ++i) {
        var at = Number(arguments[i]);
        if (!(at >= 0 && at < level.length)) throw new RangeError("Subscript out of range");
        level = level[at];
      }
      return level;
    };
  }
  global.Enumerator = Enumerator;
  global.VBArray = VBArray;
})(this);
)js";

// The engine's heap is made of 64 KB blocks, and a collection gives every
// block it leaves empty back to the system, taking new ones for the
// objects made after. A script run once a record leaves its objects in
// blocks of their own, so every collection gave back and took again about
// half a megabyte: on a virtual machine, where each page given back or
// touched anew costs the hypervisor's work on the page tables, that was a
// fifth of a scripted report's time. Once a script has run this many
// times (it is going through a set), the host keeps a reserve of blocks
// the engine does not give back: one small object kept every 16 KB over
// 1 MB, the rest left to the collector, so that what the script makes
// afterwards is made in the free room of those blocks.
constexpr int kRunsBeforeReserve = 1000;
constexpr int kReserveObjects = 64;
constexpr uint kReserveFillerValues = 2000;  // 16 KB of values between two kept objects
// The dialogs of its own a script opens in one run before each further one
// offers to stop it: a few questions in an event are a script's normal
// way; more are likely a loop the user has no other way out of.
constexpr int kDialogsBeforeOffer = 5;

std::string LoadString(uint16_t id) {
  QString text;
  AfxLoadString(id, text);
  return text.toStdString();
}

// The message for an encoded script that cannot be read, naming why.
std::string UnreadableScript(ScriptBlockFault fault) {
  uint16_t why = IDS_ENCODED_BAD_CHECKSUM;
  switch (fault) {
    case ScriptBlockFault::kNoBlock: why = IDS_ENCODED_NO_BLOCK; break;
    case ScriptBlockFault::kCutShort: why = IDS_ENCODED_CUT_SHORT; break;
    case ScriptBlockFault::kBadLength: why = IDS_ENCODED_BAD_LENGTH; break;
    case ScriptBlockFault::kBadEscape: why = IDS_ENCODED_BAD_ESCAPE; break;
    case ScriptBlockFault::kBadChecksum:
    case ScriptBlockFault::kNone: break;
  }
  const std::string reason = LoadString(why);
  std::string text;
  if (!g_engineCtx || wuLoadString(*g_engineCtx, text, IDS_NO_ENCODED_SCRIPT, reason) != ST_OK) return reason;
  return text;
}

// The text of an error the engine raised: its message and line.
std::string ErrorOf(const QJSValue& error) {
  QString text = error.toString();
  const QJSValue line = error.property(QStringLiteral("lineNumber"));
  if (line.isNumber()) text += QStringLiteral(" (line %1)").arg(line.toInt());
  return text.toStdString();
}

// A procedure's answer: nothing 1, false 0, true -1, a number its low 16
// bits; what is neither answers 1.
int AnswerOf(const QJSValue& value) {
  if (value.isBool()) return value.toBool() ? -1 : 0;
  if (value.isNumber()) {
    const double number = value.toNumber();
    if (!std::isfinite(number)) return 1;
    const auto whole = static_cast<int64_t>(std::trunc(std::fmod(number, 4294967296.0)));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFFu));
  }
  return 1;
}

}  // namespace

CScriptCtlCtx::CScriptCtlCtx() = default;

CScriptCtlCtx::~CScriptCtlCtx() {
  EndWatch();
  // The engine first: no script holds the objects once they go.
  m_externalScript = QJSValue();
  m_global = QJSManagedValue();
  m_reserve = QJSValue();
  m_engine.reset();
  m_transport.reset();
  m_bridge.reset();
  m_external.reset();
}

int CScriptCtlCtx::Start(CFormWindowViewHelper& owner, uint8_t language, const std::string& script) {
  if (IsActive()) return S_OK_;
  m_owner = &owner;
  return StartEngine(language, script);
}

int CScriptCtlCtx::StartEngine(uint8_t language, const std::string& script) {
  // The watchdog serves the engine it was made for.
  EndWatch();
  m_error.clear();
  m_externalScript = QJSValue();
  m_global = QJSManagedValue();
  m_reserve = QJSValue();
  m_runs = 0;
  m_engine.reset();
  m_transport.reset();
  m_bridge.reset();
  m_external = std::make_unique<CExternalObject>();
  m_bridge = std::make_unique<CScriptBridge>(m_external.get());
  // A form script has no page store and opens no dialogs.
  m_bridge->SetExtension([](const QString&, const QJsonObject&) { return QJsonValue(QJsonValue::Null); });
  m_transport = std::make_unique<CBridgeTransport>(*m_bridge);
  m_engine = std::make_unique<QJSEngine>();
  // The page side of the bridge runs in a scope of its own, so the
  // script's global names are only the named objects and its own.
  bool made = false;
  QFile bridge(QStringLiteral(":/pages/bridge.js"));
  if (bridge.open(QIODevice::ReadOnly)) {
    const QString source = QStringLiteral("(function (window) {\n") + QString::fromUtf8(bridge.readAll()) +
                           QStringLiteral("\nreturn window.external;\n})");
    QJSValue scope = m_engine->newObject();
    scope.setProperty(QStringLiteral("__quillonTransport"), m_engine->newQObject(m_transport.get()));
    QJSEngine::setObjectOwnership(m_transport.get(), QJSEngine::CppOwnership);
    m_externalScript = m_engine->evaluate(source, QStringLiteral(":/pages/bridge.js")).call({scope});
    made = !m_externalScript.isError() && !m_engine->hasError();
  }
  if (made) {
    const QJSValue prelude = m_engine->evaluate(QString::fromLatin1(kScriptPrelude), QStringLiteral("prelude"));
    made = !prelude.isError() && !m_engine->hasError();
  }
  if (!made) {
    m_externalScript = QJSValue();
    m_engine.reset();
  } else {
    m_global = QJSManagedValue(m_engine->globalObject(), m_engine.get());
  }
  // Ready even without an engine: what needs one then fails.
  m_state = HOST_STARTED;
  m_depth = 0;
  return SetLanguage(language, script);
}

int CScriptCtlCtx::SetLanguage(uint8_t language, const std::string& script) {
  if (!IsActive()) return E_FAIL_;
  const bool encoded = !script.empty() && script.front() == '*';
  if (language == 1) {
    m_languageName = encoded ? QStringLiteral("JScript.Encode") : QStringLiteral("JScript");
  } else if (language == 2) {
    m_languageName = encoded ? QStringLiteral("VBScript.Encode") : QStringLiteral("VBScript");
  } else {
    m_error = LoadString(IDS_UNKNOWN_LANGUAGE);
    return E_FAIL_;
  }
  m_languageCode = language;
  m_scriptText = encoded ? script.substr(1) : script;
  m_source.clear();
  // Only JScript has an engine here.
  if (language == 2) {
    m_error = LoadString(IDS_NO_VBSCRIPT);
    return E_POINTER_;
  }
  if (encoded) {
    const ScriptBlockFault fault = DecodeScriptBlocks(m_scriptText, m_source);
    if (fault != ScriptBlockFault::kNone) {
      m_source.clear();
      m_error = UnreadableScript(fault);
      return E_POINTER_;
    }
  } else {
    m_source = m_scriptText;
  }
  if (!HasEngine()) {
    m_error = LoadString(IDS_UNKNOWN_LANGUAGE);
    return E_POINTER_;
  }
  return S_OK_;
}

void CScriptCtlCtx::SetTimeout(int milliseconds) {
  if (!IsActive()) return;
  m_timeout = milliseconds;
}

int CScriptCtlCtx::AddNamedObject(const std::string& name, CFormWindowViewHelper& helper) {
  if (!IsActive() || !m_external) return E_FAIL_;
  if (!HasEngine()) return E_POINTER_;
  QObject* application = m_external->Application();
  QObject* form = m_external->Form();
  QObject* command = m_external->Command();
  QObject* window = m_external->Window();
  // What the form's script starts, opens, reads, writes or sends is asked
  // for as its textbase's; the time the user takes to answer, there or in
  // a question or dialog the script opened, is not the script's.
  const auto asker = [this, &helper] {
    CConsentAsker asker;
    if (const CDBHeader* header = helper.GetHeader()) {
      asker = CConsentAsker::Script(header->folder, header->name);
      asker.whileAsking = [this](bool asking) { HoldWatch(asking); };
    }
    return asker;
  };
  if (name == "Application") {
    auto* made = new CApplicationObject([asked = asker()] { return asked; });
    made->SetOwnDialogGate([this] { return MayOpenOwnDialog(); });
    application = made;
  } else if (name == "Form") {
    form = new CFormObject(&helper, std::function<CBox*()>());
  } else if (name == "Command") {
    // The window closes once the script's call has returned.
    const CFormWindowRef owner(&helper);
    command = new CCommandObject(CCommandObject::Owner{helper.WindowKind(), [owner] {
      if (CFormWindowViewHelper* view = owner.Get())
        if (CChildFrame* frame = view->Frame()) frame->PostMessage(WM_CLOSE);
    }, {}, [asked = asker()] { return asked; }});
  } else if (name == "Window") {
    window = new CWindowObject(&helper);
  } else {
    return E_FAIL_;
  }
  // The root of the bridge keeps them; the script reaches each by its name.
  m_external->SetObjects(application, form, command, window);
  const QString member = QString::fromStdString(name);
  m_engine->globalObject().setProperty(member, m_externalScript.property(member));
  return S_OK_;
}

template <class F>
bool CScriptCtlCtx::Guarded(F work) {
  const bool outermost = m_depth == 0;
  if (outermost) m_runDialogs = 0;
  // What the run puts on the menus is its textbase's.
  const CDBHeader* header = m_owner ? m_owner->GetHeader() : nullptr;
  const CScriptCaller caller(header ? CConsentAsker::Script(header->folder, header->name) : CConsentAsker());
  if (outermost && m_timeout > 0) StartWatch();
  // An event fired while the script waits on a dialog or a command it
  // called is the script's own running again.
  const int lifted = outermost || m_timeout <= 0 ? 0 : SuspendHolds();
  ++m_depth;
  const QJSValue result = work();
  --m_depth;
  if (lifted) RestoreHolds(lifted);
  if (outermost && m_timeout > 0) StopWatch();
  bool failed = false;
  if (m_engine->hasError()) {
    m_error = ErrorOf(m_engine->catchError());
    failed = true;
  } else if (result.isError()) {
    m_error = ErrorOf(result);
    failed = true;
  }
  if (outermost) m_engine->setInterrupted(false);
  return !failed;
}

void CScriptCtlCtx::OfferToStop() {
  // The run has been interrupted already: a script running on the
  // user-interface thread cannot be paused to ask, and an endless one
  // would hold the program. What is asked is whether the form's script
  // goes on with its next events.
  std::string text;
  if (g_engineCtx)
    wuLoadString(*g_engineCtx, text, IDS_SCRIPT_TOO_LONG, (m_timeout + 999) / 1000, m_procedureName);
  const QString caption = QString::fromStdString(g_engineCtx ? g_engineCtx->appTitle : std::string());
  if (::MessageBox(nullptr, QString::fromStdString(text), caption, MB_YESNO | MB_ICONQUESTION) == IDYES)
    m_state = HOST_STOPPING;
}

bool CScriptCtlCtx::MayOpenOwnDialog() {
  if (!HasEngine()) return false;
  if (m_depth == 0) return true;
  if (m_state == HOST_STOPPING) {
    // A script that caught the interruption is interrupted again.
    m_engine->setInterrupted(true);
    return false;
  }
  if (++m_runDialogs <= kDialogsBeforeOffer) return true;
  std::string text;
  if (g_engineCtx)
    wuLoadString(*g_engineCtx, text, IDS_SCRIPT_DIALOGS, m_runDialogs - 1, m_procedureName);
  const QString caption = QString::fromStdString(g_engineCtx ? g_engineCtx->appTitle : std::string());
  // The user's time on the offer is not the script's either.
  HoldWatch(true);
  const int answer = ::MessageBox(nullptr, QString::fromStdString(text), caption, MB_YESNO | MB_ICONQUESTION);
  HoldWatch(false);
  if (answer != IDYES) return true;
  // Stopped as a run past its time is: no event of the window runs again,
  // and the run under way ends at the script's next step.
  m_state = HOST_STOPPING;
  m_engine->setInterrupted(true);
  return false;
}

int CScriptCtlCtx::AddScriptCode(const std::string&) {
  if (m_languageCode == 0) return E_FAIL_;
  if (!IsActive()) return E_FAIL_;
  if (!HasEngine()) return E_POINTER_;
  const QString text = QString::fromStdString(m_source);
  if (!Guarded([&] { return m_engine->evaluate(text, QStringLiteral("form script")); })) return E_FAIL_;
  return S_OK_;
}

int CScriptCtlCtx::RunProcedure(const std::string& name) {
  if (!IsActive() || !HasEngine()) return 1;
  m_procedureName = name;
  // A procedure's name is already one of the engine's names (the script
  // declared it): looked up as such it makes no string for the collector.
  // A getter that raised answers as no procedure, its error consumed.
  QJSValue function = m_global.property(QString::fromStdString(name));
  if (m_engine->hasError()) {
    m_engine->catchError();
    return 1;
  }
  if (!function.isCallable()) return 1;
  if (++m_runs == kRunsBeforeReserve) KeepReserve();
  m_state = HOST_RUNNING;
  QJSValue answer;
  const bool ran = Guarded([&] {
    answer = function.call();
    return answer;
  });
  // Nested runs keep the host running until the outermost one ends.
  if (m_depth == 0 && m_state == HOST_RUNNING) m_state = HOST_STARTED;
  if (!ran) {
    qWarning("Form script procedure %s: %s", name.c_str(), m_error.c_str());
    if (m_depth == 0 && m_timedOut.exchange(false)) OfferToStop();
    return 1;
  }
  return AnswerOf(answer);
}

void CScriptCtlCtx::KeepReserve() {
  QJSValue kept = m_engine->newArray(kReserveObjects);
  for (int i = 0; i < kReserveObjects; ++i) {
    m_engine->newArray(kReserveFillerValues);
    kept.setProperty(static_cast<quint32>(i), m_engine->newObject());
  }
  m_reserve = kept;
}

bool CScriptCtlCtx::RequestStop() {
  if (m_state == HOST_RUNNING) return false;
  if (m_state == HOST_STARTED) m_state = HOST_STOPPING;
  return true;
}

void CScriptCtlCtx::Shutdown() {
  if (m_state == HOST_IDLE || m_state == HOST_RUNNING) return;
  EndWatch();
  m_externalScript = QJSValue();
  m_global = QJSManagedValue();
  m_reserve = QJSValue();
  m_engine.reset();
  m_transport.reset();
  m_bridge.reset();
  m_external.reset();
  m_state = HOST_IDLE;
  m_depth = 0;
}

// --- the time-out ----------------------------------------------------------------------

// One watchdog thread per engine, made at the first run under a limit. A
// run arms it with its deadline and disarms it as it ends, under a lock and
// without waking it: the thread sleeps until the deadline it knows and only
// then looks again, so a script run once a record costs no thread and no
// wake-up of its own.
void CScriptCtlCtx::StartWatch() {
  std::unique_lock<std::mutex> lock(m_watchMutex);
  m_watchDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeout);
  m_watchArmed = true;
  ++m_watchRun;
  m_timedOut = false;
  if (!m_watch.joinable()) {
    m_watchDone = false;
    QJSEngine* engine = m_engine.get();
    m_watch = std::thread([this, engine] {
      std::unique_lock<std::mutex> held(m_watchMutex);
      while (!m_watchDone) {
        if (!m_watchArmed) {
          m_watchIdle = true;
          m_watchWake.wait(held, [this] { return m_watchDone || m_watchArmed; });
          m_watchIdle = false;
          continue;
        }
        const uint64_t run = m_watchRun;
        const auto deadline = m_watchDeadline;
        m_watchWake.wait_until(held, deadline, [this, run] { return m_watchDone || m_watchRun != run; });
        if (!m_watchDone && m_watchArmed && m_watchRun == run && std::chrono::steady_clock::now() >= deadline) {
          m_timedOut = true;
          m_watchArmed = false;
          engine->setInterrupted(true);
        }
      }
    });
  } else if (m_watchIdle) {
    m_watchWake.notify_all();
  }
}

void CScriptCtlCtx::StopWatch() {
  std::lock_guard<std::mutex> lock(m_watchMutex);
  m_watchArmed = false;
  m_watchHeld = false;
  m_watchHolds = 0;
}

void CScriptCtlCtx::PauseClockLocked(std::chrono::steady_clock::time_point now) {
  if (!m_watchArmed) return;
  m_watchLeft = std::chrono::duration_cast<std::chrono::steady_clock::duration>(m_watchDeadline - now);
  m_watchArmed = false;
  m_watchHeld = true;
}

void CScriptCtlCtx::ResumeClockLocked(std::chrono::steady_clock::time_point now) {
  if (!m_watchHeld) return;
  m_watchHeld = false;
  m_watchDeadline = now + m_watchLeft;
  m_watchArmed = true;
  ++m_watchRun;
  m_watchWake.notify_all();
}

void CScriptCtlCtx::HoldWatch(bool hold) {
  std::lock_guard<std::mutex> lock(m_watchMutex);
  const auto now = std::chrono::steady_clock::now();
  if (hold) {
    if (m_watchHolds++ == 0) PauseClockLocked(now);
    return;
  }
  if (m_watchHolds == 0) return;
  if (--m_watchHolds == 0) ResumeClockLocked(now);
}

int CScriptCtlCtx::SuspendHolds() {
  std::lock_guard<std::mutex> lock(m_watchMutex);
  const int holds = m_watchHolds;
  if (holds == 0) return 0;
  m_watchHolds = 0;
  ResumeClockLocked(std::chrono::steady_clock::now());
  return holds;
}

void CScriptCtlCtx::RestoreHolds(int holds) {
  std::lock_guard<std::mutex> lock(m_watchMutex);
  m_watchHolds = holds;
  PauseClockLocked(std::chrono::steady_clock::now());
}

void CScriptCtlCtx::EndWatch() {
  if (!m_watch.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    m_watchDone = true;
    m_watchArmed = false;
  }
  m_watchWake.notify_all();
  m_watch.join();
}

void autInstallFormScriptHost() {
  frmSetScriptHostMaker([] { return std::make_unique<CScriptCtlCtx>(); });
}
