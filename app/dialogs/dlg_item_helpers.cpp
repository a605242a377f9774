// Dialog item helpers over the framework's controls by id.
#include "app/dialogs/dlg_item_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/app_context.h"
#include "app/dialogs/gdi_utils.h"
#include "engine/files.h"
#include "engine/format.h"
#include "engine/intl.h"
#include "engine/objinfo.h"
#include "engine/util.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/message_box.h"
#include "platform/framework/resource_strings.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/window_fit.h"
#include "platform/framework/wnd.h"

namespace {

constexpr int kStringChars = 1024;
constexpr int kPairChars = 99;
constexpr int kNumberChars = 99;
constexpr int ID_MOVE_UP = 3178;
constexpr int ID_MOVE_DOWN = 3179;
constexpr uint16_t IDS_AUTOMATICALLY_GENERATED = 20679;

QWidget* Control(CWnd* wnd, int id) { return wnd ? framework::FindControl(wnd->GetWidget(), id) : nullptr; }

void ForEach(CWnd* wnd, DlgItemIds ids, const std::function<void(QWidget*)>& action) {
  for (int id : ids) {
    if (id == 0) break;
    if (QWidget* control = Control(wnd, id)) action(control);
  }
}

// Whether the layout, or a layout nested in it at any depth, holds the
// control.
bool Holds(const QLayout* layout, const QWidget* control) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == control) return true;
    if (const QLayout* inner = item->layout(); inner && Holds(inner, control)) return true;
  }
  return false;
}

// A control a layout places: moving it by hand would not last, and would
// put it over what the layout places next to it. Buttons usually sit in a
// row nested in the dialog's layout, not in the top layout itself.
bool InLayout(const QWidget* control) {
  const QWidget* parent = control->parentWidget();
  return parent && parent->layout() && Holds(parent->layout(), control);
}

// The limit of fwLimitEditChars, a child of its edit.
class EditLimit : public QObject {
 public:
  EditLimit(QPlainTextEdit* edit, int chars) : QObject(edit), edit_(edit), chars_(chars) {
    connect(edit->document(), &QTextDocument::contentsChange, this, &EditLimit::Changed);
    // A text already past the limit has been said to be by the limit's
    // check (at OK, or as a sheet goes through its pages): refusing to
    // lengthen it says nothing more.
    told_ = edit->document()->characterCount() - 1 > chars;
  }
  void SetLimit(int chars) { chars_ = chars; }

 private:
  void Changed(int position, int removed, int added) {
    if (trimming_ || added <= removed) return;
    QTextDocument* document = edit_->document();
    const int count = document->characterCount() - 1;
    // What the text held before the change may stand: only what came in
    // beyond both it and the limit goes.
    const int excess = count - std::max(chars_, count - added + removed);
    if (excess <= 0) return;
    // What came in ends where the edit's caret now stands. Qt may report
    // more than came in (the rest of a block a paste went into, or the
    // whole text, its end past the text's end).
    int end = std::min(position + added, count);
    const int caret = edit_->textCursor().position();
    if (caret >= position && caret < end) end = caret;
    trimming_ = true;
    QTextCursor cursor(document);
    // One undo step with the change it trims: undoing it never brings the
    // trimmed characters back.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(std::max(position, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    trimming_ = false;
    if (told_) return;
    told_ = true;
    // Said once the edit is through with the change (its layout follows
    // the document after this signal), and only while it is still shown.
    QTimer::singleShot(0, this, [this] {
      if (!edit_->isVisible()) return;
      MessageBox(edit_->window(), framework::LoadFrameworkString(framework::IDS_PARSE_STRING_SIZE).arg(chars_),
                 QString::fromStdString(appProgramName()), MB_OK | MB_ICONEXCLAMATION);
    });
  }

  QPlainTextEdit* edit_;
  int chars_;
  bool trimming_ = false;
  bool told_ = false;
};


}  // namespace

QString fwStringText(uint32_t id) {
  QString text;
  if (id <= 0xFFFF) AfxLoadString(static_cast<UINT>(id), text);
  return text;
}

void fwEnableDlgItems(CWnd* wnd, int enable, DlgItemIds ids) {
  ForEach(wnd, ids, [enable](QWidget* control) { control->setEnabled(enable != 0); });
}

void fwShowDlgItems(CWnd* wnd, int show, DlgItemIds ids) {
  ForEach(wnd, ids, [show](QWidget* control) { control->setVisible(show != 0); });
}

void fwCheckDlgButtons(CWnd* wnd, int check, DlgItemIds ids) {
  ForEach(wnd, ids, [check](QWidget* control) { framework::SetButtonCheck(control, check ? 1 : 0); });
}

void fwCheckDlgButtonsH(CWnd* wnd, int state, DlgItemIds ids) {
  const int check = (state == 0 || state == 2) ? state : 1;
  ForEach(wnd, ids, [check](QWidget* control) { framework::SetButtonCheck(control, check); });
}

void fwOffsetDlgItems(CWnd* wnd, int dx, int dy, DlgItemIds ids) {
  ForEach(wnd, ids, [dx, dy](QWidget* control) {
    if (!InLayout(control)) control->move(control->pos() + QPoint(dx, dy));
  });
}

void fwGrowDlgItems(CWnd* wnd, int dx, int dy, DlgItemIds ids) {
  ForEach(wnd, ids, [dx, dy](QWidget* control) {
    if (!InLayout(control)) control->resize(control->width() + dx, control->height() - dy);
  });
}

void fwSetUnitLabels(CWnd* wnd, int unitKind, DlgItemIds ids) {
  static constexpr uint16_t kUnitNames[] = {20963, 20964, 20966, 20965};  // inches, mm, points, lines
  if (unitKind < UNIT_INCHES || unitKind > UNIT_LINES) return;
  const QString name = fwStringText(kUnitNames[unitKind - 1]);
  ForEach(wnd, ids, [&name](QWidget* control) { framework::SetControlText(control, name); });
}

void fwSetDlgItemString(CWnd* wnd, int id, uint16_t stringId) {
  if (!wnd) return;
  std::string text = fwStringText(stringId).left(kStringChars).toStdString();
  uKillBlanks(text);
  if (id == 0) {
    wnd->SetWindowText(QString::fromStdString(text));
  } else {
    wnd->SetDlgItemText(id, QString::fromStdString(text));
  }
}

void fwSetDlgItemTextPair(CWnd* wnd, int id, const QString& a, const QString& b) {
  if (wnd) wnd->SetDlgItemText(id, (a + QLatin1Char(' ') + b).left(kPairChars));
}

uint16_t fwGetDlgItemInt(CWnd* wnd, int id, bool* valid, int option) {
  const QString text = framework::GetControlText(Control(wnd, id)).left(kNumberChars);
  CTX fallback;
  const CTX& ctx = g_engineCtx ? static_cast<const CTX&>(*g_engineCtx) : fallback;
  return intlParseInt(ctx, text.toStdString(), valid, option);
}

QComboBox* fwComboOf(CWnd* wnd, int id) { return qobject_cast<QComboBox*>(Control(wnd, id)); }

CWnd* fwFocusDlgItem(CWnd* wnd, int id) {
  QWidget* control = Control(wnd, id);
  if (!control) return nullptr;
  framework::FocusControl(control);
  return wnd->GetDlgItem(id);
}

void fwListBoxSelect(CWnd* listBox, int index) {
  if (listBox) framework::ChooseControlRow(listBox->GetWidget(), index);
}

void fwListBoxInsertString(CWnd* listBox, int index, uint16_t stringId) {
  auto* list = listBox ? qobject_cast<QListWidget*>(listBox->GetWidget()) : nullptr;
  if (!list) return;
  auto* item = new QListWidgetItem(fwStringText(stringId));
  item->setData(Qt::UserRole, stringId);
  list->insertItem(index < 0 ? list->count() : index, item);
}

int fwSetEditSel(CWnd* wnd, int id, int start, int end, bool post) {
  QWidget* control = Control(wnd, id);
  if (!control) return 0;
  auto select = [control = QPointer<QWidget>(control), start, end] {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      const int last = end < 0 ? static_cast<int>(edit->text().size()) : end;
      edit->setSelection(start, last - start);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
      QTextCursor cursor = text->textCursor();
      cursor.setPosition(start);
      cursor.setPosition(end < 0 ? text->document()->characterCount() - 1 : end, QTextCursor::KeepAnchor);
      text->setTextCursor(cursor);
    }
  };
  if (post) {
    QTimer::singleShot(0, control, select);
  } else {
    select();
  }
  return 1;
}

void fwToggleCheckBox(CWnd* wnd, int id) {
  if (QWidget* control = Control(wnd, id))
    framework::SetButtonCheck(control, framework::GetButtonCheck(control) == 1 ? 0 : 1);
}

int fwUpdateMoveButtons(CWnd* wnd, CWnd* listBox) {
  fwEnableDlgItems(wnd, 0, {ID_MOVE_UP, ID_MOVE_DOWN});
  auto* list = listBox ? qobject_cast<QListWidget*>(listBox->GetWidget()) : nullptr;
  const int row = list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
  if (row < 0) return -1;
  const int count = list->count();
  if (count > 1) {
    fwEnableDlgItems(wnd, row != 0, {ID_MOVE_UP});
    fwEnableDlgItems(wnd, row != count - 1, {ID_MOVE_DOWN});
  }
  return count;
}

void fwSetObjectDateText(CWnd* wnd, int id, const TBOBJINFO& info, bool showGenerated) {
  if (!wnd) return;
  QString text;
  if (info.flags & OBJF_NONE) {
    if (showGenerated) text = fwStringText(IDS_AUTOMATICALLY_GENERATED);
  } else {
    text = QString::fromStdString(info.createdDate + ' ' + info.createdTime);
  }
  wnd->SetDlgItemText(id, text);
}

const std::string& fwSetPathText(CWnd* control, const std::string& name, const std::string& folder, int kind) {
  QWidget* widget = control ? control->GetWidget() : nullptr;
  if (!widget) return name;
  // No file is shown as none: a bare folder or extension names no file.
  if (name.empty()) {
    framework::SetControlText(widget, QString());
    return name;
  }
  const std::string formatted = uFormatFileName(name, folder, kind);
  std::string formattedFolder;
  std::string formattedName;
  tGetPath(formatted, formattedFolder, formattedName);
  QString text = QString::fromStdString(formatted);
  if (formattedFolder.size() > 1 && formattedFolder.front() == '/')
    text = fwPathEllipsis(text, widget->fontMetrics(), widget->contentsRect().width());
  framework::SetControlText(widget, text);
  return name;
}

void fwMoveToWorkAreaCorner(CWnd* window) {
  QWidget* widget = window ? window->GetWidget() : nullptr;
  if (!widget) return;
  QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  if (area.isEmpty()) area = screen->geometry();
  // A window not shown yet would take its size only as it shows, and leave
  // the corner: it takes that size now.
  if (!widget->isVisible() && !widget->testAttribute(Qt::WA_Resized) && widget->layout())
    widget->resize(framework::AskedSize(widget));
  const QRect frame = widget->frameGeometry();
  widget->move(widget->pos() + (area.bottomRight() - frame.bottomRight()));
}

void fwLimitEditChars(CWnd* wnd, int id, int chars) {
  CWnd* item = wnd ? wnd->GetDlgItem(id) : nullptr;
  auto* edit = item ? qobject_cast<QPlainTextEdit*>(item->GetWidget()) : nullptr;
  if (!edit) return;
  // EditLimit has no meta-object of its own: qobject_cast (and findChild)
  // would take any child for it.
  for (QObject* child : edit->children())
    if (auto* limit = dynamic_cast<EditLimit*>(child)) {
      limit->SetLimit(chars);
      return;
    }
  new EditLimit(edit, chars);
}
