// Benchmark: 100,000 generated records of the sample catalogue imported
// from tagged, delimited and XML files (the XML converted first), each
// interruptible and express, into an empty catalogue; beside, in the same
// run, the engine's own bulk load of the same records into an empty
// catalogue (a write batch, as tbload does). The import reads, names,
// checks and writes what the bulk load only writes.
//
// It prints the times, the ratio to the bulk load (targets: at most 2, XML
// with its conversion at most 3) and the most resident memory each import
// held over what the process held before it ("peak_over_start_MB", target
// under 64 MB).
//
//   build/bench/import_bench   (QUILLON_BENCH_RECORDS=n for another count)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/tagged_text.h"
#include "engine/textbase.h"
#include "engine/xml_convert.h"

namespace {

void Escaped(std::string_view text, std::string& out) {
  for (char c : text) switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
}

struct World {
  World() : folder(bench::scratchFolder("import")) {
    CDBCtx db;
    db.Init(ctx);
    bench::createCatalogue(ctx, folder, "fields");
    dbOpenTextbase(db, folder, "fields", 0, 0, 4, {}, {}, 0);
    CDBHeader& header = *db.engPrimaryDBh();
    const auto& records = bench::records(bench::recordCount());
    std::ofstream tagged(folder + "in.txt", std::ios::binary), delimited(folder + "in.csv", std::ios::binary),
        xml(folder + "in.xml", std::ios::binary);
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<trl:Results xmlns:trl=\"urn:quillon:records\">\r\n"
           "<trl:Recordset>\r\n";
    std::string t, d, x;
    for (const auto& rec : records) {
      t.clear();
      d.clear();
      x = "<trl:Record>\r\n";
      std::vector<const std::string*> byField(header.FieldCount() + 1, nullptr);
      for (const auto& [fno, value] : rec) {
        byField[fno] = &value;
        t += tagFormatField(header.Field(fno)->name, value);
        const std::string name = header.getFldNameXML(fno);
        size_t start = 0;
        for (;;) {
          const size_t end = std::min(value.find('\x1F', start), value.size());
          x += "<trl:" + name + ">";
          Escaped(std::string_view(value).substr(start, end - start), x);
          x += "</trl:" + name + ">\r\n";
          if (end == value.size()) break;
          start = end + 1;
        }
      }
      for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
        if (header.Field(fno)->flags & (0x0001 | 0x0080 | 0x0100)) continue;
        if (fno > 1) d += ',';
        if (!byField[fno]) continue;
        d += '"';
        for (char c : *byField[fno]) d += c == '"' ? std::string("\"\"") : c == '\x1F' ? std::string("|") : std::string(1, c);
        d += '"';
      }
      tagged << t << "$\r\n";
      delimited << d << "\r\n";
      xml << x << "</trl:Record>\r\n";
    }
    xml << "</trl:Recordset>\r\n</trl:Results>\r\n";
  }
  ~World() { std::filesystem::remove_all(folder); }

  // The engine's bulk load into an empty catalogue.
  double Load() {
    const std::string name = "load" + std::to_string(++runs);
    bench::createCatalogue(ctx, folder, name);
    CDBCtx db;
    db.Init(ctx);
    dbOpenTextbase(db, folder, name, OPENF_EXCLUSIVE, 0, 4, {}, {}, 0);
    const auto start = std::chrono::steady_clock::now();
    if (!bench::writeRecords(db, bench::recordCount())) return 0;
    return bench::secondsSince(start);
  }

  double Import(uint8_t format, uint8_t method, double& peakMb, uint32_t& added) {
    const std::string name = "import" + std::to_string(++runs);
    bench::createCatalogue(ctx, folder, name);
    CDBCtx db;
    db.Init(ctx);
    dbOpenTextbase(db, folder, name, method == IMPMETHOD_EXPRESS ? OPENF_EXCLUSIVE : 0, 0, 4, {}, {}, 0);
    IMPDESC d;
    d.Init(db, 0, 1);
    d.format = format;
    d.method = method;
    // Written as they are, as the bulk load writes them (the generated
    // dates are day first, which the catalogue's rules would refuse).
    d.validation = IMPVALID_ACCEPT;
    d.writeExceptions = 1;
    d.exceptionFile = folder + name + ".x00";
    d.importFile = folder + (format == IMPFMT_TAGGED ? "in.txt" : format == IMPFMT_DELIMITED ? "in.csv" : "in.xml");
    const bench::PeakOverStart memory;
    const auto start = std::chrono::steady_clock::now();
    if (format == IMPFMT_XML) {
      XMLTransCtx conversion;
      conversion.Initialize(db, d);
      if (conversion.Convert() != ST_OK) return 0;
    }
    CImportCtx import;
    if (import.Initialize(db, d, 1) != ST_OK || import.InitializeImport() != 0) return 0;
    imxRunImport(import, d, 0);
    const double seconds = bench::secondsSince(start);
    // The converted file is the import's to remove, as the program does.
    if (format == IMPFMT_XML) std::filesystem::remove(d.importFile);
    peakMb = memory.Megabytes();
    added = d.added.load();
    return seconds;
  }

  CTX ctx;
  std::string folder;
  int runs = 0;
};

World* g_world = nullptr;

void Import(benchmark::State& state, uint8_t format, uint8_t method) {
  double imported = 0, loaded = 0;
  double peakMb = 0;
  uint32_t added = 0;
  for (auto _ : state) {
    imported = g_world->Import(format, method, peakMb, added);
    loaded = g_world->Load();
  }
  // A ratio means something only when both sides wrote every record.
  const size_t wanted = bench::recordCount();
  if (imported <= 0 || added != wanted) {
    state.SkipWithError(("the import added " + std::to_string(added) + " of " + std::to_string(wanted) +
                         " records" + (imported <= 0 ? " (it could not start or its conversion failed)" : ""))
                            .c_str());
    return;
  }
  if (loaded <= 0) {
    state.SkipWithError("the bulk load did not run");
    return;
  }
  state.counters["import_s"] = imported;
  state.counters["bulk_load_s"] = loaded;
  state.counters["ratio"] = imported / loaded;
  state.counters["added"] = added;
  state.counters["peak_over_start_MB"] = peakMb;
}

void BM_ImportTagged(benchmark::State& s) { Import(s, IMPFMT_TAGGED, IMPMETHOD_INTERRUPTIBLE); }
void BM_ImportTaggedExpress(benchmark::State& s) { Import(s, IMPFMT_TAGGED, IMPMETHOD_EXPRESS); }
void BM_ImportDelimited(benchmark::State& s) { Import(s, IMPFMT_DELIMITED, IMPMETHOD_INTERRUPTIBLE); }
void BM_ImportDelimitedExpress(benchmark::State& s) { Import(s, IMPFMT_DELIMITED, IMPMETHOD_EXPRESS); }
void BM_ImportXml(benchmark::State& s) { Import(s, IMPFMT_XML, IMPMETHOD_INTERRUPTIBLE); }
void BM_ImportXmlExpress(benchmark::State& s) { Import(s, IMPFMT_XML, IMPMETHOD_EXPRESS); }

BENCHMARK(BM_ImportTagged)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ImportTaggedExpress)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ImportDelimited)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ImportDelimitedExpress)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ImportXml)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ImportXmlExpress)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    World world;
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks();
    g_world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
