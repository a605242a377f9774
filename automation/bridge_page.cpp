// The hosted page of the script bridge: prompt hook, dialogs, store.
#include "automation/bridge_page.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "app/app_context.h"
#include "automation/store_objects.h"
#include "engine/files.h"
#include "engine/strings.h"
#include "platform/framework/message_box.h"
#include "platform/profile/profile_file.h"

namespace {

constexpr char kMarker[] = "\u0001quillon-bridge";
constexpr char kStoreFile[] = "pagedata.ini";

constexpr uint16_t IDS_PAGE_LOST = 62451;    // "This page has lost its connection to the program."
constexpr uint16_t IDS_PAGE_RELOAD = 62452;  // "Reload"

// A text of the string table as a script's string literal.
QString ScriptText(uint16_t id) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
  const QJsonArray literal{QString::fromStdString(text)};
  const QByteArray json = QJsonDocument(literal).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The page side of the bridge, with the texts a page that lost the
// program shows.
QString BridgeSource() {
  QFile file(QStringLiteral(":/pages/bridge.js"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QStringLiteral("window.__quillonLostText = %1;\nwindow.__quillonReloadText = %2;\n")
             .arg(ScriptText(IDS_PAGE_LOST), ScriptText(IDS_PAGE_RELOAD)) +
         QString::fromUtf8(file.readAll());
}

// A number of pixels the features name ("dialogWidth:340px"); -1 when none.
int DialogFeature(const QString& features, const char* name) {
  const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1\\s*[:=]\\s*(-?\\d+)").arg(QLatin1String(name)),
                                   QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(features);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// An address whose load reaches the network.
bool IsNetwork(const QUrl& address) {
  const QString scheme = address.scheme();
  return !address.host().isEmpty() && !address.isLocalFile() && scheme != QLatin1String("qrc");
}

// What a navigation to the address reaches nothing outside the page (no
// network, no file): the page's own blank, inline and generated documents.
bool ReachesNothing(const QUrl& address) {
  const QString scheme = address.scheme();
  return scheme == QLatin1String("about") || scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
         scheme == QLatin1String("javascript");
}

std::string OriginOf(const QUrl& address) {
  return CConsentGate::OriginOf(address.toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace

// The page's request interceptor: a frame's request to a network origin the
// page was not allowed is blocked, and the page asks afterwards on its own
// thread. The set is read wherever the engine calls, hence the lock.
class CNavigationGuard : public QWebEngineUrlRequestInterceptor {
 public:
  explicit CNavigationGuard(CBridgePage* page) : QWebEngineUrlRequestInterceptor(page), m_page(page) {}

  void Allow(const std::string& origin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_allowed.insert(origin);
  }
  // A load the program or the user asked for starts afresh from its own
  // origin: what the page was let reach before is asked for again (the
  // kept answers answer at once).
  void StartFrom(const std::string& origin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_allowed.clear();
    if (!origin.empty()) m_allowed.insert(origin);
  }
  bool Allowed(const std::string& origin) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_allowed.count(origin) > 0;
  }

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const auto type = info.resourceType();
    const bool mainFrame = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    if (!mainFrame && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame) return;
    const QUrl address = info.requestUrl();
    if (!IsNetwork(address) || Allowed(OriginOf(address))) return;
    info.block(true);
    // Never waiting for the user here: the page asks once this returns.
    QMetaObject::invokeMethod(
        this, [this, address, mainFrame] { m_page->AskBlocked(address, mainFrame); }, Qt::QueuedConnection);
  }

 private:
  CBridgePage* m_page;
  mutable std::mutex m_mutex;
  // The origins ("http://host:port", a file's address) the page was let
  // reach since the program or the user last loaded an address in it.
  std::set<std::string> m_allowed;
};

CBridgePage::CBridgePage(QObject* external, std::shared_ptr<CPageAskers> askers, QObject* parent)
    : QWebEnginePage(parent), m_bridge(std::make_unique<CScriptBridge>(external)), m_askers(std::move(askers)) {
  m_bridge->SetExtension([this](const QString& kind, const QJsonObject& request) { return Serve(kind, request); });
  m_bridgeScript.setName(QStringLiteral("quillon-bridge"));
  m_bridgeScript.setSourceCode(BridgeSource());
  m_bridgeScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
  m_bridgeScript.setWorldId(QWebEngineScript::MainWorld);
  m_bridgeScript.setRunsOnSubFrames(false);
  m_guard = new CNavigationGuard(this);
  setUrlRequestInterceptor(m_guard);
  // Given per navigation (acceptNavigationRequest): none before the first.
  // A new document starts with no objects of the one before: the bridge
  // sees it by the document its requests name, not by the browser's load
  // signals, which also come while the document stays (its scripts would
  // then find every object they hold gone).
}

CBridgePage::~CBridgePage() {
  setUrlRequestInterceptor(nullptr);
  // A dialog still open goes with its opener, answering nobody.
  if (m_openDialog) {
    m_openDialog->disconnect(this);
    delete m_openDialog;
  }
}

void CBridgePage::SetDialog(const QVariant& arguments, QDialog* dialog) {
  m_dialogArguments = arguments;
  m_dialog = dialog;
}

bool CBridgePage::Answers(const QUrl& address) const {
  return m_askers && m_askers->of && m_askers->of(address).kind != CConsentAsker::Kind::Nobody;
}

CConsentAsker CBridgePage::NavigationAsker() const {
  if (!m_askers) return CConsentAsker();
  if (m_askers->navigator) return m_askers->navigator(url());
  return m_askers->of ? m_askers->of(url()) : CConsentAsker();
}

bool CBridgePage::MayGo(const QUrl& address) {
  if (ReachesNothing(address)) return true;
  // An origin the page was let go to since its last load by the program or
  // the user (a file is an origin of its own) goes again: back, forward,
  // reload, another page of the same site.
  const std::string origin = OriginOf(address);
  if (!origin.empty() && m_guard->Allowed(origin)) return true;
  // As an open of the page would be: a file of the asker's textbase
  // unasked, another page by the kept answer for its origin, or asked.
  const std::string text = address.toString(QUrl::FullyEncoded).toStdString();
  if (!CConsentGate::AllowPage(NavigationAsker(), text, text)) return false;
  if (!origin.empty()) m_guard->Allow(origin);
  return true;
}

void CBridgePage::AskBlocked(const QUrl& address, bool mainFrame) {
  if (!MayGo(address) || !mainFrame) return;
  load(address);
}

bool CBridgePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // A load the program or the user asked for goes; whatever the page does
  // itself (a link, a script, a form, a redirect, a frame) asks first.
  if (type == NavigationTypeTyped) {
    m_guard->StartFrom(OriginOf(url));
  } else if (!MayGo(url)) {
    return false;
  }
  if (isMainFrame) {
    const bool has = !scripts().find(m_bridgeScript.name()).isEmpty();
    const bool wanted = Answers(url);
    if (wanted && !has) scripts().insert(m_bridgeScript);
    else if (!wanted && has) scripts().remove(m_bridgeScript);
  }
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void CBridgePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  if (!Answers(url())) return QWebEnginePage::javaScriptAlert(securityOrigin, msg);
  const QString caption = QString::fromStdString(appProgramName());
  ::MessageBox(QWebEngineView::forPage(this), msg, caption, MB_OK | MB_ICONEXCLAMATION);
}

bool CBridgePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  if (!Answers(url())) return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
  const QString caption = QString::fromStdString(appProgramName());
  return ::MessageBox(QWebEngineView::forPage(this), msg, caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

bool CBridgePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                   QString* result) {
  if (msg != QString::fromUtf8(kMarker)) return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
  // The frame that asks must be local (a page from the network may sit in
  // a frame of a local one and write the marker itself), and the page
  // shown one the program answers: else no answer at all.
  const QString scheme = securityOrigin.scheme();
  const bool local = scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
  const CConsentAsker asker = m_askers && m_askers->of ? m_askers->of(url()) : CConsentAsker();
  if (!local || asker.kind == CConsentAsker::Kind::Nobody) {
    qWarning("A request of the page %s (frame %s) is not answered", qPrintable(url().toString()),
             qPrintable(securityOrigin.toString()));
    return false;
  }
  // The page asks the consent gate for what it starts or opens, for as
  // long as its request is served.
  CConsentAsker before = std::exchange(m_askers->current, asker);
  const CScriptCaller caller(asker);
  *result = m_bridge->Call(defaultValue);
  m_askers->current = std::move(before);
  return true;
}

void CBridgePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                           int lineNumber, const QString& sourceID) {
  // A failing page script says where, for whoever reads the program's log.
  if (level == ErrorMessageLevel) qWarning("%s:%d: %s", qPrintable(sourceID), lineNumber, qPrintable(message));
}

QJsonValue CBridgePage::Serve(const QString& kind, const QJsonObject& request) {
  if (kind == QLatin1String("dialog")) {
    const QUrl url(request["url"].toString());
    const QVariant arguments = m_bridge->Decode(request["a"]);
    const QString features = request["features"].toString();
    const int token = request["token"].toInt();
    // Not here: a page cannot load while this one waits for the answer.
    QTimer::singleShot(0, this, [this, url, arguments, features, token] { RunDialog(url, arguments, features, token); });
    return QJsonValue::Null;
  }
  if (kind == QLatin1String("dialogArguments"))
    return m_dialog ? m_bridge->Encode(m_dialogArguments) : QJsonValue(QJsonValue::Null);
  if (kind == QLatin1String("returnValue")) {
    if (request.contains("v")) m_returnValue = request["v"];
    return m_returnValue;
  }
  if (kind == QLatin1String("closeDialog")) {
    if (m_dialog) QTimer::singleShot(0, m_dialog.data(), &QDialog::accept);
    return QJsonValue::Null;
  }
  if (kind == QLatin1String("dialogGeometry")) {
    const QWidget* window = m_dialog ? static_cast<QWidget*>(m_dialog.data()) : nullptr;
    if (!window) return QJsonValue::Null;
    const QRect frame = window->geometry();
    return QJsonObject{{"left", frame.x()}, {"top", frame.y()}, {"width", frame.width()}, {"height", frame.height()}};
  }
  if (kind == QLatin1String("store")) return scrPageStore(request);
  return QJsonValue::Null;
}

void CBridgePage::RunDialog(const QUrl& url, const QVariant& arguments, const QString& features, int token) {
  // The dialog's page is a navigation of this page's own.
  if (!MayGo(url)) {
    runJavaScript(QStringLiteral("window.__quillonDialogDone && window.__quillonDialogDone(%1, null);").arg(token));
    return;
  }
  QWidget* owner = QWebEngineView::forPage(this);
  auto* dialog = new QDialog(owner ? owner->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* browser = new QWebEngineView(dialog);
  QObject* external = m_bridge->ObjectOf(1);
  auto* page = new CBridgePage(external, m_askers, browser);
  page->SetDialog(arguments, dialog);
  browser->setPage(page);
  layout->addWidget(browser);
  connect(page, &QWebEnginePage::titleChanged, dialog, &QWidget::setWindowTitle);
  const int width = DialogFeature(features, "dialogWidth");
  const int height = DialogFeature(features, "dialogHeight");
  dialog->resize(width > 0 ? width : 400, height > 0 ? height : 400);
  const int left = DialogFeature(features, "dialogLeft");
  const int top = DialogFeature(features, "dialogTop");
  if (left >= 0 && top >= 0) dialog->move(left, top);
  page->load(url);
  m_openDialog = dialog;
  // Modal over the window, without a loop of its own: the answer reaches
  // the opener's script when the dialog finishes.
  connect(dialog, &QDialog::finished, this, [this, dialog, page, token] {
    const QJsonValue answer = page->ReturnValue();
    if (m_openDialog == dialog) m_openDialog = nullptr;
    dialog->deleteLater();
    const QString json = QString::fromUtf8(QJsonDocument(QJsonArray{answer}).toJson(QJsonDocument::Compact));
    // The answer is the array's one element.
    runJavaScript(QStringLiteral("window.__quillonDialogDone && window.__quillonDialogDone(%1, %2[0]);")
                      .arg(token)
                      .arg(json));
  });
  dialog->open();
}

std::string scrPageStoreFile() {
  std::string path;
  tcatfname(kStoreFile, g_engineCtx ? g_engineCtx->userFilePath : std::string(), FK_AS_GIVEN, path);
  return path;
}

QJsonValue scrPageStore(const QJsonObject& request) {
  const std::string section = request["name"].toString().toStdString();
  if (section.empty()) return QJsonValue::Null;
  platform::ProfileFile profile = platform::ProfileFile::load(scrPageStoreFile());
  if (request["op"].toString() == QLatin1String("load")) {
    QJsonObject attributes;
    for (const std::string& key : profile.keyNames(section))
      attributes[QString::fromStdString(key)] = QString::fromStdString(profile.readString(section, key));
    return attributes;
  }
  // Each value in quotes, so that the blanks at its ends stay.
  std::vector<std::string> lines;
  const QJsonObject attributes = request["v"].toObject();
  for (auto it = attributes.begin(); it != attributes.end(); ++it) {
    const std::string value = it.value().toString().toStdString();
    if (value.find_first_of("\r\n") != std::string::npos) continue;
    lines.push_back(it.key().toStdString() + "=\"" + value + "\"");
  }
  if (profile.writeSection(section, lines)) profile.save(scrPageStoreFile());
  return QJsonValue::Null;
}
