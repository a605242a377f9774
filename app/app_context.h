// CAppContext: the program's engine context. It extends the engine's CTX
// with the program's option records and fonts, lives inside the application
// object for the whole run, is reached everywhere through g_engineCtx, and
// is the context passed to every engine call that wants one.
//
// It also decides where the settings live. The user file directory (the
// engine's userFilePath, ending in '/') comes from the user's registry
// (Software\Trellic, UserFilePath) or, before it was ever stored there, from
// the "Windows directory" file trellic.ini (a bare file name: the
// configuration root). That file is also the program's one settings file:
// every reader and writer uses it, wherever the user file directory lies.
// Earlier versions kept a second trellic.ini in the user file directory;
// the first start that finds one carries its keys over (InitUserFilePath).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "app/form_defaults.h"
#include "app/web_options.h"
#include "engine/ctx.h"
#include "platform/framework/log_font.h"

#include <QFont>

namespace platform {
class ProfileFile;
}

class CAppContext : public CTX {
 public:
  CAppContext();
  ~CAppContext() override;

  // Establishes the user file path and the relocate and registry flags
  // (the engine's relocateFlag and registryFlag), and carries an earlier
  // version's settings file in the user file directory over. Answers 1.
  int InitUserFilePath();
  // The settings file to read (write 0) or write (write 1): the same file
  // either way, the argument kept for callers that say which they do. The
  // section readers read the main keys from: "Trellic Archivon", or the
  // legacy "Trellic Folivar" while its keys could not be copied over.
  // Writers of main keys always write "Trellic Archivon". The section is
  // worked out once; callers that need only the file call
  // GetSettingsFilePath.
  void GetSettingsFile(int write, std::string& file, std::string& section);
  void GetSettingsFilePath(int write, std::string& file) const;
  void GetSettingsSection(std::string& section);
  // With the relocate flag set (and a user file path to store): puts the
  // path into the registry.
  void SaveUserFilePath();

  // Reads the option record from the settings file (before Initialize).
  void ReadAppOptions();
  // Writes what the run leaves behind, in one replacement of the settings
  // file: the option record (not the web options), the keys `more` adds,
  // the form settings and the program-wide settings.
  void SaveSettings(const std::function<void(fwprofile::Writer&)>& more = nullptr);
  // Sets the context up: program folder, the engine's part, computer and
  // user, standard object names, program settings, form defaults (the
  // printer's page when given). Answers 1.
  int Initialize(const std::string& programFile, const PrinterPage* printerPage);
  // Releases what the engine holds for the context.
  void Shutdown();

  // Rebuilds the box and title fonts from their descriptions; a positive
  // height (points) is first turned into the negative pixel height of the
  // screen, in the description too.
  void CreateFonts();
  // The box font, made anew into `font` (text-file views use it).
  void CreateBoxFont(QFont& font);

  LogFont boxLogFont;    // [Box Font]: font of box contents
  LogFont titleLogFont;  // [Title Font]: font of box labels and titles
  QFont boxFont;
  QFont titleFont;
  std::unique_ptr<CTrlAppOptions> appOptions;
  std::unique_ptr<CTrlWebOptions> webOptions;
  uint32_t osPlatformId = 0;    // platform of the running system (2: not the old 16-bit line)
  uint32_t osMajorVersion = 0;  // major version of the running kernel

 private:
  // Copies every key of the user file directory's trellic.ini into the
  // settings file, the first time one is found there.
  void CarryUserFolderSettings();

  std::string settingsSection;      // GetSettingsFile's section, worked out once
  std::string settingsSectionFile;  // for this file to read from
  // That file as the program read it, then as it last wrote it: what the
  // user changed in it meanwhile is kept (fwprofile::Writer::Since).
  std::shared_ptr<const platform::ProfileFile> settingsAsRead;
};

// The program's one engine context.
extern CAppContext* g_engineCtx;
