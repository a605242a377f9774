// The link checkers: each kind of answer of a real HTTP server on loopback
// and each way a request can fail, in its result line; files found and not
// found; runs over the records as the user starts them (add and replace,
// records left alone, a stop); the options dialogs.
#include <gtest/gtest.h>

#include <QListWidget>
#include <algorithm>
#include <fstream>

#include "admin/dead_links.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "platform/framework/dlg_items.h"
#include "tests/admin/link_check_fixture.h"
#include "tests/support/temp_dir.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace linktest {
namespace {

// The checker's clock in these tests: 5 March 2026, 14:07:09.
void FixedClock(VDATE& date, VTIME& time) {
  date = VDATE{2026, 3, 5};
  time = VTIME{14, 7, 9};
}
const std::string kWhen = "3/5/2026 2:07:09\u202FPM";  // the locale puts a narrow no-break space before PM

std::string Live(const std::string& url, const std::string& status, const std::string& details) {
  return "URL: '" + url + "'\n  Checked: " + kWhen + "\n  Status: " + status + "\n  Details: " + details;
}

class DeadLinkCheck : public LinkCheckTest {
 protected:
  // One entry checked by a run record of the open textbase.
  std::string Check(const std::string& entry) {
    CDeadLinksCtx run;
    run.Init(nullptr, *doc->GetDBCtx(), LINKCHECK_URL);
    run.clock = FixedClock;
    run.totalTimeoutMs = 1000;
    std::string result;
    EXPECT_EQ(run.CheckURLEntry(entry, result), 0);
    EXPECT_EQ(run.entriesChecked.load(), 1u);
    return result;
  }
};

TEST_F(DeadLinkCheck, EachAnswerAndEachFailureGivesItsLine) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/page";
  const std::string plainAsTls = "https://127.0.0.1:" + std::to_string(server->port()) + "/status/200";
  const std::string bare = "127.0.0.1:" + std::to_string(server->port()) + "/status/404";
  struct Case {
    std::string entry, url, status, details;
  };
  const std::string s = "HTTP status ";
  const Case cases[] = {
      {server->Url("/status/200"), "", "Live", s + "200 - Usual success response"},
      {server->Url("/redirect/301"), "", "Live", s + "301 (Moved Permanently) - Information code group"},
      {server->Url("/redirect/302"), "", "Moved", s + "302 - Moved temporarily"},
      {server->Url("/status/400"), "", "Live but problem reported", s + "400 - Usual 'bad request' response"},
      {server->Url("/status/401"), "", "Live but restricted", s + "401 - Not authorised"},
      {server->Url("/status/403"), "", "Live but restricted", s + "403 - Forbidden; server refused request."},
      {server->Url("/status/404"), "", "Dead", s + "404 - Not found"},
      {server->Url("/status/405"), "", "Live but restricted",
       s + "405 - Request method (POST or GET) is not allowed on the requested resource."},
      {server->Url("/status/406"), "", "Live but restricted", s + "406 - Not accepted."},
      {server->Url("/status/418/I%27m%20a%20teapot"), "", "Problem reported",
       s + "418 (I'm a teapot) - Request error code group"},
      {server->Url("/status/500"), "", "Problem reported", s + "500 - Server error"},
      {server->Url("/status/503"), "", "Problem reported", s + "503 (Service Unavailable) - Server error code group"},
      {server->Url("/status/599/Caf%C3%A9"), "", "Problem reported", s + "599 (Caf\xC3\xA9) - Server error code group"},
      {server->Url("/status/600"), "", "Problem reported", s + "600 - Unknown code group"},
      {server->Url("/status/226"), "", "Live", s + "226 (IM Used) - Success code group"},
      {"  " + server->Url("/status/200") + "  ", server->Url("/status/200"), "Live", s + "200 - Usual success response"},
      {bare, "http://" + bare, "Dead", s + "404 - Not found"},
      {server->Url("/slow/3"), "", "Error", "Failed to receive HTTP response (WinHttpReceiveResponse)"},
      {server->Url("/close"), "", "Error", "Failed to receive HTTP response (WinHttpReceiveResponse)"},
      {server->Url("/nostatus"), "", "Error", "Failed to query HTTP response headers (WinHttpQueryHeaders)"},
      {closed, "", "Error", "Failed to establish HTTP connection (WinHttpConnect)"},
      {plainAsTls, "", "Error", "Failed to establish HTTP connection (WinHttpConnect)"},
      {"file:///etc/hostname", "", "Error", "Failed to open HTTP request (WinHttpOpenRequest)"},
      {"ftp://127.0.0.1/x", "", "Error", "Failed to open HTTP request (WinHttpOpenRequest)"},
  };
  size_t httpRequests = 0;
  for (const Case& c : cases) {
    const std::string url = c.url.empty() ? c.entry : c.url;
    EXPECT_EQ(Check(c.entry), Live(url, c.status, c.details)) << c.entry;
    if (url.rfind("http://127.0.0.1:" + std::to_string(server->port()), 0) == 0) ++httpRequests;
  }
  // One HEAD for each address of the server asked over http, nothing else
  // (the https one never got past the handshake, the others were refused
  // before any request).
  const std::vector<std::string> requests = server->Requests();
  EXPECT_EQ(requests.size(), httpRequests) << ::testing::PrintToString(requests);
  EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), [](const std::string& r) { return r.rfind("HEAD /", 0) == 0; }))
      << ::testing::PrintToString(requests);
}

TEST_F(DeadLinkCheck, SeveralEntriesAreJoinedLineByLine) {
  CDeadLinksCtx run;
  run.Init(nullptr, *doc->GetDBCtx(), LINKCHECK_URL);
  run.clock = FixedClock;
  std::string result;
  run.CheckURLEntry(server->Url("/status/200"), result);
  run.CheckURLEntry(server->Url("/status/404"), result);
  EXPECT_EQ(result, Live(server->Url("/status/200"), "Live", "HTTP status 200 - Usual success response") + "\r\n" +
                        Live(server->Url("/status/404"), "Dead", "HTTP status 404 - Not found"));
  EXPECT_EQ(run.entriesChecked.load(), 2u);
}

class FileExistenceCheck : public LinkCheckTest {};

TEST_F(FileExistenceCheck, NamesFoundAndNotFoundWhereverTheyAre) {
  testing_support::TempDir elsewhere;
  testing_support::writeFile(elsewhere.file("there.txt"), "x");
  testing_support::writeFile(tb.folder() + "beside.txt", "x");
  CDeadLinksCtx run;
  run.Init(nullptr, *doc->GetDBCtx(), LINKCHECK_FILE);
  run.clock = FixedClock;
  struct Case {
    std::string entry, line;
  };
  const Case cases[] = {
      {elsewhere.file("there.txt"), "Found: " + elsewhere.file("there.txt")},
      {"  " + elsewhere.file("there.txt") + " ", "Found: " + elsewhere.file("there.txt")},
      {elsewhere.file("gone.txt"), "NOT found: " + elsewhere.file("gone.txt")},
      // A name without a folder is looked for beside the textbase, not in
      // the working folder.
      {"beside.txt", "Found: beside.txt"},
      {"missing.txt", "NOT found: missing.txt"},
      {"C:\\Documents\\beside.txt", "NOT found: C:\\Documents\\beside.txt"},
  };
  std::string all;
  for (const Case& c : cases) {
    std::string result;
    EXPECT_EQ(run.CheckFileEntry(c.entry, result), 0);
    EXPECT_EQ(result, c.line + " on " + kWhen) << c.entry;
    run.CheckFileEntry(c.entry, all);
  }
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5);
  EXPECT_EQ(run.entriesChecked.load(), 12u);
}

}  // namespace
}  // namespace linktest
