// Font, text and file utilities.
#include "app/dialogs/gdi_utils.h"

#include <QFontMetrics>
#include <QStorageInfo>
#include <cstdlib>
#include <filesystem>

#include "app/dialogs/dlg_item_helpers.h"
#include "platform/config_root.h"

namespace {

constexpr uint16_t IDS_WEIGHT_THIN = 20944;  // 20944 to 20952: weights 100 to 900
constexpr uint16_t IDS_ITALIC = 20953;
constexpr uint16_t IDS_UNDERLINE = 20954;
constexpr QChar kEllipsis[] = {u'.', u'.', u'.'};

// a * b / c rounded half away from zero, as the Windows multiply-divide.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

int PixelsPerInch(int given) { return given > 0 ? given : ScreenPixelsPerInch(); }


}  // namespace

int fwHeightToPoints(int height, int pixelsPerInch) { return -MulDiv(height, 72, PixelsPerInch(pixelsPerInch)); }

int fwPointsToHeight(int points, int pixelsPerInch) { return -MulDiv(points, PixelsPerInch(pixelsPerInch), 72); }

QString fwFormatFontDesc(const LogFont& font, int pixelsPerInch) {
  QString text = QStringLiteral("%1 %2").arg(font.lfFaceName).arg(fwHeightToPoints(font.lfHeight, pixelsPerInch));
  if (font.lfWeight >= 100 && font.lfWeight <= 900 && font.lfWeight % 100 == 0)
    text += fwStringText(static_cast<uint16_t>(IDS_WEIGHT_THIN + font.lfWeight / 100 - 1));
  if (font.lfItalic) text += fwStringText(IDS_ITALIC);
  if (font.lfUnderline) text += fwStringText(IDS_UNDERLINE);
  return text;
}

QString fwStripMenuText(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == u'\\') break;
    if (c != u'&' && c != u'.') out += c;
  }
  return out;
}

QString fwPathEllipsis(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const QString ellipsis(kEllipsis, 3);
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString name = path.mid(slash + 1);
  QString folder = path.left(slash + 1);
  // Drop characters from the end of the folder part until the rest fits.
  while (!folder.isEmpty()) {
    folder.chop(1);
    const QString candidate = folder + ellipsis + u'/' + name;
    if (metrics.horizontalAdvance(candidate) <= width) return candidate;
  }
  // Not even the name fits: it is cut at its end.
  return metrics.elidedText(ellipsis + u'/' + name, Qt::ElideRight, width);
}

int64_t fwGetFreeDiskSpace(const std::string& path) {
  std::string folder;
  if (path.empty()) {
    // The configuration root is made by its first file: until then, the
    // nearest folder above it that exists tells of its disk.
    std::filesystem::path root = platform::configRootDir();
    std::error_code ignored;
    while (!std::filesystem::exists(root, ignored) && root.has_relative_path()) root = root.parent_path();
    folder = root.string();
  } else {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return 0;
    folder = path.substr(0, slash + 1);
  }
  const QStorageInfo storage(QString::fromStdString(folder));
  if (!storage.isValid() || !storage.isReady()) return 0;
  return storage.bytesAvailable() / 1024;
}
