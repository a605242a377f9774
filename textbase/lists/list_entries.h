// The rules and operations of the short lists the list editor keeps: a
// field's validation list (kind 18; an Access Control field's is its class
// list) and substitution list (kind 23, entries "code:item"), and the
// textbase's stop words (39) and leading articles (40). The list editor
// and the administration dialogs check entries with them; the file merge
// reads a list from a text file.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

class CDBHeader;
class CTX;
class CWnd;
class CXListEdit;
struct tagTFILE;

// List kinds.
enum : int {
  LISTKIND_VALIDATION = 18,
  LISTKIND_SUBSTITUTION = 23,
  LISTKIND_STOP_WORDS = 39,
  LISTKIND_LEADING_ARTICLES = 40,
};

// Operations of edtListOperation.
enum : int {
  LISTOP_ADD = 1,
  LISTOP_CHANGE = 3,
  LISTOP_DELETE = 5,
  LISTOP_CLEAR = 6,
  LISTOP_READ_FILE = 7,
  LISTOP_READ_FILE_TO_EMPTY_LINE = 11,
};

// Answers of edtCheckDuplicate.
enum : int {
  LISTDUP_NEW = 0,
  LISTDUP_SAME = -3,    // the entry is the one being changed
  LISTDUP_MERGE = -6,   // a change into a listed entry, accepted
  LISTDUP_REFUSED = -19,
};

// The longest entry, in characters; longer file lines are cut to it.
constexpr size_t kListEntryLimit = 250;

// The entry rules of a kind: 1 valid, 0 refused with its message (16719,
// 16721, 16722 substitution; 16723 stop words; 16732 leading articles; any
// other kind silently). A substitution entry loses the blanks around its
// colon ("TX : Texas" becomes "TX:Texas"; a no-break space stays).
int edtCheckListEntry(CTX& ctx, int kind, std::string& entry);
// The same for a text that is not changed.
int edtValidateListEntry(CTX& ctx, int kind, const std::string& text);
// The trimmed text typed: 16755 for nothing typed (0); with `check` the
// entry rules decide. 1 with the entry in `result`.
int edtGetTypedEntry(CTX& ctx, const QString& typed, int kind, bool check, std::string& result);
// Whether an entry may join the list (LISTDUP_*); `oldEntry` is the entry
// being changed, null for an added one. A substitution code already listed
// is refused (16782); another listed entry asks (16774) whether to merge a
// change into it.
int edtCheckDuplicate(CTX& ctx, CXListEdit& list, const std::string& entry, const std::string* oldEntry);
// One operation on the list (LISTOP_*): the number of errors (refused,
// duplicate and cut file lines), plus 1 when the list is full at the end.
// A file (`file`, read from its current place) is read line by line, at
// most 250 characters a line (the rest of a longer line is passed over and
// the entry told with 16773), with the main frame's progress (21039).
int edtListOperation(CDBHeader& header, CXListEdit& list, int operation, int kind, const std::string& text,
                     const std::string& oldText, tagTFILE* file = nullptr);
// Asks for a list file ("Load File", family 12293) and opens it to read;
// null when cancelled or when it cannot be opened (told).
tagTFILE* edtOpenListInputFile(CTX& ctx, CWnd* owner);
