// Benchmark: 1,000 messages, each with a 64 KiB attachment, sent by
// CUT_SMTPClient::SendMailMessage over one connection to the aiosmtpd test
// server on loopback (tests/mail/smtp_fixture.py, accepting and dropping
// what it gets); beside it Python's smtplib sending the same message bytes
// over one connection to the same server in the same run. Reports both
// rates ("messages_per_s"), the client's ratio to smtplib ("ratio"; the aim
// is at most 1.5) and how much the client's resident memory grew
// ("rss_growth_mb"; the aim is under 32).
//
//   build/bench/smtp_bench
//   QUILLON_BENCH_MESSAGES=100 build/bench/smtp_bench   (fewer messages)
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_records.h"
#include "bench/bench_smtp_server.h"
#include "mail/message.h"
#include "mail/smtp.h"

namespace {

using Clock = std::chrono::steady_clock;

int messageCount() {
  const char* text = std::getenv("QUILLON_BENCH_MESSAGES");
  return text ? std::max(1, std::atoi(text)) : 1000;
}

struct Shared {
  std::filesystem::path dir;
  std::string attachment;  // path of the 64 KiB file
  std::string captured;    // one message as the server received it
  double pythonSeconds = 0;
};

Shared& shared() {
  static Shared s;
  return s;
}

void fill(CUT_Msg& msg) {
  msg.AddHeaderField("Bench <bench@example.org>", kFieldFrom);
  msg.AddHeaderField("to@example.org", kFieldTo);
  msg.AddHeaderField("A report", kFieldSubject);
  msg.SetMessageBody("The report is attached.\r\n");
  msg.AddAttachment(shared().attachment.c_str());
}

bool prepare() {
  Shared& s = shared();
  if (!s.captured.empty()) return true;
  char pattern[] = "/tmp/quillon-smtp-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  s.dir = pattern;
  std::mt19937 random(1);
  std::string bytes(64 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  s.attachment = (s.dir / "report.bin").string();
  std::ofstream(s.attachment, std::ios::binary) << bytes;
  // One message through a saving server gives the bytes smtplib sends.
  std::filesystem::create_directory(s.dir / "capture");
  bench::SmtpServer server((s.dir / "capture").string(), {});
  CUT_SMTPClient client;
  client.SetPort(server.port());
  CUT_Msg msg;
  fill(msg);
  if (client.SMTPConnect("127.0.0.1") != 0 || client.SendMailMessage(msg) != 0) return false;
  client.SMTPClose();
  s.captured = bench::readAll((s.dir / "capture" / "001.eml").string());
  return !s.captured.empty();
}

void BM_Smtplib(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("could not capture a message");
    return;
  }
  Shared& s = shared();
  const std::string message = (s.dir / "message.eml").string();
  std::ofstream(message, std::ios::binary) << s.captured;
  std::filesystem::create_directory(s.dir / "python");
  bench::SmtpServer server((s.dir / "python").string(), {"--mode", "discard"});
  const std::string script =
      "import smtplib,sys,time\n"
      "data=open(sys.argv[2],'rb').read()\n"
      "s=smtplib.SMTP('127.0.0.1',int(sys.argv[1])); s.ehlo('localhost')\n"
      "t=time.perf_counter()\n"
      "for i in range(int(sys.argv[3])): s.sendmail('bench@example.org',['to@example.org'],data)\n"
      "print(time.perf_counter()-t); s.quit()\n";
  for (auto _ : state) {
    std::string command = std::string(MAIL_PYTHON) + " -c \"" + script + "\" " + std::to_string(server.port()) + " " +
                          message + " " + std::to_string(messageCount());
    FILE* pipe = popen(command.c_str(), "r");
    char out[64] = {};
    if (!pipe || !fgets(out, sizeof out, pipe)) state.SkipWithError("smtplib run failed");
    if (pipe) pclose(pipe);
    s.pythonSeconds = std::atof(out);
    state.counters["seconds"] = s.pythonSeconds;
    state.counters["messages_per_s"] = s.pythonSeconds > 0 ? messageCount() / s.pythonSeconds : 0;
  }
}

void BM_Client(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("could not capture a message");
    return;
  }
  Shared& s = shared();
  std::filesystem::create_directory(s.dir / "client");
  bench::SmtpServer server((s.dir / "client").string(), {"--mode", "discard"});
  CUT_SMTPClient client;
  client.SetPort(server.port());
  if (client.SMTPConnect("127.0.0.1") != 0) {
    state.SkipWithError("connect failed");
    return;
  }
  for (auto _ : state) {
    const long before = bench::residentKilobytes();
    const auto start = Clock::now();
    for (int i = 0; i < messageCount(); ++i) {
      CUT_Msg msg;
      fill(msg);
      if (client.SendMailMessage(msg) != 0) {
        state.SkipWithError("send failed");
        break;
      }
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["seconds"] = took;
    state.counters["messages_per_s"] = messageCount() / took;
    if (s.pythonSeconds > 0) state.counters["ratio"] = took / s.pythonSeconds;
    state.counters["rss_growth_mb"] = static_cast<double>(bench::residentKilobytes() - before) / 1024.0;
  }
  client.SMTPClose();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("smtp/python smtplib", BM_Smtplib)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("smtp/client", BM_Client)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (!shared().dir.empty()) std::filesystem::remove_all(shared().dir, ec);
}
