// Fixture of the editing tests: the program with its real windows on a
// temporary "catalog" textbase whose fields exercise the editing rules (a
// required field, a computed total, an automatic number and identifier, a
// validation list that may be overridden and updated, a one-entry field, a
// substitution list, a date, a link to the "publishers" textbase, a field
// whose thesaurus is missing, an image field), three records found, and a
// second engine session that stands for another user.
//
// Catalog records: 1 "Dune" (Herbert; Price 10, Quantity 2; Genre Fiction;
// Publisher PEN), 2 "Emma" (Austen; Genre Romance, which the list lacks;
// Publisher XYZ), 3 "Ulysses" (Joyce and Anon). Publishers: 1 PEN
// "Penguin", 2 HAR "Harper".
#pragma once

#include <string>
#include <vector>

#include "editing/editing_view_helper.h"
#include "engine/header.h"
#include "engine/records.h"
#include "textbase/query/view_report_options_dlg.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"

namespace edittest {

// Field numbers of the catalog.
enum : uint16_t {
  F_TITLE = 1,
  F_AUTHOR = 2,
  F_PRICE = 3,
  F_QUANTITY = 4,
  F_TOTAL = 5,
  F_NUMBER = 6,
  F_GENRE = 7,
  F_PUBLISHER = 8,
  F_FORMAT = 9,
  F_ISSUED = 10,
  F_CODE = 11,
  F_STATE = 12,
  F_SUBJECT = 13,
  F_COVER = 14,
  F_SHELF_MARK = 15,
};

class EditingTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The edit window (131) and the secondary edit window (142) of the
  // document; null when not open.
  CEditingViewHelper* Edit() const;
  CEditingViewHelper* Secondary() const;
  // The edit window on a record of the set (1 to 3), locked.
  CEditingViewHelper* EditRecord(int32_t recno);
  // The edit box of a field in a window; null when the field's box is no
  // edit box (or there is none).
  static CEditBox* Box(CEditingViewHelper* window, uint16_t field);
  // What a box shows.
  static std::string Shown(const CBox* box);
  // Types the text into the box as keys (its focus first).
  static void Keys(CBox* box, const std::string& text);
  // The stored value of a field of the catalog, read by the other session.
  std::string Stored(int32_t recno, uint16_t field);
  CFVDatabase& Other() { return other.engPrimaryDBh()->Database(); }
  CDBHeader& Header() { return *doc->GetDBCtx()->engPrimaryDBh(); }

  CFvarTNGDoc* doc = nullptr;
  CDBCtx other;
  platform::DialogResponder dialogs;
};

}  // namespace edittest
