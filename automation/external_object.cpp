// window.external and the window's objects.
#include "automation/external_object.h"

#include "app/window_kind_ids.h"
#include "forms/box.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// --- the target box ------------------------------------------------------------

CBoxObject::CBoxObject(std::function<CBox*()> box, QObject* parent) : QObject(parent), m_box(std::move(box)) {}

QString CBoxObject::thesaurusTBName() const {
  const CBox* box = m_box ? m_box() : nullptr;
  return box ? Text(box->thesaurusTBName()) : QString();
}

QString CBoxObject::thesaurusTBPath() const {
  const CBox* box = m_box ? m_box() : nullptr;
  return box ? Text(box->thesaurusTBPath()) : QString();
}

void CBoxObject::termEditPaste(const QString& term) {
  if (CBox* box = m_box ? m_box() : nullptr) box->termEditPaste(term.toStdString());
}

void CBoxObject::termEditReplace(const QString& term) {
  if (CBox* box = m_box ? m_box() : nullptr) box->termEditReplace(term.toStdString());
}

void CBoxObject::termQueryPaste(const QString& term) {
  if (CBox* box = m_box ? m_box() : nullptr) box->termQueryPaste(term.toStdString());
}

CFormObject::CFormObject(std::function<CBox*()> box, QObject* parent) : QObject(parent), m_box(std::move(box)) {}

QObject* CFormObject::targetBox() {
  if (!m_box || !m_box()) return nullptr;
  if (!m_target) m_target = new CBoxObject(m_box, this);
  return m_target;
}

// --- the window ------------------------------------------------------------------

CWindowObject::CWindowObject(unsigned kind, std::function<void()> refresh, QObject* parent)
    : QObject(parent), m_kind(kind), m_refresh(std::move(refresh)) {}

QString CWindowObject::TypeName(unsigned kind) {
  switch (kind) {
    case KIND_DISPLAY: return QStringLiteral("Display");
    case KIND_EDIT: return QStringLiteral("Edit");
    case KIND_REPORT: return QStringLiteral("Report");
    case KIND_QUERY_SCREEN: return QStringLiteral("Query");
    case KIND_EDIT_SECONDARY: return QStringLiteral("EditLinked");
    case KIND_HTML_APPLICATION: return QStringLiteral("HTMLApplication");
    case KIND_BROWSE_THESAURUS_EDIT: return QStringLiteral("EditBrowseThesaurus");
    case KIND_QUERY_THESAURUS: return QStringLiteral("QueryBrowseThesaurus");
    case KIND_THESAURUS_MAINTENANCE: return QStringLiteral("MaintainThesaurus");
    case KIND_HTML_PREVIEW: return QStringLiteral("HTMLPreview");
    default: return QStringLiteral("unknown");
  }
}

QString CWindowObject::type() const { return TypeName(m_kind); }

void CWindowObject::refresh() {
  if (m_refresh) m_refresh();
}

CCommandObject::CCommandObject(std::function<void()> closeWindow, QObject* parent)
    : QObject(parent), m_closeWindow(std::move(closeWindow)) {}

void CCommandObject::closeWindow() {
  if (m_closeWindow) m_closeWindow();
}

// --- window.external ---------------------------------------------------------------

CExternalObject::CExternalObject(QObject* parent) : QObject(parent) {}

void CExternalObject::SetObjects(QObject* application, QObject* form, QObject* command, QObject* window) {
  for (QObject* object : {application, form, command, window})
    if (object && !object->parent()) object->setParent(this);
  m_application = application;
  m_form = form;
  m_command = command;
  m_window = window;
}

void CExternalObject::SetThesaurus(const QString& name, const QString& path) {
  m_thesaurusName = name;
  m_thesaurusPath = path;
}
