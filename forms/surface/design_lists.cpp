// The designers' shared lists, tool-window places and label-sheet fields.
#include "forms/surface/design_lists.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <algorithm>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/links.h"
#include "engine/strings.h"
#include "forms/box_item.h"
#include "platform/profile/private_profile.h"

namespace {

// Fills the designers' lists of fields and content items, finds and selects rows in them,
// remembers where the property windows stood and splits label-sheet lines at "|". Rows carry a
// number under kDataRole, and the selection functions search by that number, not by the shown
// text. Fields are filtered by Passes, and linked textbases are reached through Followed, which
// the field list and the rich-text test share. Looking into a linked textbase leaves the pending
// error as it was.
constexpr int kDataRole = Qt::UserRole;
constexpr int IDC_DELETE = 3123;
constexpr uint16_t kNotSelectable = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;
// A link field with a condition or hidden linked information leads to no
// list of fields.
constexpr uint16_t kLinkNotFollowed = FF_LINK_HIDDEN | FF_LINK_CONDITION | FF_LINK_CONDITION_2;
constexpr size_t kShownChars = 80;

enum : uint16_t {
  IDS_VARIABLE = 21199,
  IDS_DATE = 21191,            // ... 21197 "SEARCH", by variable kind
  IDS_SORT_KEY = 20706,
  IDS_LEVEL = 20694,           // "Level %d"
  IDS_CALCULATED = 20707,
  IDS_PROMPTED = 20708,
  IDS_FIXED_TEXT = 20710,
  IDS_ALL = 20718,             // "<all>"
  IDS_SETS = 21338,
};

// The box-properties windows whose place is remembered.
constexpr unsigned kToolTemplates[] = {2630, 2648, 2654, 2655, 2656, 2670, 2692, 2693, 2742};
constexpr char kSection[] = "Designers";

std::string Text(uint16_t id) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
  return text;
}

// The filter bits narrow each other: a field must meet each one set, so FLDLIST_TEXTS with
// FLDLIST_NO_RICH_TEXT leaves text and code fields. With `linked` the writable and link-type tests
// are skipped, as they apply to the primary textbase's own fields only. Hidden, deleted and
// unnamed fields fail whatever the filter.
bool Passes(const FLDDEF& field, int filter, bool linked) {
  if ((field.flags & kNotSelectable) || field.name.empty()) return false;
  const uint8_t t = field.type;
  if ((filter & FLDLIST_INDEXED) && !(field.indexFlags & (IF_TERM | IF_WORD))) return false;
  if ((filter & FLDLIST_IMAGES) && t != FT_IMAGE) return false;
  if ((filter & FLDLIST_TEXTS) && t != FT_TEXT && t != FT_CODE && t != FT_RICH_TEXT) return false;
  if (!linked && (filter & FLDLIST_WRITABLE) && (field.flags & FF_READ_ONLY)) return false;
  if ((filter & FLDLIST_TEXT_IMAGE) && t != FT_TEXT && t != FT_IMAGE && t != FT_CODE) return false;
  if ((filter & FLDLIST_RICH_TEXT) && t != FT_RICH_TEXT) return false;
  if ((filter & FLDLIST_NO_RICH_TEXT) && t == FT_RICH_TEXT) return false;
  if (!linked && (filter & FLDLIST_LINKS) && t != FT_LINK) return false;
  return true;
}

// The linked textbase a link field leads to for the lists, or null.
CDBHeader* Followed(CDBCtx& db, const FLDDEF& link, uint16_t number) {
  // Tested before the linked textbase is asked for, so a field that may not be followed costs no
  // attempt to reach one.
  if ((link.flags & kNotSelectable) || link.type != FT_LINK || (link.flags & kLinkNotFollowed)) return nullptr;
  // A textbase out of reach offers nothing and says nothing.
  const ERRORDESC before = db.ErrorDesc();
  CDBHeader* linked = lnkGetLinkedTB(db, number);
  db.ErrorDesc() = before;
  return linked && linked->FieldCount() > 0 ? linked : nullptr;
}

// A row is collected before it is shown, so that the list box and the combo box get the same order
// and the sort runs once.
struct Row {
  std::string text;
  int data;
};

// Shows "\n" as the line-break mark and keeps the first characters.
std::string Shown(const std::string& text) {
  // The cut comes before the line ends are replaced, so a CR LF pair uses two of the 80 places
  // though it shows as one mark.
  QString shown = QString::fromStdString(text).left(static_cast<int>(kShownChars));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar('\n'), QChar(0x00B6));
  return shown.toStdString();
}

// Null for a missing window or a widget of another kind; callers then leave the list alone.
QListWidget* ListOf(CWnd* wnd) { return wnd ? qobject_cast<QListWidget*>(wnd->GetWidget()) : nullptr; }

}  // namespace

// Either control may be null. Both are emptied before the header is looked up, so without a
// primary textbase they end up empty rather than keeping old rows. Own fields are gathered first
// in field-number order, then those of each linked textbase unless FLDLIST_OWN is set.
void desFillFieldList(CDBCtx& db, CWnd* listBox, CWnd* comboBox, int filter) {
  QListWidget* list = ListOf(listBox);
  auto* combo = comboBox ? qobject_cast<QComboBox*>(comboBox->GetWidget()) : nullptr;
  if (list) list->clear();
  if (combo) combo->clear();
  CDBHeader* header = db.engPrimaryDBh();
  if (!header) return;
  std::vector<Row> rows;
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno)
    if (const FLDDEF* field = header->Field(fno); field && Passes(*field, filter, false)) rows.push_back({field->name, fno});
  if (!(filter & FLDLIST_OWN)) {
    for (uint16_t link = 1; link <= header->FieldCount(); ++link) {
      const FLDDEF* linkField = header->Field(link);
      CDBHeader* linked = linkField ? Followed(db, *linkField, link) : nullptr;
      if (!linked) continue;
      for (uint16_t fno = 1; fno <= linked->FieldCount(); ++fno) {
        const FLDDEF* field = linked->Field(fno);
        // The user must be let see it through the link field too.
        if (!field || !Passes(*field, filter, true) || !lnkTestFieldAccess(db, fno, link)) continue;
        // The field number sits in the low 16 bits and the link field's number above it: field 3
        // through link field 5 is 3 + 5 * 65536 = 327683. An own field has zero in the upper half.
        rows.push_back({field->name + "@" + linkField->name, fno | (link << 16)});
      }
    }
  }
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  if (options && options->SortFieldLists && db.Ctx()) {
    const CTX& ctx = *db.Ctx();
    // Names are compared folded, and the stable sort keeps rows whose folded names are equal in
    // the order they were gathered.
    std::stable_sort(rows.begin(), rows.end(),
                     [&ctx](const Row& a, const Row& b) { return intlFold(ctx, a.text) < intlFold(ctx, b.text); });
  }
  for (const Row& row : rows) {
    const QString text = QString::fromStdString(row.text);
    if (list) (new QListWidgetItem(text, list))->setData(kDataRole, row.data);
    if (combo) combo->addItem(text, row.data);
  }
}

std::string desContentItemText(CDBCtx& db, const FBOXITEM& item) {
  switch (item.type) {
    case ITEM_FIELD:
    case ITEM_LINK_DISPLAY: {
      if (item.linkField != 0) {
        // Naming a field through its link may set an error; it is put back because this text is
        // only for display.
        const ERRORDESC before = db.ErrorDesc();
        std::string name;
        lnkGetLinkFieldName(db, item.field, item.linkField, name);
        db.ErrorDesc() = before;
        return name;
      }
      const CDBHeader* header = db.engPrimaryDBh();
      const FLDDEF* field = header ? header->Field(item.field) : nullptr;
      return field ? field->name : std::string();
    }
    case ITEM_VARIABLE: {
      std::string word;
      if (item.varKind >= VAR_DATE && item.varKind <= VAR_SEARCH) {
        // The words' string ids run in the order of the variable kinds, so VAR_DATE gives 21191
        // and the next kind 21192. Both enumerations must stay in step.
        word = Text(static_cast<uint16_t>(IDS_DATE + item.varKind - VAR_DATE));
      } else if (item.varKind == VAR_SORT_KEY) {
        std::string level;
        if (g_engineCtx) wuLoadString(*g_engineCtx, level, IDS_LEVEL, static_cast<int32_t>(item.varLevel));
        return Text(IDS_SORT_KEY) + ": " + level;
      }
      return Text(IDS_VARIABLE) + ": " + word;
    }
    case ITEM_TEXT: return Text(IDS_FIXED_TEXT) + ": \"" + Shown(item.text) + "\"";
    case ITEM_CALC: return Text(IDS_CALCULATED) + ": " + QString::fromStdString(item.text).left(static_cast<int>(kShownChars)).toStdString();
    case ITEM_PROMPT: return Text(IDS_PROMPTED) + ": \"" + Shown(item.text) + "\"";
    case ITEM_SETS: return Text(IDS_SETS);
    default: return std::string();
  }
}

void desFillContentItemList(CDBCtx& db, CWnd* dialog, CWnd* listBox, const std::vector<FBOXITEM>* items,
                            bool itemLines, bool withAll) {
  QListWidget* list = ListOf(listBox);
  if (!list) return;
  // Read before clear(), which loses the current row.
  const int before = list->currentItem() ? list->currentRow() : -1;
  list->clear();
  if (!items) {
    // No item vector means nothing to delete: the list stays empty, even without the "<all>" row,
    // and the Delete button is disabled.
    fwEnableDlgItems(dialog, 0, {IDC_DELETE});
    return;
  }
  if (itemLines)
    for (size_t i = 0; i < items->size(); ++i)
      (new QListWidgetItem(QString::fromStdString(desContentItemText(db, (*items)[i])), list))
          ->setData(kDataRole, static_cast<int>(i));
  // -1 cannot be mistaken for an item, whose data is its index from 0 up.
  if (withAll) (new QListWidgetItem(QString::fromStdString(Text(IDS_ALL)), list))->setData(kDataRole, -1);
  // Keeps the row number, not the item. If the last of three rows was selected and two remain, row
  // 2 no longer exists and the selection goes to row 0.
  if (list->count() > 0) fwListBoxSelect(listBox, before >= 0 && before < list->count() ? before : 0);
  fwEnableDlgItems(dialog, list->count() > 0, {IDC_DELETE});
}

void desSelectListItemByData(CWnd* listBox, int value) {
  QListWidget* list = ListOf(listBox);
  if (!list) return;
  for (int row = 0; row < list->count(); ++row) {
    // Only the low 16 bits count, so a value of 3 also matches field 3 reached through a link
    // field; the first such row wins. The "<all>" row, stored as -1, compares as 65535.
    if ((list->item(row)->data(kDataRole).toInt() & 0xFFFF) == (value & 0xFFFF)) {
      fwListBoxSelect(listBox, row);
      return;
    }
  }
}

// Unlike desSelectListItemByData this compares the whole number, so a linked field is told from an
// own field of the same number. Without a match no row stays current.
void desSyncListSelectionByData(CWnd* listBox, int value) {
  QListWidget* list = ListOf(listBox);
  if (!list) return;
  // A row that is already current and selected is left untouched. A row that is current but not
  // selected goes on to the search.
  if (list->currentItem() && list->currentItem()->isSelected() && list->currentItem()->data(kDataRole).toInt() == value)
    return;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->data(kDataRole).toInt() == value) {
      list->setCurrentRow(row);
      return;
    }
  }
  list->setCurrentRow(-1);
}

bool desTextbaseHasRichTextField(CDBCtx& db) {
  CDBHeader* header = db.engPrimaryDBh();
  if (!header) return false;
  const auto hasRichText = [](const CDBHeader& h) {
    for (uint16_t fno = 1; fno <= h.FieldCount(); ++fno) {
      const FLDDEF* field = h.Field(fno);
      if (field && !(field->flags & kNotSelectable) && field->type == FT_RICH_TEXT) return true;
    }
    return false;
  };
  // Own fields are tried first, so linked textbases are opened only when the answer still depends
  // on them.
  if (hasRichText(*header)) return true;
  for (uint16_t link = 1; link <= header->FieldCount(); ++link) {
    const FLDDEF* linkField = header->Field(link);
    CDBHeader* linked = linkField ? Followed(db, *linkField, link) : nullptr;
    if (linked && hasRichText(*linked)) return true;
  }
  return false;
}

bool desTextbaseHasLinkField(CDBCtx& db) {
  const CDBHeader* header = db.engPrimaryDBh();
  if (!header) return false;
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
    const FLDDEF* field = header->Field(fno);
    if (field && !(field->flags & kNotSelectable) && field->type == FT_LINK) return true;
  }
  return false;
}

void desSaveToolPosition(CWnd* window, unsigned templateId) {
  QWidget* widget = window ? window->GetWidget() : nullptr;
  // Windows outside kToolTemplates are ignored. Those in it share one pair of entries, so the
  // place saved last serves whichever of them opens next.
  if (!widget || !g_engineCtx || std::find(std::begin(kToolTemplates), std::end(kToolTemplates), templateId) == std::end(kToolTemplates))
    return;
  std::string file;
  g_engineCtx->GetSettingsFilePath(1, file);
  const QPoint place = widget->frameGeometry().topLeft();
  WritePrivateProfileString(kSection, "ToolXPos", std::to_string(place.x()).c_str(), file);
  WritePrivateProfileString(kSection, "ToolYPos", std::to_string(place.y()).c_str(), file);
}

void desRestoreToolPosition(CWnd* window, unsigned templateId) {
  QWidget* widget = window ? window->GetWidget() : nullptr;
  if (!widget || !g_engineCtx || std::find(std::begin(kToolTemplates), std::end(kToolTemplates), templateId) == std::end(kToolTemplates))
    return;
  std::string file;
  g_engineCtx->GetSettingsFilePath(0, file);
  const int x = GetPrivateProfileInt(kSection, "ToolXPos", -1, file);
  const int y = GetPrivateProfileInt(kSection, "ToolYPos", -1, file);
  // A missing entry reads as -1, and any negative coordinate counts as no saved place; the window
  // then goes to the corner of the work area.
  if (x < 0 || y < 0)
    fwMoveToWorkAreaCorner(window);
  else
    widget->move(x, y);
}

// Returns where the next field starts, or the line's length at the end. In "Name | City" the call
// at 0 gives "Name" and returns 6; the call at 6 skips the blank, gives "City" and returns 11.
// `pos` must not exceed the line's length, as substr would throw. Blanks around a field are
// dropped, and two separators in a row give an empty field.
size_t desNextLabelField(const std::string& line, size_t pos, std::string& field, size_t room) {
  field.clear();
  const auto ascii = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (pos < line.size() && ascii(line[pos])) ++pos;
  size_t end = line.find('|', pos);
  const size_t stop = end == std::string::npos ? line.size() : end;
  // At most room - 1 characters, cut at a character boundary.
  size_t kept = pos;
  // Counts characters, not bytes: the inner loop takes in the UTF-8 continuation bytes of the one
  // just started. A room of 5 keeps four characters, and 0 or 1 keeps none.
  for (size_t chars = 0; kept < stop && chars + 1 < room; ++chars) {
    ++kept;
    while (kept < stop && (static_cast<unsigned char>(line[kept]) & 0xC0) == 0x80) ++kept;
  }
  field = line.substr(pos, kept - pos);
  while (!field.empty() && ascii(field.back())) field.pop_back();
  // Continues after the separator even when the field was cut, so the dropped rest does not turn
  // up as the next field.
  return end == std::string::npos ? line.size() : end + 1;
}
