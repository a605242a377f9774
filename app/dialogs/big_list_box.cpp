// CBigListBox: binding, the window of rows, the current entry, finding,
// the terms to paste, and the keys.
#include "app/dialogs/big_list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

#include "app/app_context.h"
#include "app/dialogs/big_list_source.h"
#include "app/messages.h"
#include "engine/objects.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/wait_cursor.h"

namespace {

// Shows a long list of entries through a small window: the list widget holds only the rows that
// fit, and row r stands for loaded entry m_top + r. Scrolling empties and refills those rows from
// the source, while m_current remembers the chosen entry by its index even when it is out of
// sight. Attach comes first, then SetList, then ScrollToTop to draw; a find moves m_current and
// then the window. In a plain box the owner fills the rows, the widget scrolls them itself, and
// row and entry numbers are the same.
constexpr uint16_t IDS_NOTHING_TYPED = 16755;
// What FillRow stores with a row beside its text; which of them are set depends on the kind of
// list.
enum : int { kRecnoRole = Qt::UserRole, kKeyLengthRole = Qt::UserRole + 1, kPasteOffsetRole = Qt::UserRole + 2 };

}  // namespace

// Sees the wheel over the rows and the box's new sizes (both reach the
// list's viewport, not the list).
class CBigListBox::ViewportWatch : public QObject {
 public:
  ViewportWatch(QWidget* viewport, CBigListBox* box) : QObject(viewport), box_(box) { viewport->installEventFilter(this); }

 protected:
  // Returning true for the wheel keeps the widget from scrolling its few rows on its own. A resize
  // is only observed and passes on, since the viewport must still handle it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel && !box_->IsPlain()) {
      box_->OnWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
      return true;
    }
    if (event->type() == QEvent::Resize) box_->MeasurePage();
    return false;
  }

 private:
  CBigListBox* box_;
};

BEGIN_MESSAGE_MAP(CBigListBox, CWnd)
  ON_MESSAGE(framework::kReflectedNotifyBase + LBN_SELCHANGE, &CBigListBox::OnReflectedSelChange)
END_MESSAGE_MAP()

CBigListBox::CBigListBox() = default;

// The watch is a child of the viewport but points back to this box, so it goes with the box;
// otherwise a later wheel or resize would reach a dead object.
CBigListBox::~CBigListBox() {
  delete m_viewportWatch.data();
}

QListWidget* CBigListBox::List() const { return qobject_cast<QListWidget*>(GetWidget()); }

int CBigListBox::GetRowCount() const { return List() ? List()->count() : 0; }

QString CBigListBox::GetRowText(int row) const {
  const QListWidgetItem* item = List() ? List()->item(row) : nullptr;
  return item ? item->text() : QString();
}

// A role that FillRow did not set for the row reads as 0, as does the number of a row that does
// not exist.
CBigListBox::ROWDATA CBigListBox::GetRowData(int row) const {
  const QListWidgetItem* item = List() ? List()->item(row) : nullptr;
  if (!item) return {};
  return {item->data(kRecnoRole).toInt(), item->data(kKeyLengthRole).toInt(), item->data(kPasteOffsetRole).toInt()};
}

// Asks for the selection and not for the widget's current row, which can remain when nothing is
// selected. -1 also means that the current entry may be scrolled out of sight.
int CBigListBox::SelectedRow() const {
  QListWidget* list = List();
  if (!list) return -1;
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

bool CBigListBox::IsThesaurus() const { return m_list && (m_list->State() & CBigListSource::LIST_THESAURUS); }

// Forgets the source along with the position, so SetList must follow and not precede it. As m_list
// is null here, MeasurePage only counts lines and refills nothing.
void CBigListBox::Attach(CWnd* owner, uint16_t flags, CBigListFindBox* findBox) {
  m_owner = owner;
  m_flags = flags & ~BLB_BUSY;
  m_findBox = findBox;
  m_list = nullptr;
  m_thesaurus = nullptr;
  m_top = 0;
  m_current = -1;
  QListWidget* list = List();
  if (!list) return;
  list->setUniformItemSizes(true);
  if (IsPlain()) {
    // The owner's rows scroll as any list's.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (m_bar) m_bar->hide();
  } else {
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MakeScrollBar();
  }
  MeasurePage();
  // Made once for the viewport; attaching again keeps the watch, so that one wheel turn is not
  // handled twice.
  if (!m_viewportWatch) m_viewportWatch = new ViewportWatch(list->viewport(), this);
}

void CBigListBox::MeasurePage() {
  QListWidget* list = List();
  if (!list) return;
  int rowHeight = 0;
  if (list->count() > 0) {
    rowHeight = list->sizeHintForRow(0);
  } else {
    // An empty list has no row to measure: measure one for a moment.
    list->setUpdatesEnabled(false);
    list->addItem(QStringLiteral("Ag"));
    rowHeight = list->sizeHintForRow(0);
    delete list->takeItem(0);
    list->setUpdatesEnabled(true);
  }
  // Whole rows only, and at least one: a viewport 205 high with rows of 20 gives 10 lines. The
  // inner limit avoids dividing by zero.
  const int lines = std::max(1, list->viewport()->height() / std::max(1, rowHeight));
  if (lines == m_lines) return;
  // Stored before the refill, because ScrollToTop works out its rows from m_lines.
  m_lines = lines;
  if (m_list && !IsPlain()) ScrollToTop(m_top);
}

// Draws nothing: the old rows stay until ScrollToTop is called. The box keeps both pointers
// without owning them, so they must live as long as it uses them.
void CBigListBox::SetList(CBigListSource* list, CBrowserLineFormatter* thesaurus) {
  m_list = list;
  m_thesaurus = thesaurus;
  m_top = 0;
  m_current = -1;
}

void CBigListBox::ScrollToTop(int32_t top) {
  QListWidget* list = List();
  if (IsPlain() || !m_list || !list) return;
  const int32_t loaded = m_list->LoadedCount();
  top = std::max(top, 0);
  // The last position leaves one line blank below the final entry: with 25 entries loaded and 10
  // lines, top is at most 16 and rows 16 to 24 fill 9 lines. A list that fits starts at 0.
  top = loaded <= m_lines ? 0 : std::min(top, loaded - m_lines + 1);
  m_top = top;
  const int rows = static_cast<int>(std::min<int32_t>(m_lines, loaded - top));
  QScrollBar* across = list->horizontalScrollBar();
  // Clearing the rows loses the sideways position, so it is read here and put back after the fill.
  const int acrossAt = across ? across->value() : 0;
  list->setUpdatesEnabled(false);
  list->clear();
  for (int row = 0; row < rows; ++row) FillRow(row);
  // An entry outside the window leaves no row selected, but m_current keeps it, and it is marked
  // again once it scrolls back into view.
  if (m_current >= top && m_current < top + rows)
    list->setCurrentRow(static_cast<int>(m_current - top), QItemSelectionModel::ClearAndSelect);
  if (across) across->setValue(acrossAt);
  list->setUpdatesEnabled(true);
  UpdateScrollBar();
}

// The first kind that fits decides the text: thesaurus, then linked, then numbered, then bare. A
// numbered entry 12 becomes "12", a tab and the term; an entry numbered below 1 shows its text
// alone. Rows must be added in order, since each is appended.
void CBigListBox::FillRow(int row) {
  const int32_t entry = m_top + row;
  const std::string& text = m_list->EntryText(entry);
  auto* item = new QListWidgetItem;
  if (IsThesaurus()) {
    BROWSERLINE line{text, 0, 0};
    if (m_thesaurus) line = m_thesaurus->FormatBrowserLine(text, m_list->EntryNumber(entry));
    item->setText(QString::fromStdString(line.text));
    item->setData(kKeyLengthRole, line.keyLength);
    item->setData(kPasteOffsetRole, line.pasteOffset);
  } else if (m_flags & BLB_LINKED) {
    item->setText(QString::fromStdString(text));
    item->setData(kRecnoRole, m_list->FindLinkedRecord(entry));
  } else if ((m_flags & BLB_NUMBERED) && m_list->EntryNumber(entry) >= 1) {
    item->setText(QStringLiteral("%1\t%2").arg(m_list->EntryNumber(entry)).arg(QString::fromStdString(text)));
  } else {
    item->setText(QString::fromStdString(text));
  }
  List()->addItem(item);
}

void CBigListBox::SetFindText(const QString& text) {
  auto* edit = m_findBox ? qobject_cast<QLineEdit*>(m_findBox->GetWidget()) : nullptr;
  if (!edit) return;
  edit->setText(text);
  edit->selectAll();
}

// Makes an entry current without scrolling to it. An index past the loaded entries clears the
// choice and the find box and returns -1; a negative one clears them too but returns 0, as a
// deliberate "none". In a plain box only the index is noted.
int CBigListBox::SelectEntry(int32_t index) {
  QListWidget* list = List();
  if (IsPlain()) {
    if (index >= GetRowCount()) return -1;
    m_current = index;
    return 0;
  }
  if (!m_list || !list) return -1;
  if (index >= m_list->LoadedCount()) {
    m_current = -1;
    SetFindText({});
    return -1;
  }
  m_current = index;
  list->clearSelection();
  m_flags |= BLB_BUSY;
  if (index < 0) {
    SetFindText({});
    m_flags &= ~BLB_BUSY;
    return 0;
  }
  if (m_flags & BLB_COPY_TO_FIND) SetFindText(QString::fromStdString(m_list->EntryText(index)));
  m_flags &= ~BLB_BUSY;
  // Only a row already in the window can be marked; for others the caller scrolls, and ScrollToTop
  // marks the row from m_current.
  if (index >= m_top && index < m_top + GetRowCount()) {
    list->setCurrentRow(static_cast<int>(index - m_top), QItemSelectionModel::ClearAndSelect);
    UpdateScrollBar();
  }
  return 0;
}

void CBigListBox::SyncFromSelection() {
  // Row r shows loaded entry top + r, so the row names its entry.
  const int row = SelectedRow();
  if (row >= 0) SelectEntry(IsPlain() ? row : m_top + row);
}

void CBigListBox::SelectFirstIfNone() {
  QListWidget* list = List();
  if (list && SelectedRow() < 0 && list->count() > 0) list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  SyncFromSelection();
}

// False when the current entry is not among the rows shown; m_current is then left as it was.
bool CBigListBox::SelectVisibleRow() {
  const int row = SelectedRow();
  if (row < 0) return false;
  SelectEntry(IsPlain() ? row : m_top + row);
  return true;
}

int CBigListBox::GetFindTextLength() const {
  auto* edit = m_findBox ? qobject_cast<QLineEdit*>(m_findBox->GetWidget()) : nullptr;
  return edit ? static_cast<int>(edit->text().size()) : 0;
}

// With a null text the find box is read, and finding it blank is reported to the user; a text
// passed in is never reported.
int CBigListBox::FindTyped(const QString* text) {
  QString wanted;
  if (text) {
    wanted = text->trimmed();
  } else {
    auto* edit = m_findBox ? qobject_cast<QLineEdit*>(m_findBox->GetWidget()) : nullptr;
    wanted = edit ? edit->text().trimmed() : QString();
    if (wanted.isEmpty()) {
      if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NOTHING_TYPED);
      return -1;
    }
  }
  QListWidget* list = List();
  if (IsPlain()) {
    // As a list box searches: from the row after the first, then around.
    const int rows = GetRowCount();
    // With 4 rows the order is 1, 2, 3, 0. An empty list skips the loop, so the remainder is never
    // taken by zero.
    for (int i = 1; i <= rows; ++i) {
      const int row = i % rows;
      if (!list->item(row)->text().startsWith(wanted, Qt::CaseInsensitive)) continue;
      list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
      return SelectEntry(row);
    }
    return -1;
  }
  if (!m_list) return -1;
  const std::string key = wanted.toStdString();
  if (!(m_list->State() & CBigListSource::LIST_WHOLE)) {
    CWaitCursor wait;
    m_list->LoadAround(key);
  }
  // The found entry is to appear on the line where the current one stood: with top 40 and current
  // 43 the offset is 3, so entry 200 gives top 197. If the current entry was out of sight, the
  // found one goes to the top line. The offset must be taken before SelectEntry changes m_current.
  const int32_t offset = m_current - m_top;
  const int32_t index = m_list->FindEntryByStgEx(key, false);
  SelectEntry(index);
  ScrollToTop(offset >= 0 && offset < m_lines ? index - offset : index);
  return 0;
}

// The entry comes from m_current, but paste offset and record number are kept only in the rows, so
// with no row selected those kinds fall back to the entry's full text. After a colon means the
// first one: "a:b:c" gives "b:c".
int CBigListBox::GetSelectedTerm(int kind, std::string& out) const {
  out.clear();
  if (m_current < 0) return -1;
  if (IsPlain() || !m_list) {
    out = GetRowText(m_current).toStdString();
    return 0;
  }
  const std::string& entry = m_list->EntryText(m_current);
  const int row = SelectedRow();
  if (kind == BLB_TERM_AFTER_COLON) {
    const size_t colon = entry.find(':');
    out = colon == std::string::npos ? entry : entry.substr(colon + 1);
  } else if (IsThesaurus() && row >= 0) {
    out = GetRowText(row).mid(GetRowData(row).pasteOffset).toStdString();
  } else if ((m_flags & BLB_LINKED) && row >= 0) {
    m_list->GetLinkFieldValue(GetRowData(row).recno, m_linkField, out);
  } else {
    out = entry;
  }
  return 0;
}

// Undoes the form FillObjectList gives a row: "Books  [12]" gives "Books".
QString CBigListBox::GetSelectedName() const {
  const int row = SelectedRow();
  if (row < 0) return {};
  const QString text = GetRowText(row);
  return text.left(text.indexOf(QLatin1Char('['))).trimmed();
}

// Objects without a name get no row, so a row number is not an index into the entries;
// GetSelectedName identifies the object instead.
void CBigListBox::FillObjectList(const TBSELOBJ& objects) {
  QListWidget* list = List();
  if (!list) return;
  list->clear();
  m_current = -1;
  for (const TBOBJINFO& object : objects.entries) {
    if (object.name.empty()) continue;
    list->addItem(QStringLiteral("%1  [%2]").arg(QString::fromStdString(object.name)).arg(object.recordCount));
  }
}

LRESULT CBigListBox::OnReflectedSelChange(WPARAM, LPARAM) {
  const int row = SelectedRow();
  if (row >= 0) SelectEntry(IsPlain() ? row : m_top + row);
  return 0;  // the owner hears of the change too
}

bool CBigListBox::IsLastRowSelected() const {
  const int row = SelectedRow();
  return row >= 0 && row == GetRowCount() - 1;
}

bool CBigListBox::OnWidgetEvent(QEvent* event) {
  if (event->type() != QEvent::KeyPress || IsPlain() || !m_list) return CWnd::OnWidgetEvent(event);
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_PageUp:
      Scroll(SB_PAGEUP);
      return false;
    case Qt::Key_PageDown:
      Scroll(SB_PAGEDOWN);
      return false;
    case Qt::Key_End:
      // The scroll comes first because SelectEntry marks only a row that is already shown.
      Scroll(SB_BOTTOM);
      SelectEntry(m_list->LoadedCount() - 1);
      return true;
    case Qt::Key_Home:
      Scroll(SB_TOP);
      SelectEntry(0);
      return true;
    case Qt::Key_Up:
      // Only at the edge of the window do the arrow keys move it; elsewhere the rows stay and just
      // the scroll bar is brought up to date.
      if (m_current == m_top) {
        Scroll(SB_LINEUP);
      } else {
        UpdateScrollBar();
      }
      return false;
    case Qt::Key_Down:
      if (IsLastRowSelected()) {
        Scroll(SB_LINEDOWN);
      } else {
        UpdateScrollBar();
      }
      return false;
    default:
      return false;
  }
}
