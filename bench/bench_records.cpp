// Benchmarks: the generated records and the helpers around them.
#include "bench/bench_records.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/tagged_text.h"
#include "engine/textbase.h"
#include "engine/values.h"

namespace bench {

// Records shaped like the sample's: the same fields, one to three authors
// and subjects, some ISBNs, notes on some (real-shaped: ten to fifteen
// subjects and long notes on every record). Field numbers are the sample's.
namespace {

// Makes records until there are `count`, going on from where the last
// call stopped.
void makeRecords(std::vector<Record>& out, std::mt19937& rng, size_t count, Shape shape) {
  static const char* words[] = {"history", "garden",  "river",   "letters", "voyage", "north",  "winter",
                                "house",   "account", "natural", "city",    "poems",  "memoir", "canal",
                                "island",  "church",  "science", "travels", "kings",  "stories"};
  static const char* names[] = {"Austen, Jane", "Hatherley, Stanley", "O'Hagan, Bridget", "Čapek, Karel",
                                "Brontë, Emily", "Tran, Mai",          "Woolf, Virginia",  "Søndergaard, Ida"};
  auto pick = [&](auto& list) { return std::string(list[rng() % std::size(list)]); };
  auto phrase = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + pick(words);
    return s;
  };
  auto entries = [&](auto make, int most, int least = 1) {
    std::string s;
    const int n = least + static_cast<int>(rng() % (most - least + 1));
    for (int i = 0; i < n; ++i) s += (i ? "\x1F" : "") + make();
    return s;
  };
  out.reserve(count);
  while (out.size() < count) {
    Record r;
    r.emplace_back(2, "The " + phrase(3 + static_cast<int>(rng() % 4)));
    if (rng() % 3 == 0) r.emplace_back(3, "or, " + phrase(4));
    r.emplace_back(4, entries([&] { return pick(names); }, 3));
    r.emplace_back(8, pick(names) + " & Sons");
    r.emplace_back(9, "London");
    r.emplace_back(10, std::to_string(1612 + rng() % 413));
    r.emplace_back(11, std::to_string(40 + rng() % 900));
    r.emplace_back(12, "Octavo");
    if (rng() % 4 == 0) r.emplace_back(15, entries([&] { return std::to_string(9780000000000ULL + rng()); }, 2));
    r.emplace_back(16, "English");
    if (shape == Shape::Real) r.emplace_back(17, entries([&] { return phrase(2) + " -- " + phrase(1); }, 15, 10));
    else r.emplace_back(17, entries([&] { return phrase(2) + " -- " + phrase(1); }, 3));
    r.emplace_back(18, "SC 823." + std::to_string(rng() % 1000) + " ABC");
    r.emplace_back(19, "1");
    r.emplace_back(20, std::to_string(1 + rng() % 28) + "/0" + std::to_string(1 + rng() % 9) + "/19" +
                           std::to_string(50 + rng() % 50));
    if (shape == Shape::Real) r.emplace_back(21, phrase(100 + static_cast<int>(rng() % 301)) + ".");
    else if (rng() % 2 == 0) r.emplace_back(21, phrase(20 + static_cast<int>(rng() % 40)) + ".");
    out.push_back(std::move(r));
  }
}

}  // namespace

const std::vector<Record>& records(size_t count, Shape shape) {
  static std::vector<Record> all[2];
  static std::mt19937 rng[2] = {std::mt19937(20240305), std::mt19937(20240305)};
  const auto s = static_cast<size_t>(shape);
  if (all[s].size() < count) makeRecords(all[s], rng[s], count, shape);
  return all[s];
}

bool termText(uint16_t fno) {
  return fno == 2 || fno == 4 || fno == 5 || fno == 6 || fno == 8 || fno == 9 || fno == 12 || fno == 13 ||
         fno == 15 || fno == 16 || fno == 17 || fno == 18;
}

std::vector<std::string_view> entriesOf(std::string_view value) {
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    const size_t end = value.find('\x1F', start);
    out.push_back(value.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

size_t recordCount() {
  const char* n = std::getenv("QUILLON_BENCH_RECORDS");
  const size_t wanted = n ? std::strtoul(n, nullptr, 10) : 0;
  return wanted ? wanted : kRecords;
}

std::string scratchFolder(const std::string& what) {
  const auto dir = std::filesystem::temp_directory_path() / ("quillon-" + what + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

double secondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool copyClosedTextbase(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  std::filesystem::last_write_time(to, std::filesystem::last_write_time(from, error), error);
  return !error;
}

bool createCatalogue(CTX& ctx, const std::string& folder, const std::string& name) {
  auto header = std::make_unique<CDBHeader>();
  tagTFILE* def = tFileOpen(ctx, std::string(QUILLON_SOURCE_DIR) + "/samples/catalogue.cbb", TFO_READ);
  const bool read = def && dbRestore(ctx, *header, def, {}) == ST_OK;
  tclose(def);
  if (!read) return false;
  header->Database().BindDBFSpec(ctx, folder, name);
  return header->Database().InitializeDB(0, 1) == ST_OK;
}

bool writeRecords(CDBCtx& db, size_t count, Shape shape) {
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  const std::vector<Record>& all = records(count, shape);
  data.BeginWriteBatch();
  for (size_t i = 0; i < count; ++i) {
    CFValueList values;
    values.Initialize(db);
    for (const auto& [fno, value] : all[i]) values.AddValue(fno)->setData(value);
    int32_t recno = 0;
    if (data.WriteRecord(values, recno, 0, 1) != ST_OK) return false;
  }
  return data.EndWriteBatch() == ST_OK;
}

namespace {

// Resident memory in kilobytes: now ("VmRSS:"), or the peak since the last
// reset ("VmHWM:").
long statusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return 0;
}

}  // namespace

long residentKilobytes() { return statusKilobytes("VmRSS:"); }

PeakOverStart::PeakOverStart() {
  std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts again from now
  start = statusKilobytes("VmRSS:");
}

double PeakOverStart::Megabytes() const { return static_cast<double>(statusKilobytes("VmHWM:") - start) / 1024.0; }

int64_t countIn(const std::string& file, const std::string& select) {
  sqlite3* db = nullptr;
  sqlite3_stmt* s = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, select.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

long plainDump(const std::string& textbase, const std::vector<std::string>& fieldNames, const std::string& out) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(textbase.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  sqlite3_stmt* select = nullptr;
  // Live records: neither deleted (0x08) nor passed over (0x80).
  const bool prepared =
      fd >= 0 && sqlite3_prepare_v2(db,
                                    "SELECT r.recno, v.fno, v.data FROM records r JOIN field_values v ON v.recno = r.recno "
                                    "WHERE (r.status & 136) = 0 ORDER BY r.recno, v.fno",
                                    -1, &select, nullptr) == SQLITE_OK;
  std::string buffer = "\xEF\xBB\xBF";
  constexpr size_t kBuffer = 64 * 1024;
  buffer.reserve(2 * kBuffer);
  bool written = true;
  auto flush = [&] {
    for (size_t at = 0; written && at < buffer.size();) {
      const ssize_t n = ::write(fd, buffer.data() + at, buffer.size() - at);
      if (n <= 0) written = false;
      else at += static_cast<size_t>(n);
    }
    buffer.clear();
  };
  long records = 0;
  int64_t current = 0;
  while (prepared && sqlite3_step(select) == SQLITE_ROW) {
    const int64_t recno = sqlite3_column_int64(select, 0);
    const auto fno = static_cast<size_t>(sqlite3_column_int(select, 1));
    const char* data = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
    const std::string_view value(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
    if (recno != current) {
      if (current) buffer += "$\r\n";
      buffer += tagRecordNumberLine(static_cast<int32_t>(recno));
      current = recno;
      ++records;
    }
    if (!value.empty() && fno < fieldNames.size()) buffer += tagFormatField(fieldNames[fno], value);
    if (buffer.size() >= kBuffer) flush();
  }
  if (current) buffer += "$\r\n";
  if (fd >= 0) {
    flush();
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return prepared && written ? records : -1;
}

}  // namespace bench
