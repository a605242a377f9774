// The Applications names of a textbase's INI file.
#include "textbase/application_names.h"

#include <algorithm>
#include <string>

#include "app/profile_values.h"
#include "engine/files.h"

namespace {

constexpr char kSection[] = "FLVR_Apps";
constexpr int kMostKeys = 18;
constexpr int kMostApplications = 10;
constexpr size_t kValueChars = 520;

}  // namespace

QStringList docApplicationNames(std::string_view folder, std::string_view name) {
  QStringList names;
  std::string file;
  if (tcatfname(name, folder, FK_INI, file) != ST_OK) return names;
  const fwprofile::Reader in(file);
  // A missing AppCnt counts as 0 and a negative one also skips the loop; AppCnt=25 is cut to 18,
  // so keys 0 to 17 are tried.
  const int count = std::min(in.Int(kSection, "AppCnt", 0), kMostKeys);
  // Skipped keys do not count toward the ten: with 12 complete keys except a blank appName3, keys
  // 0 to 10 supply the names.
  for (int i = 0; i < count && names.size() < kMostApplications; ++i) {
    const std::string number = std::to_string(i);
    const std::string appName = in.Text(kSection, "appName" + number, "", kValueChars);
    if (appName.empty()) continue;
    if (in.Text(kSection, "appFSpec" + number, "", kValueChars).empty()) continue;
    names.append(QString::fromStdString(appName));
  }
  return names;
}
