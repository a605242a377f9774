// The sort dialogs' working copy and rules, apart from their windows.
//
// Each of the four dialogs (templates 2746 to 2749) edits one list of keys
// of a working copy of a sort order: "Specify Sort Order" (2747)
// and "Specify Textbase Sort Order" (2748) the sort keys, "Sort Order -
// Interfile Fields" (2746) the interfile keys, "Primary Sort Field
// Options" (2749) the alternate keys. The model keeps the copy and the
// selected key, carries out the commands (add, remove, clear, up, down,
// kind, key flags), computes the fields still available and which controls
// are enabled; CAskSortDlg shows it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/sortdesc.h"
#include "platform/framework/types.h"

class CDBCtx;

// Templates of the sort dialog family.
enum : UINT {
  IDD_SORT_INTERFILE = 2746,        // "Sort Order - Interfile Fields"
  IDD_SORT_ORDER = 2747,            // "Specify Sort Order"
  IDD_TEXTBASE_SORT_ORDER = 2748,   // "Specify Textbase Sort Order"
  IDD_PRIMARY_SORT_OPTIONS = 2749,  // "Primary Sort Field Options"
};

// Controls of the sort dialogs (a template holds those it needs).
enum : int {
  IDC_SORT_AVAILABLE_LABEL = 3221,  // "A&vailable Fields:"
  IDC_SORT_AVAILABLE = 3050,        // the fields that can become keys
  IDC_SORT_ADD = 3121,              // ">"
  IDC_SORT_REMOVE = 3123,           // "<"
  IDC_SORT_CLEAR = 3168,            // "<<"
  IDC_SORT_KEYS = 3240,             // the dialog's keys
  IDC_SORT_KEYS_LABEL = 1182,       // the keys' label
  IDC_SORT_KEY_LABEL = 1183,        // the selected key's label
  IDC_SORT_UP = 3178,
  IDC_SORT_DOWN = 3179,
  IDC_SORT_PRIMARY_OPTIONS = 3245,  // "Primary Sort Field &Options..." (2749 on the working copy)
  IDC_SORT_REVERSE = 3241,          // key flag 1
  IDC_SORT_EXPLODED = 3242,         // key flag 2
  IDC_SORT_EMPTIES_LAST = 3253,     // key flag 4
  IDC_SORT_INTERFILE = 3246,        // "&Interfile..." (2746 on the working copy)
  IDC_SORT_KEYS_GROUP = 3592,
  IDC_SORT_KEY_GROUP = 3593,        // the selected key's options
  IDC_SORT_KEY_OPTIONS = 3292,
  IDC_SORT_BY_FIELDS = 3249,        // "&Sort Order Shown Below": kind 0
  IDC_SORT_RELEVANCE = 3252,        // "R&elevance-Ranked Order": kind 16
  IDC_SORT_TEXTBASE = 3250,         // "&Textbase Sort Order": kind 4
  IDC_SORT_UNSORTED = 3251,         // "U&nsorted Order": kind 8
  IDC_SORT_OMIT = 3244,             // "&Omit Those Records": kind 2
  IDC_SORT_SUMMARY = 3294,          // the sort order's sentence
};

// A field the available list offers: its line and its item data (the
// field number in the low word, the link field's in the high word).
struct SORTFIELDCHOICE {
  std::string name;
  uint32_t data = 0;
};

class CSortDialogModel {
 public:
  // `options`: the caller's options flag (report sorts: the textbase order,
  // unsorted, omitting and exploded interfile and alternate keys are
  // offered); `textbaseSort`: the textbase has a sort order of its own.
  CSortDialogModel(UINT templateId, const SORTDESC& sortOrder, bool options, bool textbaseSort);

  UINT TemplateId() const { return m_template; }
  const SORTDESC& SortOrder() const { return m_sortOrder; }
  // A sub-dialog's result taken into the working copy.
  void SetSortOrder(const SORTDESC& sortOrder);
  bool Options() const { return m_options; }
  // Whether the dialog edits the sort keys (2747, 2748).
  bool EditsSortKeys() const { return m_template == IDD_SORT_ORDER || m_template == IDD_TEXTBASE_SORT_ORDER; }

  // The dialog's keys.
  int KeyCount() const;
  int Capacity() const;
  bool IsFull() const { return KeyCount() >= Capacity(); }
  const SORTFLDID& Key(int index) const;
  // The selected key; -1 none.
  int Selected() const { return m_selected; }
  void Select(int index);

  // ">": a key for the available field `data` after the selected key (at
  // the front when none is), taking the reverse and empties-last bits of
  // the first sort key; it becomes the selected key.
  void Add(uint32_t data);
  // "<": removes the selected key; the key now at its place (or the last)
  // is selected. A sort-key dialog whose list becomes empty clears as "<<".
  // The removed key.
  SORTFLDID Remove();
  // "<<": a sort-key dialog's kind and all three counts become 0; the
  // interfile dialog's interfile count, the options dialog's alternate
  // count. No key is selected.
  void Clear();
  void MoveUp();
  void MoveDown();
  void SetKind(uint8_t kind) { m_sortOrder.kind = kind; }
  // Sets or clears a flag (SORTF_*) of the selected key.
  void SetKeyFlag(uint8_t flag, bool on);
  // What every change ends with: in a sort-key dialog every interfile and
  // alternate key takes the reverse and empties-last bits of the first sort
  // key (its exploded bit stays).
  void Refresh();

  // Kinds 4, 8 and 16 sort by no key of the dialog: its list is disabled.
  bool ListDisabled() const;
  // Whether a key of the dialog's concern names the field: in a sort-key
  // dialog any sort key, in the others the first sort key and their own.
  bool InUse(uint16_t field, uint16_t linkField) const;
  // The fields of the textbase and of the textbases its link fields reach
  // that may become keys, in field order or (sorted) by name.
  std::vector<SORTFIELDCHOICE> AvailableFields(CDBCtx& db, bool sorted) const;
  // The enabled state of every control the rules name, for the present
  // selection; `fieldChosen` says that an available field is selected.
  std::vector<std::pair<int, bool>> ControlStates(bool fieldChosen) const;

 private:
  uint8_t& CountOf();
  SORTFLDID* KeysOf();
  const SORTFLDID* KeysOf() const { return const_cast<CSortDialogModel*>(this)->KeysOf(); }

  UINT m_template;
  SORTDESC m_sortOrder;
  bool m_options;
  bool m_textbaseSort;
  int m_selected = -1;
};
