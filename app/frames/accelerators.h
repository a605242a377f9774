// Accelerator tables: keys that post a command, whether or not a menu item
// for the command is in the menu bar (Ctrl+S, Esc and Ctrl+Shift+F12 have
// none). The tables are resources of the program
// (resources/menus/accelerators.txt): the main frame's (128), used in every
// window, and the report window's (132), whose keys are looked up first
// while a report window is the active one (its Esc, PgUp and PgDn mean
// what they mean there; every other key is the main table's).
#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "platform/framework/types.h"

class CMDIFrameWnd;
struct MSG;

constexpr UINT IDR_ACCEL_MAIN = 128;
constexpr UINT IDR_ACCEL_REPORT = 132;

class CAcceleratorTable {
 public:
  struct Entry {
    QKeyCombination key;
    UINT command;
  };

  // The program's table of resource `id`, or null when there is none.
  static const CAcceleratorTable* Find(UINT id);
  // Reads tables from resource text; lines that do not fit are reported in
  // `errors` and skipped.
  static std::map<UINT, CAcceleratorTable> Parse(const QString& text, QStringList* errors = nullptr);

  // The command of a key (modifiers Ctrl, Shift, Alt and Meta count), or 0.
  UINT CommandFor(QKeyCombination key) const;
  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
};

// The command of a key in a window of `windowKind` (0: none active): the
// window's own table when its template has one, then the main table; 0
// when neither has the key.
UINT fwAcceleratorCommand(UINT windowKind, QKeyCombination key);
// Translates a key press for the main frame by the active child frame's
// kind (fwAcceleratorCommand). A key of a table posts its command to the
// frame and is swallowed (true). Keys that go to another window (a dialog,
// an open menu) are left alone.
bool fwTranslateAccelerator(CMDIFrameWnd* frame, const MSG* msg);
