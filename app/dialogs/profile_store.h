// Named profiles: the settings of an option sheet (export, import, send
// mail) kept under names in the textbase's settings file and recalled
// later. A profile kind has a prefix ("Export_Desc", "Import_Desc",
// "Send_Mail_as_Report_Desc"); in the file, for the prefix P:
//   [P_Profiles]  P_Count=<number of profiles>
//   [P_<n>]       P_Name=<the profile's name>, then the option record's keys
// with n from 1 to 100. CProfileStore is the index of one kind's profiles
// with save, load and delete; the option record reads and writes its own
// keys (CParamManager).
#pragma once

#include <map>
#include <string>

class CDBCtx;

// The abstract base of the option records kept in profiles: each sets its
// defaults and reads and writes its keys in a section of the textbase's
// settings file (fwTextbaseSettingsFile). Load may throw when the section
// cannot be made sense of.
class CParamManager {
 public:
  virtual ~CParamManager() = default;
  virtual void SetDefaults() = 0;
  virtual void Load(CDBCtx& ctx, const std::string& section) = 0;
  virtual void Save(CDBCtx& ctx, const std::string& section) = 0;
};

// The settings file of the context's textbase: named after it, in the user
// file directory (engine file kind 26).
std::string fwTextbaseSettingsFile(const CDBCtx& ctx);

class CProfileStore {
 public:
  static constexpr int kMostProfiles = 100;  // numbers 1 to 100
  static constexpr int kNameChars = 99;

  // Reads the index of the prefix's profiles from the settings file of the
  // context's textbase; neither the context nor the record is owned.
  CProfileStore(std::string prefix, CDBCtx& ctx, CParamManager& record);

  // Saves the record under a name: an existing name keeps its number and
  // section (overwritten), a new one takes the smallest free number. The
  // count is written. Answers the number, or -1 when refused: an empty
  // name, a name longer than 99 characters, a 101st profile, a record or a
  // file that cannot be written (the store then stays as it was).
  int SaveProfile(const std::string& name);
  // Loads the record from a profile: the number; 0 when there are no
  // profiles; -1 for an unknown name; -2 when the record's Load threw.
  int LoadProfile(const std::string& name);
  // Removes a profile's section: 1, or 0 when there was none to delete or
  // the file cannot be written. The count in the file is written by the
  // next save.
  int DeleteProfile(const std::string& name);

  const std::string& GetPrefix() const { return m_prefix; }
  const std::string& GetPath() const { return m_path; }
  int GetCount() const { return static_cast<int>(m_numbers.size()); }
  // The profiles by name, with their numbers.
  const std::map<std::string, int>& GetProfiles() const { return m_numbers; }
  // A profile's number, 0 when the name is unknown.
  int NumberOf(const std::string& name) const;
  // The section of a profile number: "<prefix>_<n>".
  std::string SectionOf(int number) const;

  // The profile last loaded or saved (the owning sheet sets it from the
  // record's last-profile name when it opens).
  const std::string& GetCurrentName() const { return m_currentName; }
  void SetCurrentName(const std::string& name) { m_currentName = name; }

 private:
  void ReadIndex();
  int FreeNumber() const;

  std::string m_prefix;
  std::string m_currentName;
  std::string m_path;
  std::map<std::string, int> m_numbers;  // name -> number
  std::map<int, std::string> m_names;    // number -> name
  CDBCtx& m_ctx;
  CParamManager& m_record;
};
