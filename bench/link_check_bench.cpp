// Benchmark: the Dead URL Link Checker's worker (admDeadLinksThread) over
// 10,000 records with one address each, every one a HEAD request to the
// HTTP server of the tests on loopback (tests/admin/link_server.py) and a
// result line written back into the record, beside a plain libcurl loop
// making the same HEAD requests to the same server in the same run (one
// handle, the same options; no record read or written). The worker reports
// its ratio to the loop ("ratio"; the aim is at most 1.3).
//
//   build/bench/link_check_bench
//   QUILLON_BENCH_RECORDS=2000 build/bench/link_check_bench   (fewer records)
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "admin/dead_links.h"
#include "bench/bench_program.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "tests/admin/link_server.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::secondsSince;

constexpr size_t kDefaultRecords = 10000;
// This number and kStatus must match the [field 2] and [field 3] sections of kDefinition; the
// title is field 1 and is written by its bare number.
constexpr uint16_t kAddress = 2;
constexpr uint16_t kStatus = 3;

const char* const kDefinition = R"([textbase]
format=1
description=Addresses to check
[field 1]
name=Title
type=1
index=0x11
[field 2]
name=Address
type=1
index=0
[field 3]
name=Status
type=1
index=0
)";

// Reads the environment on each call, so the variable must not change during a run: the address
// list, the records written and the final count check all rely on the same answer.
size_t RecordCount() {
  const char* text = std::getenv("QUILLON_BENCH_RECORDS");
  return text ? static_cast<size_t>(std::strtoul(text, nullptr, 10)) : kDefaultRecords;
}

// Built on the first call and kept until the program exits, so both benchmarks talk to the same
// server.
linktest::LinkServer& Server() {
  static linktest::LinkServer server;
  return server;
}

// Turns a zero-based index into a one-based record number: index 0 gives record=1, matching the
// title "Page 1". Both benchmarks take their addresses from here.
std::string AddressOf(size_t i) { return Server().Url("/status/200?record=" + std::to_string(i + 1)); }

// Carries the loop's time over to BM_Checker. It stays 0 when the loop has not run, and the
// checker then reports no ratio.
double& loopSeconds() {
  static double seconds = 0;
  return seconds;
}

// libcurl aborts a transfer when a callback returns less than it was handed, so the full byte
// count is returned to discard each header.
size_t NoBody(char*, size_t size, size_t count, void*) { return size * count; }

void BM_CurlLoop(benchmark::State& state) {
  if (!Server().Running()) state.SkipWithError("no server");
  std::vector<std::string> urls;
  // The addresses are built before the clock starts, so only handle setup, requests and cleanup
  // are timed.
  for (size_t i = 0; i < RecordCount(); ++i) urls.push_back(AddressOf(i));
  for (auto _ : state) {
    const auto start = Clock::now();
    CURL* curl = curl_easy_init();
    for (const std::string& url : urls) {
      // A reset clears the options but keeps open connections and the DNS cache, so the connection
      // can be reused while every option has to be set again.
      curl_easy_reset(curl);
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      curl_easy_setopt(curl, CURLOPT_USERAGENT, "Trellic Dead Links Checker");
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &NoBody);
      long code = 0;
      // curl_easy_perform also succeeds on HTTP error statuses, so the response code is checked
      // separately.
      if (curl_easy_perform(curl) != CURLE_OK || curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK ||
          code != 200)
        state.SkipWithError("a request failed");
    }
    curl_easy_cleanup(curl);
    loopSeconds() = secondsSince(start);
    state.counters["seconds"] = loopSeconds();
  }
  state.counters["requests"] = static_cast<double>(urls.size());
}

// Creates a textbase from the definition, opens it and fills it with one address per record, all
// untimed; only the worker's run is measured.
void BM_Checker(benchmark::State& state) {
  bench::ProgramContext program("link-check");
  CTX& ctx = program.context();
  const std::string folder = bench::scratchFolder("link-check-textbase");
  testing_support::writeFile(folder + "links.cbb", kDefinition);
  {
    // The block ends the header's life before the textbase is opened below under the same folder
    // and name.
    auto header = std::make_unique<CDBHeader>();
    tagTFILE* def = tFileOpen(ctx, folder + "links.cbb", TFO_READ);
    const bool read = def && dbRestore(ctx, *header, def, {}) == ST_OK;
    tclose(def);
    header->Database().BindDBFSpec(ctx, folder, "links");
    if (!read || header->Database().InitializeDB(0, 1) != ST_OK) state.SkipWithError("no textbase");
  }
  CDBCtx db;
  db.Init(ctx);
  if (dbOpenTextbase(db, folder, "links", OPENF_EXCLUSIVE, 0, 4, {}, {}, 0) != ST_OK) {
    state.SkipWithError("cannot open the textbase");
    return;
  }
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  data.BeginWriteBatch();
  for (size_t i = 0; i < RecordCount(); ++i) {
    CFValueList values;
    values.Initialize(db);
    values.AddValue(1)->setData("Page " + std::to_string(i + 1));
    values.AddValue(kAddress)->setData(AddressOf(i));
    int32_t recno = 0;
    data.WriteRecord(values, recno, 0, 1);
  }
  data.EndWriteBatch();
  for (auto _ : state) {
    CDeadLinksCtx run;
    run.Init(nullptr, db, LINKCHECK_URL);
    run.checkedField = kAddress;
    run.statusField = kStatus;
    run.wholeTextbase = 1;
    run.replace = 1;
    // Set before the clock starts and cleared after the time is taken, so neither call counts.
    data.setUpdateSetting(UPD_BULK);
    const auto start = Clock::now();
    // Called directly rather than on a thread of its own, so the elapsed time spans the whole
    // call.
    admDeadLinksThread(&run);
    const double took = secondsSince(start);
    data.clearUpdateSetting(UPD_BULK);
    // A run that stopped early would look fast, so the count must equal the records written.
    if (run.entriesChecked.load() != RecordCount()) state.SkipWithError("entries left unchecked");
    state.counters["seconds"] = took;
    // For example, 2.6 s against a loop of 2.0 s gives 1.3.
    if (loopSeconds() > 0) state.counters["ratio"] = took / loopSeconds();
  }
  dbCloseTextbase(db);
  std::error_code ignored;
  // With an error code passed in, a failed removal is ignored instead of throwing.
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  benchmark::Initialize(&argc, argv);
  using Run = void (*)(benchmark::State&);
  // The loop must come first, since the checker divides by the time it leaves behind.
  const std::pair<const char*, Run> runs[] = {{"links/plain libcurl loop", BM_CurlLoop},
                                              {"links/dead link checker", BM_Checker}};
  for (const auto& [name, run] : runs)
    benchmark::RegisterBenchmark(name, run)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
