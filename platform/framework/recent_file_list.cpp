// CRecentFileList: the list, its place in the registry and in the menu.
#include "platform/framework/recent_file_list.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_items.h"
#include "platform/framework/win_app.h"
#include "platform/registry/app_profile.h"

namespace {

constexpr int kMaxEntries = 16;  // commands 57616 to 57631
// On a menu: the text of the item the list replaces, shown while the list
// is empty. On an item: it was put in by the list.
constexpr char kOriginalTextProperty[] = "quillonRecentFileItemText";
constexpr char kEntryProperty[] = "quillonRecentFileEntry";

}  // namespace

CRecentFileList::CRecentFileList(UINT firstId, const QString& section, const QString& entryFormat,
                                 int size, int maxDisplayLength)
    : m_nStart(firstId),
      m_strSectionName(section),
      m_strEntryFormat(entryFormat),
      m_nSize(std::clamp(size, 0, kMaxEntries)),
      m_nMaxDisplayLength(maxDisplayLength) {}

QString CRecentFileList::operator[](int index) const { return m_names.value(index); }

void CRecentFileList::Add(const QString& path) {
  if (path.isEmpty() || m_nSize == 0) return;
  // Paths on this system tell case apart: only the same spelling is the
  // same file.
  const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  m_names.removeAll(full);
  m_names.prepend(full);
  while (m_names.size() > m_nSize) m_names.removeLast();
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < m_names.size()) m_names.removeAt(index);
}

QString CRecentFileList::EntryName(int index) const {
  return QString(m_strEntryFormat).replace(QStringLiteral("%d"), QString::number(index + 1));
}

void CRecentFileList::SetSize(int size) {
  m_nSize = std::clamp(size, 0, kMaxEntries);
  while (m_names.size() > m_nSize) m_names.removeLast();
}

void CRecentFileList::ReadList() {
  m_names.clear();
  CWinApp* app = AfxGetApp();
  if (!app) return;
  const platform::ProfileSection section = app->GetProfileSection(m_strSectionName);
  for (int i = 0; i < m_nSize; ++i) {
    const platform::RegistryValue* value = section.find(EntryName(i).toStdString());
    const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
    const QString path = text ? QString::fromStdString(*text) : QString();
    if (!path.isEmpty() && !m_names.contains(path)) m_names.append(path);
  }
}

void CRecentFileList::WriteList() const {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // The section is written whole, so entries of a longer list go with it.
  platform::ProfileSection section;
  for (int i = 0; i < m_names.size(); ++i) section.set(EntryName(i).toStdString(), m_names[i].toStdString());
  app->WriteProfileSection(m_strSectionName, section);
}

QString CRecentFileList::GetDisplayName(int index) const {
  const QString path = m_names.value(index);
  if (path.size() <= m_nMaxDisplayLength) return path;
  // "/home/.../tb/boats.cba": the root, then as many of the last folders as
  // fit; at the least the file name alone.
  const QStringList parts = path.split(u'/');
  const QString root = parts.first() + u'/';
  for (int drop = 2; drop < parts.size(); ++drop) {
    const QString shortened = root + QStringLiteral(".../") + parts.mid(drop).join(u'/');
    if (shortened.size() <= m_nMaxDisplayLength) return shortened;
  }
  return parts.last();
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  QMenu* menu = pCmdUI->m_pMenu;
  if (!menu) {
    pCmdUI->Enable(!m_names.isEmpty());
    return;
  }
  const QList<QAction*> actions = menu->actions();
  int insertAt = std::clamp(pCmdUI->m_nIndex, 0, static_cast<int>(actions.size()));
  QAction* item = pCmdUI->m_pAction;
  if (item && !item->property(kEntryProperty).toBool() &&
      !menu->property(kOriginalTextProperty).isValid()) {
    menu->setProperty(kOriginalTextProperty, item->text());
  }
  for (int i = static_cast<int>(actions.size()) - 1; i >= 0; --i) {
    const UINT id = framework::GetCommandId(actions[i]);
    if (id < m_nStart || id >= m_nStart + kMaxEntries) continue;
    if (i < insertAt) --insertAt;
    menu->removeAction(actions[i]);
    actions[i]->deleteLater();
  }
  auto insert = [&](int position, UINT id, const QString& text) {
    auto* action = new QAction(text, menu);
    framework::SetCommandId(action, id);
    action->setProperty(kEntryProperty, true);
    menu->insertAction(menu->actions().value(position, nullptr), action);
    return action;
  };
  if (m_names.isEmpty()) {
    pCmdUI->m_pAction = insert(insertAt, m_nStart, menu->property(kOriginalTextProperty).toString());
    pCmdUI->m_nIndex = insertAt;
    pCmdUI->Enable(false);
    return;
  }
  for (int i = 0; i < m_names.size(); ++i) {
    // Names may hold '&', which the menu must show rather than underline by.
    const QString name = GetDisplayName(i).replace(u'&', QStringLiteral("&&"));
    const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1)
                                 : (i == 9 ? QStringLiteral("1&0") : QString::number(i + 1));
    pCmdUI->m_pAction = insert(insertAt + i, m_nStart + i, number + u' ' + name);
  }
  pCmdUI->m_nIndex = insertAt + static_cast<int>(m_names.size()) - 1;
  pCmdUI->Enable(true);
}
