// Fixture of the batch modify and batch delete tests: the program with its
// real windows on a temporary "shelf" textbase that logs its events, 20
// records found (every Author "Smith" but record 20's "Jones"), and a
// second engine session that stands for another user.
//
// Shelf fields: Title (required), Author, Format (a single entry), Code
// (unique entries), Genre (a validation list that may be overridden:
// Fiction, History), Number (automatic), Notes (filed letter by letter),
// Year (a number).
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "editing/batch/batch_records.h"
#include "engine/header.h"
#include "engine/records.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"

class CBatchModifyDlg;

namespace batchtest {

enum : uint16_t {
  F_TITLE = 1,
  F_AUTHOR = 2,
  F_FORMAT = 3,
  F_CODE = 4,
  F_GENRE = 5,
  F_NUMBER = 6,
  F_NOTES = 7,
  F_YEAR = 8,
};

constexpr int32_t kRecords = 20;

// Chooses the Batch Modify dialog's field of that name, as a click would.
void ChooseField(CBatchModifyDlg& dlg, const QString& name);

class BatchTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The stored value of a field, read by the other session.
  std::string Stored(int32_t recno, uint16_t field);
  // Writes a field of a record through the other session.
  void Store(int32_t recno, uint16_t field, const std::string& value);
  // The lines of the textbase log written since the fixture was set up,
  // each without its date and time.
  std::vector<std::string> LogLines();
  CDBHeader& Header() { return *doc->GetDBCtx()->engPrimaryDBh(); }
  CFVDatabase& Other() { return other.engPrimaryDBh()->Database(); }
  // Pumps events until `done` holds (at most ten seconds).
  static bool PumpUntil(const std::function<bool()>& done);

  CFvarTNGDoc* doc = nullptr;
  CDBCtx other;
  platform::DialogResponder dialogs;
  size_t logStart = 0;
};

}  // namespace batchtest
