// Large pages: the size a page too large to decode whole is read at, and
// the PNG reader that reads such a page row by row into that size, so that
// memory stays with the smaller picture whatever the page's size.
#include <png.h>

#include <QImage>
#include <QLoggingCategory>
#include <QSize>
#include <cmath>
#include <cstdio>
#include <vector>

#include "imaging/image_table.h"

QSize imgBoundedSize(QSize full, QSize hint) {
  QSize target = hint.isValid() && (full.width() > hint.width() || full.height() > hint.height())
                     ? full.scaled(hint, Qt::KeepAspectRatio)
                     : full;
  const double pixels = static_cast<double>(target.width()) * target.height();
  const double most = static_cast<double>(kImgMaxDecodedBytes) / 4;
  if (pixels > most) {
    const double scale = std::sqrt(most / pixels);
    target = QSize(static_cast<int>(target.width() * scale), static_cast<int>(target.height() * scale));
  }
  return target.expandedTo(QSize(1, 1));
}

namespace {

// libpng's own words go to the program's messages, not to the terminal: a
// damaged file is told in the picture's place already.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  qCInfo(lcImagingPng, "%s", message);
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp message) { qCInfo(lcImagingPng, "%s", message); }

struct PngReader {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

}  // namespace

namespace {

// Adds one source row of `channels` bytes a pixel into the sums of the
// target row (four a cell, the first `channels` of them used), cell x
// taking source columns first[x] to first[x + 1].
template <int channels>
void AddRow(const png_byte* row, const std::vector<uint32_t>& first, std::vector<uint64_t>& sums) {
  const size_t cells = first.size() - 1;
  for (size_t x = 0; x < cells; ++x) {
    uint64_t part[channels] = {};
    const png_byte* end = row + static_cast<size_t>(first[x + 1]) * channels;
    for (const png_byte* p = row + static_cast<size_t>(first[x]) * channels; p < end; p += channels)
      for (int c = 0; c < channels; ++c) part[c] += p[c];
    uint64_t* sum = &sums[x * 4];
    for (int c = 0; c < channels; ++c) sum[c] += part[c];
  }
}

}  // namespace

int32_t imgReadPngReduced(const std::string& path, QSize target, QImage& out) {
  PngReader reader;
  reader.file = std::fopen(path.c_str(), "rb");
  if (!reader.file) return IMGERR_NOT_FOUND;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!reader.png) return IMGERR_MEMORY;
  reader.info = png_create_info_struct(reader.png);
  if (!reader.info) return IMGERR_MEMORY;
  // Everything that lives across the jump is made before it.
  std::vector<png_byte> row;
  std::vector<uint32_t> first;      // the first source column of each target column, and the width
  std::vector<uint64_t> sums;       // channel sums of the target row being filled
  if (setjmp(png_jmpbuf(reader.png))) return std::feof(reader.file) ? IMGERR_TRUNCATED : IMGERR_CORRUPT;
  png_init_io(reader.png, reader.file);
  // Rows are read one at a time: the page's own size is no concern here.
  png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(reader.png, reader.info);
  const png_uint_32 width = png_get_image_width(reader.png, reader.info);
  const png_uint_32 height = png_get_image_height(reader.png, reader.info);
  if (static_cast<int64_t>(width) * height > kImgMaxPagePixels) return IMGERR_TOO_LARGE;
  // An interlaced file gives whole rows only at its last pass.
  if (png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE) return IMGERR_MEMORY;
  // Rows come as bytes of gray, gray and alpha, RGB or RGBA: the channels
  // the file has, each summed as it comes (a gray scan of billions of
  // pixels is read in the time its decompression takes).
  png_set_expand(reader.png);
  png_set_strip_16(reader.png);
  png_read_update_info(reader.png, reader.info);
  const int channels = png_get_channels(reader.png, reader.info);
  if (channels < 1 || channels > 4 || png_get_rowbytes(reader.png, reader.info) != static_cast<size_t>(width) * channels)
    return IMGERR_CORRUPT;
  const bool alpha = channels == 2 || channels == 4;

  const int tw = target.width(), th = target.height();
  QImage image(tw, th, QImage::Format_RGBA8888);
  if (image.isNull()) return IMGERR_MEMORY;
  row.resize(static_cast<size_t>(width) * channels);
  first.resize(static_cast<size_t>(tw) + 1);
  for (int x = 0; x <= tw; ++x) first[static_cast<size_t>(x)] = static_cast<uint32_t>((static_cast<uint64_t>(x) * width + tw - 1) / tw);
  sums.assign(static_cast<size_t>(tw) * 4, 0);
  int filling = 0;
  uint32_t rows = 0;  // source rows in the target row being filled
  // Each target pixel is the mean of the source pixels that fall in it.
  const auto flush = [&](int y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < tw; ++x) {
      const uint64_t n = static_cast<uint64_t>(first[static_cast<size_t>(x) + 1] - first[static_cast<size_t>(x)]) * rows;
      const uint64_t* sum = &sums[static_cast<size_t>(x) * 4];
      uchar* pixel = line + x * 4;
      const auto mean = [n](uint64_t total) { return static_cast<uchar>(n ? total / n : 0); };
      if (channels <= 2) {
        pixel[0] = pixel[1] = pixel[2] = mean(sum[0]);
        pixel[3] = channels == 2 ? mean(sum[1]) : 0xFF;
      } else {
        pixel[0] = mean(sum[0]);
        pixel[1] = mean(sum[1]);
        pixel[2] = mean(sum[2]);
        pixel[3] = channels == 4 ? mean(sum[3]) : 0xFF;
      }
    }
    std::fill(sums.begin(), sums.end(), 0);
    rows = 0;
  };
  for (png_uint_32 y = 0; y < height; ++y) {
    // A page that would take longer than a load may is given up.
    if (imgLoadBudgetSpent()) return IMGERR_TOO_COMPLEX;
    png_read_row(reader.png, row.data(), nullptr);
    const int ty = static_cast<int>(static_cast<uint64_t>(y) * th / height);
    if (ty != filling) {
      flush(filling);
      filling = ty;
    }
    switch (channels) {
      case 1: AddRow<1>(row.data(), first, sums); break;
      case 2: AddRow<2>(row.data(), first, sums); break;
      case 3: AddRow<3>(row.data(), first, sums); break;
      default: AddRow<4>(row.data(), first, sums); break;
    }
    ++rows;
  }
  flush(filling);
  // An opaque page needs no alpha channel.
  out = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (out.isNull()) return IMGERR_MEMORY;
  const png_uint_32 dpmX = png_get_x_pixels_per_meter(reader.png, reader.info);
  const png_uint_32 dpmY = png_get_y_pixels_per_meter(reader.png, reader.info);
  // The picture keeps the page's measure: its resolution shrinks with it.
  out.setDotsPerMeterX(static_cast<int>(static_cast<uint64_t>(dpmX) * tw / width));
  out.setDotsPerMeterY(static_cast<int>(static_cast<uint64_t>(dpmY) * th / height));
  return 0;
}
