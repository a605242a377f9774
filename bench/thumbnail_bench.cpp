// Benchmark: the thumbnail window's decoding of 500 images (1600 x 1200
// JPEG) page by page through a 5 x 5 grid of 193 x 143 cells, the way its
// cells are filled (the size hint set, the page loaded under the imaging
// lock, the hint cleared, the image fitted to its cell and painted, the
// cells of the page before freed), beside decoding the same files
// directly with QImageReader at the same scaled size and drawing them in
// the same cells. The two are taken turn about in one run and compared by
// their medians; "ratio" is window over direct (target 1.3 at most).
//
//   build/bench/thumbnail_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "imaging/image_services.h"

namespace {

constexpr int kImages = 500;
constexpr int kRows = 5;
constexpr int kColumns = 5;
constexpr QSize kCell(193, 143);  // a 1000 x 750 window less the gaps

std::vector<std::string> g_files;

QRect CellRect(int i) {
  return QRect(3 + (i % kColumns) * (kCell.width() + 7), 3 + (i / kColumns) * (kCell.height() + 7), kCell.width(),
               kCell.height());
}

void WriteImages(const std::filesystem::path& folder) {
  for (int i = 0; i < kImages; ++i) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1600, 1200);
    gradient.setColorAt(0, QColor::fromHsv((i * 7) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 13 + 120) % 360, 180, 90));
    painter.fillRect(image.rect(), gradient);
    for (int y = 100; y < 1100; y += 60) painter.fillRect(QRect(100 + (i % 9) * 10, y, 1200, 20), Qt::white);
    painter.end();
    const std::string path = (folder / ("image" + std::to_string(i) + ".jpg")).string();
    image.save(QString::fromStdString(path), "JPEG", 85);
    g_files.push_back(path);
  }
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The window's way: one page of cells.
void WindowPage(CTX& ctx, QImage& target, int first, std::vector<int32_t>& cells) {
  for (int32_t& cell : cells) imgFreeImageRef(cell);
  QPainter painter(&target);
  for (int i = 0; i < kRows * kColumns && first + i < kImages; ++i) {
    imgSetDecodeSizeHint(kCell.width(), kCell.height());
    const int32_t image = imgLoadImagePage(ctx, g_files[static_cast<size_t>(first + i)], 0, 1);
    imgSetDecodeSizeHint(0, 0);
    cells[static_cast<size_t>(i)] = image;
    IMAGEINFO info;
    if (image < 0 || !imgGetImageInfo(image, info)) continue;
    const QRect cell = CellRect(i);
    RECT fit{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1};
    imgFitRect(fit, info.width, info.height, IMGFIT_WHOLE);
    imgPaintImage(painter, image, QRectF(0, 0, info.width, info.height),
                  QRectF(fit.left, fit.top, fit.Width(), fit.Height()));
  }
}

// The direct way: the same files read at the same scaled size.
void DirectPage(QImage& target, int first) {
  QPainter painter(&target);
  for (int i = 0; i < kRows * kColumns && first + i < kImages; ++i) {
    QImageReader reader(QString::fromStdString(g_files[static_cast<size_t>(first + i)]));
    reader.setScaledSize(reader.size().scaled(kCell, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    const QRect cell = CellRect(i);
    RECT fit{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1};
    imgFitRect(fit, image.width(), image.height(), IMGFIT_WHOLE, nullptr);
    painter.drawImage(QRectF(fit.left, fit.top, fit.Width(), fit.Height()), image);
  }
}

void BM_Thumbnails(benchmark::State& state) {
  bench::ProgramContext program("thumbnails");
  QImage target(1000, 750, QImage::Format_RGB32);
  std::vector<double> window;
  std::vector<double> direct;
  std::vector<int32_t> cells(kRows * kColumns, kNoImage);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int first = 0; first < kImages; first += kRows * kColumns) WindowPage(program.context(), target, first, cells);
    for (int32_t& cell : cells) imgFreeImageRef(cell);
    window.push_back(Ms(std::chrono::steady_clock::now() - start));
    start = std::chrono::steady_clock::now();
    for (int first = 0; first < kImages; first += kRows * kColumns) DirectPage(target, first);
    direct.push_back(Ms(std::chrono::steady_clock::now() - start));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["window_ms"] = median(window);
  state.counters["direct_ms"] = median(direct);
  state.counters["ratio"] = median(direct) > 0 ? median(window) / median(direct) : 0;
}

}  // namespace

BENCHMARK(BM_Thumbnails)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillon-thumbnails";
  std::filesystem::create_directories(folder);
  WriteImages(folder);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
