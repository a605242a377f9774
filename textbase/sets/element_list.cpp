// Saved-element lists.
#include "textbase/sets/element_list.h"

#include <QListWidget>

#include "engine/format.h"
#include "engine/strings.h"
#include "platform/framework/wnd.h"

namespace {

// Turns a selection's entries into list rows in one pass, skipping those LeftOut rejects and
// remembering which row to select. Rows and entries can drift apart, so each row carries its entry
// index for the dialogs to read back.
constexpr uint16_t IDS_PUBLIC = 17596;  // " (public)"
constexpr uint16_t kLeaveOutOption = 0x10;
constexpr uint8_t kPurposeDisplayOrEdit = 6;
constexpr int kIndexRole = Qt::UserRole;

bool LeftOut(const TBSELOBJ& list, const TBOBJINFO& element) {
  // All three conditions must hold: with purpose 6 and option 0x10, an element flagged only
  // OBJF_DISPLAY still gets its row.
  return (list.option & kLeaveOutOption) && list.purpose == kPurposeDisplayOrEdit &&
         !(element.flags & (OBJF_DISPLAY | OBJF_EDIT));
}

}  // namespace

void admFillElementListBox(const CTX& ctx, CWnd* listBox, const TBSELOBJ& list, const TBOBJINFO* select) {
  auto* box = listBox ? qobject_cast<QListWidget*>(listBox->GetWidget()) : nullptr;
  if (!box) return;
  box->clear();
  if (list.entries.empty()) return;
  std::string publicMark;
  wuLoadString(ctx, publicMark, IDS_PUBLIC);
  int selectRow = -1;
  for (size_t index = 0; index < list.entries.size(); ++index) {
    const TBOBJINFO& element = list.entries[index];
    if (LeftOut(list, element)) continue;
    std::string row = element.name;
    if (element.flags & OBJF_PUBLIC) row += publicMark;
    if (list.kind == OBJ_SET) row += uFormat("  [%ld]", static_cast<int32_t>(element.recordCount));
    auto* item = new QListWidgetItem(QString::fromStdString(row));
    item->setData(kIndexRole, static_cast<int>(index));
    box->addItem(item);
    // The row just added is count - 1, not index; the first match wins.
    if (select && selectRow < 0 && element.Equal(*select)) selectRow = box->count() - 1;
  }
  if (box->count() > 0) box->setCurrentRow(selectRow < 0 ? 0 : selectRow);
}
