// Benchmarks: the generated records and the helpers around them.
#include "bench/bench_records.h"

#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <unordered_set>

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
// and subjects, some ISBNs, notes on some. Field numbers are the sample's.
namespace {

// Makes records until there are `count`, going on from where the last
// call stopped.
void makeRecords(std::vector<Record>& out, std::mt19937& rng, size_t count) {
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
    r.emplace_back(17, entries([&] { return phrase(2) + " -- " + phrase(1); }, 3));
    r.emplace_back(18, "SC 823." + std::to_string(rng() % 1000) + " ABC");
    r.emplace_back(19, "1");
    r.emplace_back(20, std::to_string(1 + rng() % 28) + "/0" + std::to_string(1 + rng() % 9) + "/19" +
                           std::to_string(50 + rng() % 50));
    if (rng() % 2 == 0) r.emplace_back(21, phrase(20 + static_cast<int>(rng() % 40)) + ".");
    out.push_back(std::move(r));
  }
}

// --- the catalogue's shape -------------------------------------------------

// A number in [0, 1) from the generator, the same with every library.
double unit(std::mt19937& rng) { return static_cast<double>(rng()) / 4294967296.0; }

// A whole number near `median`, spread as sizes and counts of real
// catalogues are (log-normal), kept within [least, most].
int lognormal(std::mt19937& rng, double median, double spread, int least, int most) {
  // Box-Muller from two draws, so that the numbers do not depend on the
  // standard library's distributions.
  const double u = 1.0 - unit(rng), v = unit(rng);
  const double normal = std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  const double n = std::round(median * std::exp(spread * normal));
  return static_cast<int>(std::clamp(n, static_cast<double>(least), static_cast<double>(most)));
}

// Draws ranks 0..n-1 by Zipf's law (rank r in proportion to 1/(r+1)).
class Zipf {
 public:
  explicit Zipf(size_t n) : cumulative_(n) {
    double sum = 0;
    for (size_t r = 0; r < n; ++r) cumulative_[r] = sum += 1.0 / static_cast<double>(r + 1);
  }
  size_t operator()(std::mt19937& rng) const {
    const double at = unit(rng) * cumulative_.back();
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), at);
    return std::min(static_cast<size_t>(it - cumulative_.begin()), cumulative_.size() - 1);
  }

 private:
  std::vector<double> cumulative_;
};

// The English words of descriptions, most frequent first (bench/words.txt:
// common words, then a sample of the en_US spelling dictionary).
const std::vector<std::string>& englishWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/bench/words.txt");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(line);
    if (out.empty()) out.push_back("package");  // a run without the source tree still makes records
    return out;
  }();
  return words;
}

// The families of package names: how a source of the family is named, and
// the names of the packages it makes ("%" the source's stem), with weights
// as a distribution has them.
struct Family {
  const char* source;                 // the source's name, "%" its stem
  std::vector<const char*> packages;  // the first always, the rest at random
  const char* section;                // the section of its packages, "" any
  int weight;
};

const std::vector<Family>& families() {
  static const std::vector<Family> all = {
      {"%", {"%", "%-doc", "%-data", "%-common", "%-utils"}, "", 30},
      {"%", {"lib%1", "lib%-dev", "%-tools", "lib%-doc"}, "libs", 24},
      {"python-%", {"python3-%", "python-%-doc"}, "python", 10},
      {"golang-github-%", {"golang-github-%-dev"}, "golang", 6},
      {"rust-%", {"librust-%-dev"}, "rust", 6},
      {"r-cran-%", {"r-cran-%"}, "gnu-r", 5},
      {"node-%", {"node-%"}, "javascript", 5},
      {"haskell-%", {"libghc-%-dev", "libghc-%-doc", "libghc-%-prof"}, "haskell", 4},
      {"ruby-%", {"ruby-%"}, "ruby", 3},
      {"php-%", {"php-%"}, "php", 2},
      {"fonts-%", {"fonts-%"}, "fonts", 2},
      {"perl-%", {"lib%-perl"}, "perl", 3},
  };
  return all;
}

constexpr const char* kSections[30] = {
    "admin", "cli-mono", "comm",  "database", "debug",   "devel",  "doc",      "editors", "electronics", "embedded",
    "fonts", "games",    "gnome", "golang",   "graphics", "gnu-r", "haskell",  "httpd",   "interpreters", "javascript",
    "kde",   "libdevel", "libs",  "mail",     "math",    "net",    "perl",     "php",     "python",       "rust"};

// Makes catalogue-shaped records, a catalogue of kCatalogueRecords at a
// time (more records are a second catalogue after the first, as two
// package indexes read one after the other are), each in the order of its
// sources' names.
class CatalogueMaker {
 public:
  void Make(std::vector<Record>& out, size_t count) {
    while (out.size() < count) MakeBlock(out);
  }

 private:
  struct Source {
    std::string name, stem, version;
    const Family* family;
  };

  // A stem: one or two words of the dictionary (not the common words),
  // sometimes with a number, lower case as package names are.
  std::string Stem() {
    const auto& words = englishWords();
    const size_t common = std::min<size_t>(100, words.size() - 1);
    auto word = [&] { return words[common + rng_() % (words.size() - common)]; };
    std::string stem = word();
    if (rng_() % 3 == 0) stem += (rng_() % 2 ? "-" : "") + word();
    if (rng_() % 5 == 0) stem += std::to_string(rng_() % 10);
    return stem;
  }

  std::string Version() {
    std::string v;
    if (rng_() % 10 == 0) v += std::to_string(1 + rng_() % 3) + ":";
    v += std::to_string(lognormal(rng_, 2, 1.2, 0, 40)) + "." + std::to_string(rng_() % 30);
    if (rng_() % 2) v += "." + std::to_string(rng_() % 20);
    const unsigned kind = rng_() % 6;
    if (kind == 0) v += "+dfsg";
    else if (kind == 1) v += "~rc" + std::to_string(1 + rng_() % 3);
    else if (kind == 2) v += "+git20" + std::to_string(100000 + rng_() % 900000);
    v += "-" + std::to_string(1 + rng_() % 6);
    if (rng_() % 8 == 0) v += "+deb12u" + std::to_string(1 + rng_() % 3);
    return v;
  }

  // A name no record has yet, of 3 to 40 characters.
  std::string Unique(std::string name) {
    if (name.size() > 40) name.resize(40);
    while (!name.empty() && (name.back() == '-' || name.back() == '.')) name.pop_back();
    while (name.size() < 3) name += "x";
    std::string tried = name;
    for (int n = 2; !names_.insert(tried).second; ++n) {
      const std::string suffix = std::to_string(n);
      tried = name.substr(0, std::min(name.size(), 40 - suffix.size())) + suffix;
    }
    return tried;
  }

  // The names dependencies are drawn from, most depended on first: libc6
  // (in a third of the records), then a few thousand others, some with a
  // version they need.
  void MakeDependencies() {
    dependencies_ = {"libc6 (>= 2.34)"};
    while (dependencies_.size() < 3000) {
      std::string name = rng_() % 2 ? "lib" + Stem() + std::to_string(rng_() % 4) : Stem();
      if (rng_() % 3 == 0) name += " (>= " + Version() + ")";
      dependencies_.push_back(std::move(name));
    }
  }

  std::string Depends() {
    const int n = rng_() % 12 == 0 ? 0 : lognormal(rng_, 4, 0.8, 1, 30);
    std::vector<size_t> picked;
    if (n > 0 && unit(rng_) < 0.36) picked.push_back(0);
    static const Zipf rest(2999);
    while (static_cast<int>(picked.size()) < n) {
      const size_t d = 1 + rest(rng_);
      if (std::find(picked.begin(), picked.end(), d) == picked.end()) picked.push_back(d);
    }
    std::string s;
    for (size_t d : picked) s += (s.empty() ? "" : "\x1F") + dependencies_[d];
    return s;
  }

  // A synopsis, then lines of about 70 bytes: a median of some 500 bytes.
  std::string Description() {
    const auto& words = englishWords();
    static const Zipf rank(englishWords().size());
    std::string s;
    const int synopsis = 3 + static_cast<int>(rng_() % 7);
    for (int i = 0; i < synopsis; ++i) s += (i ? " " : "") + words[rank(rng_)];
    const int lines = lognormal(rng_, 7, 0.7, 1, 40) - 1;
    for (int l = 0; l < lines; ++l) {
      s += "\r\n";
      const size_t end = s.size() + 60 + rng_() % 16;
      for (bool first = true; s.size() < end; first = false) s += (first ? "" : " ") + words[rank(rng_)];
      if (rng_() % 4 == 0) s += ".";
    }
    return s;
  }

  void MakeBlock(std::vector<Record>& out) {
    if (dependencies_.empty()) MakeDependencies();
    std::vector<Source> sources;
    int total = 0;
    for (const Family& f : families()) total += f.weight;
    size_t packages = 0;
    while (packages < kCatalogueRecords) {
      int pick = static_cast<int>(rng_() % static_cast<unsigned>(total));
      const Family* family = &families().front();
      for (const Family& f : families())
        if ((pick -= f.weight) < 0) {
          family = &f;
          break;
        }
      Source source{family->source, Stem(), Version(), family};
      source.name.replace(source.name.find('%'), 1, source.stem);
      packages += 1 + family->packages.size() / 2;  // on average
      sources.push_back(std::move(source));
    }
    std::stable_sort(sources.begin(), sources.end(),
                     [](const Source& a, const Source& b) { return a.name < b.name; });
    const size_t end = out.size() + kCatalogueRecords;
    for (const Source& source : sources) {
      const auto& names = source.family->packages;
      for (size_t p = 0; p < names.size() && out.size() < end; ++p) {
        if (p > 0 && rng_() % 2) continue;
        std::string name = names[p];
        name.replace(name.find('%'), 1, source.stem);
        const bool doc = name.size() > 4 && name.compare(name.size() - 4, 4, "-doc") == 0;
        const bool dev = name.size() > 4 && name.compare(name.size() - 4, 4, "-dev") == 0;
        std::string section = doc ? "doc" : dev ? "libdevel" : source.family->section;
        if (section.empty()) section = kSections[rng_() % std::size(kSections)];
        Record r;
        r.emplace_back(2, Unique(name));
        r.emplace_back(10, std::to_string(lognormal(rng_, 300, 1.8, 1, 2000000)));
        r.emplace_back(12, section);
        std::string depends = Depends();
        if (!depends.empty()) r.emplace_back(17, std::move(depends));
        r.emplace_back(18, source.version);
        r.emplace_back(21, Description());
        out.push_back(std::move(r));
      }
    }
  }

  std::mt19937 rng_{20261216};
  std::unordered_set<std::string> names_;
  std::vector<std::string> dependencies_;
};

}  // namespace

// A real package index in the catalogue's fields (QUILLON_BENCH_PACKAGES
// names a distribution's Packages file, uncompressed): the name, its size,
// section, version, its dependencies' names (the first of each choice,
// without versions) and its description as the file has it. Read once; a
// file that cannot be read gives none.
const std::vector<Record>& packagesFromFile() {
  static std::vector<Record> out;
  static bool read = false;
  if (read) return out;
  read = true;
  const char* path = std::getenv("QUILLON_BENCH_PACKAGES");
  if (!path) return out;
  std::ifstream in(path);
  std::string line, field, description, depends;
  Record r;
  const auto finish = [&] {
    if (!r.empty()) {
      if (!depends.empty()) r.emplace_back(17, depends);
      if (!description.empty()) r.emplace_back(21, description);
      std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      out.push_back(std::move(r));
    }
    r.clear();
    description.clear();
    depends.clear();
    field.clear();
  };
  while (std::getline(in, line)) {
    if (line.empty()) {
      finish();
      continue;
    }
    if (line[0] == ' ') {
      if (field == "Description") description += "\n" + line.substr(1);
      continue;
    }
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    field = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    if (field == "Package") r.emplace_back(2, value);
    else if (field == "Installed-Size") r.emplace_back(10, value);
    else if (field == "Section") r.emplace_back(12, value);
    else if (field == "Version") r.emplace_back(18, value);
    else if (field == "Description") description = value;
    else if (field == "Depends")
      for (size_t at = 0; at < value.size();) {
        size_t end = value.find(',', at);
        if (end == std::string::npos) end = value.size();
        const size_t start = value.find_first_not_of(' ', at);
        const size_t stop = value.find_first_of(" (|:,", start);
        if (start < end) {
          if (!depends.empty()) depends += '\x1F';
          depends += value.substr(start, std::min(stop, end) - start);
        }
        at = end + 1;
      }
  }
  finish();
  return out;
}

const std::vector<Record>& records(size_t count, Shape shape) {
  static std::vector<Record> sample, catalogue;
  if (shape == Shape::Catalogue && !packagesFromFile().empty()) return packagesFromFile();
  if (shape == Shape::Catalogue) {
    static CatalogueMaker maker;
    if (catalogue.size() < count) maker.Make(catalogue, count);
    return catalogue;
  }
  static std::mt19937 rng(20240305);
  if (sample.size() < count) makeRecords(sample, rng, count);
  return sample;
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

size_t recordCount(Shape shape) {
  const char* n = std::getenv("QUILLON_BENCH_RECORDS");
  const size_t wanted = n ? std::strtoul(n, nullptr, 10) : 0;
  const size_t count = wanted ? wanted : shape == Shape::Catalogue ? kCatalogueRecords : kRecords;
  const size_t real = shape == Shape::Catalogue ? packagesFromFile().size() : 0;
  return real ? std::min(count, real) : count;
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
  // What the heap kept of earlier work goes back first: counted as held at
  // the start, it would hide as much of what the work itself takes.
  malloc_trim(0);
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
