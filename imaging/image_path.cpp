// Image services: where the file of an image field's entry lies, and the
// keys under which the textbase's image-annotation table finds an image's
// annotation file.
#include <QString>
#include <algorithm>
#include <cctype>
#include <vector>

#include "app/app_context.h"
#include "engine/files.h"
#include "engine/header.h"
#include "imaging/image_services.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string WithFinalSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Splits a path (slashes already) into folder (with its final '/'), name
// and extension (with its dot).
void SplitPath(const std::string& path, std::string& folder, std::string& name, std::string& extension) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
  extension = dot == std::string::npos || dot == 0 ? std::string() : file.substr(dot);
}

std::string Lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

bool EqualNoCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

}  // namespace

int32_t imgParsePageCount(std::string_view text) {
  int64_t count = 0;
  bool seenDigits = false;
  bool inDigits = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsDigit(static_cast<char>(c))) {
      if (seenDigits && !inDigits) return 0;  // a second number
      seenDigits = inDigits = true;
      count = std::min<int64_t>(count * 10 + (c - '0'), INT32_MAX);
      continue;
    }
    inDigits = false;
    if (IsBlank(static_cast<char>(c))) {
      if (seenDigits) break;
      continue;
    }
    // The no-break space is neither a blank nor a letter.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
      ++i;
      continue;
    }
    if (std::isalpha(c) || c >= 0x80) return 0;
  }
  return seenDigits ? static_cast<int32_t>(count) : 0;
}

namespace {

// The entry's words alone, no file looked at: the name, its count, and the
// folder it gives (`folder`, with its final '/'). False for an empty entry.
bool ParseEntry(std::string_view entryText, IMAGEPATHREC& rec, std::string& folder, bool win3x) {
  std::string entry(TrimBlanks(entryText));
  if (entry.empty()) return false;
  int32_t count = 0;
  if (!win3x) {
    const size_t close = entry.size() > 1 && entry.front() == '"' ? entry.find('"', 1) : std::string::npos;
    if (close != std::string::npos) {
      count = imgParsePageCount(std::string_view(entry).substr(close + 1));
      entry = entry.substr(1, close - 1);
    } else if (const size_t blank = entry.find_last_of(" \t"); blank != std::string::npos) {
      count = imgParsePageCount(std::string_view(entry).substr(blank));
      if (count > 0) entry = std::string(TrimBlanks(std::string_view(entry).substr(0, blank)));
    }
    if (count == 0) count = 1;
    rec.pageCountTaken = true;
  }
  if (!rec.pageCountTaken) {
    if (const size_t blank = entry.find_first_of(" \t"); blank != std::string::npos) {
      count = imgParsePageCount(std::string_view(entry).substr(blank));
      entry.resize(blank);
    }
  }
  if (count < 1) count = 1;
  std::replace(entry.begin(), entry.end(), '\\', '/');
  if (entry.empty()) return false;

  // Drive letters name no place here: what follows one is looked for below
  // the textbase's folder, as is a relative folder.
  std::string rest = entry;
  if (HasDrive(entry)) {
    rec.drive = entry.substr(0, 2);
    rest = entry.substr(2);
    rec.driveGiven = true;
  }
  SplitPath(rest, folder, rec.name, rec.extension);
  const bool digit = std::any_of(rec.name.begin(), rec.name.end(), IsDigit) ||
                     std::any_of(rec.extension.begin(), rec.extension.end(), IsDigit);
  rec.pageCount = count > 1 && !digit ? 1 : count;
  rec.directoryGiven = rec.driveGiven || !folder.empty();
  return true;
}

}  // namespace

bool imgEntryNamesAFile(std::string_view entry, bool win3x) {
  IMAGEPATHREC rec;
  std::string folder;
  return ParseEntry(entry, rec, folder, win3x);
}

bool imgWin3xFileNames() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && options->Win3xFileName != 0;
}

bool imgResolveImagePath(std::string_view entryText, IMAGEPATHREC& rec, std::string_view subfolder) {
  const CDBHeader* header = rec.header;
  const bool found = imgResolveImagePathIn(
      IMAGEENTRY{std::string(entryText), header ? header->folder : std::string(), std::string(subfolder),
                 imgWin3xFileNames()},
      rec);
  rec.header = header;
  return found;
}

bool imgResolveImagePathIn(const IMAGEENTRY& entry, IMAGEPATHREC& rec) {
  rec = IMAGEPATHREC{};
  std::string folder;
  if (!ParseEntry(entry.text, rec, folder, entry.win3x)) return false;
  const std::string home = entry.home.empty() ? std::string() : WithFinalSlash(entry.home);
  const std::string file = rec.name + rec.extension;
  std::vector<std::string> folders;
  if (!rec.directoryGiven) {
    folders.push_back(home);
    folders.push_back(std::string());  // the folder dropped: the name as given
  } else if (folder.front() == '/' && !rec.driveGiven) {
    folders.push_back(folder);
    if (!home.empty()) folders.push_back(home + folder.substr(1));
  } else {
    std::string below = folder;
    while (!below.empty() && below.front() == '/') below.erase(0, 1);
    folders.push_back(home + below);
  }
  const std::string sub(TrimBlanks(entry.subfolder));
  if (!sub.empty()) {
    std::string below = folder;
    while (!below.empty() && below.front() == '/') below.erase(0, 1);
    folders.push_back(WithFinalSlash(home + sub) + below);
  }
  for (const std::string& place : folders) {
    rec.directory = place;
    if (texist(rec.Path())) return true;
  }
  // None is there: the file is named as the entry names it (an absolute
  // path as it stands, not below the textbase's folder where the search
  // looked last); a drive names no place here, so such an entry keeps the
  // one place it was looked for.
  rec.directory = rec.driveGiven ? folders.front() : folder;
  return true;
}

std::string imgFindImagePath(const IMAGEENTRY& entry) {
  IMAGEPATHREC rec;
  return imgResolveImagePathIn(entry, rec) ? rec.Path() : std::string();
}

std::string imgMakeAnnotationKey(const IMAGEPATHREC& rec, int32_t page, int32_t pageCount,
                                 std::string* annotationPath) {
  std::string key;
  if (rec.driveGiven) key += rec.drive;
  if (rec.driveGiven || rec.directoryGiven) key += rec.directory;
  key += rec.name + rec.extension;
  if (pageCount > 1) key += "<" + std::to_string(page) + ">";
  if (annotationPath && !annotationPath->empty() && !rec.driveGiven) {
    std::string& path = *annotationPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string drive = HasDrive(path) ? path.substr(0, 2) : std::string();
    if (EqualNoCase(drive, rec.drive)) {
      // The case of the path is kept: a lower-cased one misses files on a
      // file system that tells cases apart.
      if (!rec.directoryGiven) {
        path.erase(0, drive.size());
        std::string folder;
        std::string name;
        std::string extension;
        SplitPath(path, folder, name, extension);
        if (folder == rec.directory) path = name + extension;
      } else if (!drive.empty()) {
        path.erase(0, drive.size());
      }
    }
  }
  return Lower(key);
}

std::string imgCompleteAnnotationPath(const IMAGEPATHREC& rec, const std::string& path) {
  if (path.empty() || rec.driveGiven) return path;
  if (path.front() == '/' || HasDrive(path) || texist(path)) return path;
  const std::string home = rec.header ? WithFinalSlash(rec.header->folder) : std::string();
  return (rec.directoryGiven ? rec.directory : home) + path;
}
