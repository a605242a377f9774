// Accelerator tables read from their resource text, and the translation of
// key presses into commands.
#include "app/frames/accelerators.h"

#include <QApplication>
#include <QKeySequence>
#include <QWidget>

#include "app/frames/resource_text.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/messages.h"

namespace {

// The ":/" prefix makes this a Qt resource path, so the tables are read from the program's
// resources and not from a file on disk.
constexpr char kAcceleratorFile[] = ":/menus/accelerators.txt";
constexpr auto kModifierMask = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

// A line at depth 0 opens a table, and the lines at depth 1 after it add its keys. A bad line is
// reported and skipped, and reading goes on.
std::map<UINT, CAcceleratorTable> CAcceleratorTable::Parse(const QString& text, QStringList* errors) {
  std::map<UINT, CAcceleratorTable> tables;
  auto fail = [errors](int line, const QString& why) {
    if (errors) errors->append(QStringLiteral("line %1: %2").arg(line).arg(why));
  };
  CAcceleratorTable* table = nullptr;
  for (const ResourceLine& line : fwSplitResourceText(text)) {
    if (line.depth == 0) {
      bool ok = false;
      const uint id = line.text.startsWith(QLatin1String("accelerators "))
                          ? line.text.mid(13).toUInt(&ok) : 0;
      // After a bad heading the pointer is null, so the keys below it are refused and do not land
      // in the table before. An id met twice adds to the same table. Adding tables to a std::map
      // does not move those already there, so the pointer stays good.
      table = ok && id != 0 ? &tables[id] : nullptr;
      if (!table) fail(line.number, QStringLiteral("expected \"accelerators <id>\""));
      continue;
    }
    // The command is what follows the last blank: "Ctrl+S 100" gives the key Ctrl+S and the
    // command 100.
    const qsizetype space = line.text.lastIndexOf(u' ');
    bool ok = false;
    const uint command = space < 0 ? 0 : QStringView(line.text).mid(space + 1).toUInt(&ok);
    const QKeySequence key = QKeySequence::fromString(line.text.left(space), QKeySequence::PortableText);
    // The count is tested before key[0] is read, as an empty sequence has no first key. Command 0
    // is refused because CommandFor returns 0 for no match.
    if (!table || line.depth != 1 || !ok || command == 0 || key.count() != 1 || key[0].key() == Qt::Key_unknown) {
      fail(line.number, QStringLiteral("expected \"<key> <command>\" inside a table"));
      continue;
    }
    table->m_entries.push_back({key[0], command});
  }
  return tables;
}

const CAcceleratorTable* CAcceleratorTable::Find(UINT id) {
  // Parsed once, at the first call, and kept for the rest of the run, so the pointers handed out
  // stay valid.
  static const std::map<UINT, CAcceleratorTable> program = [] {
    QStringList errors;
    auto tables = Parse(fwReadResourceFile(QString::fromLatin1(kAcceleratorFile)), &errors);
    for (const QString& error : errors) qWarning("%s: %s", kAcceleratorFile, qUtf8Printable(error));
    return tables;
  }();
  const auto it = program.find(id);
  return it == program.end() ? nullptr : &it->second;
}

UINT CAcceleratorTable::CommandFor(QKeyCombination key) const {
  // Drops modifiers outside the mask, such as Qt's keypad flag, so Ctrl+5 on the keypad matches an
  // entry for Ctrl+5. If a key is listed twice, the first entry wins.
  const QKeyCombination wanted(key.keyboardModifiers() & kModifierMask, key.key());
  for (const Entry& entry : m_entries) {
    if (entry.key == wanted) return entry.command;
  }
  return 0;
}

UINT fwAcceleratorCommand(UINT windowKind, QKeyCombination key) {
  // The window's own keys first; every other key keeps the meaning the main
  // table gives it, in that window too.
  for (const UINT id : {windowKind, IDR_ACCEL_MAIN}) {
    if (id == 0) continue;
    // A window kind without a table, and a table without the key, both lead on to the main table.
    if (const CAcceleratorTable* table = CAcceleratorTable::Find(id))
      if (const UINT command = table->CommandFor(key)) return command;
  }
  return 0;
}

// Both key messages are taken, since key presses with Alt arrive as WM_SYSKEYDOWN.
bool fwTranslateAccelerator(CMDIFrameWnd* frame, const MSG* msg) {
  if (!frame || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  // Only keys typed into the frame's own window: a dialog, even one owned by
  // the frame, and an open menu keep their keys.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  auto* receiver = qobject_cast<QWidget*>(msg->receiver);
  if (!receiver || !frame->GetWidget() || receiver->window() != frame->GetWidget()->window()) return false;

  // The message carries Qt's own key and modifier values, not Windows key codes, so they are cast
  // and not mapped.
  const auto key = static_cast<Qt::Key>(msg->wParam);
  const auto modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(msg->lParam));
  CMDIChildWnd* child = frame->MDIGetActive();
  // The active child's m_nIDHelp serves as the window kind, so it must equal the id of that
  // window's table.
  const UINT command = fwAcceleratorCommand(child ? child->m_nIDHelp : 0, QKeyCombination(modifiers, key));
  if (command == 0) return false;
  frame->PostMessage(WM_COMMAND, command);
  return true;
}
