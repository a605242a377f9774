// Benchmarks: 100,000 generated records shaped like the sample catalogue's
// (the same field numbers: titles, authors, subjects, notes, years, dates of
// acquisition day first), or like a real software catalogue's, the same on
// every run; and what every benchmark
// needs around them: scratch folders, timing, the number of records a run
// takes, the catalogue made as an empty textbase.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDBCtx;
class CTX;

namespace bench {

constexpr size_t kRecords = 100000;
// The size of a real software catalogue (a distribution's package index).
constexpr size_t kCatalogueRecords = 66000;

using Record = std::vector<std::pair<uint16_t, std::string>>;  // field number, value

// How the records are shaped. Sample: as the sample catalogue's, one to
// three entries in a multi-entry field and notes on half of them.
// Catalogue: as a real software catalogue's, in the sample's fields:
//   Title (2)       the package's name, unique, 3 to 40 characters, most
//                   sharing a family's prefix ("lib", "python3-", ...);
//                   records come in the order of their source's name, a
//                   source's packages together, as a package index has them
//   Subject (17)    its dependencies: 0 to 30 entries (median 4) of a few
//                   thousand names, one of them in a third of the records
//   Notes (21)      its description: a synopsis and 0 to 39 more lines
//                   (median about 500 bytes) of English words drawn from
//                   bench/words.txt by their rank (Zipf's law)
//   Shelf Mark (18) its version ("2:1.4.3-2+deb12u1"); Format (12) its
//                   section, one of 30; Year (10) its size in kilobytes
// With QUILLON_BENCH_PACKAGES naming a real package index (a distribution's
// Packages file, uncompressed), the catalogue's records are its packages
// in place of made ones, as many as it has at most: how a run checks that
// the made catalogue predicts the real one.
enum class Shape { Sample, Catalogue };

// The first `count` records (kRecords unless said) of a shape, made on
// first use; a longer run extends a shorter one, so the first records are
// always the same.
const std::vector<Record>& records(size_t count = kRecords, Shape shape = Shape::Sample);

// Whether field `fno` of the sample catalogue (samples/catalogue.cbb) has
// its text entries in the term index.
bool termText(uint16_t fno);

// The entries of a stored value (split at the entry separator 0x1F).
std::vector<std::string_view> entriesOf(std::string_view value);

// The records a run takes: QUILLON_BENCH_RECORDS when set, else kRecords
// (kCatalogueRecords for the catalogue's shape; at most a real package
// index's packages when one is named).
size_t recordCount(Shape shape = Shape::Sample);

// A new empty folder for one side's files ("<tmp>/quillon-<what>-<pid>/").
std::string scratchFolder(const std::string& what);

double secondsSince(std::chrono::steady_clock::time_point since);

// This process's processor time in seconds, every thread's: beside the
// wall clock, it tells work done from time spent waiting for the disk.
double cpuSeconds();

// Copies a closed textbase file for another side of a run, keeping its
// modification time: the copy is what the last clean close left, so its
// open skips the consistency check as the original's does (a copy with a
// time of its own is checked whole beside the session, and its first write
// waits for that check). False when the copy fails.
bool copyClosedTextbase(const std::string& from, const std::string& to);

// Makes the sample catalogue's structure (samples/catalogue.cbb) as an empty
// textbase `name` in `folder`; false when it cannot.
bool createCatalogue(CTX& ctx, const std::string& folder, const std::string& name);
// Writes the first `count` records of a shape into the open textbase as
// tbload does, through a write batch; false when a write fails.
bool writeRecords(CDBCtx& db, size_t count, Shape shape = Shape::Sample);

// The plain way to dump a closed textbase file: one SELECT of its live
// records' values in record and field order, each record written in the
// tagged format (the name of field n is fieldNames[n]) through a 64 KiB
// buffer by write(2), after the UTF-8 byte order mark, and the file synced.
// The records written, or -1 when the file cannot be read or written.
long plainDump(const std::string& textbase, const std::vector<std::string>& fieldNames, const std::string& out);

// The number a one-number SELECT gives on a database file, read by its
// own read-only connection beside any that has it open (such as
// "SELECT count(*) FROM records"): how a benchmark sees that its timed
// side did the work. -1 when the file or the statement cannot be read.
int64_t countIn(const std::string& file, const std::string& select);

// The resident memory the process holds now, in kilobytes.
long residentKilobytes();

// The most resident memory the process held since it was made, over what it
// held then, in megabytes (the kernel's high-water mark, reset at the start,
// after the heap has given back what earlier work freed).
struct PeakOverStart {
  PeakOverStart();
  double Megabytes() const;
  long start = 0;  // kilobytes
};

}  // namespace bench
