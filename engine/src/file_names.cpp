// Engine files: the table of file kinds and the names built from it.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/files.h"

namespace {

// Builds full file names from a folder, a base name and a file kind, and splits, compares and
// tests such names. Most of it goes through tcatfname, which finds the kind's extension in the
// constant table and adds it only where it is lacking. Comparisons first bring both sides to an
// absolute form with uMakeLongPathName, so different spellings of one path can match. Nothing here
// keeps state between calls.
struct FileKind {
  int kind;
  const char* extension;  // added by tcatfname; "" for none
};

// One row per file kind the program or the engine names.
constexpr FileKind kFileKinds[] = {
    {FK_TEXTBASE, ".cba"},         {FK_USER_FILE, ".cbu"},       {FK_TEXTBASE_WAL, ".cba-wal"},
    {FK_TEXTBASE_JOURNAL, ".cba-journal"},                       {FK_INI, ".ini"},
    {FK_ICON, ".bmp"},             {FK_TEXTBASE_LOG, ".log"},    {FK_CREATING, ".cbn"},
    {FK_MENU_SCREEN, ".cbm"},      {FK_DEFINITION, ".cbb"},      {FK_SETTINGS, ".tbs"},
    {FK_THES_LOCK, ".thl"},        {FK_STORE, ".idi"},           {FK_TEXTBASE_SHM, ".cba-shm"},
    {FK_RESTART, ".cbr"},          {FK_OLD_TEXTBASE, ".tba"},    {FK_OLD_USER_FILE, ".tbu"},
    {FK_OLD_DEFINITION, ".tbb"},   {FK_OLD_MENU_SCREEN, ".tbm"}, {FK_TEMP_DUMP, ".dmp"},
    {FK_TEMP_LIST, ".lst"},        {FK_TEMP_HTML, ".htm"},       {FK_AS_GIVEN, ""},
};

// Null means an unknown kind, "" a known kind without an extension: tcatfname fails on the first
// and accepts the second.
const char* extensionOf(int kind) {
  for (const auto& k : kFileKinds)
    if (k.kind == kind) return k.extension;
  return nullptr;
}

bool endsWithIgnoringCase(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  // The size check above keeps the start iterator inside `s`. The casts matter because tolower is
  // undefined for negative char values, as UTF-8 bytes can be.
  return std::equal(end.begin(), end.end(), s.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

// "/a/b/" and "/a/b" come out the same, and the root "/" keeps its slash. An empty folder stays
// empty and so does not equal the current one.
std::string normalFolder(std::string_view folder) {
  std::string s = uMakeLongPathName(folder);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// `out` is cleared first, so `base` and `folder` must not be views into it. On failure it is left
// empty.
STATUS tcatfname(std::string_view base, std::string_view folder, int kind, std::string& out) {
  out.clear();
  const char* ext = extensionOf(kind);
  if (!ext) return ST_FAIL;
  // An absolute base name overrides the folder.
  if (!folder.empty() && (base.empty() || base.front() != '/')) {
    out = folder;
    if (out.back() != '/') out += '/';
  }
  out += base;
  if (!*ext || endsWithIgnoringCase(base, ext)) return ST_OK;
  // SQLite's files beside a textbase (".cba-wal") are named after the file
  // it opened: a name given with the textbase's extension takes the rest.
  const std::string_view full(ext);
  // For ".cba-wal" the dash is at 4: "notes.cba" gains only "-wal", while "notes" gains the whole
  // extension. Both give "notes.cba-wal".
  if (const size_t dash = full.find('-'); dash != std::string_view::npos && endsWithIgnoringCase(base, full.substr(0, dash)))
    out += full.substr(dash);
  else
    out += full;
  return ST_OK;
}

void tGetPath(std::string_view path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    folder.clear();
    name = path;
  } else {
    // The slash stays with the folder, so folder + name gives the path back. `path` must not view
    // either output, since `folder` is overwritten before `name` is read.
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

void tRemoveExt(std::string& name, int kind) {
  const char* ext = extensionOf(kind);
  if (!ext || !*ext) return;
  const std::string_view end(ext);
  if (endsWithIgnoringCase(name, end)) name.erase(name.size() - end.size());
}

bool tFilePathsEqual(std::string_view folderA, std::string_view folderB) {
  return normalFolder(folderA) == normalFolder(folderB);
}

// An unknown kind gives false even for identical names. "a" and "a.cba" match for FK_TEXTBASE, but
// "a.CBA" does not match "a", because the final comparison is case-sensitive.
bool tFileSpecsEqual(std::string_view nameA, std::string_view folderA, std::string_view nameB,
                     std::string_view folderB, int kind) {
  std::string a, b;
  if (tcatfname(nameA, folderA, kind, a) != ST_OK || tcatfname(nameB, folderB, kind, b) != ST_OK) return false;
  return uMakeLongPathName(a) == uMakeLongPathName(b);
}

std::string uFormatFileName(std::string_view name, std::string_view folder, int kind) {
  std::string out;
  // An unknown kind still yields a usable name, just without an extension.
  if (tcatfname(name, folder, kind, out) != ST_OK) tcatfname(name, folder, FK_AS_GIVEN, out);
  return out;
}

std::string uMakeLongPathName(std::string_view path) {
  if (path.empty()) return {};
  std::error_code ec;
  // weakly_canonical resolves links in the part of the path that exists and accepts a missing
  // rest, so names of files yet to be made work too.
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(std::filesystem::path(path), ec), ec);
  // The fallback tidies "." and ".." by text alone, without following links.
  if (ec) p = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
  return p.string();
}

std::string uGetTempPath() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

bool texist(std::string_view path) {
  std::error_code ec;
  // An error while checking counts as not existing, and so does a link whose target is gone.
  return !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);
}

STATUS taccess(int mode, std::string_view name, std::string_view folder, int kind) {
  // For a folder, `name` is the whole path: `folder` and `kind` are ignored.
  if (mode == TACC_FOLDER) {
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(name), ec) ? ST_OK : ST_FAIL;
  }
  std::string path;
  if (tcatfname(name, folder, kind, path) != ST_OK) return ST_FAIL;
  switch (mode) {
    case TACC_EXISTS: return texist(path) ? ST_OK : ST_FAIL;
    case TACC_READ: return ::access(path.c_str(), R_OK) == 0 ? ST_OK : ST_FAIL;
    case TACC_WRITE: return ::access(path.c_str(), W_OK) == 0 ? ST_OK : ST_FAIL;
    default: return ST_FAIL;
  }
}
