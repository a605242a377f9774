// The textbase information text: a long plain-text description of a
// textbase (where it is stored, its users and permissions, every field
// with its type, indexing and validation, its word lists, default and
// current forms, saved elements, the user's preferences, the textbase's
// settings file, the computer and the locale), built in memory for the
// information window (kind 139) and its printing. Its structure form (the
// storage, the dates, the field summary and the default sort) is what
// Print Structure writes; the validation summary of one field is also the
// status bar's.
//
// Every text is a string-table entry; lines end in CR LF.
#pragma once

#include <cstdint>
#include <string>

class CAppContext;
class CDBHeader;
class CTX;
struct SORTDESC;
struct TBSELOBJ;

// admBuildTextbaseInfo forms.
enum : int {
  TBINFO_FULL = 0,       // the information window and its printing
  TBINFO_STRUCTURE = 1,  // Print Structure: storage, dates, fields, default sort
};

// Empties `text` and fills it with the form's text of the header's
// textbase. `currentSort` is the user's current sort (Sort Report's), null
// when none was given. An engine error while the storage is described is
// reported and the text goes on.
void admBuildTextbaseInfo(CAppContext& ctx, CDBHeader& header, int form, std::string& text,
                          const SORTDESC* currentSort = nullptr);

// The sections, each appended to `text`.
// "Field Summary:" with a line per live field, the log line, the leading
// articles, the stop words (wrapped before a line would pass 80
// characters) and the XML match fields. In the structure form a Link field
// shows its stored target.
void admAppendFieldSummary(const CTX& ctx, CDBHeader& header, std::string& text, int form);
// "Validation: unique, required, ..." of field `field` into `text`
// (emptied first): 0 and empty for field 0 or past the last, a nonzero
// flag, or no validation record with a flag set; else 1.
int admDescribeFieldValidation(const CTX& ctx, const CDBHeader& header, uint16_t field, int flag, std::string& text);
void admAppendDefaultElements(const CTX& ctx, CDBHeader& header, std::string& text);
void admAppendCurrentElements(const CTX& ctx, std::string& text, CDBHeader& header, const SORTDESC* currentSort);
void admAppendPublicElements(const CTX& ctx, std::string& text, CDBHeader& header);
// One line per element of the list (sets with their record counts, forms
// with their usage letters E, D, R, P, W); "<none>" for an empty list.
void admAppendElementList(const CTX& ctx, std::string& text, const TBSELOBJ& list);
void admAppendOptions(CAppContext& ctx, std::string& text, CDBHeader& header);
void admAppendTextbaseSettings(CAppContext& ctx, CDBHeader& header, std::string& text);
// "Locale Information:" from the context's locale; with `monthsAndDays`
// the month and day names too (the debug dump's form).
void admAppendLocaleInfo(const CTX& ctx, bool monthsAndDays, std::string& text);
// The stored elements of a kind (OBJ_*) in the textbase (public) or, with
// `inTextbase` false, in the user file (private).
int admCountSavedElements(CDBHeader& header, int kind, bool inTextbase);

// Installs admDescribeFieldValidation as the document's validation summary
// (the status bar of the edit windows).
void admInstallValidationDescriber();
