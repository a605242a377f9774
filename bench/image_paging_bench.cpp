// Benchmark: paging the image window through a TIFF file of 200 pages, the
// way the window does it at each Next (the entry's format told, the page
// loaded under the imaging lock, fitted to an 800 x 600 window, painted
// at that size, the page before freed), beside decoding each page of the
// same file directly with QImageReader (jumpToImage, read) and drawing it
// at the same size. The two are taken turn about in one run and compared
// by their medians; "ratio" is window over direct (target 1.25 at most).
// "growth_mb" is how far the process's resident memory grew over the
// whole run (target under 64).
//
//   build/bench/image_paging_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "bench/bench_program.h"
#include "imaging/image_services.h"

namespace {

constexpr int kPages = 200;
constexpr QSize kWindow(800, 600);

std::string g_path;

// Resident memory in MB, from /proc.
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 200 pages of 1,700 x 2,200 gray "text" (a scanned letter page at 200 dpi).
void WriteTiff(const std::string& path) {
  for (int i = 0; i < kPages; ++i) {
    PIX* pix = pixCreate(1700, 2200, 8);
    pixSetAllArbitrary(pix, 255);
    for (int y = 150 + (i % 7); y < 2050; y += 40)
      for (int x = 150; x < 1550; x += 60) pixRasterop(pix, x, y, 45, 12, PIX_CLR, nullptr, 0, 0);
    pixWriteTiff(path.c_str(), pix, IFF_TIFF_ZIP, i == 0 ? "w" : "a");
    pixDestroy(&pix);
  }
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The window's way, one page.
void WindowPage(CTX& ctx, QImage& target, int page) {
  imgGetFileFormat(g_path);
  const int32_t handle = imgLoadImagePage(ctx, g_path, page, kPages);
  IMAGEINFO info;
  imgGetImageInfo(handle, info);
  RECT fit{0, 0, kWindow.width(), kWindow.height()};
  double scale = 1.0;
  imgFitRect(fit, info.width, info.height, IMGFIT_WHOLE, &scale);
  QPainter painter(&target);
  imgPaintImage(painter, handle, QRectF(0, 0, info.width, info.height), QRectF(0, 0, fit.Width(), fit.Height()));
  painter.end();
  imgFreeImage(handle);
}

// The direct way, one page.
void DirectPage(QImage& target, int page) {
  QImageReader reader(QString::fromStdString(g_path));
  reader.jumpToImage(page);
  const QImage image = reader.read();
  RECT fit{0, 0, kWindow.width(), kWindow.height()};
  imgFitRect(fit, image.width(), image.height(), IMGFIT_WHOLE, nullptr);
  QPainter painter(&target);
  painter.drawImage(QRectF(0, 0, fit.Width(), fit.Height()), image);
}

void BM_Paging(benchmark::State& state) {
  bench::ProgramContext program("image-paging");
  QImage target(kWindow, QImage::Format_RGB32);
  const double before = ResidentMb();
  std::vector<double> window;
  std::vector<double> direct;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int page = 0; page < kPages; ++page) WindowPage(program.context(), target, page);
    window.push_back(Ms(std::chrono::steady_clock::now() - start));
    start = std::chrono::steady_clock::now();
    for (int page = 0; page < kPages; ++page) DirectPage(target, page);
    direct.push_back(Ms(std::chrono::steady_clock::now() - start));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["window_ms"] = median(window);
  state.counters["direct_ms"] = median(direct);
  state.counters["ratio"] = median(direct) > 0 ? median(window) / median(direct) : 0;
  state.counters["growth_mb"] = ResidentMb() - before;
}

}  // namespace

BENCHMARK(BM_Paging)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillon-image-paging";
  std::filesystem::create_directories(folder);
  g_path = (folder / "pages.tif").string();
  WriteTiff(g_path);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
