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
#include <QWebEngineView>
#include <utility>

#include "app/app_context.h"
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

}  // namespace

CBridgePage::CBridgePage(QObject* external, std::shared_ptr<CPageAskers> askers, QObject* parent)
    : QWebEnginePage(parent), m_bridge(std::make_unique<CScriptBridge>(external)), m_askers(std::move(askers)) {
  m_bridge->SetExtension([this](const QString& kind, const QJsonObject& request) { return Serve(kind, request); });
  m_bridgeScript.setName(QStringLiteral("quillon-bridge"));
  m_bridgeScript.setSourceCode(BridgeSource());
  m_bridgeScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
  m_bridgeScript.setWorldId(QWebEngineScript::MainWorld);
  m_bridgeScript.setRunsOnSubFrames(false);
  // Given per navigation (acceptNavigationRequest): none before the first.
  // A new document starts with no objects of the one before: the bridge
  // sees it by the document its requests name, not by the browser's load
  // signals, which also come while the document stays (its scripts would
  // then find every object they hold gone).
}

CBridgePage::~CBridgePage() {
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

bool CBridgePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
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
