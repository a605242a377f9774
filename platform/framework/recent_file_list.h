// CRecentFileList: the most recently opened files, newest first, kept in
// the application's registry settings (section "Recent File List", entries
// "File1", "File2", ...) and shown in the File menu in place of the item
// of its first command (57616) as "&1 name", "&2 name", ..., with commands
// 57616, 57617, ...
#pragma once

#include <QString>
#include <QStringList>

#include "platform/framework/types.h"

class CCmdUI;

class CRecentFileList {
 public:
  // Room for `size` entries (at most 16), with their commands from
  // `firstId`; entries are shown at most `maxDisplayLength` characters long.
  CRecentFileList(UINT firstId, const QString& section, const QString& entryFormat, int size,
                  int maxDisplayLength = 30);

  int GetSize() const { return m_nSize; }
  // Room for `size` entries (at most 16); the entries beyond it are dropped.
  void SetSize(int size);
  // The number of entries in use (the list holds no empty ones).
  int GetCount() const { return static_cast<int>(m_names.size()); }
  // The full path of entry `index`; empty outside the list.
  QString operator[](int index) const;

  // Puts the path at the top; an entry of the same path moves there, the
  // last one falls off when the list is full.
  void Add(const QString& path);
  void Remove(int index);

  // Reads the list from the registry and writes it there (the entries
  // beyond the list's size are dropped).
  void ReadList();
  void WriteList() const;

  // The entry as the menu shows it: the path shortened to the display
  // length by leaving out folders in the middle.
  QString GetDisplayName(int index) const;
  // The update handler's work: takes the items 57616 to 57631 out of the
  // menu being updated and puts the list in at the updated item's place
  // (with no entries, the item's first text, disabled). Without a menu it
  // only enables the command when the list has entries.
  void UpdateMenu(CCmdUI* pCmdUI);

  UINT m_nStart;  // the command of the first entry

 private:
  // The entry of the registry that keeps entry `index` ("File1" for 0).
  QString EntryName(int index) const;

  QString m_strSectionName;
  QString m_strEntryFormat;  // "File%d"
  int m_nSize;
  int m_nMaxDisplayLength;
  QStringList m_names;
};
