// The index of compiled-in templates by id, and the loader that builds one
// into a given top-level widget.
#include "platform/framework/dialog_template.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <QtGlobal>

#include "platform/framework/dlg_items.h"
#include "platform/framework/list_box_widget.h"

namespace framework {
namespace {

constexpr char kTemplateFolder[] = ":/dialogs";

// Template id -> resource path, read once: the leading digits of each file
// name are the id.
const QHash<UINT, QString>& TemplateIndex() {
  static const QHash<UINT, QString> index = [] {
    QHash<UINT, QString> paths;
    QDirIterator it(kTemplateFolder, {"*.ui"}, QDir::Files);
    QStringList files;
    while (it.hasNext()) files.append(it.next());
    files.sort();
    for (const QString& path : files) {
      const QString name = path.section('/', -1);
      qsizetype digits = 0;
      while (digits < name.size() && name[digits].isDigit()) ++digits;
      bool ok = false;
      const UINT id = name.left(digits).toUInt(&ok);
      if (!ok) {
        qWarning("Dialog template %s: the file name does not start with its id", qUtf8Printable(path));
        continue;
      }
      if (paths.contains(id)) {
        qWarning("Dialog template %u is given twice: %s and %s", id, qUtf8Printable(paths[id]),
                 qUtf8Printable(path));
        continue;
      }
      paths.insert(id, path);
    }
    return paths;
  }();
  return index;
}

// Builds a template into a widget made by the caller: the file's top-level
// widget is replaced by it, list widgets by ListBoxWidget.
class TemplateLoader : public QUiLoader {
 public:
  TemplateLoader() { setTranslationEnabled(false); }

  bool Load(QIODevice* file, QWidget* top) {
    top_ = top;
    QWidget* built = load(file, nullptr);
    const bool usedTop = top_ == nullptr;
    top_ = nullptr;
    return built == top && usedTop;
  }

  QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
    if (!parent && top_) {
      QWidget* top = top_;
      top_ = nullptr;
      top->setObjectName(name);
      return top;
    }
    if (className == QLatin1String("QListWidget")) {
      auto* list = new ListBoxWidget(parent);
      list->setObjectName(name);
      return list;
    }
    return QUiLoader::createWidget(className, parent, name);
  }

 private:
  QWidget* top_ = nullptr;
};

}  // namespace

bool HasDialogTemplate(UINT id) { return TemplateIndex().contains(id); }

bool LoadDialogTemplate(UINT id, QWidget* top) {
  const QString path = TemplateIndex().value(id);
  if (path.isEmpty()) {
    qWarning("No dialog template %u", id);
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("Dialog template %u (%s) cannot be read", id, qUtf8Printable(path));
    return false;
  }
  // One loader serves every template: making one scans for designer plugins.
  static TemplateLoader loader;
  if (!loader.Load(&file, top)) {
    qWarning("Dialog template %u (%s) cannot be built: %s", id, qUtf8Printable(path),
             qUtf8Printable(loader.errorString()));
    return false;
  }
  AttachLabelMnemonics(top);
  return true;
}

QString DialogTemplateCaption(UINT id) {
  const QString path = TemplateIndex().value(id);
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  // The first "widget" element is the top-level one; its own properties come
  // before its first child widget.
  QXmlStreamReader xml(&file);
  int widgets = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("widget")) {
      if (++widgets > 1) break;
      continue;
    }
    if (widgets == 1 && xml.name() == QLatin1String("property") &&
        xml.attributes().value("name") == QLatin1String("windowTitle")) {
      if (xml.readNextStartElement() && xml.name() == QLatin1String("string")) return xml.readElementText();
      break;
    }
  }
  return {};
}

bool HasMnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return true;
    ++i;
  }
  return false;
}

QString WithoutMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

void AttachLabelMnemonics(QWidget* root) {
  if (!root) return;
  // Depth first in the order the template made them.
  const QList<QWidget*> widgets = root->findChildren<QWidget*>();
  for (qsizetype i = 0; i < widgets.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(widgets[i]);
    if (!label || label->buddy() || !HasMnemonic(label->text())) continue;
    QWidget* buddy = nullptr;
    for (qsizetype j = i + 1; j < widgets.size() && !buddy; ++j) {
      QWidget* control = widgets[j];
      if (ControlId(control) != 0 && !qobject_cast<QLabel*>(control) && (control->focusPolicy() & Qt::TabFocus))
        buddy = control;
    }
    if (buddy) {
      label->setBuddy(buddy);
    } else {
      label->setText(WithoutMnemonic(label->text()));
    }
  }
}

}  // namespace framework
