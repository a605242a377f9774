// window.external and the window's objects.
#include "automation/external_object.h"

#include <QWebEngineView>

#include "app/frames/child_frame.h"
#include "app/window_kind_ids.h"
#include "automation/recordset.h"
#include "forms/box.h"
#include "forms/box_collection.h"
#include "forms/box_list.h"
#include "forms/form_view_helper.h"
#include "output/html_preview_view.h"
#include "platform/framework/win_app.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A form window's record boxes; null when unbound.
CBoxList* RecordBoxes(const CFormWindowRef& window) {
  CFormWindowViewHelper* helper = window.Get();
  return helper ? helper->GetBoxList(BOXLIST_RECORD) : nullptr;
}

bool IsNumber(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

}  // namespace

// --- the form window a script reaches ------------------------------------------------

CFormWindowRef::CFormWindowRef(CFormWindowViewHelper* helper)
    : m_token(helper ? helper->LifeToken() : nullptr), m_helper(helper) {}

CFormWindowViewHelper* CFormWindowRef::Get() const { return m_token ? m_helper : nullptr; }

// --- a box -----------------------------------------------------------------------------

CBoxObject::CBoxObject(std::function<CBox*()> box, QObject* parent) : QObject(parent), m_box(std::move(box)) {}

CBoxObject::CBoxObject(const CFormWindowRef& window, CBox* box, QObject* parent)
    : QObject(parent), m_box([window, box]() -> CBox* {
        // The box while its window lists it: a box taken out of the form
        // (or a window that went) is no box.
        const CBoxList* boxes = RecordBoxes(window);
        return boxes && boxes->IndexOf(box) >= 0 ? box : nullptr;
      }) {}

QString CBoxObject::content() const {
  const CBox* box = Box();
  return box ? Text(box->content()) : QString();
}

void CBoxObject::setContent(const QString& text) {
  if (CBox* box = Box()) box->setContent(text.toStdString());
}

QString CBoxObject::name() const {
  const CBox* box = Box();
  return box ? Text(box->name()) : QString();
}

QString CBoxObject::thesaurusTBName() const {
  const CBox* box = Box();
  return box ? Text(box->thesaurusTBName()) : QString();
}

QString CBoxObject::thesaurusTBPath() const {
  const CBox* box = Box();
  return box ? Text(box->thesaurusTBPath()) : QString();
}

int CBoxObject::booleanValue() const {
  const CBox* box = Box();
  return box ? box->booleanValue() : 0;
}

void CBoxObject::setBooleanValue(int value) {
  if (CBox* box = Box()) box->setBooleanValue(static_cast<uint16_t>(value));
}

int CBoxObject::BooleanOR() { return CBox::BooleanOR; }
int CBoxObject::BooleanAND() { return CBox::BooleanAND; }
int CBoxObject::BooleanNOT() { return CBox::BooleanNOT; }

void CBoxObject::setFocus() {
  if (CBox* box = Box()) box->setFocus();
}

void CBoxObject::termEditPaste(const QString& term) {
  if (CBox* box = Box()) box->termEditPaste(term.toStdString());
}

void CBoxObject::termEditReplace(const QString& term) {
  if (CBox* box = Box()) box->termEditReplace(term.toStdString());
}

void CBoxObject::termQueryPaste(const QString& term) {
  if (CBox* box = Box()) box->termQueryPaste(term.toStdString());
}

// --- the boxes ------------------------------------------------------------------------------

CBoxesObject::CBoxesObject(const CFormWindowRef& window, QObject* parent) : QObject(parent), m_window(window) {}

int CBoxesObject::Count() const {
  const CBoxList* boxes = RecordBoxes(m_window);
  return boxes ? CBoxes(*boxes).Count() : 0;
}

QObject* CBoxesObject::Item(const QVariant& nameOrIndex) const {
  const CBoxList* boxes = RecordBoxes(m_window);
  if (!boxes) return nullptr;
  const CBoxes collection(*boxes);
  CBox* box = IsNumber(nameOrIndex) ? collection.Item(static_cast<int32_t>(nameOrIndex.toDouble()))
                                    : collection.Item(nameOrIndex.toString().toStdString());
  if (!box) return nullptr;
  // One object per box: a script that reads a box at every record does not
  // pile up objects while its window lives.
  QPointer<CBoxObject>& object = m_items[box];
  if (!object) object = new CBoxObject(m_window, box, const_cast<CBoxesObject*>(this));
  return object;
}

// --- the form -------------------------------------------------------------------------------

CFormObject::CFormObject(QObject* parent) : QObject(parent) { AfxOleLockApp(); }

CFormObject::CFormObject(CFormWindowViewHelper* helper, std::function<CBox*()> targetBox, QObject* parent)
    : QObject(parent), m_window(helper), m_box(std::move(targetBox)) {
  AfxOleLockApp();
}

CFormObject::CFormObject(std::function<CBox*()> targetBox, QObject* parent)
    : QObject(parent), m_box(std::move(targetBox)) {
  AfxOleLockApp();
}

CFormObject::~CFormObject() { AfxOleUnlockApp(); }

QObject* CFormObject::Boxes() {
  // The form's one collection (only identity would tell a new one).
  if (!m_boxes) m_boxes = new CBoxesObject(m_window, this);
  return m_boxes;
}

QObject* CFormObject::targetBox() {
  if (!m_box || !m_box()) return nullptr;
  if (!m_target) m_target = new CBoxObject(m_box, this);
  return m_target;
}

int CFormObject::CurrentRecordsetPosition() const {
  const CFormWindowViewHelper* helper = m_window.Get();
  const int32_t position = helper ? helper->GetSetPosition() : -1;
  return position < 0 ? -1 : position + 1;
}

// --- the window ------------------------------------------------------------------------------

CWindowObject::CWindowObject(QObject* parent) : QObject(parent) {}

CWindowObject::CWindowObject(CFormWindowViewHelper* helper, QObject* parent) : QObject(parent), m_form(helper) {}

CWindowObject::CWindowObject(CHTMLAppView* view, QObject* parent) : QObject(parent), m_view(view) {}

QString CWindowObject::TypeName(unsigned kind) {
  switch (kind) {
    case KIND_DISPLAY: return QStringLiteral("Display");
    case KIND_EDIT: return QStringLiteral("Edit");
    case KIND_REPORT: return QStringLiteral("Report");
    case KIND_QUERY_SCREEN: return QStringLiteral("Query");
    case KIND_MENU_SCREEN: return QStringLiteral("Menu");
    case KIND_EDIT_SECONDARY: return QStringLiteral("EditLinked");
    case KIND_HTML_APPLICATION: return QStringLiteral("HTMLApplication");
    case KIND_RUNTIME_MENU_SCREEN: return QStringLiteral("MenuCascade");
    case KIND_BROWSE_THESAURUS_EDIT: return QStringLiteral("EditBrowseThesaurus");
    case KIND_QUERY_THESAURUS: return QStringLiteral("QueryBrowseThesaurus");
    case KIND_THESAURUS_MAINTENANCE: return QStringLiteral("MaintainThesaurus");
    case KIND_HTML_PREVIEW: return QStringLiteral("HTMLPreview");
    default: return QStringLiteral("unknown");
  }
}

QString CWindowObject::thesaurusTBName() const {
  return m_view && m_view->WindowKind() == KIND_THESAURUS_MAINTENANCE ? Text(m_view->ThesaurusTBName()) : QString();
}

QString CWindowObject::thesaurusTBPath() const {
  return m_view && m_view->WindowKind() == KIND_THESAURUS_MAINTENANCE ? Text(m_view->ThesaurusTBPath()) : QString();
}

QVariant CWindowObject::type() const {
  if (m_view) return TypeName(m_view->WindowKind());
  if (const CFormWindowViewHelper* helper = m_form.Get()) return TypeName(helper->WindowKind());
  return QVariant();
}

QString CWindowObject::scriptURL() const { return m_view ? m_view->m_scriptURL : QString(); }

void CWindowObject::setScriptURL(const QString& url) {
  if (m_view) m_view->m_scriptURL = url;
}

QString CWindowObject::pageURL() const { return m_view ? m_view->m_pageURL : QString(); }

void CWindowObject::setPageURL(const QString& url) {
  if (m_view) m_view->m_pageURL = url;
}

bool CWindowObject::helpEnabled() const { return m_view && m_view->m_helpEnabled; }

void CWindowObject::setHelpEnabled(bool enabled) {
  if (m_view) m_view->m_helpEnabled = enabled;
}

QString CWindowObject::formName() const {
  const CFormWindowViewHelper* helper = m_form.Get();
  return helper ? Text(helper->m_reference.name) : QString();
}

void CWindowObject::appendToTitle(const QString& text) {
  if (m_view) {
    // The text follows the window's own title, as in a form window. The
    // title is the window's from now on: the page's no longer replaces it.
    auto* frame = dynamic_cast<CChildFrame*>(m_view->GetParentFrame());
    if (!frame) return;
    m_view->SetTitle(frame->GetWindowText());
    frame->SetTitleSuffix(text);
  } else if (CFormWindowViewHelper* helper = m_form.Get()) {
    helper->SetTitleSuffix(text);
  }
}

void CWindowObject::refresh() {
  if (m_view) {
    if (QWebEngineView* browser = m_view->Browser()) browser->repaint();
  } else if (CFormWindowViewHelper* helper = m_form.Get()) {
    helper->Invalidate(true);
  }
}

void CWindowObject::addContextMenuItem(const QString& text) {
  if (m_view) m_view->m_contextMenuItems.append(text);
}

// --- window.external ---------------------------------------------------------------------------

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

QObject* autCreateObject(const QString& className) {
  if (className == QLatin1String("FvarTNG.FormObject")) return new CFormObject;
  if (className == QLatin1String("Fvar.CommandObject")) return new CCommandObject;
  // Closed, on no textbase: Open answers 16409.
  if (className == QLatin1String("Textbase.TextbaseRecordset")) return new CTextbaseRecordset;
  return nullptr;
}
