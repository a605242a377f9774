// The document filter: the office suite's converter run as a child process.
#include "engine/doc_filter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

// Handed to posix_spawn in Run, so the converter inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Gives the first executable match in PATH order, or an empty string. The full path matters
// because posix_spawn, unlike posix_spawnp, does not search PATH itself.
std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry traditionally means the current folder; it is skipped here.
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// A folder of our own for one conversion, removed with the object.
struct TempFolder {
  std::string path;
  TempFolder() {
    // mkdtemp overwrites the X's in place, so it needs a writable buffer. On failure path stays
    // empty, which callers must check.
    std::string pattern = (fs::temp_directory_path() / "quillon-filter-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Runs args[0] with its streams on /dev/null and blocks until it ends. Returns its exit code, or
// -1 if it could not be started or was ended by a signal. No shell is involved, so spaces in
// arguments need no quoting.
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow from args, which must outlive the spawn call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait; only then is it retried.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool cvtIFiltersAvailable() { return !FindOnPath("soffice").empty(); }

bool cvtIsPlainText(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // tolower is undefined for negative values, hence the cast through unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt" || ext == ".asc" || ext.empty();
}

bool cvtConvertDocument(const std::string& path, std::string& text, std::string& error) {
  // Cleared first, so every failure leaves text empty; error is written only on failure.
  text.clear();
  const std::string soffice = FindOnPath("soffice");
  if (soffice.empty()) {
    error = "the document filter is not installed";
    return false;
  }
  TempFolder temp;
  if (temp.path.empty()) {
    error = "no temporary folder for the document filter";
    return false;
  }
  const std::string out = temp.path + "/out";
  // A private profile keeps this run apart from an office session already open under the user's
  // own profile.
  const int rc = Run({soffice, "--headless", "--norestore", "--nologo",
                      "-env:UserInstallation=file://" + temp.path + "/profile", "--convert-to",
                      "txt:Text (encoded):UTF8", "--outdir", out, fs::absolute(path).string()});
  // The converter names its output after the input's stem: "report.doc" becomes out/report.txt.
  const fs::path result = fs::path(out) / (fs::path(path).stem().string() + ".txt");
  std::ifstream in(result, std::ios::binary);
  if (rc != 0 || !in) {
    error = "the document filter could not convert the file";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  // Drops the UTF-8 byte order mark so that it does not become part of the text.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return true;
}
