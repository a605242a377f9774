// The Application object's members that pages call.
#include "automation/application_object.h"

#include <QGuiApplication>
#include <QPalette>

#include "app/app_context.h"
#include "app/application.h"
#include "automation/recordset.h"
#include "engine/files.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t kUseFormBackground = 0x2000;

QString Caption() {
  return QString::fromStdString(g_engineCtx ? g_engineCtx->appTitle : std::string());
}

CFvarTNGDoc* CurrentDocument() {
  CFvarTNGApp* app = fwGetApp();
  return app ? dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument()) : nullptr;
}

}  // namespace

CApplicationObject::CApplicationObject(QObject* parent) : QObject(parent) {}

int CApplicationObject::defaultBackgroundColor() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  if (options && (options->formDefaults.FormFlags & kUseFormBackground))
    return static_cast<int>(options->formDefaults.FormBkgColor);
  QColor window(Qt::white);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    window = QGuiApplication::palette().color(QPalette::Base);
  return window.red() | (window.green() << 8) | (window.blue() << 16);
}

QObject* CApplicationObject::activeTextbase() {
  CFvarTNGDoc* document = CurrentDocument();
  if (!document || !document->TestState(COND_TEXTBASE_OPEN)) return nullptr;
  // One object follows whichever textbase is current.
  if (!m_active) m_active = new CTextbaseObject(nullptr);
  m_active->setParent(this);
  return m_active;
}

void CApplicationObject::message(const QString& text) {
  ::MessageBox(nullptr, text, Caption(), MB_OK | MB_ICONEXCLAMATION);
}

bool CApplicationObject::messageYesNo(const QString& text) {
  return ::MessageBox(nullptr, text, Caption(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CApplicationObject::statusMessage(const QString& text) {
  if (CurrentDocument()) docShowStatusSlot1(text.toStdString());
}

QObject* CApplicationObject::newRecordset(const QString& name, const QString& path, const QString& password) {
  if (!g_engineCtx) return nullptr;
  auto recordset = std::make_unique<CTextbaseRecordset>();
  std::string folder = path.toStdString();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string base = name.toStdString();
  tRemoveExt(base, FK_TEXTBASE);
  if (!recordset->OpenOwn(*g_engineCtx, folder, base, password.toStdString())) return nullptr;
  return recordset.release();
}
