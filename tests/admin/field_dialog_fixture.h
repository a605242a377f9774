// Fixture of the field dialog tests: the structure tests' textbase opened
// as the program opens it, an edit of its structure begun, and Edit Fields
// run on it with the test's step answering the dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/field_dialog.h"
#include "tests/admin/structure_fixture.h"

namespace admtest {

using FieldDlg = CDefineTextbaseFieldDlg;

class FieldDialogTest : public StructureTest {
 protected:
  // Opens "struct" (with `records` records) and begins an edit of it.
  bool Begin(int records = 3, const char* definition = kStructure);
  // Runs Edit Fields on the edit; the step acts as the user and must end
  // the dialog (Finish or Cancel All). Answers DoModal's result.
  INT_PTR RunFields(const std::function<void(FieldDlg&)>& step);
  CDBHeader& Edited() { return *edit->header; }

  // What a user does.
  static void Select(FieldDlg& d, uint16_t fno);
  static void Name(FieldDlg& d, const std::string& name);
  static void ChooseType(FieldDlg& d, uint8_t code);
  static void Click(CWnd& page, int id);
  // Finish, with the answers the test queued.
  static void Finish(FieldDlg& d) { platform::Press(d, FieldDlg::IDC_FINISH); }
  static std::vector<std::string> Lines(FieldDlg& d);
  // The last message box's text ("" when none was shown).
  std::string LastBox() const;

  std::unique_ptr<DBEDIT> edit;
};

}  // namespace admtest

namespace admtest {

// A field of every kind the pages show: 1 Title (Text, term and word),
// 2 Year (Number), 3 Added (Date), 4 Shelf (Call Number), 5 Total
// (Computed Number, [Year] * 2), 6 Due (Computed Date, [Added] + 30),
// 7 Counter (Automatic Number), 8 Stamp (Automatic Date), 9 Photo (Image),
// 10 Kind (Code), 11 Body (Rich Text).
extern const char* const kFieldPages;

// The entries of every field's substitution and validation lists of a
// header, one line "field kind: entry".
std::vector<std::string> AllListEntries(CDBHeader& header);
// Adds entries to a field's list of `kind` (XLIST_SUBSTITUTION,
// XLIST_VALIDATION) and turns the list on in the field's definition.
void AddListEntries(CDBHeader& header, uint16_t fno, int kind, const std::vector<std::string>& entries);
// The header's structure definition text (dbBackup).
std::string DefinitionText(CTX& ctx, const CDBHeader& header, const std::string& path);

}  // namespace admtest
