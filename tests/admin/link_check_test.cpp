// The link checkers: each kind of answer of a real HTTP server on loopback
// and each way a request can fail, in its result line; files found and not
// found; runs over the records as the user starts them (add and replace,
// records left alone, a stop); the options dialogs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <QListWidget>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <memory>
#include <fstream>
#include <optional>

#include "admin/dead_links.h"
#include "engine/dbctx.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "platform/framework/dlg_items.h"
#include "tests/admin/link_check_fixture.h"
#include "app/dialogs/profile_store.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "output/report_record_pane.h"
#include "output/report_view.h"
#include "platform/profile/private_profile.h"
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
// This is FixedClock's moment as en_US writes it, 14:07:09 becoming 2:07:09 PM; the two must be
// changed together.
const std::string kWhen = "3/5/2026 2:07:09\u202FPM";  // the locale puts a narrow no-break space before PM

// The lines within one entry's result are parted by a bare "\n" and nothing follows the last one.
// Between entries the checker puts "\r\n", which callers add themselves.
std::string Live(const std::string& url, const std::string& status, const std::string& details) {
  return "URL: '" + url + "'\n  Checked: " + kWhen + "\n  Status: " + status + "\n  Details: " + details;
}

// Calls the check of a single entry directly, with no document given to Init, so neither the
// options nor the status dialog takes part.
class DeadLinkCheck : public LinkCheckTest {
 protected:
  // One entry checked by a run record of the open textbase.
  std::string Check(const std::string& entry) {
    // A new run for each entry makes the result start empty and the count of entries exactly one.
    CDeadLinksCtx run;
    run.Init(nullptr, *doc->GetDBCtx(), LINKCHECK_URL);
    run.clock = FixedClock;
    // One second is shorter than the three that /slow/3 holds its answer, and it is the number
    // shown in "waited 1 s".
    run.totalTimeoutMs = 1000;
    std::string result;
    // Zero is expected for dead and failing addresses too: what was found out about the link is
    // told in the result text, not in the return value.
    EXPECT_EQ(run.CheckURLEntry(entry, result), 0);
    EXPECT_EQ(run.entriesChecked.load(), 1u);
    return result;
  }
};

TEST_F(DeadLinkCheck, EachAnswerAndEachFailureGivesItsLine) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/page";
  // The server speaks plain HTTP, so the TLS handshake fails and the entry is told like a refused
  // connection.
  const std::string plainAsTls = "https://127.0.0.1:" + std::to_string(server->port()) + "/status/200";
  const std::string bare = "127.0.0.1:" + std::to_string(server->port()) + "/status/404";
  struct Case {
    std::string entry, url, status, details;
  };
  const std::string s = "HTTP status ";
  // Some codes have a text of their own, such as "404 - Not found". Others show the server's
  // reason and the code's group: 503 gives "503 (Service Unavailable) - Server error code group".
  // The two rows with percent signs in their path check that an apostrophe and a UTF-8 letter in
  // the reason survive.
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
      {server->Url("/slow/3"), "", "Error", "No answer came in time (waited 1 s)"},
      {server->Url("/close"), "", "Error", "The server closed the connection without an answer"},
      {server->Url("/nostatus"), "", "Error", "The server's answer was not an HTTP answer (no status line)"},
      {closed, "", "Error", "No connection could be made to the server"},
      {plainAsTls, "", "Error", "No connection could be made to the server"},
      {"ftp://127.0.0.1/x", "", "Not checked", "Only web addresses (http, https) and local files are checked"},
  };
  size_t httpRequests = 0;
  for (const Case& c : cases) {
    const std::string url = c.url.empty() ? c.entry : c.url;
    EXPECT_EQ(Check(c.entry), Live(url, c.status, c.details)) << c.entry;
    // Counts by the address the checker asks, not by the entry, so the trimmed and the bare row
    // count as well. Of the 23 rows, the closed port, the https and the ftp one do not, which
    // leaves 20.
    if (url.rfind("http://127.0.0.1:" + std::to_string(server->port()), 0) == 0) ++httpRequests;
  }
  // One HEAD for each address of the server asked over http, nothing else
  // (the https one never got past the handshake, the others were refused
  // before any request).
  const std::vector<std::string> requests = server->Requests();
  // The redirect rows add one request each, so a checker that followed a redirect on this server
  // would break the count.
  EXPECT_EQ(requests.size(), httpRequests) << ::testing::PrintToString(requests);
  EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), [](const std::string& r) { return r.rfind("HEAD /", 0) == 0; }))
      << ::testing::PrintToString(requests);
}

TEST_F(DeadLinkCheck, SeveralEntriesAreJoinedLineByLine) {
  CDeadLinksCtx run;
  run.Init(nullptr, *doc->GetDBCtx(), LINKCHECK_URL);
  run.clock = FixedClock;
  std::string result;
  // The same string is passed to both calls: the second appends its result after a "\r\n" instead
  // of replacing the first.
  run.CheckURLEntry(server->Url("/status/200"), result);
  run.CheckURLEntry(server->Url("/status/404"), result);
  EXPECT_EQ(result, Live(server->Url("/status/200"), "Live", "HTTP status 200 - Usual success response") + "\r\n" +
                        Live(server->Url("/status/404"), "Dead", "HTTP status 404 - Not found"));
  // The count belongs to the run and adds up over its calls.
  EXPECT_EQ(run.entriesChecked.load(), 2u);
}

class FileExistenceCheck : public LinkCheckTest {};

TEST_F(FileExistenceCheck, NamesFoundAndNotFoundWhereverTheyAre) {
  testing_support::TempDir elsewhere;
  testing_support::writeFile(elsewhere.file("there.txt"), "x");
  // This file lies in the textbase's folder and the other in a folder of its own, so a bare name
  // and a full path are looked up in different places.
  testing_support::writeFile(tb.folder() + "beside.txt", "x");
  CDeadLinksCtx run;
  run.Init(nullptr, *doc->GetDBCtx(), LINKCHECK_FILE);
  run.clock = FixedClock;
  struct Case {
    std::string entry, line;
  };
  // The line shows the entry without its outer blanks but otherwise as given. The last row's path
  // ends in the name of a file that does exist beside the textbase, and must still not be found: a
  // path is not cut down to its file name.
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
    // The second call gathers the results in one string, to check the joining, while the first
    // call starts from an empty one.
    run.CheckFileEntry(c.entry, all);
  }
  // Six results joined in one string have five line breaks between them and none at the end.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5);
  // Six entries, each checked twice.
  EXPECT_EQ(run.entriesChecked.load(), 12u);
}


// Chooses the row of a field list whose text is `name`, as a click would.
void ChooseField(CWnd& dlg, int id, const QString& name) {
  // The row is looked up by its text because row numbers depend on which fields the list offers:
  // Picture, for one, is in the file checker's list only.
  auto* list = dlg.GetDlgItemWidget<QListWidget>(id);
  ASSERT_NE(list, nullptr);
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == name) return platform::Choose(dlg, id, row);
  // Reached only when no row matched, since a match returns from the loop. Like the assertion
  // above, it leaves this helper alone and the caller goes on.
  FAIL() << "no field " << name.toStdString();
}

// Gives the texts in the list's own order, so comparisons check the order too. An id that is not a
// list gives no rows and no failure.
QStringList Rows(CWnd& dlg, int id) {
  QStringList rows;
  if (auto* list = dlg.GetDlgItemWidget<QListWidget>(id))
    for (int row = 0; row < list->count(); ++row) rows << list->item(row)->text();
  return rows;
}

using Dlg = CAskDeadLinkCheckDlg;

// Drives whole runs from the tool's entry as a user would. A run asks its questions while
// docRunToolEntry is still at work, so the responders and the box answers are queued beforehand,
// in the order in which the run will need them.
class LinkCheckRun : public LinkCheckTest {
 protected:
  // The options chosen as the user would, and OK.
  void Choose(bool replace) {
    // The flag is captured by value, because the responder runs after Choose has returned.
    dialogs.then<CAskDeadLinkCheckDlg>([replace](CAskDeadLinkCheckDlg& dlg) {
      ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Address");
      ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
      platform::Press(dlg, replace ? Dlg::IDC_REPLACE : Dlg::IDC_ADD);
      platform::Press(dlg, IDOK);
    });
  }
  void WaitForTheRun() {
    // The responder keeps events going until the run hides its status window. PumpUntil gives up
    // after ten seconds, and its answer is not looked at here, so a run that hangs shows up in the
    // later checks.
    dialogs.then<CCheckLinksStatusDlg>(
        [](CCheckLinksStatusDlg& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
  }
  // Runs the Dead URL Link Checker: confirmed, and its report taken.
  void RunChecker(bool replace) {
    Choose(replace);
    WaitForTheRun();
    // Yes confirms the run, OK closes its closing report. A run that shows a further box needs an
    // answer of its own, placed in order.
    boxes.answer(IDYES).answer(IDOK);
    docRunToolEntry(*doc, ID_TOOL_DEAD_LINKS);
  }
  // The expected line has "Checked: *", so it compares only with text that went through
  // WithoutDates.
  std::string Line200(int32_t page) {
    return "URL: '" + server->Url("/status/200?page=" + std::to_string(page)) +
           "'\n  Checked: *\n  Status: Live\n  Details: HTTP status 200 - Usual success response";
  }
};

TEST_F(LinkCheckRun, AddModeKeepsTheOldStatusAndReplaceModeLeavesOne) {
  // An old status in record 1 shows what each mode does with it; the other records start without
  // one.
  Store(1, F_STATUS, "older result");
  // The second entry is empty: the third is never checked.
  Store(2, F_ADDRESS, server->Url("/status/200?page=2") + "\x1F\x1F" + server->Url("/status/404"));
  // Add mode comes first, so that record 1 holds both a new and an old result when the replacing
  // run starts.
  RunChecker(false);
  EXPECT_EQ(Boxes().front(),
            "Please confirm that you want to check entries in textbase 'links':\n  In field:      Address\n"
            "  Status field:  Status");
  // Record 2 counts with its first entry only, hence 20 entries and not 21.
  EXPECT_EQ(Boxes().back(), "Processing completed.  Checked 20 field entries in 20 records.");
  // Add mode puts the new result in front, and \x1F makes the old one the next entry of the field.
  EXPECT_EQ(WithoutDates(Stored(1, F_STATUS)), Line200(1) + "\x1F" + "older result");
  EXPECT_EQ(WithoutDates(Stored(2, F_STATUS)), Line200(2));
  EXPECT_EQ(WithoutDates(Stored(20, F_STATUS)), Line200(20));
  const std::vector<std::string> requests = server->Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "HEAD /status/404"), 0);
  const std::vector<std::string> lines = LogLines();
  // Three opening and two closing lines are compared below; with fewer than five the ranges would
  // overlap or run out of the vector.
  ASSERT_GE(lines.size(), 5u) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"Dead URL Link Checker started", "  Field to check:      Address",
                                      "  Status field:  Status"}));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Checked 20 field entries in 20 records.", "Dead URL Link Checker done"}));
  // The settings are kept for the next run; the context is back as it was.
  CDeadLinksCtx next;
  // A fresh context has nothing of the finished run in memory, so what it loads must have come
  // from the stored settings.
  next.Init(doc, *doc->GetDBCtx(), LINKCHECK_URL);
  next.LoadSettings();
  EXPECT_EQ(next.checkedField, F_ADDRESS);
  EXPECT_EQ(next.statusField, F_STATUS);
  EXPECT_EQ(next.replace, 0);
  EXPECT_FALSE(doc->GetDBCtx()->IsBusy());
  // The bulk update setting must be off again after the run, or the user's later edits would still
  // be made under it.
  EXPECT_FALSE(doc->GetDBCtx()->engPrimaryDBh()->Database().testUpdateSetting(UPD_BULK));

  // Replace mode: the second run's result alone.
  RunChecker(true);
  // Both entries that record 1 held, the first run's result and "older result", are gone.
  EXPECT_EQ(WithoutDates(Stored(1, F_STATUS)), Line200(1));
  EXPECT_EQ(WithoutDates(Stored(2, F_STATUS)), Line200(2));
}

// What the report shows of record `recno`: the texts of the boxes of its
// pane, each on a line ("<no pane>" while it has none).
std::string ReportShows(CReportViewHelper& report, int32_t recno) {
  // Looks for the pane by the number of the record it shows, as panes need not stand in record
  // order, and skips those that have no entry.
  for (const auto& pane : report.Panes()) {
    if (!pane->Entry() || pane->Entry()->recno != recno) continue;
    std::string text;
    // Boxes without contents add nothing, so the text holds just what the pane has to show.
    const CBoxList& boxes = pane->Context().recordBoxes;
    for (size_t n = 0; n < boxes.Size(); ++n)
      if (boxes.At(n)->Contents()) text += boxes.At(n)->Contents()->Text().toStdString() + "\n";
    return text;
  }
  return "<no pane>";
}

// Lets the report do its idle work until it says there is none left. The cap of 100000 turns keeps
// a report that never finishes from hanging the test.
void FormatAll(CReportViewHelper& report) {
  for (int turns = 0; report.OnIdle() && turns < 100000; ++turns) {
  }
  doctest::DocumentTest::Pump();
}

TEST_F(LinkCheckRun, TheReportOpenBesideTheCheckerShowsTheResultsWhenTheCheckEnds) {
  Store(1, F_STATUS, "older result");
  doc->OnDisplayDisplayReport();
  auto* view = dynamic_cast<CReportView*>(doc->FindViewOfKind(KIND_REPORT));
  ASSERT_NE(view, nullptr);
  // The report is formatted in idle time, so without this its panes might not be there to read
  // yet.
  FormatAll(view->ReportHelper());
  const std::string before = ReportShows(view->ReportHelper(), 1);
  // The old status must be seen first; otherwise its absence after the run could merely mean that
  // the record was not shown.
  EXPECT_NE(before.find("older result"), std::string::npos) << before;

  RunChecker(true);
  ASSERT_EQ(Boxes().back(), "Processing completed.  Checked 20 field entries in 20 records.");
  // The pointer is compared with the view found now, before it is used again: the run must not
  // have closed the report or put another in its place.
  ASSERT_EQ(view, dynamic_cast<CReportView*>(doc->FindViewOfKind(KIND_REPORT))) << "the report stays open";
  // The results came in during the run, so the report is formatted again before it is read.
  FormatAll(view->ReportHelper());
  const std::string after = WithoutDates(ReportShows(view->ReportHelper(), 1));
  EXPECT_EQ(after.find("older result"), std::string::npos) << after;
  EXPECT_NE(after.find(Line200(1)), std::string::npos) << after;
}

TEST_F(LinkCheckRun, RecordsGoneOrLockedArePassedOverOrLoggedAndCounted) {
  // The set was found before these happened.
  ASSERT_EQ(Other().DeleteRecord(5, DEL_IMMEDIATE), ST_OK);
  ASSERT_EQ(Other().DeleteRecord(6, DEL_DEFERRED), ST_OK);
  // The lock is held by the second session and is not released before the run, so the write to
  // record 7 must fail.
  ASSERT_EQ(Other().LockRecord(7), ST_OK);
  RunChecker(false);
  // 5 and 6 are not records to check any more; 7 was read and checked,
  // and could not be written.
  EXPECT_EQ(Boxes().back(), "Processing completed.  Checked 18 field entries in 18 records.");
  EXPECT_EQ(Stored(7, F_STATUS), "");
  // The record after the locked one has its result, so the failed write did not end the run.
  EXPECT_EQ(WithoutDates(Stored(8, F_STATUS)), Line200(8));
  const std::vector<std::string> lines = LogLines();
  // The log names the record by its number and its title, and LogLines has taken the date and time
  // off.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "7 (Page 7): Record not changed because it was locked by another user."),
            lines.end())
      << ::testing::PrintToString(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Dead URL Link Checker done");
}

TEST_F(LinkCheckRun, StopAnsweredYesEndsTheRunAndKeepsTheRecordsDone) {
  // At 0.2 s an answer, the run is still under way when Stop is pressed, and its last record is
  // still to be done.
  for (int32_t n = 1; n <= kRecords; ++n) Store(n, F_ADDRESS, server->Url("/slow/0.2?page=" + std::to_string(n)));
  Choose(false);
  dialogs.then<CCheckLinksStatusDlg>([&](CCheckLinksStatusDlg& status) {
    // Three finished entries are awaited because the checks below need the results of records 1
    // and 2 to have been written.
    ASSERT_TRUE(PumpUntil([&] { return status.Run().entriesChecked.load() >= 3; }));
    // The press brings up the question box, which takes the second queued answer. That box is
    // therefore already the last one when the next line looks.
    platform::Press(status, IDC_STATUS_STOP);
    EXPECT_EQ(Boxes().back(), "Processing interrupted by user. Stop processing?");
    PumpUntil([&] { return !status.IsWindowVisible(); });
  });
  // In order: the confirmation, the question whether to stop, the closing report.
  boxes.answer(IDYES).answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_DEAD_LINKS);
  const std::string report = Boxes().back();
  // How many entries were done depends on timing, so only the start of the report is compared.
  EXPECT_EQ(report.rfind("Processing stopped before completion.  Checked ", 0), 0u) << report;
  EXPECT_NE(Stored(1, F_STATUS), "");
  EXPECT_NE(Stored(2, F_STATUS), "");
  // The last record has no result, which shows that the run really ended early.
  EXPECT_EQ(Stored(kRecords, F_STATUS), "");
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  // The log's last line but one tells that the run was stopped; the closing line is the same as
  // that of a full run.
  EXPECT_EQ(lines[lines.size() - 2].rfind("Processing stopped before completion.  Checked ", 0), 0u);
  EXPECT_EQ(lines.back(), "Dead URL Link Checker done");
}

// A run over many addresses whose server is slow to answer asks about
// several at once, to the same host too: a hundred addresses that each keep
// their answer 0.3 s take a fraction of the thirty seconds they would one
// after another, and each record gets its own line.
TEST_F(LinkCheckRun, AHundredSlowAddressesAreAskedSeveralAtOnce) {
  constexpr int32_t kAddresses = 100;
  // The page number makes each address different, so a result written to the wrong record would be
  // noticed.
  const auto slow = [](int32_t n) { return server->Url("/slow/0.3?page=" + std::to_string(n)); };
  // The 20 records of the fixture get slow addresses and 80 more are added. Write answers the
  // number of the new record, which must be n for the checks below to read the right one.
  for (int32_t n = 1; n <= kRecords; ++n) Store(n, F_ADDRESS, slow(n));
  for (int32_t n = kRecords + 1; n <= kAddresses; ++n)
    ASSERT_EQ(testing_support::TextbaseFixture::Write(other, {{"Title", "Page " + std::to_string(n)}, {"Address", slow(n)}}),
              n);
  dialogs.then<CAskDeadLinkCheckDlg>([](CAskDeadLinkCheckDlg& dlg) {
    ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Address");
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
    // The found set has only the fixture's 20 records; the added ones are reached through the
    // whole textbase.
    platform::Press(dlg, Dlg::IDC_WHOLE_TEXTBASE);
    platform::Press(dlg, Dlg::IDC_REPLACE);
    platform::Press(dlg, IDOK);
  });
  WaitForTheRun();
  boxes.answer(IDYES).answer(IDOK);
  // The clock also covers the dialogs and the writing of the results, not just the requests.
  const auto start = std::chrono::steady_clock::now();
  docRunToolEntry(*doc, ID_TOOL_DEAD_LINKS);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(Boxes().back(), "Processing completed.  Checked 100 field entries in 100 records.");
  for (int32_t n = 1; n <= kAddresses; ++n)
    EXPECT_EQ(WithoutDates(Stored(n, F_STATUS)),
              "URL: '" + slow(n) + "'\n  Checked: *\n  Status: Live\n  Details: HTTP status 200 - Usual success response")
        << n;
  // A hundred answers of 0.3 s make 30 s in a row, so staying under 10 s takes more than three
  // requests at a time on average.
  EXPECT_LT(seconds, 10.0) << "one after another they take 30 s";
}

// Names that do not resolve are told so in about a lookup's time each,
// several at once: a few hundred take seconds (on a machine without a
// network, the resolver's five-second wait for each lost answer held every
// answer behind it, and 390 addresses took 77 s). The names are of the
// reserved "invalid" domain, which the checker never asks a name server
// about: nothing leaves the machine.
TEST_F(LinkCheckRun, AFewHundredNamesThatDoNotResolveAreToldInSeconds) {
  // Three names in each of 100 records make the 300 entries of the report, and no two names are
  // alike, so an answer kept from one name cannot serve another.
  constexpr int32_t kPages = 100, kPerPage = 3;
  const auto name = [](int32_t page, int k) {
    return "http://page-" + std::to_string(page) + "-" + std::to_string(k) + ".invalid/";
  };
  // Joins the names of one page with \x1F, the mark between the entries of a field; there is none
  // before the first.
  const auto addresses = [&](int32_t page) {
    std::string value;
    for (int k = 1; k <= kPerPage; ++k) value += (k > 1 ? "\x1F" : "") + name(page, k);
    return value;
  };
  // As in the test before, the fixture's records are rewritten and the rest are added, with their
  // numbers checked.
  for (int32_t n = 1; n <= kRecords; ++n) Store(n, F_ADDRESS, addresses(n));
  for (int32_t n = kRecords + 1; n <= kPages; ++n)
    ASSERT_EQ(testing_support::TextbaseFixture::Write(other, {{"Title", "Page " + std::to_string(n)}, {"Address", addresses(n)}}),
              n);
  dialogs.then<CAskDeadLinkCheckDlg>([](CAskDeadLinkCheckDlg& dlg) {
    ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Address");
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
    platform::Press(dlg, Dlg::IDC_WHOLE_TEXTBASE);
    platform::Press(dlg, Dlg::IDC_REPLACE);
    platform::Press(dlg, IDOK);
  });
  WaitForTheRun();
  boxes.answer(IDYES).answer(IDOK);
  const auto start = std::chrono::steady_clock::now();
  docRunToolEntry(*doc, ID_TOOL_DEAD_LINKS);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(Boxes().back(), "Processing completed.  Checked 300 field entries in 100 records.");
  for (int32_t n = 1; n <= kPages; ++n) {
    // The expected status has the three results in the order of the entries, joined by "\r\n", in
    // whatever order the lookups came back.
    std::string lines;
    for (int k = 1; k <= kPerPage; ++k)
      lines += (k > 1 ? "\r\n" : "") + ("URL: '" + name(n, k) +
                                         "'\n  Checked: *\n  Status: Error\n  Details: No connection could be made to the server");
    EXPECT_EQ(WithoutDates(Stored(n, F_STATUS)), lines) << n;
  }
  // The bound is for all 300 names together, so even a tenth of a second spent on each in turn
  // would break it.
  EXPECT_LT(seconds, 6.0);
}

// An address meant for the web that cannot be taken apart is told as
// malformed, not as one of a scheme that is never checked.
TEST_F(LinkCheckRun, AMalformedAddressIsToldAsSuch) {
  // Four entries: a bracket that is not closed; a port that is not a number, with the scheme in
  // capitals; the first one again without its scheme; and a scheme that is not checked.
  Store(1, F_ADDRESS, "http://[::1\x1FHTTPS://[::1]:x/\x1F[::1\x1Fmailto:someone@127.0.0.1");
  RunChecker(true);
  const auto line = [](const std::string& url, const std::string& status, const std::string& details) {
    return "URL: '" + url + "'\n  Checked: *\n  Status: " + status + "\n  Details: " + details;
  };
  const std::string malformed = "The address is not well formed, so it was not requested";
  EXPECT_EQ(WithoutDates(Stored(1, F_STATUS)),
            line("http://[::1", "Error", malformed) + "\r\n" + line("HTTPS://[::1]:x/", "Error", malformed) + "\r\n" +
                line("http://[::1", "Error", malformed) + "\r\n" +
                line("mailto:someone@127.0.0.1", "Not checked", "Only web addresses (http, https) and local files are checked"));
  // The malformed entries in record 1 must not keep the run from the records after it.
  EXPECT_EQ(WithoutDates(Stored(2, F_STATUS)), Line200(2));
}

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails (EFBIG; SIGXFSZ ignored), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    // The signal is ignored before the limit is lowered, because by default SIGXFSZ ends the
    // process at the first write past the limit.
    m_signal = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    // Only the soft limit goes down. The hard limit stays as it was, so the destructor may raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Undone in the opposite order: the limit is lifted while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &m_saved);
    signal(SIGXFSZ, m_signal);
  }
  // A copy would put the saved limit and signal handler back a second time, and too early while
  // the first object still lives.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_saved{};
  sighandler_t m_signal = SIG_DFL;
};

TEST_F(LinkCheckRun, AWriteTheDiskRefusesStopsTheRunAndIsNotToldAsSuccess) {
  // Held in an optional outside the responders, because one of them sets the limit and another
  // lifts it.
  std::optional<FileSizeLimit> limit;
  // The limit starts inside the options dialog, so that the fixture's own writes and the opening
  // of the document are behind it.
  dialogs.then<CAskDeadLinkCheckDlg>([&](CAskDeadLinkCheckDlg& dlg) {
    ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Address");
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
    // Room for the settings file, none for a page of the textbase's log.
    limit.emplace(4096);
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CCheckLinksStatusDlg>([&](CCheckLinksStatusDlg& status) {
    PumpUntil([&] { return !status.IsWindowVisible(); });
    // Lifted as soon as the status window is gone, so the rest of the run and the reads below work
    // without the limit.
    limit.reset();
  });
  // One answer more than in a run without trouble: the confirmation, the message about the failed
  // write, the closing report.
  boxes.answer(IDYES).answer(IDOK).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_DEAD_LINKS);
  // Covers the case that the status dialog's responder never ran. On an empty optional this does
  // nothing.
  limit.reset();
  const std::vector<std::string> shown = Boxes();
  ASSERT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown);
  // The message about the failed write must say something; its wording is not fixed here.
  EXPECT_FALSE(shown[1].empty());
  // The first record's write failed and ended the run; the records read
  // ahead of it, whose addresses were being asked about, are not counted.
  EXPECT_EQ(shown[2], "Processing stopped before completion.  Checked 1 field entry in 1 record.");
  EXPECT_EQ(Stored(1, F_STATUS), "");
  EXPECT_EQ(Stored(2, F_STATUS), "") << "no write after the failed one";
}

TEST_F(LinkCheckRun, TheFileCheckerWritesItsLinesOverTheWholeTextbase) {
  // Only the first of the two pictures exists, and it lies beside the textbase, where a bare name
  // is looked for.
  testing_support::writeFile(tb.folder() + "cover1.png", "x");
  // The string is written in two pieces because a hex escape takes in as many hex digits as
  // follow: in one piece, the "c" of "cover2" would become part of \x1F.
  Store(1, F_PICTURE, "cover1.png\x1F" "cover2.png");
  dialogs.then<CAskFileLinkCheckDlg>([](CAskFileLinkCheckDlg& dlg) {
    ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Picture");
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
    // Status keeps the dialog's default mode; only the scope is changed, from the current set to
    // the whole textbase.
    platform::Press(dlg, Dlg::IDC_WHOLE_TEXTBASE);
    platform::Press(dlg, IDOK);
  });
  WaitForTheRun();
  boxes.answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_FILE_CHECKER);
  // Records without a picture count as records but add no entries, hence 2 entries in 20 records.
  EXPECT_EQ(Boxes().back(), "Processing completed.  Checked 2 field entries in 20 records.");
  const std::string status = Stored(1, F_STATUS);
  // Both results are in one value, parted by "\r\n"; the second starts two characters after the
  // place found here.
  const size_t lineBreak = status.find("\r\n");
  ASSERT_NE(lineBreak, std::string::npos) << status;
  EXPECT_EQ(status.rfind("Found: cover1.png on ", 0), 0u) << status;
  EXPECT_EQ(status.substr(lineBreak + 2).rfind("NOT found: cover2.png on ", 0), 0u) << status;
  // A record with nothing to check gets no status at all.
  EXPECT_EQ(Stored(2, F_STATUS), "");
}

class LinkCheckOptions : public LinkCheckTest {};

TEST_F(LinkCheckOptions, TheListsOfferTheFieldsOfTheirTypes) {
  for (const int32_t mode : {LINKCHECK_URL, LINKCHECK_FILE}) {
    CDeadLinksCtx run;
    run.Init(doc, *doc->GetDBCtx(), mode);
    dialogs.then<CAskDeadLinkCheckDlg>([mode](CAskDeadLinkCheckDlg& dlg) {
      // Notes, a Rich Text field, is offered to the URL checker only, and Picture, an Image field,
      // to the file checker only. Year, a Number, is in neither list.
      const QStringList checked = mode == LINKCHECK_URL
                                      ? QStringList{"Title", "Address", "Status", "Code", "Checked", "Notes"}
                                      : QStringList{"Title", "Address", "Status", "Picture", "Code", "Checked"};
      // The status field's list is the same for both checkers: neither Picture nor Year can take a
      // result.
      EXPECT_EQ(Rows(dlg, Dlg::IDC_CHECKED_FIELD), checked);
      EXPECT_EQ(Rows(dlg, Dlg::IDC_STATUS_FIELD),
                (QStringList{"Title", "Address", "Status", "Code", "Checked", "Notes"}));
      EXPECT_EQ(dlg.GetWindowText().toStdString(),
                mode == LINKCHECK_URL ? "Dead URL Link Checker" : "File Existence Checker");
      // Nothing stored: no field chosen, the current set, add.
      EXPECT_TRUE(Rows(dlg, Dlg::IDC_CHECKED_FIELD).size() > 0);
      // No row may be selected beforehand, so the user has to choose both fields, which OK insists
      // on.
      EXPECT_TRUE(dlg.GetDlgItemWidget<QListWidget>(Dlg::IDC_CHECKED_FIELD)->selectedItems().isEmpty());
      EXPECT_TRUE(dlg.GetDlgItemWidget<QListWidget>(Dlg::IDC_STATUS_FIELD)->selectedItems().isEmpty());
      EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_CURRENT_SET), 1);
      EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_CURRENT_SET)->IsWindowEnabled());
      EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_ADD), 1);
      platform::Press(dlg, IDCANCEL);
    });
    // After Cancel AskOptions answers false, and the caller must not start a run.
    EXPECT_FALSE(run.AskOptions());
  }
}

TEST_F(LinkCheckOptions, StoredSettingsAreShownAndAStaleFieldReadsAsNone) {
  {
    // This context saves and is gone at the end of the block, so the one made later can know the
    // values only through the settings file.
    CDeadLinksCtx run;
    run.Init(doc, *doc->GetDBCtx(), LINKCHECK_FILE);
    run.checkedField = F_PICTURE;
    run.statusField = F_NOTES;
    run.replace = 1;
    run.SaveSettings();
  }
  const std::string file = testing_support::readFile(fwTextbaseSettingsFile(*doc->GetDBCtx()));
  // Fields are stored by number, not by name: Picture is 4 and Notes is 8.
  EXPECT_NE(file.find("[File_Checker]"), std::string::npos) << file;
  EXPECT_NE(file.find("FileField=4"), std::string::npos) << file;
  EXPECT_NE(file.find("FileStatus=8"), std::string::npos) << file;
  EXPECT_NE(file.find("FileStatusReplace=1"), std::string::npos) << file;
  CDeadLinksCtx run;
  run.Init(doc, *doc->GetDBCtx(), LINKCHECK_FILE);
  dialogs.then<CAskFileLinkCheckDlg>([](CAskFileLinkCheckDlg& dlg) {
    // The stored numbers must come back as the rows with those names, although a row's place in
    // the list is not the field's number.
    EXPECT_EQ(dlg.GetDlgItemWidget<QListWidget>(Dlg::IDC_CHECKED_FIELD)->currentItem()->text(), "Picture");
    EXPECT_EQ(dlg.GetDlgItemWidget<QListWidget>(Dlg::IDC_STATUS_FIELD)->currentItem()->text(), "Notes");
    EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_REPLACE), 1);
    platform::Press(dlg, IDOK);
  });
  ASSERT_TRUE(run.AskOptions());
  // OK without a change gives back what was stored.
  EXPECT_EQ(run.checkedField, F_PICTURE);
  EXPECT_EQ(run.statusField, F_NOTES);
  EXPECT_EQ(run.replace, 1);
  EXPECT_EQ(run.wholeTextbase, 0);
  // The other checker's settings are apart; a field the textbase no longer
  // has reads as none.
  ASSERT_TRUE(WritePrivateProfileString("Dead_URL_Links", "URLField", "2", fwTextbaseSettingsFile(*doc->GetDBCtx())));
  // The textbase has fields 1 to 8, so 99 stands for a field that has since gone.
  ASSERT_TRUE(WritePrivateProfileString("Dead_URL_Links", "StatusField", "99", fwTextbaseSettingsFile(*doc->GetDBCtx())));
  CDeadLinksCtx url;
  url.Init(doc, *doc->GetDBCtx(), LINKCHECK_URL);
  url.LoadSettings();
  // Each field number is judged by itself: the checked field stays 2 although the status field
  // falls back to 0.
  EXPECT_EQ(url.checkedField, F_ADDRESS);
  EXPECT_EQ(url.statusField, 0);
  // The file checker stored a 1 for replace just before; the URL checker has no such entry in its
  // own section and reads 0.
  EXPECT_EQ(url.replace, 0);
}

TEST_F(LinkCheckOptions, AnEmptySetForcesTheWholeTextbase) {
  // The fixture has found all records, so the document's set is dropped and the context's state is
  // marked empty as well.
  doc->SetCurrentSet(nullptr);
  doc->GetDBCtx()->SetState(STATE_SET_EMPTY, true);
  CDeadLinksCtx run;
  run.Init(doc, *doc->GetDBCtx(), LINKCHECK_URL);
  dialogs.then<CAskDeadLinkCheckDlg>([](CAskDeadLinkCheckDlg& dlg) {
    EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_WHOLE_TEXTBASE), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_CURRENT_SET), 0);
    // The choice of the current set is shown but disabled, so the user cannot start a run over
    // nothing.
    EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_CURRENT_SET)->IsWindowEnabled());
    ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Address");
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
    platform::Press(dlg, IDOK);
  });
  ASSERT_TRUE(run.AskOptions());
  // The user did not touch the scope; the whole textbase comes from what the dialog set up itself.
  EXPECT_EQ(run.wholeTextbase, 1);
}

TEST_F(LinkCheckOptions, OKRefusesWhatCannotBeRun) {
  CDeadLinksCtx run;
  run.Init(doc, *doc->GetDBCtx(), LINKCHECK_URL);
  dialogs.then<CAskDeadLinkCheckDlg>([&](CAskDeadLinkCheckDlg& dlg) {
    // Each press of OK meets the next refusal: no field to check, no field for the status, the
    // same field twice, a status field with validation. The dialog stays open between them, so
    // each step builds on the choices before it.
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You must specify a field to check.");
    ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Address");
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You must specify a field to receive the status.");
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Address");
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You cannot select the same field to both check and receive status.");
    // "Checked" is the one field of the links textbase that has valid-flags.
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Checked");
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "Cannot add URL status to 'Checked' because it has validation.");
    EXPECT_TRUE(dlg.IsWindowVisible());
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
    platform::Press(dlg, IDOK);
  });
  // One answer for each of the four refusals; the last OK must go through without a box.
  boxes.answer(IDOK).answer(IDOK).answer(IDOK).answer(IDOK);
  ASSERT_TRUE(run.AskOptions());
  // Exactly four boxes: the good choice brought up none.
  EXPECT_EQ(Boxes().size(), 4u);
  EXPECT_EQ(run.statusField, F_STATUS);
}


// Only http and https addresses are asked of a server, and only an entry
// without a scheme is taken as one: any other scheme is answered at once
// and nothing is sent, however the rest of it reads.
using LinkSchemes = DeadLinkCheck;

// The alias gives these tests a suite name of their own, and with it a server of their own.
TEST_F(LinkSchemes, OtherSchemesAreNotCheckedAndReachNoServer) {
  // Each entry carries the address of the running server, so one that was wrongly taken for a web
  // address would reach it and show up in the count of requests.
  const std::string at = "127.0.0.1:" + std::to_string(server->port());
  const std::string notChecked = "Only web addresses (http, https) and local files are checked";
  const size_t before = server->Requests().size();
  for (const std::string& entry : {"mailto:someone@" + at, "mailto:someone@" + at + "/status/200",
                                  "news:someone@" + at + "/group", "javascript:x@" + at + "/status/200",
                                  "x-unknown:someone@" + at + "/status/200", "ftp://" + at + "/status/200",
                                  "MAILTO:" + at}) {
    EXPECT_EQ(Check(entry), Live(entry, "Not checked", notChecked)) << entry;
  }
  EXPECT_EQ(server->Requests().size(), before) << ::testing::PrintToString(server->Requests());
}

TEST_F(LinkSchemes, AnEntryWithoutASchemeIsAWebAddress) {
  const std::string port = std::to_string(server->port());
  // "localhost:" followed by a port reads like a scheme too, yet it must be taken as a host and
  // its port. The other rows have no path, or a query straight after the port.
  const struct {
    std::string entry, url, status, details;
  } cases[] = {
      {"localhost:" + port + "/status/404", "http://localhost:" + port + "/status/404", "Dead",
       "HTTP status 404 - Not found"},
      {"localhost:" + port, "http://localhost:" + port, "Live", "HTTP status 200 - Usual success response"},
      {"127.0.0.1:" + port + "?page=1", "http://127.0.0.1:" + port + "?page=1", "Live",
       "HTTP status 200 - Usual success response"},
  };
  const size_t before = server->Requests().size();
  for (const auto& c : cases) EXPECT_EQ(Check(c.entry), Live(c.url, c.status, c.details)) << c.entry;
  // One request for each of the three rows shows that their answers came from the server.
  EXPECT_EQ(server->Requests().size(), before + std::size(cases));
}

class LinkCheckTimeouts : public LinkCheckRun {
 protected:
  // Runs the Dead URL Link Checker with this time-out typed in its options.
  // Answers the seconds the run took.
  double RunWithTimeOut(const std::string& seconds) {
    // The text of the time-out is captured by value, since the responder runs later, inside
    // docRunToolEntry.
    dialogs.then<CAskDeadLinkCheckDlg>([seconds](CAskDeadLinkCheckDlg& dlg) {
      ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Address");
      ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
      platform::Press(dlg, Dlg::IDC_REPLACE);
      platform::Type(dlg, Dlg::IDC_TIME_OUT, QString::fromStdString(seconds));
      platform::Press(dlg, IDOK);
    });
    WaitForTheRun();
    boxes.answer(IDYES).answer(IDOK);
    // The clock starts after the answers are queued but includes the dialogs, so the bounds in the
    // tests need some room above the time-out itself.
    const auto start = std::chrono::steady_clock::now();
    docRunToolEntry(*doc, ID_TOOL_DEAD_LINKS);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The seconds shown are those of the time-out, not of a measured wait.
  static std::string TimedOut(const std::string& url, int seconds) {
    return "URL: '" + url + "'\n  Checked: *\n  Status: Error\n  Details: No answer came in time (waited " +
           std::to_string(seconds) + " s)";
  }
};

TEST_F(LinkCheckTimeouts, LocalFilesAreCheckedAsFilesAndNothingIsSent) {
  testing_support::TempDir files;
  testing_support::writeFile(files.file("here.htm"), "x");
  testing_support::writeFile(files.file("with space.htm"), "x");
  const std::string here = files.file("here.htm"), gone = files.file("gone.htm");
  // A file address has its percent codes turned into characters before the file is looked for: %20
  // finds the file with a blank in its name.
  const std::string spaced = "file://" + files.file("with%20space.htm");
  Store(1, F_ADDRESS, here + "\x1F" + gone + "\x1F" + spaced + "\x1F" + "file://localhost" + gone);
  const size_t before = server->Requests().size();
  CDeadLinksCtx run;
  run.Init(nullptr, *doc->GetDBCtx(), LINKCHECK_URL);
  run.clock = FixedClock;
  std::string result;
  for (const std::string& entry : {here, gone, spaced, "file://localhost" + gone}) run.CheckURLEntry(entry, result);
  EXPECT_EQ(result, Live(here, "Live", "The local file exists") + "\r\n" +
                        Live(gone, "Dead", "The local file was not found") + "\r\n" +
                        Live(spaced, "Live", "The local file exists") + "\r\n" +
                        Live("file://localhost" + gone, "Dead", "The local file was not found"));
  EXPECT_EQ(server->Requests().size(), before) << "no http:/// request for a file";
}

TEST_F(LinkCheckTimeouts, ANameWithoutASchemeThatIsAFileBesideTheTextbaseIsCheckedAsThatFile) {
  testing_support::writeFile(tb.folder() + "beside.htm", "x");
  const size_t before = server->Requests().size();
  CDeadLinksCtx run;
  run.Init(nullptr, *doc->GetDBCtx(), LINKCHECK_URL);
  run.clock = FixedClock;
  std::string result;
  // Without the file beside the textbase, a name such as this would be taken as a web address
  // lacking its scheme and sent to a host called "beside.htm".
  run.CheckURLEntry("beside.htm", result);
  EXPECT_EQ(result, Live("beside.htm", "Live", "The local file exists"));
  EXPECT_EQ(server->Requests().size(), before) << "no request for a file";
}

TEST_F(LinkCheckTimeouts, TheOptionsShowTheTimeOutAndRefuseOneOutOfRange) {
  CDeadLinksCtx run;
  run.Init(doc, *doc->GetDBCtx(), LINKCHECK_URL);
  dialogs.then<CAskDeadLinkCheckDlg>([&](CAskDeadLinkCheckDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_TIME_OUT), "30") << "the default";
    ChooseField(dlg, Dlg::IDC_CHECKED_FIELD, "Address");
    ChooseField(dlg, Dlg::IDC_STATUS_FIELD, "Status");
    // One below the range, one above it, and one that is no number; all three get the same
    // message.
    for (const char* bad : {"0", "601", "soon"}) {
      platform::Type(dlg, Dlg::IDC_TIME_OUT, bad);
      platform::Press(dlg, IDOK);
      EXPECT_EQ(Boxes().back(), "Give the seconds to wait for each address, from 1 to 600.") << bad;
      EXPECT_TRUE(dlg.IsWindowVisible()) << bad;
    }
    platform::Type(dlg, Dlg::IDC_TIME_OUT, "7");
    platform::Press(dlg, IDOK);
  });
  // One answer for each refused value; 7 is accepted without a box.
  boxes.answer(IDOK).answer(IDOK).answer(IDOK);
  ASSERT_TRUE(run.AskOptions());
  // The dialog takes seconds and the run keeps milliseconds, so 7 becomes 7000.
  EXPECT_EQ(run.totalTimeoutMs, 7000);
  // A second context shows that OK stored the time-out, as it shares no memory with the first.
  CDeadLinksCtx next;
  next.Init(doc, *doc->GetDBCtx(), LINKCHECK_URL);
  dialogs.then<CAskDeadLinkCheckDlg>([&](CAskDeadLinkCheckDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_TIME_OUT), "7") << "kept with the settings";
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_FALSE(next.AskOptions());
}

TEST_F(LinkCheckTimeouts, AServerThatNeverAnswersHoldsItsCheckOnlyForTheTimeOut) {
  // The server would hold this answer for 600 s, so only the checker's own time-out can end the
  // request.
  Store(1, F_ADDRESS, server->Url("/slow/600"));
  const double seconds = RunWithTimeOut("1");
  EXPECT_EQ(WithoutDates(Stored(1, F_STATUS)), TimedOut(server->Url("/slow/600"), 1));
  // The records after the slow one have their usual results: a time-out is that record's result
  // and does not end the run.
  EXPECT_EQ(WithoutDates(Stored(2, F_STATUS)), Line200(2));
  EXPECT_EQ(WithoutDates(Stored(20, F_STATUS)), Line200(20));
  EXPECT_EQ(Boxes().back(), "Processing completed.  Checked 20 field entries in 20 records.");
  EXPECT_LT(seconds, 8.0) << "bounded by the time-out, not by the server";
}

TEST_F(LinkCheckTimeouts, TenSlowHostsAreCheckedInAboutOneTimeOut) {
  // Ten servers of their own (a host is its name and port), each holding
  // its request far past the time-out.
  std::vector<std::unique_ptr<LinkServer>> hosts;
  // The servers are kept in the vector until the test ends, as they must be there both during the
  // run and when their requests are read. Record n asks server n - 1.
  for (int32_t n = 1; n <= 10; ++n) {
    hosts.push_back(std::make_unique<LinkServer>());
    ASSERT_TRUE(hosts.back()->Running());
    Store(n, F_ADDRESS, hosts.back()->Url("/slow/600"));
  }
  const int timeOut = 3;
  const double seconds = RunWithTimeOut(std::to_string(timeOut));
  for (int32_t n = 1; n <= 10; ++n) {
    EXPECT_EQ(WithoutDates(Stored(n, F_STATUS)), TimedOut(hosts[n - 1]->Url("/slow/600"), timeOut)) << n;
    // Exactly one request each: an address that timed out is not asked a second time.
    EXPECT_EQ(hosts[n - 1]->Requests(), std::vector<std::string>{"HEAD /slow/600"}) << n;
  }
  EXPECT_EQ(WithoutDates(Stored(11, F_STATUS)), Line200(11));
  // One after the other they would take ten time-outs.
  EXPECT_LT(seconds, 3.0 * timeOut) << "the hosts were asked at once";
}

// What a new user met: the link checker's dates US-style where the user's
// locale writes the day first, and a form's creation time "12:06:11" for
// 00:06, its AM cut off.
class NewUserWalk5 : public DeadLinkCheck {
 protected:
  void TearDown() override {
    // The locale is put back before the base class tears down, because Ctx reaches it through the
    // document, which must still be open.
    Ctx().SetLocale(was);
    DeadLinkCheck::TearDown();
  }
  CTX& Ctx() { return *doc->GetDBCtx()->Ctx(); }
  std::string was = "<unset>";
  void UseLocale(const std::string& locale) {
    // Only the first call saves the locale; a later one would otherwise save the one set by the
    // round before.
    if (was == "<unset>") was = Ctx().Locale();
    Ctx().SetLocale(locale);
  }
};

TEST_F(NewUserWalk5, TheLinkCheckersDatesAndTimesAreTheUsersLocales) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_GB", "05/03/2026 14:07:09"},        // the day first, the 24-hour clock
      {"en_US", "3/5/2026 2:07:09\u202FPM"},  // the month first, the 12-hour clock with PM
  };
  for (const auto& [locale, when] : cases) {
    SCOPED_TRACE(locale);
    // Set before the check, since the date is written into the result while the entry is checked.
    UseLocale(locale);
    const std::string line = Check(server->Url("/status/200"));
    // The line break after the time makes the match end there, so a missing PM or one that should
    // not be there fails.
    EXPECT_NE(line.find(std::string("Checked: ") + when + "\n"), std::string::npos) << line;
  }
}

TEST_F(NewUserWalk5, AFormsCreationTimeIsNeverOnA12HourClockWithoutAmOrPm) {
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  // The 24-hour form needs two digits for the hour, 00 to 23, and nothing after the seconds.
  const QRegularExpression twentyFour("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$");
  // The 12-hour form has hours 1 to 12 without a leading zero and demands the marker. A bare
  // "12:06:11" for 00:06 does not match it, so under en_US it fails.
  const QRegularExpression twelve("^(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] (AM|PM)$");
  const struct {
    const char* locale;
    const QRegularExpression& clock;
  } cases[] = {
      {"en_US", twelve},      // fits whole with a plain space before its AM or PM
      {"en_GB", twentyFour},  // the locale's own clock
      {"ko_KR", twentyFour},  // the marker too long to keep: the 24-hour clock
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    UseLocale(c.locale);
    TBOBJINFO info;
    // The name carries the locale, so each round saves a form of its own.
    info.name = std::string("Stamped ") + c.locale;
    info.flags = OBJF_PUBLIC;
    const std::vector<uint8_t> body(16, 0);
    ASSERT_EQ(tbfSaveObject(header, OBJ_FORM, info, body), 0);
    // The time is read back from the stored form and not from info, so the check covers what was
    // really written and packed.
    const std::vector<uint8_t> stored = tbfGetObject(header, OBJ_FORM, info);
    // Unpack is given at least a full packed header to read.
    ASSERT_GE(stored.size(), TBOBJINFO::kPackedSize);
    TBOBJINFO read;
    ASSERT_TRUE(read.Unpack(stored));
    EXPECT_TRUE(c.clock.match(QString::fromStdString(read.createdTime)).hasMatch()) << read.createdTime;
    EXPECT_FALSE(read.createdDate.empty());
  }
}

}  // namespace
}  // namespace linktest
