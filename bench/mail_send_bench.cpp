// Benchmark: Send Report as Mail, per record and silent as a script runs
// it, on 1,000 records of one address each: 1,000 one-record messages
// through the report form of one box, sent to the test SMTP server on
// loopback (tests/mail/smtp_fixture.py, saving what it receives); once with
// the report as the plain-text body, once as a plain-text attachment.
// Beside each, in the same run, Python's smtplib sends the same message
// bytes (those the server saved from the program's first run) to the same
// kind of server over one connection: the best plain way to send those
// messages, without writing a report. The two sides run five times each,
// turn about, and their medians are compared. Reports both rates
// ("messages_per_s", "smtplib_messages_per_s"), the ratio of the
// program's time to smtplib's ("ratio"; the aim is at most 1.5) and the
// program's largest resident memory growth over a run ("rss_growth_mb";
// the aim is under 32).
//
//   build/bench/mail_send_bench
//   QUILLON_BENCH_MESSAGES=100 build/bench/mail_send_bench   (fewer records)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "bench/bench_program.h"
#include "bench/bench_records.h"
#include "bench/bench_smtp_server.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "mail/send/doc_mail.h"
#include "mail/send/send_mail_report.h"
#include "platform/profile/private_profile.h"
#include "tests/app/app_environment.h"
#include "tests/support/temp_dir.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kDefinition = R"(# mail benchmark
[textbase]
format=1
description=Mail benchmark
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Email
type=1
index=0x300
)";

int recordCount() {
  const char* text = std::getenv("QUILLON_BENCH_MESSAGES");
  return text ? std::max(1, std::atoi(text)) : 1000;
}

// The textbase written, the program started with the textbase open on
// every record, and the report form saved.
struct Setup {
  Setup() {
    const std::string folder = dir.path().string() + "/";
    {
      CTX ctx;
      const std::string cbb = dir.file("bench.cbb");
      std::ofstream(cbb) << kDefinition;
      tagTFILE* file = tFileOpen(ctx, cbb, TFO_READ);
      CDBHeader header;
      if (!file || dbRestore(ctx, header, file, {}) != ST_OK) std::abort();
      tclose(file);
      header.Database().BindDBFSpec(ctx, folder, "bench");
      if (header.Database().InitializeDB(0, 1) != ST_OK) std::abort();
      CDBCtx db;
      db.Init(ctx);
      if (dbOpenTextbase(db, folder, "bench", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) std::abort();
      CFVDatabase& data = db.engPrimaryDBh()->Database();
      data.BeginWriteBatch();
      for (int32_t i = 1; i <= recordCount(); ++i) {
        CFValueList values;
        values.Initialize(db);
        values.AddValue(1)->setData("Record " + std::to_string(i) + ": a title of some length, as reports have");
        values.AddValue(2)->setData("reader" + std::to_string(i) + "@example.org");
        int32_t recno = 0;
        if (data.WriteRecord(values, recno, 0, 1) != ST_OK) std::abort();
      }
      if (data.EndWriteBatch() != ST_OK) std::abort();
      dbCloseTextbase(db);
    }
    std::filesystem::create_directories(dir.file("user"));
    app.SetArguments({});
    if (!app.InitInstance()) std::abort();
    app.Context().userFilePath = dir.file("user") + "/";
    CTrlAppOptions& options = *app.Context().appOptions;
    options.InitialWindow = 0;
    options.AutoReport = 1;
    options.AutoReportOpt = RESULTS_DISPLAY;
    options.SMTPServerName = "127.0.0.1";
    doc = dynamic_cast<CFvarTNGDoc*>(app.OpenDocumentFile(QString::fromStdString(folder + "bench.cba")));
    if (!doc) std::abort();
    doc->OnFindAllRecords();
    form = bench::saveDisplayBoxForm(*doc->GetDBCtx(), "Mail bench", 1, 600);
    if (form.name.empty() || doc->GetCurrentSet()->getRecSet()->getSetCount() != recordCount()) std::abort();
  }
  ~Setup() {
    doc->OnFileClose();
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    QCoreApplication::processEvents();
    app.ExitInstance();
  }

  // Points the program at a server.
  void Use(const bench::SmtpServer& server) {
    app.Context().appOptions->SMTPPort = static_cast<int32_t>(server.port());
  }

  testing_support::AppEnvironment environment;
  testing_support::TempDir dir;
  CFvarTNGApp app;
  CFvarTNGDoc* doc = nullptr;
  TBOBJINFO form;
};

std::unique_ptr<Setup>& setupHolder() {
  static std::unique_ptr<Setup> s;
  return s;
}

Setup& setup() { return *setupHolder(); }

std::string Folder(int format, const char* side) {
  const std::string folder = setup().dir.file(std::string(side) + "-" + std::to_string(format));
  std::filesystem::create_directories(folder);
  return folder;
}

constexpr int kRounds = 5;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One run of the program's mail job into a server saving in `folder`: its
// seconds, or a negative figure when a message was not sent.
double ProgramRound(Setup& s, int format, const std::string& folder, long& growthKb) {
  bench::SmtpServer server(folder, {});
  s.Use(server);
  SENDMAILREPORT options;
  options.Bind(*s.doc->GetDBCtx());
  options.SetDefaults();
  options.Format = format;
  options.IndividualMailing = options.SingleMailing = 1;
  options.FldNo = 2;
  options.From = "Bench <bench@example.org>";
  options.Subject = "Your report";
  options.form = s.form;
  options.PrepareRun(s.doc, true);
  const long before = bench::residentKilobytes();
  const auto start = Clock::now();
  maildoc::SendReportAsMail(*s.doc, &options);
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  growthKb = std::max(growthKb, bench::residentKilobytes() - before);
  return options.attempted == recordCount() && options.failed == 0 ? took : -1;
}

// One run of smtplib sending the messages saved in `sent` to a server
// saving in `folder`: its seconds, or a negative figure.
double SmtplibRound(const std::string& scriptFile, const std::string& sent, const std::string& folder) {
  bench::SmtpServer server(folder, {});
  const std::string command =
      std::string(MAIL_PYTHON) + " " + scriptFile + " " + std::to_string(server.port()) + " " + sent;
  FILE* pipe = popen(command.c_str(), "r");
  char out[128] = {};
  const bool read = pipe && fgets(out, sizeof out, pipe);
  if (pipe) pclose(pipe);
  double took = 0;
  int count = 0;
  if (!read || std::sscanf(out, "%lf %d", &took, &count) != 2 || count != recordCount() || took <= 0) return -1;
  return took;
}

// The two sides taken turn about (the program first, since smtplib sends
// what the server saved from its first run; then whichever went second
// goes first), their medians compared: the test server's own speed swings
// from run to run, and one run of each would carry that swing into the
// ratio.
void BM_TurnAbout(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  Setup& s = setup();
  const std::string script =
      "import glob,os,smtplib,sys,time\n"
      "msgs=[]\n"
      "for p in sorted(glob.glob(os.path.join(sys.argv[2],'*.eml'))):\n"
      "  env=open(p[:-4]+'.env').read().split('\\n')\n"
      "  msgs.append((env[0][5:],[l[3:] for l in env if l.startswith('to ')],open(p,'rb').read()))\n"
      "s=smtplib.SMTP('127.0.0.1',int(sys.argv[1])); s.ehlo('localhost')\n"
      "t=time.perf_counter()\n"
      "for f,to,data in msgs: s.sendmail(f,to,data)\n"
      "print(time.perf_counter()-t, len(msgs)); s.quit()\n";
  const std::string scriptFile = s.dir.file("send.py");
  std::ofstream(scriptFile) << script;
  const std::string sent = Folder(format, "program-0");
  for (auto _ : state) {
    std::vector<double> program, direct;
    long growthKb = 0;
    for (int round = 0; round < kRounds; ++round) {
      const std::string tag = "-" + std::to_string(round);
      const bool programFirst = round % 2 == 0;
      for (int side = 0; side < 2; ++side) {
        const bool isProgram = (side == 0) == programFirst;
        const double took = isProgram ? ProgramRound(s, format, Folder(format, ("program" + tag).c_str()), growthKb)
                                      : SmtplibRound(scriptFile, sent, Folder(format, ("smtplib" + tag).c_str()));
        if (took < 0) {
          state.SkipWithError(isProgram ? "not every message was sent" : "smtplib did not send every message");
          return;
        }
        (isProgram ? program : direct).push_back(took);
      }
    }
    const double programSeconds = median(program), directSeconds = median(direct);
    state.counters["seconds"] = programSeconds;
    state.counters["smtplib_seconds"] = directSeconds;
    state.counters["messages_per_s"] = recordCount() / programSeconds;
    state.counters["smtplib_messages_per_s"] = recordCount() / directSeconds;
    state.counters["ratio"] = programSeconds / directSeconds;
    state.counters["rss_growth_mb"] = static_cast<double>(growthKb) / 1024.0;
  }
}

}  // namespace

// Format 0: the report is the plain-text body; format 1: a plain-text
// attachment.
BENCHMARK(BM_TurnAbout)->Name("mail_send/turn about")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setupHolder() = std::make_unique<Setup>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setupHolder().reset();  // the windows go while the application is there
  return 0;
}
