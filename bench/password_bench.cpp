// Benchmark: one password check at the engine's default iteration count,
// beside the same PBKDF2-HMAC-SHA256 derivation called on OpenSSL directly.
//
//  - password/openssl: PKCS5_PBKDF2_HMAC with a 16-byte salt and a 32-byte
//    result at the count the engine writes.
//  - password/check: uPasswordMatches on a hash uHashPassword made;
//    "ratio" is its time over OpenSSL's (the check adds only the parsing).
//
// The time of one check ("seconds", processor time) is what the default is
// chosen by: about 0.2 s at most on the machine the program runs on.
//
//   build/bench/password_bench
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_records.h"
#include "engine/header.h"

namespace {

const std::string& stored() {
  static const std::string hash = uHashPassword("Open Sesame");
  return hash;
}

// The iteration count the engine's hash names (its second '$' field).
int defaultIterations() {
  const std::string& h = stored();
  const size_t from = h.find('$') + 1;
  return std::atoi(h.substr(from, h.find('$', from) - from).c_str());
}

double opensslSeconds = 0;

using bench::cpuSeconds;

void BM_OpenSsl(benchmark::State& state) {
  const std::string text = "OPENSESAME";
  const std::vector<uint8_t> salt(16, 0x5A);
  std::vector<uint8_t> out(32);
  const int iterations = defaultIterations();
  const double start = cpuSeconds();
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC(text.data(), static_cast<int>(text.size()), salt.data(), static_cast<int>(salt.size()),
                      iterations, EVP_sha256(), static_cast<int>(out.size()), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  opensslSeconds = (cpuSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["iterations"] = iterations;
  state.counters["seconds"] = opensslSeconds;
}

void BM_Check(benchmark::State& state) {
  const std::string& hash = stored();
  const double start = cpuSeconds();
  for (auto _ : state) {
    if (!uPasswordMatches("open sesame", hash)) state.SkipWithError("the password did not match");
  }
  const double seconds = (cpuSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["iterations"] = defaultIterations();
  state.counters["seconds"] = seconds;
  if (opensslSeconds > 0) state.counters["ratio"] = seconds / opensslSeconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Processor time: the machine's other work does not count against a check.
  benchmark::RegisterBenchmark("password/openssl", BM_OpenSsl)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  benchmark::RegisterBenchmark("password/check", BM_Check)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
