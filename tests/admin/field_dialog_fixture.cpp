/*
 * Drives Edit Fields from a test as a user would, and reads back what the dialog and the header
 * show. Begin must succeed first, because RunFields works on the edit it stores. RunFields queues
 * the test's step and then stays in DoModal until that step ends the dialog, so the selecting,
 * typing and clicking helpers are called from inside the step. The free functions need only a
 * header: they fill lists, or turn lists and the definition into text to compare before and after.
 */
#include "tests/admin/field_dialog_fixture.h"

#include <QComboBox>
#include <QListWidget>

#include "admin/field_types.h"

namespace admtest {

bool FieldDialogTest::Begin(int records, const char* definition) {
  if (!OpenStructure(records, definition)) return false;
  edit = BeginEdit();
  return edit != nullptr;
}

INT_PTR FieldDialogTest::RunFields(const std::function<void(FieldDlg&)>& step) {
  FieldDlg dlg;
  dlg.Setup(&Db(), edit.get());
  // Queued before DoModal, since that call does not return until the step has ended the dialog.
  dialogs.then<FieldDlg>(step);
  return dlg.DoModal();
}

void FieldDialogTest::Select(FieldDlg& d, uint16_t fno) {
  auto* list = d.GetDlgItemWidget<QListWidget>(FieldDlg::IDC_FIELDS);
  // Searches by field number, not by row, because sorting or moving fields changes the rows. A
  // missing list widget skips the loop and ends in the same test failure as a missing field.
  for (int row = 0; list && row < list->count(); ++row) {
    if (admFieldListItem(list, row) == fno) {
      platform::Choose(d, FieldDlg::IDC_FIELDS, row);
      return;
    }
  }
  ADD_FAILURE() << "no line for field " << fno;
}

void FieldDialogTest::Name(FieldDlg& d, const std::string& name) {
  platform::Type(d, FieldDlg::IDC_NAME, QString::fromStdString(name));
}

void FieldDialogTest::ChooseType(FieldDlg& d, uint8_t code) {
  platform::Choose(d.Sheet().typePage, CDefineFieldTypePage::IDC_TYPE, admFieldTypePosition(code));
}

void FieldDialogTest::Click(CWnd& page, int id) { platform::Press(page, id); }

std::vector<std::string> FieldDialogTest::Lines(FieldDlg& d) {
  std::vector<std::string> lines;
  const auto* list = d.GetDlgItemWidget<QListWidget>(FieldDlg::IDC_FIELDS);
  for (int row = 0; list && row < list->count(); ++row) lines.push_back(list->item(row)->text().toStdString());
  return lines;
}

std::string FieldDialogTest::LastBox() const {
  const std::vector<std::string> shown = Boxes();
  return shown.empty() ? std::string() : shown.back();
}

}  // namespace admtest

#include <fstream>
#include <iterator>

#include "engine/files.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "engine/xlist.h"

namespace admtest {

const char* const kFieldPages = R"([textbase]
format=1
description=Field pages
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Year
type=3
index=0x13
[field 3]
name=Added
type=4
index=0x13
[field 4]
name=Shelf
type=15
index=0x13
[field 5]
name=Total
type=5
index=0x13
calc-format=0x42
formula=[Year] * 2
[field 6]
name=Due
type=6
index=0x13
calc-format=0x21
formula=[Added] + 30
[field 7]
name=Counter
type=10
index=0x13
auto-format=0x2
auto-next=1
auto-increment=1
[field 8]
name=Stamp
type=11
index=0x13
date-format=0x221
date-when=1
date-what=1
[field 9]
name=Photo
type=7
index=0x3
[field 10]
name=Kind
type=12
index=0x3
[field 11]
name=Body
type=16
index=0x31b
)";

std::vector<std::string> AllListEntries(CDBHeader& header) {
  std::vector<std::string> out;
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    for (const int kind : {XLIST_SUBSTITUTION, XLIST_VALIDATION}) {
      CXlist list;
      // A list that cannot be opened or loaded adds no lines, so fields without lists are simply
      // absent from the result.
      if (list.RedirectList(&header, kind, fno) != ST_OK || list.LoadFromStart() != ST_OK) continue;
      for (int32_t i = 0; i < list.LoadedCount(); ++i)
        out.push_back(std::to_string(fno) + " " + std::to_string(kind) + ": " + list.Entry(i).text);
    }
  }
  return out;
}

void AddListEntries(CDBHeader& header, uint16_t fno, int kind, const std::vector<std::string>& entries) {
  CXListEdit list;
  ASSERT_EQ(list.RedirectList(&header, kind, fno), ST_OK);
  ASSERT_EQ(list.LoadFromStart(), ST_OK);
  for (const std::string& entry : entries) ASSERT_EQ(list.InsertListEntry(entry), ST_OK) << entry;
  list.FlushList();
  // The definition is marked only after the entries are in and flushed. A failed ASSERT above
  // leaves this function early, so the field is then not marked as using a list that was not
  // filled.
  FLDDEF& f = *header.Field(fno);
  if (kind == XLIST_SUBSTITUTION) {
    f.flags |= FF_SUBSTITUTION;
  } else {
    // A field without validation settings has none to flag, so an empty set is made first;
    // existing settings are kept.
    if (!f.valid) f.valid = VALIDVAL();
    f.valid->flags |= VF_USEVLIST;
  }
}

std::string DefinitionText(CTX& ctx, const CDBHeader& header, const std::string& path) {
  tagTFILE* out = tFileOpen(ctx, path, TFO_CREATE);
  if (!out) return "<not written>";
  dbBackup(ctx, header, out);
  // Closed before the file is read back, so that the text is complete on disk.
  tclose(out);
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace admtest
