// CProfileStore: the index of named profiles in the settings file.
#include "app/dialogs/profile_store.h"


#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/util.h"
#include "platform/profile/private_profile.h"
#include "platform/profile/profile_file.h"

std::string fwTextbaseSettingsFile(const CDBCtx& ctx) {
  std::string path;
  const std::string folder = ctx.Ctx() ? ctx.Ctx()->userFilePath : std::string();
  tcatfname(ctx.TextbaseName(), folder, FK_SETTINGS, path);
  return path;
}

CProfileStore::CProfileStore(std::string prefix, CDBCtx& ctx, CParamManager& record)
    : m_prefix(std::move(prefix)), m_path(fwTextbaseSettingsFile(ctx)), m_ctx(ctx), m_record(record) {
  ReadIndex();
}

std::string CProfileStore::SectionOf(int number) const { return m_prefix + "_" + std::to_string(number); }

int CProfileStore::NumberOf(const std::string& name) const {
  auto found = m_numbers.find(name);
  return found == m_numbers.end() ? 0 : found->second;
}

void CProfileStore::ReadIndex() {
  // Every numbered section is looked at, whatever the count key says: a
  // count left high by deletions or low by an older writer hides nothing,
  // and the count kept is the number of profiles found.
  // Through the profile calls: a settings file that cannot be read is told once.
  const platform::ProfileFile file = LoadPrivateProfile(m_path);
  const std::string key = m_prefix + "_Name";
  for (int n = 1; n <= kMostProfiles; ++n) {
    const std::string name = uCopyChars(file.readString(SectionOf(n), key), kNameChars);
    if (name.empty() || m_numbers.count(name)) continue;
    m_numbers.emplace(name, n);
    m_names.emplace(n, name);
  }
}

int CProfileStore::FreeNumber() const {
  for (int n = 1; n <= kMostProfiles; ++n) {
    if (!m_names.count(n)) return n;
  }
  return 0;
}

int CProfileStore::SaveProfile(const std::string& name) {
  if (name.empty() || uCopyChars(name, kNameChars) != name) return -1;
  int number = NumberOf(name);
  const bool added = number == 0;
  if (added) number = FreeNumber();
  if (number == 0) return -1;
  const std::string section = SectionOf(number);
  try {
    m_record.Save(m_ctx, section);
  } catch (...) {
    return -1;
  }
  const int count = GetCount() + (added ? 1 : 0);
  if (!WritePrivateProfileString(section, (m_prefix + "_Name").c_str(), name.c_str(), m_path) ||
      !WritePrivateProfileString(m_prefix + "_Profiles", (m_prefix + "_Count").c_str(),
                                 std::to_string(count).c_str(), m_path))
    return -1;
  if (added) {
    m_numbers.emplace(name, number);
    m_names.emplace(number, name);
  }
  m_currentName = name;
  return number;
}

int CProfileStore::LoadProfile(const std::string& name) {
  if (m_numbers.empty()) return 0;
  const int number = NumberOf(name);
  if (number == 0) return -1;
  try {
    m_record.Load(m_ctx, SectionOf(number));
  } catch (...) {
    return -2;
  }
  m_currentName = name;
  return number;
}

int CProfileStore::DeleteProfile(const std::string& name) {
  const int number = NumberOf(name);
  if (number == 0) return 0;
  if (!WritePrivateProfileString(SectionOf(number), nullptr, nullptr, m_path)) return 0;
  m_numbers.erase(name);
  m_names.erase(number);
  return 1;
}
