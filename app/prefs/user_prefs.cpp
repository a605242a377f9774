// USERPREFS: filling it and copying it back.
#include "app/prefs/user_prefs.h"

#include <QtGlobal>

#include "app/app_context.h"
#include "app/messages.h"
#include "app/textbase_doc_base.h"
#include "app/user_file_path.h"

namespace {

constexpr uint16_t IDS_LARGE_BUTTONS = 103;  // "Resized toolbar buttons will appear for new windows; ..."
constexpr uint16_t kFormBkgFlag = 0x2000;    // FormFlags: forms have a background colour
constexpr uint16_t kBoxFlag = 0x8;           // BoxFlags bit 8

// The values that go back field by field, the same in both directions.
template <class Options, class Prefs, class F>
void ForEachOption(Options& o, Prefs& p, F&& f) {
  f(o.LDate, p.LDate);
  f(o.InsertNewEntry, p.InsertNewEntry);
  f(o.EmptyTBNotify, p.EmptyTBNotify);
  f(o.SaveElementsPublic, p.SaveElementsPublic);
  f(o.PrintUsingOpt, p.PrintUsingOpt);
  f(o.PrintUsing, p.PrintUsing);
  f(o.SilentP, p.SilentP);
  f(o.Display, p.Display);
  f(o.Color, p.Color);
  f(o.Printing, p.Printing);
  f(o.TabToQBEButton, p.TabToQBEButton);
  f(o.AutoReportOpt, p.AutoReportOpt);
  f(o.AutoReport, p.AutoReport);
  f(o.AutoURLDetect, p.AutoURLDetect);
  f(o.SortFieldLists, p.SortFieldLists);
  f(o.ImageDrive, p.ImageDrive);
  f(o.MultiplePageImage, p.MultiplePageImage);
  f(o.Win3xFileName, p.Win3xFileName);
  f(o.WinFitFlags, p.WinFitFlags);
  f(o.SMTPServerName, p.SMTPServerName);
  f(o.SMTPIPAddress, p.SMTPIPAddress);
  f(o.SMTPPort, p.SMTPPort);
  f(o.SMTPTimeOut, p.SMTPTimeOut);
  f(o.SMTPUsername, p.SMTPUsername);
  f(o.SMTPPassword, p.SMTPPassword);
  f(o.SMTPImplicitTLS, p.SMTPImplicitTLS);
  f(o.SMTPPlainPasswordServer, p.SMTPPlainPasswordServer);
}

template <class Engine, class Prefs, class F>
void ForEachEngineOption(Engine& e, Prefs& p, F&& f) {
  f(e.secondaryPasswordPrompt, p.secondaryPasswordPrompt);
  f(e.inclusiveSearch, p.inclusiveSearch);
  f(e.inputEncoding, p.inputEncoding);
  f(e.outputEncoding, p.outputEncoding);
}

}  // namespace

void fwLoadUserPrefs(const CAppContext& ctx, int recentFiles, USERPREFS& prefs) {
  const CTrlAppOptions& options = *ctx.appOptions;
  ForEachOption(options, prefs, [](const auto& from, auto& to) { to = from; });
  ForEachEngineOption(ctx.engineOptions, prefs, [](const auto& from, auto& to) { to = from; });
  prefs.Edge3D = options.Edge3D;
  prefs.UnicodeSignifier = options.UnicodeSignifier;
  prefs.LargeButtons = options.LargeButtons;
  prefs.formDefaults = options.formDefaults;
  prefs.formDefaultsConfirmed = false;
  prefs.boxFont = ctx.boxLogFont;
  prefs.titleFont = ctx.titleLogFont;
  prefs.recentFiles = recentFiles;
  // A user who has no folder yet (Options before anything asked for one)
  // is offered the one the start-up question proposes: the page holds the
  // folder, and taking it there is the one time it is asked for.
  prefs.userFilePath = ctx.userFilePath.empty() ? fwProposedUserFilePath() : ctx.userFilePath;
}

uint32_t fwFormDefaultsChanges(const FORMDEFAULTS& before, const FORMDEFAULTS& after) {
  uint32_t changes = 0;
  if ((before.FormFlags ^ after.FormFlags) & kFormBkgFlag) changes |= PREFCHG_FORM_BKG_FLAG;
  if (before.FormBkgColor != after.FormBkgColor) changes |= PREFCHG_FORM_BKG_COLOUR;
  if (before.ApplyBkgOpt != after.ApplyBkgOpt) changes |= PREFCHG_APPLY_BKG;
  if ((before.BoxFlags ^ after.BoxFlags) & kBoxFlag) changes |= PREFCHG_BOX_FLAG;
  if (before.BoxBkgColor != after.BoxBkgColor) changes |= PREFCHG_BOX_BKG_COLOUR;
  return changes;
}

uint32_t fwStoreUserPrefs(CAppContext& ctx, const USERPREFS& prefs) {
  CTrlAppOptions& options = *ctx.appOptions;
  uint32_t changes = 0;
  ForEachEngineOption(ctx.engineOptions, prefs, [](auto& to, const auto& from) { to = from; });
  ForEachOption(options, prefs, [](auto& to, const auto& from) { to = from; });

  if (prefs.UnicodeSignifier != options.UnicodeSignifier) {
    options.UnicodeSignifier = prefs.UnicodeSignifier;
    options.RebuildEntryMarks();
    changes |= PREFCHG_FORMS | PREFCHG_DELIMITER;
  }
  if (prefs.Edge3D != options.Edge3D) {
    options.Edge3D = prefs.Edge3D;
    // The query boxes' connector buttons are measured from the system font
    // alone (forms/connector_metrics.h), which the border style leaves as
    // it is: nothing to measure again.
    changes |= PREFCHG_FORMS | PREFCHG_EDGE3D;
  }
  if (prefs.LargeButtons != options.LargeButtons) {
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_LARGE_BUTTONS);
    options.LargeButtons = prefs.LargeButtons;
  }

  FORMDEFAULTS defaults = prefs.formDefaults;
  changes |= fwFormDefaultsChanges(options.formDefaults, defaults);
  if (prefs.formDefaultsConfirmed) changes |= PREFCHG_FORMS;
  // Font colours chosen here are the user's own defaults from now on: while
  // the built-in set stands, [FormSettings] is neither written nor read.
  if (defaults.RegFontColor != options.formDefaults.RegFontColor ||
      defaults.BoldFontColor != options.formDefaults.BoldFontColor)
    defaults.UseDefaults = 0;
  options.formDefaults = defaults;

  if (!(prefs.boxFont == ctx.boxLogFont) || !(prefs.titleFont == ctx.titleLogFont)) {
    ctx.boxLogFont = prefs.boxFont;
    ctx.titleLogFont = prefs.titleFont;
    ctx.CreateFonts();
    changes |= PREFCHG_FORMS;
  }
  return changes;
}
