// The spelling service: words checked and corrected with hunspell and the
// dictionary of the user's locale (Debian's hunspell dictionaries), a user
// dictionary of the words the user added, and a session list of words to
// ignore. The program reaches it through the names below: the settings
// group (a key of the user's registry tree) holds the user dictionary's
// folder ("UserLexPath") and file names ("UserLexFiles", separated by
// blanks or semicolons); a user dictionary file is a plain list of words,
// one a line.
//
// One service serves the whole program, on the user-interface thread.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace spelling {

class CSpellingService {
 public:
  // The program's service.
  static CSpellingService& Instance();

  CSpellingService();
  ~CSpellingService();
  CSpellingService(const CSpellingService&) = delete;
  CSpellingService& operator=(const CSpellingService&) = delete;

  // The key of the user's registry tree where the settings are kept; a
  // change reloads the user dictionary at the next check.
  void SetSettingsGroup(const std::string& key);
  const std::string& SettingsGroup() const { return group_; }
  // The user dictionary folder (with its trailing separator) and the
  // files named in the settings; empty when none is set.
  std::string UserDictionaryFolder() const;
  std::vector<std::string> UserDictionaryFiles() const;
  // Names the folder and the file of the user dictionary in the settings;
  // false when they cannot be written.
  bool SetUserDictionary(const std::string& folder, const std::string& file);

  // The dictionary of a locale ("en_US"; empty: the user's), read from the
  // folders of the installed dictionaries (QUILLON_HUNSPELL_DIRS, else the
  // system's). A locale without a dictionary of its own falls back to its
  // language, then to American English. False when none could be read.
  bool LoadDictionary(const QString& locale = {});
  bool Available();
  // The dictionary's locale ("en_US"); empty when none is loaded.
  QString DictionaryLocale() const { return locale_; }

  // Whether a word is spelt right: in the dictionary, the user dictionary or
  // the session's ignore list, or a word the service does not check (one
  // with a digit, a single letter). True when no dictionary is available.
  bool IsCorrect(const QString& word);
  QStringList Suggestions(const QString& word);
  // Adds a word to the first user dictionary (the file too) and to the
  // words accepted now.
  void AddWord(const QString& word);
  // The session's ignore list: words accepted until it is reset (after
  // each whole-form check).
  void IgnoreWord(const QString& word);
  void ResetIgnoreList();

  // The first misspelt word of `text` in [from, to) (to < 0: the end):
  // true with its start and length.
  bool FindMisspelling(const QString& text, int from, int to, int& start, int& length);

 private:
  // Reads the user dictionaries the settings name (once per settings).
  void LoadUserDictionaries();
  std::string Encode(const QString& word) const;
  QString Decode(const std::string& word) const;

  std::unique_ptr<Hunspell> hunspell_;
  QString locale_;
  bool tried_ = false;
  bool utf8_ = true;
  std::string group_ = "Software\\Trellic\\Wintertree\\SSCE";
  bool userLoaded_ = false;
  QStringList ignored_;
  QStringList added_;
};

// The words of a text with their positions: each a run of letters (with
// inner apostrophes), as a spelling check takes them.
struct WORDSPAN {
  int start = 0;
  int length = 0;
};
std::vector<WORDSPAN> spWordsOf(const QString& text, int from, int to);

}  // namespace spelling
