// Fixture of the link checkers' tests: the program with its real windows on
// a temporary "links" textbase that logs its events, 20 records found
// ("Page 1" to "Page 20", each with one address), a second engine session
// that stands for another user, and the HTTP server on loopback.
//
// Links fields: Title, Address (the addresses), Status (the results),
// Picture (Image), Code (Code), Year (Number), Checked (a single entry, so
// validated), Notes (Rich Text).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "admin/dead_links.h"
#include "engine/header.h"
#include "engine/records.h"
#include "platform/framework/dialog_responder.h"
#include "tests/admin/link_server.h"
#include "tests/textbase/document_fixture.h"

namespace linktest {

enum : uint16_t {
  F_TITLE = 1,
  F_ADDRESS = 2,
  F_STATUS = 3,
  F_PICTURE = 4,
  F_CODE = 5,
  F_YEAR = 6,
  F_CHECKED = 7,
  F_NOTES = 8,
};

constexpr int32_t kRecords = 20;

class LinkCheckTest : public doctest::DocumentTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The stored value of a field, read by the other session.
  std::string Stored(int32_t recno, uint16_t field);
  // Writes a field of a record through the other session.
  void Store(int32_t recno, uint16_t field, const std::string& value);
  // The lines of the textbase log written since the fixture was set up,
  // each without its date and time.
  std::vector<std::string> LogLines();
  CFVDatabase& Other() { return other.engPrimaryDBh()->Database(); }
  // Pumps events until `done` holds (at most ten seconds).
  static bool PumpUntil(const std::function<bool()>& done);
  // A result text with each "Checked: <date and time>" as "Checked: *".
  static std::string WithoutDates(const std::string& text);

  static LinkServer* server;
  CFvarTNGDoc* doc = nullptr;
  CDBCtx other;
  platform::DialogResponder dialogs;
  size_t logStart = 0;
};

}  // namespace linktest
