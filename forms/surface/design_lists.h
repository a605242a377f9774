// What the designers' dialogs share: the field lists (the textbase's fields
// and those of the textbases its link fields reach), the list of a box's
// content items, selecting list rows by their item data, whether the
// textbase has rich-text or link fields, the remembered place of the
// box-properties windows, and the fields of a label-sheet line.
//
// Rows carry their item data as Qt::UserRole: a field row the field number
// | the link field's number x 65536, a content-item row the item's index in
// its box (-1 for "<all>").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/wnd.h"

class CDBCtx;
class CDBHeader;
struct FBOXITEM;

// Filters of desFillFieldList.
enum : int {
  FLDLIST_INDEXED = 0x001,       // only indexed fields
  FLDLIST_IMAGES = 0x002,        // only Image fields
  FLDLIST_TEXTS = 0x004,         // only Text, Code and Rich Text fields
  FLDLIST_WRITABLE = 0x008,      // no read-only fields (not for linked ones)
  FLDLIST_OWN = 0x010,           // not the fields of linked textbases
  FLDLIST_TEXT_IMAGE = 0x020,    // only Text, Image and Code fields
  FLDLIST_RICH_TEXT = 0x040,     // only Rich Text fields
  FLDLIST_NO_RICH_TEXT = 0x080,  // no Rich Text fields
  FLDLIST_LINKS = 0x100,         // only Link fields (not for linked ones)
};

// Fills a list box or a combo box (either may be null) with the fields the
// filters let through: the textbase's own in field order, then, unless
// FLDLIST_OWN, those of each textbase a Link field reaches ("City@Publisher";
// not through link fields with a link condition or hidden linked
// information). With the program option "SortFieldLists" the rows are in
// alphabetical order instead.
void desFillFieldList(CDBCtx& db, CWnd* listBox, CWnd* comboBox, int filter);

// The text of a content item in a content-item list.
std::string desContentItemText(CDBCtx& db, const FBOXITEM& item);
// Fills the content-item list of a dialog from a box's items: none
// (`items` null) disables the dialog's Delete (3123) and stops; with
// `itemLines` false no item rows are shown; `withAll` adds "<all>". The row
// selected before (else the first) is selected again as a click would, and
// Delete is enabled when there are rows.
void desFillContentItemList(CDBCtx& db, CWnd* dialog, CWnd* listBox, const std::vector<FBOXITEM>* items,
                            bool itemLines, bool withAll);

// Selects, as a click would, the first row whose item data has `value` in
// its low 16 bits.
void desSelectListItemByData(CWnd* listBox, int value);
// Selects the row whose item data is `value` unless it is selected already;
// none when there is no such row (no click).
void desSyncListSelectionByData(CWnd* listBox, int value);

// Whether the textbase, or one a Link field reaches, has a selectable Rich
// Text field; whether it has a selectable Link field.
bool desTextbaseHasRichTextField(CDBCtx& db);
bool desTextbaseHasLinkField(CDBCtx& db);

// The place of the box-properties windows (their templates only), in the
// user's settings under "Designers": saved from the window, and restored
// to it (the desktop's bottom-right corner when none is saved).
void desSaveToolPosition(CWnd* window, unsigned templateId);
void desRestoreToolPosition(CWnd* window, unsigned templateId);

// The next field of a label-sheet line ("|" between fields) from `pos`:
// leading white space skipped (a no-break space is no white space), at most
// `room` - 1 characters, blanks around it removed. The position after the
// "|" (or the end).
size_t desNextLabelField(const std::string& line, size_t pos, std::string& field, size_t room);
